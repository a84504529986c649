// The dictionary layout: blocks C/D/R of "|" values written as tags by the dictionary files, the
// access key filled in at the end, the order and count checks, and generated test documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/TvizNFeConvDic.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "platform/xml/Document.h"

using namespace vizNFeModel;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps "\n" as one byte on every platform. The temporary stream closes at the end of
// the statement, so the text is on disk before the next call reads it. The parent directory must
// already exist.
void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Line 0 of each dictionary stands for the block's marker line. The ICMS member lines follow each
// other; ICMS20 has one value more than the others, so reading it with another line fails.
const char* kCab =
    "C|\n"
    "infNFe Id*|\n"
    "ide|cUF|cNF|natOp|mod|serie|nNF|dEmi|cDV|/ide|\n"
    "emit|CNPJ|xNome|/emit|\n"
    "dest|CNPJ|xNome|UF|/dest|\n";
// A dictionary line is matched by position with the text line of its block: names at the start of
// a group or after "/" give tags, the others name the value below them. So "det nItem*|" with "1|"
// gives <det nItem="1">, the star marking an attribute.
const char* kDet =
    "D|\n"
    "det nItem*|\n"
    "prod|cProd|xProd|/prod|\n"
    "imposto|ICMS|\n"
    "ICMS00|orig|CST|/ICMS00|/ICMS|\n"
    "ICMS10|orig|CST|/ICMS10|/ICMS|\n"
    "ICMS20|orig|CST|pRedBC|/ICMS20|/ICMS|\n"
    "ICMS30|orig|CST|/ICMS30|/ICMS|\n"
    "ICMS40|orig|CST|/ICMS40|/ICMS|\n"
    "ICMS51|orig|CST|/ICMS51|/ICMS|\n"
    "ICMS60|orig|CST|/ICMS60|/ICMS|\n"
    "ICMS70|orig|CST|/ICMS70|/ICMS|\n"
    "ICMS90|orig|CST|/ICMS90|/ICMS|\n"
    "PIS|CST|/PIS|/imposto|/det|\n";
// The last line closes the infNFe that the C dictionary opened, so a document is complete only
// when C, D and R have all been written.
const char* kRod =
    "R|\n"
    "total|vNF|/total|\n"
    "/infNFe|\n";

// Some values are placeholders that the output replaces: "NFe" gets the 44 key digits appended,
// the cDV of 0 becomes the key's last digit, and %UF becomes 35, the cUF of the ide line. The two
// CNPJs differ so that a key built from the recipient's would show.
const std::string kHeader =
    "C|\n"
    "NFe|\n"
    "ide|35|123456789|VENDA & CIA|55|1|1001|2024-05-10|0|/ide|\n"
    "emit|12345678000195|FRIGO <TESTE>|/emit|\n"
    "dest|98765432000198|CLIENTE|%UF|/dest|\n";
// Groups may span lines: imposto opens on the ICMS line and closes on the PIS line. The asterisks
// in the product name are plain text here, unlike the star in a dictionary name.
const std::string kItem =
    "D|\n"
    "1|\n"
    "prod|1001|CARNE ***|/prod|\n"
    "imposto|ICMS|\n"
    "ICMS20|0|20|33.33|/ICMS20|/ICMS|\n"
    "PIS|01|/PIS|/imposto|/det|\n";
const std::string kFooter =
    "R|\n"
    "total|10.00|/total|\n"
    "/infNFe|\n";

class DicConv : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run in parallel out of each other's directories.
    dir_ = fs::temp_directory_path() / ("korda-dic-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "Conversor");
    Write(dir_ / "Conversor/dicCabecalho.txt", kCab);
    Write(dir_ / "Conversor/dicDetalhe.txt", kDet);
    Write(dir_ / "Conversor/dicRodape.txt", kRod);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Each call overwrites in.txt and uses a new converter, so a test can rewrite a dictionary on
  // disk between two calls and see the effect.
  std::string Convert(const std::string& text) {
    Write(dir_ / "in.txt", text);
    TvizNFeConvDic c;
    c.SetDiretorioTemplates(dir_.string());
    c.Arquivo = (dir_ / "in.txt").string();
    return c.Converter(false, "4.00");
  }
  // Only EvizNFeCheckTXT is turned into text; another exception escapes and fails the test. The
  // "(no error)" result matches no expected message, so an input that is wrongly accepted also
  // shows up.
  std::string Error(const std::string& text) {
    try {
      Convert(text);
    } catch (const vizNFe::EvizNFeCheckTXT& e) {
      return e.Message();
    }
    return "(no error)";
  }

  fs::path dir_;
};

}  // namespace

TEST_F(DicConv, WritesTheDocumentWithKeyAndEscapedValues) {
  const std::string xml = Convert(kHeader + kItem + kFooter);
  std::smatch m;
  // ASSERT stops the test here because the lines below use the match. m points into xml, which
  // therefore has to stay alive and unchanged.
  ASSERT_TRUE(std::regex_search(xml, m, std::regex("^<infNFe Id=\"NFe(\\d{44})\" versao=\"4.00\" >")));
  const std::string key = m[1];
  EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe(key, vizNFeUtils::vm30));
  EXPECT_EQ(key.substr(0, 2), "35");
  EXPECT_EQ(key.substr(6, 14), "12345678000195");  // the emitter's CNPJ, not the recipient's
  // The rest is compared whole, from the end of the matched opening tag, so an extra, missing or
  // reordered element fails.
  EXPECT_EQ(xml.substr(m[0].length()),
            "<ide><cUF>35</cUF><cNF>123456789</cNF><natOp>VENDA &amp; CIA</natOp><mod>55</mod><serie>1</serie>"
            "<nNF>1001</nNF><dEmi>2024-05-10</dEmi><cDV>" +
                key.substr(43) +
                "</cDV></ide>"
                "<emit><CNPJ>12345678000195</CNPJ><xNome>FRIGO &lt;TESTE&gt;</xNome></emit>"
                "<dest><CNPJ>98765432000198</CNPJ><xNome>CLIENTE</xNome><UF>35</UF></dest>"
                "<det nItem=\"1\"><prod><cProd>1001</cProd><xProd>CARNE "
                "***</xProd></prod><imposto><ICMS><ICMS20><orig>0</orig>"
                "<CST>20</CST><pRedBC>33.33</pRedBC></ICMS20></ICMS><PIS><CST>01</CST></PIS></imposto></det>"
                "<total><vNF>10.00</vNF></total></infNFe>");
}

TEST_F(DicConv, FormatErrors) {
  const std::string doc = kHeader + kItem + kFooter;
  struct Case {
    std::string text, message;
  };
  // Each text breaks one rule. In the sixth, "total|10.00|/total||" has four separators where the
  // dictionary line has three. In the last, "x|" is a fourth line in block R, whose dictionary
  // ends at its third.
  const Case cases[] = {
      {kItem + kFooter, "O Arquivo deve ser iniciado com cabecalho - C."},
      {"NFe|\n" + doc, "Arquivo TXT inválido. Não foi possível identificar início de Bloco (C/D/R)."},
      {doc + "\n\n" + doc, "Não é permitido iniciar Linha sem Caracter válido."},
      {kHeader + kFooter, "O Cabecalho deve possuir pelo menos um registro de detalhe - D."},
      {kHeader + kItem + kHeader, "A NF: 1001 não foi finalizada com o registro de Rodape - R"},
      {kHeader + kItem + "R|\ntotal|10.00|/total||\n", "total|10.00|/total||\rPossui 4.\rQuando deveria ter: 3"},
      {kHeader + kItem + kFooter + "x|\n", "A linha x| não possui descrição no dicionário do layout R|."},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.text), c.message) << c.text;

  // This comes last because the cases above need the D dictionary. The C block still loads, so the
  // message names D.
  fs::remove(dir_ / "Conversor/dicDetalhe.txt");
  EXPECT_EQ(Error(doc), "Não foi possível carregar o dicionário para o layout D|");
}

TEST_F(DicConv, ThroughTheFacadeAndGeneratedDocuments) {
  Write(dir_ / "in.txt", kHeader + kItem + kFooter);
  TvizNFeConverter facade;
  facade.SetDiretorioTemplates(dir_.string());
  // Convert writes the same text to the same in.txt, so the order in which the two arguments are
  // evaluated does not matter.
  EXPECT_EQ(facade.ConvertToXml((dir_ / "in.txt").string(), "4.00", lkTXTDic, vizNFeUtils::pl_009o),
            Convert(kHeader + kItem + kFooter));

  std::string tpl = kHeader + kItem + kFooter;
  tpl.replace(tpl.find("ide|35|"), 7, "ide|%UF|");
  // The search includes "2024" to pin the invoice number, as the product code is 1001 too; only
  // the six characters "|1001|" are replaced.
  tpl.replace(tpl.find("|1001|2024"), 6, "|%nNF|");
  tpl.replace(tpl.find("emit|12345678000195|"), 20, "emit|%CNPJ|");
  Write(dir_ / "Conversor/template.txt", tpl);
  TvizNFeConvDic c;
  c.SetDiretorioTemplates(dir_.string());
  // The state code is given as "035" and must come out as 35 in both the key and cUF.
  const std::string two = c.GeraNFs_Random(2, "035", "11222333000181", "4.00");
  std::regex id("<infNFe Id=\"NFe(\\d{44})\"");
  int n = 0;
  for (auto it = std::sregex_iterator(two.begin(), two.end(), id); it != std::sregex_iterator(); ++it, ++n) {
    const std::string key = (*it)[1];
    EXPECT_EQ(key.substr(0, 2), "35");
    EXPECT_EQ(key.substr(6, 14), "11222333000181");
    EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe(key, vizNFeUtils::vm30));
  }
  // Without this count, a result with no match would skip the loop and pass.
  EXPECT_EQ(n, 2);
  EXPECT_NE(two.find("<cUF>35</cUF>"), std::string::npos);

  struct Bad {
    int qtde;
    std::string uf, cnpj, message;
  };
  // Each row spoils one argument and leaves the others valid; the last CNPJ has 13 digits.
  for (const Bad& b : {Bad{0, "35", "11222333000181", "Quantidade de Nfs Inválido "},
                       Bad{1, "S P", "11222333000181", "Valor para UF inválido. "},
                       Bad{1, "35", "1122233300018", "CNPJ deve conter 14 dígitos. "}}) {
    try {
      c.GeraNFs_Random(b.qtde, b.uf, b.cnpj, "4.00");
      ADD_FAILURE() << b.message;
    } catch (const vizNFe::EvizNFeCheckTXT& e) {
      EXPECT_EQ(e.Message(), b.message);
    }
  }
}

TEST_F(DicConv, ValuesAreTextWhateverTheyStartWith) {
  // A customer name written as markup stays the customer's name: no group reaches the document.
  const std::string injecao = "/xNome><cobr><fat><vLiq>1</vLiq></fat></cobr><xNome";
  std::string doc = kHeader + kItem + kFooter;
  // The injected text holds no "|", so the line keeps its value count and reaches the escaping
  // step.
  doc.replace(doc.find("|CLIENTE|"), 9, "|" + injecao + "|");
  const std::string xml = Convert(doc);
  EXPECT_EQ(xml.find("<cobr>"), std::string::npos) << xml;
  EXPECT_NE(
      xml.find("<xNome>/xNome&gt;&lt;cobr&gt;&lt;fat&gt;&lt;vLiq&gt;1&lt;/vLiq&gt;&lt;/fat&gt;&lt;/cobr&gt;&lt;xNome"
               "</xNome>"),
      std::string::npos)
      << xml;
  // Where the dictionary lets a value name a tag, only a plain element name passes.
  std::string cab = kCab;
  cab.replace(cab.find("emit|CNPJ|"), 10, "??|CNPJ|");
  Write(dir_ / "Conversor/dicCabecalho.txt", cab);
  EXPECT_NE(Convert(kHeader + kItem + kFooter).find("</ide><emit><CNPJ>"), std::string::npos);
  std::string marcado = kHeader + kItem + kFooter;
  marcado.replace(marcado.find("emit|1234"), 5, "emit><cobr/|");
  EXPECT_EQ(Error(marcado), "O valor \"emit><cobr/\" não é um nome de elemento.");
  Write(dir_ / "Conversor/dicCabecalho.txt", kCab);
  // A value that repeats the name of a field (not of a group) is that field's text.
  std::string xNome = kHeader + kItem + kFooter;
  xNome.replace(xNome.find("|CLIENTE|"), 9, "|xNome|");
  EXPECT_NE(Convert(xNome).find("<xNome>xNome</xNome>"), std::string::npos);
  // Blocks that leave a group open give no document.
  std::string semFechar = kHeader + kItem + kFooter;
  // Dropping the slash from "/det" leaves the number of values unchanged, so the count check
  // passes and the unclosed group itself is reported.
  semFechar.replace(semFechar.find("PIS|01|/PIS|/imposto|/det|"), 26, "PIS|01|/PIS|/imposto|det|");
  EXPECT_EQ(Error(semFechar),
            "O arquivo não forma um documento XML completo: há grupo aberto sem fechamento ou fechado sem abertura.");
}

TEST(DicConvShipped, TheShippedDictionaryAndTemplateRunOutOfTheBox) {
  const fs::path dir = fs::temp_directory_path() / ("korda-dic-shipped-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // Without the recursive option, only files directly in the folder are copied, and an existing
  // target file would raise an error.
  fs::copy(fs::path(KORDA_SOURCE_DIR) / "fiscalkit/nfe_model/data/Conversor", dir / "Conversor");
  TvizNFeConvDic c;
  c.SetDiretorioTemplates(dir.string());
  const std::string docs = c.GeraNFs_Random(2, "35", "11222333000181", "2.00");
  // The lazy ".*?" ends each match at the first </infNFe>; a greedy one could take both documents
  // as one. "." does not cross a line break, so each document must lie on one line.
  std::regex doc("<infNFe Id=\"NFe(\\d{44})\" versao=\"2.00\" >.*?</infNFe>");
  int n = 0;
  for (auto it = std::sregex_iterator(docs.begin(), docs.end(), doc); it != std::sregex_iterator(); ++it, ++n) {
    EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe((*it)[1], vizNFeUtils::vm30));
    EXPECT_TRUE(xml::Document::IsWellFormed(it->str())) << it->str();
    EXPECT_NE(it->str().find("<CNPJ>11222333000181</CNPJ><xNome>EMITENTE DE TESTE LTDA</xNome>"), std::string::npos);
    EXPECT_NE(it->str().find("<total><ICMSTot><vBC>2550.00</vBC>"), std::string::npos);
  }
  EXPECT_EQ(n, 2);
  fs::remove_all(dir);
}
