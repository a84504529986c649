// The NF-e document model end to end: TX2, pipe records and JSON into the XML of the schema
// packages, checked against a reviewed golden file, the access-key check and the official schema.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeDictionary.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TX2Linhas.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"
#include "fiscalkit/nfe_model/TvizXMLDataSetNFe.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "fiscalkit/nfe_model/TvizNFeRecToDs.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"

using namespace vizNFeModel;
namespace fs = std::filesystem;

namespace {

const std::string kDict = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";
const std::string kGolden = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfe_model/golden/";

std::string Read(const std::string& path) {
  std::string s;
  EXPECT_TRUE(ReadFileText(path, s)) << path;
  return s;
}

std::string ConvertTx2(const std::string& tx2, vizNFeUtils::TVersaoEsquema v = vizNFeUtils::pl_009o) {
  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = kDict;
  conv.VersaoEsquema = v;
  conv.SetTXT(tx2);
  return conv.Converter();
}

// The golden batch with one line replaced (or removed when aNew is empty).
std::string Batch(const std::string& aOld = {}, const std::string& aNew = {}) {
  std::string tx2 = Read(kGolden + "batch.tx2");
  if (aOld.empty()) return tx2;
  auto p = tx2.find(aOld + "\n");
  EXPECT_NE(p, std::string::npos) << aOld;
  tx2.replace(p, aOld.size() + 1, aNew.empty() ? std::string() : aNew + "\n");
  return tx2;
}

std::string Between(const std::string& s, const std::string& a, const std::string& b) {
  auto p = s.find(a);
  if (p == std::string::npos) return {};
  auto q = s.find(b, p);
  return q == std::string::npos ? std::string() : s.substr(p, q + b.size() - p);
}

// Rewrites the dictionary file with the issuer's trade name (xFant_C04) not visible, in a text of
// the same size, and a modification time one second later.
void HideTradeName(const std::string& path) {
  std::string text = Read(path);
  const std::string visible = "<campo nome=\"xFant_C04\" tamanho=\"60\" visible=\"s\"";
  const auto p = text.find(visible);
  ASSERT_NE(p, std::string::npos);
  text.replace(p, visible.size(), "<campo nome=\"xFant_C04\" tamanho=\"60\" visible=\"n\"");
  const auto before = fs::last_write_time(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(path, before + std::chrono::seconds(1));
}

// Signs each document of a converted batch and returns the schema errors of all of them.
std::vector<std::string> SchemaErrors(const std::string& aLote) {
  static const auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  xml::SchemaValidator validator(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4");
  validator.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  std::vector<std::string> erros;
  for (const auto& infNFe : SplitLines(aLote)) {
    const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infNFe + "</NFe>";
    for (const auto& e : validator.ValidateText(crypto::SignXml(nfe, "infNFe", cert))) erros.push_back(e.text);
  }
  return erros;
}

}  // namespace

TEST(NFeModelWriter, RecipientWithoutAddressAndProductsWithoutGtin) {
  // The golden batch with every line that starts with a key replaced (an empty text drops it).
  auto edit = [](const std::vector<std::pair<std::string, std::string>>& aTrocas) {
    std::istringstream in(Batch());
    std::string out, line;
    while (std::getline(in, line)) {
      for (const auto& [chave, nova] : aTrocas)
        if (line.rfind(chave, 0) == 0) line = nova;
      if (!line.empty()) out += line + "\n";
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> semEndereco;
  for (const char* k : {"xLgr_E06=", "nro_E07=", "xBairro_E09=", "cMun_E10=", "xMun_E11=", "UF_E12=", "CEP_E13=",
                        "cPais_E14=", "xPais_E15="})
    semEndereco.push_back({k, ""});
  auto cpf = semEndereco;
  cpf.push_back({"CNPJ_E02=", "CPF_E03=52998224725"});
  cpf.push_back({"indIEDest_E16a=", "indIEDest_E16a=9"});
  cpf.push_back({"IE_E17=", ""});
  auto nada = cpf;
  nada.push_back({"CPF_E03=", ""});
  nada.push_back({"CNPJ_E02=", ""});
  nada.push_back({"xNome_E04=", ""});
  nada.push_back({"indIEDest_E16a=", ""});
  struct Case {
    std::string tx2;
    std::vector<std::string> present, absent;
  } cases[] = {
      // A consumer identified by CPF only: no empty address group.
      {edit(cpf),
       {"<dest><CPF>52998224725</CPF><xNome>MERCADO DESTINO LTDA</xNome><indIEDest>9</indIEDest></dest>"},
       {"<enderDest"}},
      // No recipient data at all: no dest group.
      {edit(nada), {"</emit><det "}, {"<dest"}},
      // Products without a GTIN keep the elements the schema requires, empty.
      {edit({{"cEAN_I03=", "cEAN_I03="}, {"cEANTrib_I12=", "cEANTrib_I12="}}),
       {"<cEAN></cEAN><xProd>", "<cEANTrib></cEANTrib><uTrib>"},
       {"SEM GTIN"}},
  };
  for (const auto& c : cases) {
    const std::string xml = ConvertTx2(c.tx2);
    for (const auto& p : c.present) EXPECT_NE(xml.find(p), std::string::npos) << p << "\n" << xml;
    for (const auto& a : c.absent) EXPECT_EQ(xml.find(a), std::string::npos) << a;
    for (const auto& e : SchemaErrors(xml)) ADD_FAILURE() << c.present[0] << ": " << e;
  }
}

TEST(NFeModelGolden, Tx2BatchWritesTheReviewedXml) {
  const std::string xml = ConvertTx2(Batch());
  const std::string expected = Read(kGolden + "batch_pl009o.xml");
  if (xml != expected) {
    std::ofstream(std::string(KORDA_BINARY_DIR) + "/nfe_model_actual.xml", std::ios::binary) << xml;
  }
  EXPECT_EQ(xml, expected);
}

TEST(NFeModelGolden, Tx2LinesEndAtCrLfOrCrLfAlike) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"\n\r\n\r", {"", "", ""}},
      // a CR then LF is one break; LF then CR two
      {"a\r\n\rb\n\rc", {"a", "", "b", "", "c"}},
      {"a\n\r", {"a", ""}},
      {"\r", {""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    std::vector<std::string> read;
    TLineReader lines(c.text);
    for (std::string_view line; lines.Next(line);) read.emplace_back(line);
    EXPECT_EQ(read, c.lines) << c.text;
  }
  // The batch with its line breaks in every form, copied or read in place; a refusal names the same line.
  const std::string lf = Batch();
  const std::string expected = Read(kGolden + "batch_pl009o.xml");
  const std::string broken = Batch("xFant_C04=FRIGOTESTE", "xFant_C04=FRIGO\x02TESTE");
  for (const std::string breakWith : {"\r\n", "\r"}) {
    const auto rebreak = [&](const std::string& aText) {
      std::string r;
      for (const char c : aText) r += c == '\n' ? breakWith : std::string(1, c);
      return r;
    };
    const std::string text = rebreak(lf);
    EXPECT_EQ(ConvertTx2(text), expected);
    TvizNFeConvTXTDataSet conv;
    conv.XMLDicionario = kDict;
    conv.UseTXT(text);
    EXPECT_EQ(conv.TXT().data(), text.data());
    EXPECT_EQ(conv.Converter(), expected);
    try {
      ConvertTx2(rebreak(broken));
      ADD_FAILURE() << "a control character must be refused";
    } catch (const vizNFe::EvizNFeConvTX2& e) {
      EXPECT_EQ(e.Message(),
                "Não foi possível converter a Linha: [24] xFant_C04=FRIGO\\x02TESTE\rErro: O campo xFant_C04 "
                "tem caractere de controle 0x02.");
    }
  }
}

TEST(NFeModelGolden, PipeRecordsGiveTheSameXml) {
  TvizNFeRecToDs conv;
  conv.XMLDicionario = kDict;
  conv.TXT = Read(kGolden + "batch.txt");
  EXPECT_EQ(conv.ConverterXML(), Read(kGolden + "batch_pl009o.xml"));
  EXPECT_TRUE(conv.ErrorList().empty());
}

TEST(NFeModelGolden, JsonThroughTheFacadeGivesTheSameXml) {
  // The TX2 batch restated as JSON steps: verbs as texts, parts as objects, fields as objects.
  std::string json = "[";
  std::istringstream in(Batch());
  std::string line;
  bool first = true;
  auto esc = [](const std::string& s) {
    std::string r;
    for (char c : s) {
      if (c == '"' || c == '\\') r += '\\';
      r += c;
    }
    return r;
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    json += first ? "" : ",";
    first = false;
    auto eq = line.find('=');
    if (eq == std::string::npos) json += "\"" + line + "\"";
    else json += "{\"" + esc(line.substr(0, eq)) + "\":\"" + esc(line.substr(eq + 1)) + "\"}";
  }
  json += "]";
  const fs::path dir = fs::temp_directory_path() / ("nfe_model_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Conversor");
  fs::copy_file(kDict, dir / "Conversor" / "NFeDataSets.xml", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "lote.json") << json;
  TvizNFeConverter conv;
  conv.SetDiretorioTemplates(dir.string());
  EXPECT_EQ(conv.ConvertFileToXml((dir / "lote.json").string(), "4.00", lkTXTJson, vizNFeUtils::pl_009o),
            Read(kGolden + "batch_pl009o.xml"));
  // JSON off the layout fails in the batch's own class, with the utility server's text.
  try {
    conv.ConvertToXml("[\"INCLUIR\", \"APAGAR\"]", "4.00", lkTXTJson, vizNFeUtils::pl_009o);
    ADD_FAILURE() << "unknown verb";
  } catch (const vizNFe::EvizNFeConvTX2& e) {
    EXPECT_EQ(e.Message(), "JSON inválido: passo 1, verbo desconhecido \"APAGAR\".");
  }
  try {
    conv.ConvertToXml(Batch(), "4.00", lkTXTDataSet, vizNFeUtils::pl_009o, true);
    ADD_FAILURE() << "no export dictionary";
  } catch (const vizNFe::EvizTemplateNotFoundException& e) {
    EXPECT_NE(e.Message().find("NFeDataSets_Exportacao.xml"), std::string::npos);
  }
  fs::remove_all(dir);
}

TEST(NFeModelFacade, DictionaryFileSeenAsItStandsAtEachConversion) {
  // The facade looks at its dictionary file once per conversion: a change is read by the next one,
  // and a file gone or turned into a folder is refused with the path as it was always written.
  const fs::path dir = fs::temp_directory_path() / ("nfe_facade_dict_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Conversor");
  const std::string path = (dir / "Conversor" / "NFeDataSets.xml").string();
  fs::copy_file(kDict, path, fs::copy_options::overwrite_existing);
  TvizNFeConverter conv;
  conv.SetDiretorioTemplates(dir.string());
  const auto convert = [&] { return conv.ConvertToXml(Batch(), "4.00", lkTXTDataSet, vizNFeUtils::pl_009o); };
  ASSERT_EQ(convert(), Read(kGolden + "batch_pl009o.xml"));
  ASSERT_NO_FATAL_FAILURE(HideTradeName(path));
  EXPECT_EQ(convert().find("<xFant>"), std::string::npos);
  const auto refused = [&](const std::string& aPath) {
    try {
      convert();
      ADD_FAILURE() << aPath;
    } catch (const vizNFe::EvizTemplateNotFoundException& e) {
      EXPECT_EQ(e.Message(), "Arquivo de template do conversor não encontrado: " + aPath);
    }
  };
  fs::remove(path);
  refused(path);
  fs::create_directories(path);
  refused(path + "/");
  fs::remove_all(dir);
}

TEST(NFeModelFacade, RelativeTemplatesFolderIsTheHosts) {
  // The dictionary under a relative templates folder is looked up in the host's folder, whatever
  // the process's working folder is.
  const fs::path host = fs::temp_directory_path() / ("nfe_host_" + std::to_string(::getpid()));
  const fs::path outra = fs::temp_directory_path() / ("nfe_cwd_" + std::to_string(::getpid()));
  fs::create_directories(host / "tpl" / "Conversor");
  fs::create_directories(outra);
  fs::copy_file(kDict, host / "tpl" / "Conversor" / "NFeDataSets.xml", fs::copy_options::overwrite_existing);
  const auto antes = fs::current_path();
  fs::current_path(outra);
  vizPaths::SetHostDir(host.string() + "/");
  TvizNFeConverter conv;
  conv.SetDiretorioTemplates("tpl");
  EXPECT_EQ(conv.ConverterFilePath(false), (host / "tpl" / "Conversor" / "NFeDataSets.xml").string());
  EXPECT_EQ(conv.ConvertToXml(Batch(), "4.00", lkTXTDataSet, vizNFeUtils::pl_009o), Read(kGolden + "batch_pl009o.xml"));
  vizPaths::SetHostDir("");
  fs::current_path(antes);
  fs::remove_all(host);
  fs::remove_all(outra);
}

TEST(NFeModelGolden, KeysCheckAndSignedDocumentsValidate) {
  const std::vector<std::string> lines = SplitLines(Read(kGolden + "batch_pl009o.xml"));
  ASSERT_EQ(lines.size(), 2u);
  auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  xml::SchemaValidator validator(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4");
  validator.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  for (const auto& infNFe : lines) {
    const std::string key = vizNFeUtils::ExtrairChaveNFe(infNFe);
    ASSERT_EQ(key.size(), 44u);
    EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe(key, vizNFeUtils::vm60));
    const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infNFe + "</NFe>";
    const std::string signedXml = crypto::SignXml(nfe, "infNFe", cert);
    auto errors = validator.ValidateText(signedXml);
    for (const auto& e : errors) ADD_FAILURE() << e.text;
  }
}

TEST(NFeModelPackages, Pl009mAndPl009nDifferOnlyInTheCreditWrapper) {
  const std::string m = ConvertTx2(Batch(), vizNFeUtils::pl_009m);
  const std::string n = ConvertTx2(Batch(), vizNFeUtils::pl_009n);
  EXPECT_NE(m, n);
  EXPECT_EQ(std::regex_replace(n, std::regex("</?gCred>"), ""), m);
  EXPECT_EQ(Between(m, "<cBenef>", "<CFOP>"),
            "<cBenef>SP000207</cBenef><cCredPresumido>SP123456</cCredPresumido><pCredPresumido>2.0000"
            "</pCredPresumido><vCredPresumido>51.00</vCredPresumido><CFOP>");
  EXPECT_EQ(ConvertTx2(Batch(), vizNFeUtils::pl_009o), n);
}

TEST(NFeModelPackages, LayoutVariantsOfTheSameBatch) {
  struct Case {
    vizNFeUtils::TVersaoEsquema v;
    const char* present;
    const char* absent;
  } cases[] = {
      {vizNFeUtils::pl_009k, "<pBio>", "<gCred>"},  // no pBio in input: check the fuel element differently
      {vizNFeUtils::pl_009, "<ICMSST>", "<indDeduzDeson>"},
  };
  const std::string batch = Batch("UFCons_LA06=SP", "UFCons_LA06=SP\npBio_LA17=12.0000");
  for (const auto& c : cases) {
    const std::string xml = ConvertTx2(batch, c.v);
    EXPECT_NE(xml.find(c.present), std::string::npos) << vizNFeUtils::VersaoEsquemaToStr(c.v) << " " << c.present;
    EXPECT_EQ(xml.find(c.absent), std::string::npos) << vizNFeUtils::VersaoEsquemaToStr(c.v) << " " << c.absent;
  }
  // pl_009j writes refNFeSig before refNFe; pl_009i does not know it.
  const std::string sig = Batch("SALVARPARTE=NREF",
                                "refNFeSig_BA02a=35240512345678000195550010000009991000012347\n"
                                "SALVARPARTE=NREF");
  EXPECT_NE(ConvertTx2(sig, vizNFeUtils::pl_009j).find("<NFref><refNFeSig>"), std::string::npos);
  EXPECT_NE(ConvertTx2(sig, vizNFeUtils::pl_009i).find("<NFref><refNFe>"), std::string::npos);
}

TEST(NFeModelWriter, IcmsVariantByCode) {
  struct Case {
    const char* lines;
    const char* expected;
  } cases[] = {
      {"CST_N12=41\nvBCSTDest_N31=10.00", "<ICMS><ICMSST>"}, {"CST_N12=41", "<ICMS><ICMS40>"},
      {"CST_N12=10\nUFST_N24=PR", "<ICMS><ICMSPart>"},       {"CST_N12=60", "<ICMS><ICMS60>"},
      {"CST_N12=00\nCSOSN_N12a=102", "<ICMS><ICMSSN102>"},   {"CST_N12=51", "<ICMS><ICMS51>"},
  };
  for (const auto& c : cases) {
    // Item 2 of document 1 is the fuel item; replace its ICMS lines and drop the fuel code.
    std::string tx2 =
        Batch("CST_N12=60\nvBCSTRet_N26=0.00\nvICMSSTRet_N27=0.00\nvBCSTDest_N31=0.00\nvICMSSTDest_N32=0.00", c.lines);
    tx2 = tx2.replace(tx2.find("cProdANP_LA02=320102001"), 23, "cProdANP_LA02=999999999");
    const std::string xml = SplitLines(ConvertTx2(tx2))[0];
    const std::string det2 = Between(xml, "<det nItem=\"2\">", "</det>");
    EXPECT_NE(det2.find(c.expected), std::string::npos) << c.lines << "\n" << det2;
  }
}

TEST(NFeModelWriter, UnlistedTaxCodeIsAnErrorNamingIt) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"CST_N12=00", "CST_N12=0", "CST 0 não previsto para o grupo ICMS."},
      {"CSOSN_N12a=102", "CSOSN_N12a=999", "CSOSN 999 não previsto para o grupo ICMS."},
      {"CST_Q06=04", "CST_Q06=77", "CST 77 não previsto para o grupo PIS."},
      {"CST_S06=04", "CST_S06=10", "CST 10 não previsto para o grupo COFINS."},
      {"indTot_I17b=1\norig_N11=0\nCST_N12=00", "indTot_I17b=1\nCST_O09=70\norig_N11=0\nCST_N12=00",
       "CST 70 não previsto para o grupo IPI."},
  };
  for (const auto& c : cases) {
    try {
      ConvertTx2(Batch(c.from, c.to));
      ADD_FAILURE() << c.to;
    } catch (const vizNFe::EvizNFeDataSetException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(NFeModelDocument, SavingTwiceAddsTheDocumentOnce) {
  std::string tx2 = Batch();
  tx2 += "SALVAR\n";
  EXPECT_EQ(SplitLines(ConvertTx2(tx2)).size(), 2u);
}

TEST(NFeModelDocument, BatchTextIsTheSameCopiedOrHandedOver) {
  const std::vector<std::vector<std::string>> lotes = {{}, {"<infNFe/>"}, {"<infNFe Id=\"1\"/>", "<infNFe Id=\"2\"/>"}};
  for (const auto& lote : lotes) {
    std::vector<std::string> handed = lote;
    EXPECT_EQ(JoinLote(std::move(handed)), JoinLote(lote));
    EXPECT_TRUE(handed.empty());
  }
  EXPECT_EQ(JoinLote(std::vector<std::string>{"<a/>"}), "<a/>\r\n");
}

// A group none of whose visible fields was given a value holds none; a value given and taken back
// still has the writers look at the records (and find the group empty all the same).
TEST(NFeModelDocument, GroupsTellWhetherTheyMayShowValues) {
  const auto dict = TNFeDictionary::Load(kDict, "");
  TXmlDataSetNFe med(dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("K"))]);
  const int handle = med.FieldByName("handle")->Index(), lote = med.FieldByName("nLote_K02")->Index();
  EXPECT_FALSE(med.MayShowValues());
  med.Append();
  med.SetValue(handle, "1");
  med.AssignValue(lote, "");
  med.Post();
  EXPECT_FALSE(med.MayShowValues()) << "only the handle and an empty value";
  med.Append();
  med.AssignValue(lote, "L1");
  EXPECT_TRUE(med.MayShowValues());
  med.Cancel();
  EXPECT_TRUE(med.MayShowValues()) << "a dropped value is not looked for";
  med.EmptyDataSet();
  EXPECT_FALSE(med.MayShowValues());
  med.Append();
  med.SetValue(lote, "L2");
  med.Post();
  med.Reset();
  EXPECT_FALSE(med.MayShowValues());

  // A medicine lot given to the first item and taken back writes the same document as none.
  const std::string none = ConvertTx2(Batch("cProd_I02=1001", "cProd_I02=1001"));
  const std::string back = ConvertTx2(Batch("cProd_I02=1001", "cProd_I02=1001\nnLote_K02=L1\nnLote_K02="));
  EXPECT_EQ(back, none);
  EXPECT_EQ(none.find("<med>"), std::string::npos);
  EXPECT_NE(ConvertTx2(Batch("cProd_I02=1001", "cProd_I02=1001\ncProdANVISA_K01a=1234567890123")).find("<med>"),
            std::string::npos);
}

// A record begun in the room of an earlier one (stored, dropped, edited, emptied or reset) holds none
// of its values, whichever column they were in.
TEST(NFeModelDocument, ARecordBegunInEarlierRoomIsEmpty) {
  const auto dict = TNFeDictionary::Load(kDict, "");
  const TNFeGroupDef& def = dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("K"))];
  using Step = void (*)(TXmlDataSetNFe&, int);
  const std::pair<const char*, Step> cases[] = {
      {"posted, emptied", [](TXmlDataSetNFe& g, int) { g.Post(), g.EmptyDataSet(); }},
      {"posted, reset", [](TXmlDataSetNFe& g, int) { g.Post(), g.Reset(); }},
      {"dropped", [](TXmlDataSetNFe& g, int) { g.Cancel(); }},
      {"edited, emptied",
       [](TXmlDataSetNFe& g, int b) {
         g.Post(), g.First(), g.Edit(), g.AssignValue(b, "Z"), g.Post(), g.EmptyDataSet();
       }},
      {"second record dropped",
       [](TXmlDataSetNFe& g, int b) { g.Post(), g.Append(), g.SetValue(b, "Y"), g.Cancel(), g.EmptyDataSet(); }},
  };
  for (const auto& [name, step] : cases) {
    SCOPED_TRACE(name);
    TXmlDataSetNFe g(def);
    const int a = g.FieldByName("nLote_K02")->Index(), b = g.FieldByName("qLote_K03")->Index();
    g.Append();
    g.AssignValue(a, "L1");
    step(g, b);
    g.Append();
    for (std::size_t c = 0; c < g.Fields().size(); ++c) EXPECT_EQ(g.Value(static_cast<int>(c)), "") << c;
    g.Post();
    g.Append();
    EXPECT_EQ(g.Value(a), "");
  }
}

// A record holds cells only for the columns given a value so far: a column given its first value
// while records are stored (one being inserted, one being edited) leaves every record's values where
// they were, and the detail's records still follow their master.
TEST(NFeModelDocument, AColumnFirstGivenAValueLaterKeepsEveryRecord) {
  const auto dict = TNFeDictionary::Load(kDict, "");
  TXmlDataSetNFe itens(dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("H"))]);
  TXmlDataSetNFe lotes(dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("K"))]);
  const int handle = itens.FieldByName("handle")->Index();
  const int chave = lotes.FieldByName("hH")->Index(), lote = lotes.FieldByName("nLote_K02")->Index(),
            qtd = lotes.FieldByName("qLote_K03")->Index(), fab = lotes.FieldByName("dFab_K04")->Index();
  lotes.LinkMaster(&itens);
  const auto walk = [&](const char* aHandle) {
    itens.First();
    while (!itens.Eof() && itens.Value(handle) != aHandle) itens.Next();
    std::string r;
    // A walk that does not end (a record whose key was lost) stops at once with a wrong answer.
    for (lotes.First(); !lotes.Eof() && r.size() < 100; lotes.Next())
      r += lotes.Value(lote) + "/" + lotes.Value(qtd) + "/" + lotes.Value(fab) + " ";
    return r;
  };
  for (const char* h : {"1", "2"}) {
    itens.Append();
    itens.SetValue(handle, h);
    itens.Post();
  }
  // An empty value needs no cell: the column still reads empty everywhere.
  for (const auto& [h, l] : {std::pair{"1", "A"}, {"2", "B"}, {"1", "C"}}) {
    lotes.Append();
    lotes.AssignValue(chave, h);
    lotes.AssignValue(lote, l);
    lotes.SetValue(fab, "");
    lotes.Post();
  }
  EXPECT_EQ(walk("1"), "A// C// ");
  // The first quantity while a record is being inserted.
  lotes.Append();
  lotes.AssignValue(chave, "2");
  lotes.AssignValue(lote, "D");
  lotes.AssignValue(qtd, "4");
  lotes.Post();
  EXPECT_EQ(walk("2"), "B// D/4/ ");
  EXPECT_EQ(walk("1"), "A// C// ");
  // The first date while a stored record is being edited, which moves it to the other master.
  walk("1");
  lotes.Next();
  lotes.Edit();
  lotes.SetValue(fab, "2024-05-01");
  lotes.AssignValue(chave, "2");
  EXPECT_EQ(lotes.Value(lote), "C");
  lotes.Post();
  EXPECT_EQ(walk("1"), "A// ");
  EXPECT_EQ(walk("2"), "B// C//2024-05-01 D/4/ ");
  // A record begun in the room of the records emptied before holds nothing.
  lotes.EmptyDataSet();
  lotes.Append();
  for (std::size_t c = 0; c < lotes.Fields().size(); ++c) EXPECT_EQ(lotes.Value(static_cast<int>(c)), "") << c;
}

// Every item begins a record in each item group, and most of those never get a value: such a record
// holds only its counters until something reads it. Read by a walk, by position, or laid out when the
// group gets its first value, each record holds the handle its group counted and the key of the
// item it was begun in, and each value is written in its own item.
TEST(NFeModelDocument, RecordsHoldingOnlyTheirCountersReadAsAnyOther) {
  const std::string batch = Batch();
  const std::string doc = batch.substr(0, batch.find("\nSALVAR\n") + 8);
  const auto itemStart = doc.find("INCLUIRITEM\n");
  const auto itemEnd = doc.find("SALVARITEM\n", itemStart);
  std::string tx2 = doc.substr(0, itemStart);
  for (int i = 1; i <= 3; ++i) {
    std::string item = doc.substr(itemStart, itemEnd - itemStart);
    item.replace(item.find("nItem_H02=1\n"), 12, "nItem_H02=" + std::to_string(i) + "\n");
    // The medicine group gets a value in the second item only; the third opens its fuel group again
    // with nothing in it (the record begun with the item is dropped for the new one).
    if (i == 2) item += "cProdANVISA_K01a=1234567890123\n";
    if (i == 3) item += "INCLUIRPARTE=L1\nSALVARPARTE=L1\n";
    tx2 += item + "SALVARITEM\n";
  }
  tx2 += doc.substr(doc.rfind("SALVARITEM\n") + 11);

  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = kDict;
  conv.SetTXT(tx2);
  TvizNFeDataSets& ds = conv.ConverterDataSet();
  const std::string xml = JoinLote(ds.LoteNFe());
  for (int i = 1; i <= 3; ++i) {
    const std::string det = Between(xml, "<det nItem=\"" + std::to_string(i) + "\"", "</det>");
    ASSERT_FALSE(det.empty()) << i;
    EXPECT_EQ(det.find("<med>") != std::string::npos, i == 2) << i;
  }

  // The last document stays in the groups.
  TXmlDataSetNFe* itens = ds.FindDataSet("H");
  const int handle = itens->FieldByName("handle")->Index();
  ASSERT_EQ(itens->StoredCount(), 3u);
  std::vector<std::string> items;
  for (std::size_t r = 0; r < 3; ++r) items.push_back(itens->StoredRow(r)[handle]);
  // A walk through a group no item gave a value finds each item's own record.
  TXmlDataSetNFe* veiculos = ds.FindDataSet("J");
  const int chaveJ = veiculos->FieldByName("hH")->Index();
  std::size_t n = 0;
  for (itens->First(); !itens->Eof(); itens->Next(), ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(veiculos->RecordCount(), 1);
    veiculos->First();
    ASSERT_FALSE(veiculos->Eof());
    EXPECT_EQ(veiculos->Value(chaveJ), itens->Value(handle));
    veiculos->Next();
    EXPECT_TRUE(veiculos->Eof());
  }
  EXPECT_EQ(n, 3u);
  // Read by position: the group of the value given later, one never given any, and the one opened again.
  for (const char* name : {"K", "L", "L1"}) {
    SCOPED_TRACE(name);
    TXmlDataSetNFe* g = ds.FindDataSet(name);
    const int h = g->FieldByName("handle")->Index(), chave = g->FieldByName("hH")->Index();
    ASSERT_EQ(g->StoredCount(), 3u);
    long last = 0;
    for (std::size_t r = 0; r < 3; ++r) {
      const TXmlDataSetNFe::Record row = g->StoredRow(r);
      EXPECT_EQ(row[chave], items[r]) << r;
      const long counted = std::stol(row[h]);
      EXPECT_GT(counted, last) << r;
      last = counted;
    }
  }
}

// The same whether the groups count their changes on one counter (as a document set's do, so a
// detail skips following its master while nothing changed) or each on its own.
TEST(NFeModelDocument, DetailRowsFollowTheirMasterWhateverTheOrderOfTheirKeys) {
  const auto dict = TNFeDictionary::Load(kDict, "");
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared counter" : "own counters");
    TXmlDataSetNFe itens(dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("H"))]);
    TXmlDataSetNFe lotes(dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("I80"))]);
    std::uint64_t changes = 0;
    if (shared) {
      itens.ShareChanges(&changes);
      lotes.ShareChanges(&changes);
    }
    const int handle = itens.FieldByName("handle")->Index();
    const int chave = lotes.FieldByName("hH")->Index(), lote = lotes.FieldByName("nLote_I81")->Index();
    lotes.LinkMaster(&itens);
    for (const char* h : {"1", "2", "3"}) {
      itens.Append();
      itens.SetValue(handle, h);
      itens.Post();
    }
    // Lots written out of the items' order; then lot E moves from item 2 to item 3.
    for (const auto& [h, l] : {std::pair{"2", "A"}, {"1", "B"}, {"3", "C"}, {"1", "D"}, {"2", "E"}}) {
      lotes.Append();
      lotes.SetValue(chave, h);
      lotes.SetValue(lote, l);
      lotes.Post();
    }
    auto percorrer = [&] {
      std::string r;
      for (itens.First(); !itens.Eof(); itens.Next()) {
        r += itens.Value(handle) + ":" + std::to_string(lotes.RecordCount()) + ":";
        for (lotes.First(); !lotes.Eof(); lotes.Next()) r += lotes.Value(lote);
        r += " ";
      }
      return r;
    };
    EXPECT_EQ(percorrer(), "1:2:BD 2:2:AE 3:1:C ");
    itens.First();
    itens.Next();
    lotes.First();
    lotes.Next();
    ASSERT_EQ(lotes.Value(lote), "E");
    lotes.Edit();
    lotes.SetValue(chave, "3");
    lotes.Post();
    EXPECT_EQ(percorrer(), "1:2:BD 2:1:A 3:2:CE ");
    // The master's key changed in its pending record, then dropped: the detail follows both.
    itens.First();
    EXPECT_EQ(lotes.Value(lote), "B");
    itens.Edit();
    itens.SetValue(handle, "2");
    EXPECT_EQ(lotes.Value(lote), "A");
    itens.Cancel();
    EXPECT_EQ(lotes.Value(lote), "B");
    // Item 2 loses its last lot, then gets a new one: its key is found again, with only that lot.
    itens.First();
    itens.Next();
    lotes.First();
    lotes.Edit();
    lotes.SetValue(chave, "1");
    lotes.Post();
    EXPECT_EQ(percorrer(), "1:3:ABD 2:0: 3:2:CE ");
    for (const auto& [h, l] : {std::pair{"2", "F"}, {"", "G"}}) {
      lotes.Append();
      lotes.SetValue(chave, h);
      lotes.SetValue(lote, l);
      lotes.Post();
    }
    itens.Append();
    itens.SetValue(handle, "");
    itens.Post();
    EXPECT_EQ(percorrer(), "1:3:ABD 2:1:F 3:2:CE :1:G ");
  }
}

// Detail keys that are counters in order, numbers met again, other spellings of a number and
// texts: each master record finds exactly the rows of its own key.
// The same whether the detail's records are indexed as they are stored (linked first) or all at
// once when it is first walked (linked afterwards).
TEST(NFeModelDocument, DetailKeysOfAnySpellingFindTheirOwnRows) {
  const auto dict = TNFeDictionary::Load(kDict, "");
  for (const bool linkFirst : {true, false}) {
    SCOPED_TRACE(linkFirst ? "linked first" : "linked afterwards");
    TXmlDataSetNFe itens(dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("H"))]);
    TXmlDataSetNFe lotes(dict->Groups()[static_cast<std::size_t>(dict->GroupIndex("I80"))]);
    const int handle = itens.FieldByName("handle")->Index();
    const int chave = lotes.FieldByName("hH")->Index(), lote = lotes.FieldByName("nLote_I81")->Index();
    if (linkFirst) lotes.LinkMaster(&itens);
    const std::pair<const char*, const char*> rows[] = {{"1", "a"},  {"2", "b"}, {"10", "c"}, {"07", "d"},
                                                        {"7", "e"},  {"2", "f"}, {"x", "g"},  {"10", "h"},
                                                        {"3", "i"},  {"07", "j"}};
    for (const auto& [h, l] : rows) {
      lotes.Append();
      lotes.SetValue(chave, h);
      lotes.SetValue(lote, l);
      lotes.Post();
    }
    if (!linkFirst) lotes.LinkMaster(&itens);
    const std::pair<const char*, const char*> expected[] = {{"1", "a"},   {"2", "bf"}, {"3", "i"}, {"7", "e"},
                                                            {"07", "dj"}, {"10", "ch"}, {"x", "g"}, {"4", ""}};
    for (const auto& [h, ls] : expected) {
      itens.Append();
      itens.SetValue(handle, h);
      itens.Post();
      std::string r;
      for (lotes.First(); !lotes.Eof(); lotes.Next()) r += lotes.Value(lote);
      EXPECT_EQ(r, ls) << "key " << h;
    }
  }
}

// A new detail record takes its master's handle as its key: the digits of a counter as they are,
// any other text the handle was given as a value the model writes (escaped, its length in
// characters, refused when long).
TEST(NFeModelDocument, DetailKeyTakesTheMastersHandleWhateverItHolds) {
  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = kDict;
  conv.SetTXT(Batch());
  TvizNFeDataSets& ds = conv.ConverterDataSet();
  TXmlDataSetNFe* itens = ds.FindDataSet("H");
  TXmlDataSetNFe* lotes = ds.FindDataSet("I80");
  TvizNFeXMLField* chave = lotes->FieldByName("hH");
  const int handle = itens->FieldByName("handle")->Index();
  const std::vector<std::string> handles = {"", "0", "12", "0012", "1234567890", "7&8", "x", "1 2", "çççççç",
                                            std::string(40, '9')};
  for (const std::string& h : handles) {
    SCOPED_TRACE(h);
    auto escrever = [&](auto&& aWrite) {
      try {
        aWrite();
        return chave->AsString();
      } catch (const std::exception& e) {
        return std::string("erro: ") + e.what();
      }
    };
    // The same text written as a model value into a detail record begun before.
    ds.IncluirPart("H");
    itens->SetValue(handle, "1");
    lotes->Append();
    const std::string esperado = escrever([&] { chave->SetModelValue(h); });
    lotes->Cancel();
    itens->SetValue(handle, h);
    EXPECT_EQ(escrever([&] { ds.IncluirPart("I80"); }), esperado);
    lotes->Cancel();
    itens->Cancel();
  }
}

TEST(NFeModelDocument, KeyAndCodeFieldsAreCompletedOnSave) {
  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = kDict;
  conv.SetTXT(Batch());
  TvizNFeDataSets& ds = conv.ConverterDataSet();
  // The last document stays in the groups: its cNF was filled to 8 digits, cDV is the key's last digit.
  EXPECT_EQ(ds.Campo("cNF_B03")->AsString(), "87654321");
  const std::string id = ds.Campo("Id_A03")->AsString();
  EXPECT_EQ(id.substr(0, 3), "NFe");
  EXPECT_EQ(ds.Campo("cDV_B23")->AsString(), id.substr(46));
  const std::string first = SplitLines(JoinLote(ds.LoteNFe()))[0];
  EXPECT_NE(first.find("<cNF>00001234</cNF>"), std::string::npos);
}

TEST(NFeModelTx2, LineFailuresAndUnsavedDocuments) {
  struct Case {
    std::string tx2;
    std::string message;
  } cases[] = {
      {"INCLUIR\nversao_A02=4.00\nsemCampo=1\n",
       "Não foi possível converter a Linha: [2] semCampo=1\rErro: Campo semCampo não encontrado"},
      {"INCLUIR\nversao_A02 =4.00\n",
       "Não foi possível converter a Linha: [1] versao_A02 =4.00\rErro: Campo versao_A02  não encontrado"},
      {"INCLUIR\nversao_A02=4.00\n", "NFe não foi Salva."},
      {"INCLUIR\ncUF_B02=35\nnatOp_B04=X\nmod_B06=55\nserie_B07=1\nnNF_B08=1\ntpAmb_B24=3\nSALVAR\n",
       "Conteúdo 3 é inválido para o campo tpAmb_B24 [tpAmb_B24]."},
      {"INCLUIR\ncUF_B02=35\nmod_B06=55\nserie_B07=1\nnNF_B08=1\ntpAmb_B24=2\nSALVAR\n",
       "O Campo [natOp_B04] referente a [natOp_B04] deve ser preenchido."},
      {"INCLUIR\nINCLUIRPARTE=dup \n", "Parte DUP  não encontrada."},
  };
  for (const auto& c : cases) {
    try {
      ConvertTx2(c.tx2);
      ADD_FAILURE() << c.tx2;
    } catch (const vizNFe::EvizException& e) {
      EXPECT_EQ(e.Message(), c.message) << c.tx2;
    }
  }
  TvizNFeConvTXTDataSet conv;
  EXPECT_THROW(conv.SetTXT(""), vizNFe::EvizNFeDataSetException);
}

// Fault mended: an INCLUIR while a document was open emptied it without a word, and the batch came
// out one document short. The INCLUIR is refused, naming the document left unsaved, which stays
// open: SALVAR keeps it, CANCELAR drops it on purpose.
TEST(NFeModelTx2, IncluirWithADocumentOpenIsRefusedAndKeepsIt) {
  struct Case {
    std::string tx2, message;
  } cases[] = {
      {Batch("SALVAR"),
       "NFe não foi Salva (documento 1 do lote, série 1, número 1001): informe SALVAR ou CANCELAR antes do próximo "
       "INCLUIR."},
      {Batch() + "INCLUIR\nserie_B07=3\nINCLUIR\n",
       "NFe não foi Salva (documento 3 do lote, série 3): informe SALVAR ou CANCELAR antes do próximo INCLUIR."},
  };
  for (const auto& c : cases) {
    try {
      ConvertTx2(c.tx2);
      ADD_FAILURE() << c.message;
    } catch (const vizNFe::EvizNFeDataSetException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // CANCELAR drops the first document as asked.
  const auto lote = SplitLines(ConvertTx2(Batch("SALVAR", "CANCELAR")));
  ASSERT_EQ(lote.size(), 1u);
  EXPECT_NE(lote[0].find("<nNF>55</nNF>"), std::string::npos);
  // The set keeps the open document and its values.
  TvizNFeDataSets ds;
  ds.SetXMLDicionario(kDict);
  ds.Incluir();
  ds.Campo("nNF_B08")->SetAsString("7");
  EXPECT_THROW(ds.Incluir(), vizNFe::EvizNFeDataSetException);
  EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
  EXPECT_EQ(ds.Campo("nNF_B08")->AsString(), "7");
}

TEST(NFeModelTx2, VerbsInAnyCaseUnlessExact) {
  using tx2detalhe::TVerbo;
  using tx2detalhe::Verbo;
  const std::pair<const char*, TVerbo> verbos[] = {
      {"INCLUIR", TVerbo::Incluir},         {"INCLUIRITEM", TVerbo::IncluirItem},
      {"SALVARITEM", TVerbo::SalvarItem},   {"INCLUIRCOBRANCA", TVerbo::IncluirCobranca},
      {"SALVAR", TVerbo::Salvar},           {"SALVARCOBRANCA", TVerbo::SalvarCobranca},
      {"CANCELAR", TVerbo::Cancelar},       {"INCLUIRPARTE", TVerbo::IncluirParte},
      {"SALVARPARTE", TVerbo::SalvarParte},
  };
  for (const auto& [texto, verbo] : verbos) {
    std::string minusculo = texto, misto = texto;
    for (char& c : minusculo) c = static_cast<char>(c | 0x20);
    misto[1] = static_cast<char>(misto[1] | 0x20);
    EXPECT_EQ(Verbo(texto, false), verbo) << texto;
    EXPECT_EQ(Verbo(texto, true), verbo) << texto;
    EXPECT_EQ(Verbo(minusculo, false), verbo) << minusculo;
    EXPECT_EQ(Verbo(misto, false), verbo) << misto;
    EXPECT_EQ(Verbo(minusculo, true), TVerbo::Nenhum) << minusculo;
    EXPECT_EQ(Verbo(misto, true), TVerbo::Nenhum) << misto;
    // One letter off, one letter more or less: a field's name.
    std::string troca = texto;
    troca.back() = troca.back() == 'A' ? 'B' : 'A';
    for (const std::string& outro : {troca, std::string(texto) + "A", std::string(texto).substr(1)})
      EXPECT_EQ(Verbo(outro, false), TVerbo::Nenhum) << outro;
  }
  for (const char* campo : {"CFOP_I08", "cEAN_I03", "indTot_I17b", "CST_N12", "SALVAR_X", "INCLUIR_", "", "I"})
    EXPECT_EQ(Verbo(campo, false), TVerbo::Nenhum) << campo;
}

static std::string Repeat(const std::string& aText, int aTimes) {
  std::string r;
  for (int i = 0; i < aTimes; ++i) r += aText;
  return r;
}

TEST(NFeModelTx2, ValuesAreTrimmedUntabbedAndEscapedOnce) {
  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = kDict;
  conv.SetTXT("CANCELAR\n");
  TvizNFeDataSets& ds = conv.ConverterDataSet();
  ds.Incluir();
  struct Case {
    const char* field;
    std::string value;
    std::string stored;
  } cases[] = {
      {"xNome_C03", "A\tB & C", "AB &amp; C"},
      {"xNome_C03", "AB &amp; C", "AB &amp; C"},
      // The schema's limit counts an entity as one character.
      {"xFant_C04", "<" + std::string(59, 'y'), "&lt;" + std::string(59, 'y')},
      {"infAdProd_V01", "<![CDATA[a<b]]>", "<![CDATA[a<b]]>"},
      // Markup is text everywhere else, whatever the value mentions.
      {"xNome_C03", "CDATA[ <cobr>", "CDATA[ &lt;cobr&gt;"},
      {"infAdProd_V01", "<![CDATA[a]]><cobr/><![CDATA[b]]>", "&lt;![CDATA[a]]&gt;&lt;cobr/&gt;&lt;![CDATA[b]]&gt;"},
      {"cProd_I02", "A<1>&", "A&lt;1&gt;&amp;"},
      {"xNome_C03", "O'Brien \"X\"", "O&apos;Brien &quot;X&quot;"},
      {"xNome_C03", "a;b & c#1", "a;b &amp; c#1"},
      {"xFant_C04", "<" + Repeat("é", 59), "&lt;" + Repeat("é", 59)},
  };
  ds.IncluirItem();
  for (const auto& c : cases) {
    ds.Campo(c.field)->SetAsString(c.value);
    EXPECT_EQ(ds.Campo(c.field)->AsString(), c.stored) << c.field;
  }
  // A value longer than the schema allows is refused with the field's name, never cut.
  for (const std::string& longo : {std::string(61, 'x'), "<" + std::string(60, 'y'), "<" + Repeat("é", 60)}) {
    try {
      ds.Campo("xFant_C04")->SetAsString(longo);
      ADD_FAILURE() << longo;
    } catch (const vizNFe::EvizNFeDataSetException& e) {
      EXPECT_EQ(e.Message(), "O conteúdo do campo xFant_C04 tem 61 caracteres; o máximo é 60.");
    }
  }
  ds.Campo("xNome_E04")->SetAsString(std::string(54, 'n') + "&x");
  EXPECT_THROW(ds.Campo("xNome_E04")->SetAsString(std::string(55, 'n') + "&x"), vizNFe::EvizNFeDataSetException);
}

TEST(NFeModelTx2, LineCheckSixteenBytesAtATimeAgreesWithTheBytes) {
  // Every byte at every place of lines around the block size, alone in the text or before a line
  // break and more text: the line is found whole, its check refuses what a look at each byte
  // refuses, and its first '=' is the one a search finds. Each text lies in a room of its own size,
  // so a read past its end shows under the address sanitizer.
  const auto legivel = [](const std::string& aLinha) {
    for (const char c : aLinha) {
      const auto b = static_cast<unsigned char>(c);
      if ((b < 0x20 && b != '\t') || b >= 0x7F) return false;
    }
    return true;
  };
  for (const std::size_t n : {1u, 3u, 4u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 31u, 32u, 33u}) {
    for (std::size_t at = 0; at < n; ++at) {
      for (int b = 0; b < 256; ++b) {
        if (b == '\n' || b == '\r') continue;  // a line break: the lines of the test above
        for (const char fundo : {'a', '\t', '\x7E', ' ', '='}) {
          for (const std::string_view after : {"", "\n", "\r\nx=\x01"}) {
            std::string linha(n, fundo);
            linha[at] = static_cast<char>(b);
            const std::string texto = linha + std::string(after);
            const auto room = std::make_unique<char[]>(texto.size());
            std::memcpy(room.get(), texto.data(), texto.size());
            TLineReader linhas(std::string_view(room.get(), texto.size()));
            std::string_view lida;
            std::size_t eq = 0;
            bool plain = false;
            ASSERT_TRUE(linhas.Next(lida, eq, plain));
            ASSERT_EQ(lida, linha) << n << " " << at << " " << b << " " << fundo;
            ASSERT_EQ(plain, legivel(linha)) << n << " " << at << " " << b << " " << fundo;
            ASSERT_EQ(eq, linha.find('=')) << n << " " << at << " " << b << " " << fundo;
            if (after.size() > 1) {
              ASSERT_TRUE(linhas.Next(lida, eq, plain));
              ASSERT_EQ(lida, "x=\x01");
              ASSERT_EQ(eq, 1u);
              ASSERT_FALSE(plain);
            }
            ASSERT_FALSE(linhas.Next(lida, eq, plain));
          }
        }
      }
    }
  }
}

TEST(NFeModelPipe, UnassignedValueIsReportedNotLost) {
  TvizNFeRecToDs conv;
  conv.XMLDicionario = kDict;
  std::string txt = Read(kGolden + "batch.txt");
  conv.TXT =
      "NOTAFISCAL|2|\n" + txt.substr(0, txt.find("\nW02|")) + "\nZZ9|perdido|\n" + txt.substr(txt.find("\nW02|") + 1);
  try {
    conv.ConverterXML();
    ADD_FAILURE() << "a lost value must not pass";
  } catch (const vizNFe::EvizNFeConvTX2& e) {
    ASSERT_EQ(conv.ErrorList().size(), 1u);
    EXPECT_EQ(conv.ErrorList()[0],
              "EXCEPTION, EvizDataSetFieldNotFoundException, Não foi encontrado campo configurado para o Grupo ZZ9 na "
              "posição 2");
    EXPECT_NE(e.Message().find("ZZ9"), std::string::npos);
  }
}

TEST(NFeModelDictionary, LoadFailures) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_dict_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* content;
    const char* message;
  } cases[] = {
      {"<D><A><campos/></A></D>", "Erro ao criar lista de datasets."},
      {"<D><A>", nullptr},
      // A field no "nome" names: it would be written without a name (a fuzzed dictionary wrote =""),
      // and a later field without "nome" still takes the name before it.
      {"<D><A><campos><c tamanho=\"5\" tpnode=\"atributo\" visible=\"s\"/></campos><ligacoes/></A></D>", nullptr},
      {"<D><A><campos><c nome=\"\" tamanho=\"5\"/></campos><ligacoes/></A></D>", nullptr},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / "d.xml").string();
    std::ofstream(path) << c.content;
    TvizNFeDataSets ds;
    try {
      ds.SetXMLDicionario(path);
      ADD_FAILURE() << c.content;
    } catch (const vizNFe::EvizDataSetLoadTemplateException& e) {
      EXPECT_EQ(e.Message(), c.message ? std::string(c.message) : "Erro no arquivo " + path + " .");
    }
  }
  TvizNFeDataSets ds;
  EXPECT_THROW(ds.SetXMLDicionario((dir / "none.xml").string()), vizNFe::EvizDataSetFileNotFoundException);
  fs::remove_all(dir);
}

TEST(NFeModelDictionary, MasterLinksAreCheckedAsTheGroupsNameThem) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_dict_links_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto grupo = [](const char* aNome, const char* aMestre) {
    return std::string("<") + aNome + "><campos><c nome=\"handle\" tamanho=\"10\"/></campos><ligacoes" +
           (*aMestre ? std::string(" mastersource=\"") + aMestre + "\" masterfield=\"handle\"" : std::string()) +
           "/></" + aNome + ">";
  };
  const auto escrever = [&](const std::string& aNome, const std::string& aGrupos) {
    const std::string path = (dir / aNome).string();
    std::ofstream(path) << "<D>" << aGrupos << "</D>";
    return path;
  };
  // The dictionary's own links: a loop and a master it lacks are refused.
  const std::string laco = escrever("laco.xml", grupo("A", "") + grupo("B", "C") + grupo("C", "B"));
  const std::string falta = escrever("falta.xml", grupo("A", "") + grupo("B", "ZZ"));
  const std::string bom = escrever("bom.xml", grupo("A", "") + grupo("B", "A") + grupo("C", "B"));
  for (int vez = 0; vez < 2; ++vez) {  // the second time with the thread's groups of the first
    TvizXMLDataSetNFe ds;
    ds.SetActiveMasterSource(true);
    try {
      ds.SetXMLDicionario(laco);
      ADD_FAILURE() << "a loop of masters must be refused";
    } catch (const vizNFe::EvizDataSetLoadTemplateException& e) {
      EXPECT_EQ(e.Message(), "Erro no arquivo " + laco + " .");
    }
    try {
      ds.SetXMLDicionario(falta);
      ADD_FAILURE() << "a missing master must be refused";
    } catch (const vizNFe::EvizDataSetException& e) {
      EXPECT_EQ(e.Message(), "Parte ZZ não encontrada.");
    }
  }
  // Links the groups name otherwise are followed as named, loops refused as the dictionary's.
  TvizXMLDataSetNFe ds;
  ds.SetActiveMasterSource(true);
  ds.SetXMLDicionario(bom);
  TXmlDataSetNFe* a = ds.FindDataSet("A");
  TXmlDataSetNFe* b = ds.FindDataSet("B");
  TXmlDataSetNFe* c = ds.FindDataSet("C");
  EXPECT_EQ(b->Master(), a);
  EXPECT_EQ(c->Master(), b);
  c->XMLMasterSource = "A";
  ds.SetActiveMasterSource(true);
  EXPECT_EQ(c->Master(), a);
  c->XMLMasterSource = "B";
  ds.SetActiveMasterSource(true);
  EXPECT_EQ(c->Master(), b);
  a->XMLMasterSource = "C";
  EXPECT_THROW(ds.SetActiveMasterSource(true), vizNFe::EvizDataSetLoadTemplateException);
  a->XMLMasterSource.clear();
  ds.SetActiveMasterSource(false);
  EXPECT_EQ(c->Master(), nullptr);
  fs::remove_all(dir);
}

TEST(NFeModelDictionary, CompiledOncePerFileStateAndReadAgainWhenChanged) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_dict_cache_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "NFeDataSets.xml").string();
  fs::copy_file(kDict, path, fs::copy_options::overwrite_existing);
  auto convert = [&] {
    TvizNFeConvTXTDataSet conv;
    conv.XMLDicionario = path;
    conv.SetTXT(Batch());
    return conv.Converter();
  };
  ASSERT_EQ(convert(), Read(kGolden + "batch_pl009o.xml"));
  const auto first = TNFeDictionary::Load(path, "");
  EXPECT_EQ(TNFeDictionary::Load(path, "").get(), first.get());

  // Same size, new content: only the modification time tells the change.
  ASSERT_NO_FATAL_FAILURE(HideTradeName(path));

  const std::string changed = convert();
  EXPECT_EQ(changed.find("<xFant>"), std::string::npos);
  EXPECT_NE(Read(kGolden + "batch_pl009o.xml").find("<xFant>"), std::string::npos);
  const auto second = TNFeDictionary::Load(path, "");
  EXPECT_NE(second.get(), first.get());
  // A document set built before keeps the dictionary it was built from.
  EXPECT_TRUE(first->Groups()[static_cast<std::size_t>(first->FieldIndex("XFANT_C04").first)]
                  .Fields[static_cast<std::size_t>(first->FieldIndex("xfant_c04").second)]
                  .Visible);
  fs::remove_all(dir);
}

TEST(NFeModelDictionary, PackagePartsAreFoundAnewForEachDictionary) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_dict_parts_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string text = Read(kDict);
  const auto without = [&](const std::string& aGroup, std::string& aBlock) {
    const auto p = text.find("  <" + aGroup + ">\n"), q = text.find("  </" + aGroup + ">\n");
    EXPECT_TRUE(p != std::string::npos && q != std::string::npos) << aGroup;
    aBlock = text.substr(p, q + aGroup.size() + 6 - p);
    return text.substr(0, p) + text.substr(p + aBlock.size());
  };
  const auto write = [&](const char* aName, const std::string& aText) {
    const std::string path = (dir / aName).string();
    std::ofstream(path, std::ios::binary) << aText;
    return path;
  };
  // Group A moved to the end puts every part at another position; without YB the package lacks a part.
  std::string a, yb;
  std::string moved = without("A", a);
  moved.insert(moved.find("</NFeDataSets>"), a);
  const std::string movedPath = write("moved.xml", moved), missingPath = write("missing.xml", without("YB", yb));
  const auto names = [](TvizNFeDataSets& ds) {
    std::string r;
    for (const auto* parts : {&ds.Package().DocumentParts(), &ds.Package().ItemParts()})
      for (TXmlDataSetNFe* g : *parts) {
        EXPECT_EQ(g, ds.FindDataSet(g->Name()));  // the set's own group of that name
        r += g->Name() + ' ';
      }
    return r;
  };
  std::string expected;
  for (int vez = 0; vez < 2; ++vez) {  // the second time with the parts the thread read the first
    for (const std::string& path : {kDict, movedPath}) {
      TvizNFeDataSets ds;
      ds.SetXMLDicionario(path);
      if (expected.empty()) expected = names(ds);
      else EXPECT_EQ(names(ds), expected) << path;
    }
    TvizNFeDataSets ds;
    try {
      ds.SetXMLDicionario(missingPath);
      ADD_FAILURE() << "a package part missing must be refused";
    } catch (const vizNFe::EvizDataSetException& e) {
      EXPECT_EQ(e.Message(), "Parte YB não encontrada.");
    }
  }
  EXPECT_NE(expected.find("A B C D E F G AUTXML X W Y YA01 YA YB Z ZD "), std::string::npos) << expected;
  fs::remove_all(dir);
}

TEST(NFeModelDictionary, ConvertersOnSeveralThreadsShareTheDictionary) {
  const std::string golden = Read(kGolden + "batch_pl009o.xml");
  const std::string tx2 = Batch();
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results)
    threads.emplace_back([&r, &tx2] {
      for (int i = 0; i < 3; ++i) r = ConvertTx2(tx2);
    });
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, golden);
}

// A thread's next document set takes the groups of the one it closed: nothing of the old set's
// document, state or log folder may reach the new one.
TEST(NFeModelDictionary, AClosedDocumentSetLeavesNothingToTheNext) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_reuse_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string tooLong = Batch("xFant_C04=FRIGOTESTE", "xFant_C04=" + std::string(61, 'X'));
  auto logBytes = [&] {
    std::uintmax_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) n += e.file_size();
    return n;
  };
  {
    // Left in the middle of a document, with its own log folder.
    TvizNFeConvTXTDataSet conv;
    conv.XMLDicionario = kDict;
    conv.DiretorioLogErro = dir.string() + "/";
    conv.SetTXT(tooLong);
    EXPECT_THROW(conv.Converter(), vizNFe::EvizNFeConvTX2);
  }
  const auto logged = logBytes();
  EXPECT_GT(logged, 0u);
  const std::string golden = Read(kGolden + "batch_pl009o.xml");
  EXPECT_EQ(ConvertTx2(Batch()), golden);
  EXPECT_EQ(ConvertTx2(Batch()), golden);
  EXPECT_THROW(ConvertTx2(tooLong), vizNFe::EvizNFeConvTX2);
  EXPECT_EQ(logBytes(), logged) << "a later set wrote into the folder of a closed one";
  EXPECT_EQ(ConvertTx2(Batch()), golden);
  fs::remove_all(dir);
}

// A set's log folder reaches every field's messages, and a later set (which takes over the groups of
// a closed one on the same thread) without a folder finds none left on them.
TEST(NFeModelDictionary, TheFieldsLogFolderGoesWithItsSet) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_fieldlog_" + std::to_string(::getpid()));
  const auto folders = [](TvizNFeDataSets& aSet) {
    std::set<std::string> r;
    for (const char* g : {"B", "C", "H", "K"})
      for (const auto& f : aSet.FindDataSet(g)->Fields()) r.insert(f->DiretorioLogErro);
    return r;
  };
  {
    TvizNFeDataSets ds;
    ds.SetDiretorioLogErro(dir.string());
    ds.SetXMLDicionario(kDict);
    EXPECT_EQ(folders(ds), std::set<std::string>{dir.string()});
  }
  TvizNFeDataSets ds;
  ds.SetXMLDicionario(kDict);
  EXPECT_EQ(folders(ds), std::set<std::string>{""});
  fs::remove_all(dir);
}

// The writers find fields by the address of a name they pass again and again; a text that
// changes at the same address must still find its own field, any letter case, or none.
TEST(NFeModelDictionary, FieldFoundByAddressFollowsTheTextThere) {
  TvizNFeDataSets ds;
  ds.SetXMLDicionario(kDict);
  TXmlDataSetNFe* i = ds.Package().FindDataSet("I");
  char name[32] = "vProd_I11";
  EXPECT_EQ(i->FieldByNameAt(name), i->FieldByName("vProd_I11"));
  EXPECT_EQ(i->FieldByNameAt(name), i->FieldByName("vProd_I11"));
  std::snprintf(name, sizeof name, "%s", "QCOM_I10");
  EXPECT_EQ(i->FieldByNameAt(name), i->FieldByName("qCom_I10"));
  std::snprintf(name, sizeof name, "%s", "nada_I99");
  EXPECT_THROW(i->FieldByNameAt(name), vizNFe::EvizDataSetFieldNotFoundException);
  std::snprintf(name, sizeof name, "%s", "cProd_I02");
  EXPECT_EQ(i->FieldByNameAt(name), i->FieldByName("cProd_I02"));
}

// Groups and fields named by a text's address are found again by the thread's next set of the same
// dictionary, and follow the text there (any letter case, or none); a set of another dictionary
// finds its own.
TEST(NFeModelDictionary, GroupsAndFieldsByAddressFollowTheTextFromSetToSet) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_places_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string other = (dir / "NFeDataSets.xml").string();
  fs::copy_file(kDict, other, fs::copy_options::overwrite_existing);
  char g[16] = "I", f[32] = "vProd_I11";
  for (const std::string& dict : {kDict, other, kDict}) {
    TvizNFeDataSets ds;
    ds.SetXMLDicionario(dict);
    const TvizXMLDataSetNFe& p = ds.Package();
    for (const char* name : {"I", "N", "n", "I"}) {
      std::snprintf(g, sizeof g, "%s", name);
      EXPECT_EQ(p.GroupAt(g), p.FindDataSet(name)) << name << " " << dict;
    }
    std::snprintf(g, sizeof g, "%s", "NADA");
    EXPECT_THROW(p.GroupAt(g), vizNFe::EvizDataSetException);
    for (const char* name : {"vProd_I11", "qCom_I10", "QCOM_I10", "vProd_I11"}) {
      std::snprintf(f, sizeof f, "%s", name);
      EXPECT_EQ(p.CampoAt(f), p.Campo(name)) << name << " " << dict;
    }
    std::snprintf(f, sizeof f, "%s", "nada_I99");
    EXPECT_THROW(p.CampoAt(f), vizNFe::EvizDataSetFieldNotFoundException);
    std::snprintf(f, sizeof f, "%s", "vProd_I11");
  }
  fs::remove_all(dir);
}

// TX2 lines find their field from a hint left by the line before: whatever came before, in any
// letter case, a name finds the field Campo finds (the first of that name), and a name no group
// has fails as Campo does, also in a later document set that takes over the groups and their hints.
TEST(NFeModelDictionary, LineNamesFindTheirOwnFieldWhateverCameBefore) {
  const char* names[] = {"vProd_I11", "qCom_I10", "vProd_I11", "VPROD_I11", "qCom_I10", "handle", "xNome_C03",
                         "qCom_I10",  "semCampo", "qCom_I10",  "xNome_E04", "HANDLE", "vProd_I11", "vProd_I11"};
  for (int set = 0; set < 2; ++set) {
    TvizNFeDataSets ds;
    ds.SetXMLDicionario(kDict);
    for (int round = 0; round < 2; ++round)
      for (const char* n : names) {
        if (std::string_view(n) == "semCampo") {
          try {
            ds.CampoLinha(n);
            ADD_FAILURE() << n;
          } catch (const vizNFe::EvizDataSetFieldNotFoundException& e) {
            EXPECT_EQ(e.Message(), "Campo semCampo não encontrado");
          }
          continue;
        }
        EXPECT_EQ(ds.CampoLinha(n), ds.Campo(n)) << n << " set " << set << " round " << round;
      }
  }
}

// Field lists are resolved once by their names' addresses: a text that changes there writes its own
// field, a record without values writes only the fields that write an empty element, and a name the
// group lacks fails on every use, also on an empty record.
TEST(NFeModelDictionary, FieldListReadByAddressFollowsTheTextThere) {
  TvizNFeDataSets ds;
  ds.SetXMLDicionario(kDict);
  ds.Incluir();
  ds.IncluirItem();
  const TvizXMLDataSetNFe& p = ds.Package();
  TXmlDataSetNFe* i = ds.Package().FindDataSet("I");
  char a[32] = "cProd_I02", b[32] = "vProd_I11";
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(p.FieldListToXml(i, {a, b}), "");
    EXPECT_EQ(p.FieldListToXml(i, {a, "cEAN_I03"}), "<cEAN></cEAN>");
  }
  ds.Campo("vProd_I11")->SetAsString("10.00");
  EXPECT_EQ(p.FieldListToXml(i, {a, b}), "<vProd>10.00</vProd>");
  std::snprintf(b, sizeof b, "%s", "QCOM_I10");
  EXPECT_EQ(p.FieldListToXml(i, {a, b}), "");
  ds.Campo("qCom_I10")->SetAsString("2.0000");
  EXPECT_EQ(p.FieldListToXml(i, {a, b}), "<qCom>2.0000</qCom>");
  std::snprintf(b, sizeof b, "%s", "nada_I99");
  EXPECT_THROW(p.FieldListToXml(i, {a, b}), vizNFe::EvizDataSetFieldNotFoundException);
  EXPECT_THROW(p.FieldListToXml(ds.Package().FindDataSet("L1"), {b}), vizNFe::EvizDataSetFieldNotFoundException);
  EXPECT_THROW(p.FieldListToXml(ds.Package().FindDataSet("L1"), {b}), vizNFe::EvizDataSetFieldNotFoundException);
}

// The package writes a field list in place, its values as they stand and its tags copied whole
// from a room of their own; a set that may change the values, and a list with a tag longer than
// that room, are written field by field. All write the same text for values of any length, an empty
// element, "NULL" in any letter case, an attribute and tags on either side of the room's size.
TEST(NFeModelWriter, FieldListsWrittenInPlaceAndFieldByFieldAgree) {
  const fs::path dir = fs::temp_directory_path() / ("nfe_long_tags_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "NFeDataSets.xml").string();
  const std::string fits(29, 't'), tooLong(30, 'u');  // "</" + tag + ">" in 32 bytes, or not
  std::string text = Read(kDict);
  const std::string cProd = "<campo nome=\"cProd_I02\"";
  ASSERT_NE(text.find(cProd), std::string::npos);
  text.insert(text.find(cProd), "<campo nome=\"" + fits + "_I90\" tamanho=\"60\" visible=\"s\" tpnode=\"elemento\"/>"
                                 "<campo nome=\"" + tooLong + "_I91\" tamanho=\"60\" visible=\"s\" tpnode=\"elemento\"/>");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

  TvizNFeDataSets ds;
  ds.SetXMLDicionario(path);
  ds.Incluir();
  ds.IncluirItem();
  TvizXMLDataSetNFe plain;
  plain.SetXMLDicionario(path);
  plain.FindDataSet("H")->Append();
  plain.FindDataSet("I")->Append();
  const TvizXMLDataSetNFe* sets[] = {&ds.Package(), &plain};
  for (const std::string v : {"", "1", "12", "123", "1234", "1234567", "12345678", "1234567890123456",
                              "12345678901234567", "NULL", "nUlL"}) {
    const bool none = v.empty() || v == "NULL" || v == "nUlL";
    const std::string item = v.substr(0, 3);
    const std::string want = (none ? "" : "<cProd>" + v + "</cProd>") + "<cEAN></cEAN><xProd>P" + v + "</xProd>";
    const std::string attribute = item.empty() ? "" : "nItem=\"" + item + "\"";
    const std::string fitting = (none ? "" : "<" + fits + ">" + v + "</" + fits + ">") + "<xProd>P" + v + "</xProd>";
    const std::string longer = (none ? "" : "<" + tooLong + ">" + v + "</" + tooLong + ">") + "<xProd>P" + v + "</xProd>";
    for (const TvizXMLDataSetNFe* set : sets) {
      set->Campo("cProd_I02")->SetAsString(v);
      set->Campo("xProd_I04")->SetAsString("P" + v);
      set->Campo("nItem_H02")->SetAsString(item);
      set->Campo(fits + "_I90")->SetAsString(v);
      set->Campo(tooLong + "_I91")->SetAsString(v);
      TXmlDataSetNFe* i = set->FindDataSet("I");
      EXPECT_EQ(set->FieldListToXml(i, {"cProd_I02", "cEAN_I03", "xProd_I04"}), want) << v;
      EXPECT_EQ(set->FieldListToXml(set->FindDataSet("H"), {"nItem_H02"}), attribute) << v;
      EXPECT_EQ(set->FieldListToXml(i, {(fits + "_I90").c_str(), "xProd_I04"}), fitting) << v;
      EXPECT_EQ(set->FieldListToXml(i, {(tooLong + "_I91").c_str(), "xProd_I04"}), longer) << v;
    }
  }
  fs::remove_all(dir);
}

// Templates are read once by their address; a text that changes there is read again, and a name
// that is not in the dictionary fails on every expansion.
TEST(NFeModelDictionary, TemplateReadByAddressFollowsTheTextThere) {
  TvizNFeDataSets ds;
  ds.SetXMLDicionario(kDict);
  ds.Incluir();
  ds.Campo("xNome_C03")->SetAsString("EMITENTE");
  ds.Campo("CNPJ_C02")->SetAsString("12345678000195");
  char t[64] = "<emit>@c(xNome_C03)</emit>";
  const TvizXMLDataSetNFe& p = ds.Package();
  EXPECT_EQ(p.ExpandTemplate(t), "<emit><xNome>EMITENTE</xNome></emit>");
  EXPECT_EQ(p.ExpandTemplate(t), "<emit><xNome>EMITENTE</xNome></emit>");
  std::snprintf(t, sizeof t, "%s", "(@C(cnpj_c02))@c(*x");
  EXPECT_EQ(p.ExpandTemplate(t), p.ExpandTemplate(std::string(t)));
  EXPECT_EQ(p.ExpandTemplate(t), "<CNPJ>12345678000195</CNPJ>");
  std::snprintf(t, sizeof t, "%s", "@c(nada_C99)");
  EXPECT_THROW(p.ExpandTemplate(t), vizNFe::EvizDataSetFieldNotFoundException);
  EXPECT_THROW(p.ExpandTemplate(t), vizNFe::EvizDataSetFieldNotFoundException);
  std::snprintf(t, sizeof t, "%s", "@9(x)");
  EXPECT_THROW(p.ExpandTemplate(t), vizNFe::EvizDataSetException);
}

TEST(NFeModelReaders, BrokenTextAndCutInputAreErrorsNamingWhere) {
  const std::string tx2 = Batch();
  const std::string pipe = Read(kGolden + "batch.txt");
  // TX2: the line (numbered from 0) and the field.
  struct Tx2Case {
    std::string text, message;
  } tx2Cases[] = {
      {Batch("xFant_C04=FRIGOTESTE", "xFant_C04=FRIGO\xC3TESTE"),
       "Não foi possível converter a Linha: [24] xFant_C04=FRIGO\\xC3TESTE\rErro: O campo xFant_C04 tem UTF-8 "
       "inválido (byte 0xC3)."},
      {Batch("xFant_C04=FRIGOTESTE", "xFant_C04=FRIGO\x02TESTE"),
       "Não foi possível converter a Linha: [24] xFant_C04=FRIGO\\x02TESTE\rErro: O campo xFant_C04 tem caractere "
       "de controle 0x02."},
      {Batch("xFant_C04=FRIGOTESTE", "xFant_C04=\xED\xA0\x80"),  // a surrogate written as UTF-8
       "Não foi possível converter a Linha: [24] xFant_C04=\\xED\\xA0\\x80\rErro: O campo xFant_C04 tem UTF-8 "
       "inválido (byte 0xED)."},
      // Items without INCLUIR would go nowhere.
      {tx2.substr(tx2.find("INCLUIRITEM")),
       "Não foi possível converter a Linha: [0] INCLUIRITEM\rErro: Nenhuma NF-e foi aberta com INCLUIR."},
  };
  for (const auto& c : tx2Cases) {
    try {
      ConvertTx2(c.text);
      ADD_FAILURE() << c.message;
    } catch (const vizNFe::EvizNFeConvTX2& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // Pipe records: the line (from 1), the record and the value's position; a text cut before a
  // document's totals or transport records.
  const std::string primeiroItem = pipe.substr(0, pipe.find("\nH|2|") + 1);
  const std::string segundoDoc = pipe.substr(0, pipe.rfind("\nX|9|") + 1);
  struct PipeCase {
    std::string text, message;
  } pipeCases[] = {
      {Batch().empty()
           ? ""
           : pipe.substr(0, pipe.find("FRIGORIFICO")) + "FRIGO\xFF" + pipe.substr(pipe.find("FRIGORIFICO") + 5),
       "Linha 4, registro C, posição 2 (xNome_C03): UTF-8 inválido (byte 0xFF)."},
      {primeiroItem, "O documento 1 termina sem o registro W: o texto está incompleto."},
      {segundoDoc, "O documento 2 termina sem o registro X: o texto está incompleto."},
  };
  for (const auto& c : pipeCases) {
    TvizNFeRecToDs conv;
    conv.XMLDicionario = kDict;
    conv.TXT = c.text;
    try {
      conv.ConverterXML();
      ADD_FAILURE() << c.message;
    } catch (const vizNFe::EvizNFeConvTX2& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(NFeModelReaders, TextIsNeverTakenForAFileName) {
  // A text that happens to name an existing file is read as the text it is; files come in
  // through their own calls.
  const std::string arquivo = kGolden + "batch.tx2";
  TvizNFeConvTXTDataSet tx2;
  tx2.XMLDicionario = kDict;
  tx2.SetTXT(arquivo);
  EXPECT_THROW(tx2.Converter(), vizNFe::EvizNFeConvTX2);
  tx2.CarregarArquivo(arquivo);
  EXPECT_EQ(tx2.Converter(), Read(kGolden + "batch_pl009o.xml"));
  EXPECT_THROW(tx2.CarregarArquivo(arquivo + ".nao"), vizNFe::EvizFileNotFoundException);

  TvizNFeRecToDs pipe;
  pipe.XMLDicionario = kDict;
  pipe.TXT = kGolden + "batch.txt";
  EXPECT_THROW(pipe.ConverterXML(), vizNFe::EvizNFeConvTX2);
  pipe.CarregarArquivo(kGolden + "batch.txt");
  EXPECT_EQ(pipe.ConverterXML(), Read(kGolden + "batch_pl009o.xml"));

  TvizNFeConverter facade;
  const fs::path dir = fs::temp_directory_path() / ("nfe_arquivo_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Conversor");
  fs::copy_file(kDict, dir / "Conversor" / "NFeDataSets.xml", fs::copy_options::overwrite_existing);
  facade.SetDiretorioTemplates(dir.string());
  EXPECT_ANY_THROW(facade.ConvertToXml(arquivo, "4.00", lkTXTDataSet, vizNFeUtils::pl_009o));
  EXPECT_EQ(facade.ConvertFileToXml(arquivo, "4.00", lkTXTDataSet, vizNFeUtils::pl_009o),
            Read(kGolden + "batch_pl009o.xml"));
  EXPECT_EQ(facade.ConvertFileToXml(kGolden + "batch.txt", "4.00", lkTXTRec, vizNFeUtils::pl_009o),
            Read(kGolden + "batch_pl009o.xml"));
  fs::remove_all(dir);
}

namespace {
int Conta(const std::string& aTexto, const std::string& aTrecho) {
  int n = 0;
  for (std::size_t p = 0; (p = aTexto.find(aTrecho, p)) != std::string::npos; p += aTrecho.size()) ++n;
  return n;
}
}  // namespace

// Fault mended: the last duplicate (Y07), the last obsFisco (Z07) and a reference record after the
// C record of every document were dropped while the conversion reported success.
TEST(NFeModelPipe, TheLastRepeatedRecordsOfADocumentAreKept) {
  std::string txt = Read(kGolden + "batch.txt");
  const std::string ref = "BA02|35240512345678000195550010000009981000012340|\n";
  for (std::size_t p = 0; (p = txt.find("\nX|9|\n", p)) != std::string::npos; p += 6)
    txt.insert(p + 6, "Y02|001|2850.00|0.00|2850.00|\nY07|001|2024-06-10|1000.00|\nY07|002|2024-07-10|1850.00|\n");
  for (std::size_t p = 0; (p = txt.find("\nE|", p)) != std::string::npos; p += ref.size() + 3)
    txt.insert(p + 1, ref);
  txt += "Z||obs|\nZ07|campo1|texto um|\nZ07|campo2|texto dois|\n";
  TvizNFeRecToDs conv;
  conv.XMLDicionario = kDict;
  conv.TXT = txt;
  const std::string xml = conv.ConverterXML();
  EXPECT_EQ(Conta(xml, "<dup>"), 4) << xml;
  EXPECT_EQ(Conta(xml, "<nDup>002</nDup>"), 2);
  EXPECT_EQ(Conta(xml, "<obsFisco "), 2);
  EXPECT_NE(xml.find("texto dois"), std::string::npos);
  EXPECT_EQ(Conta(xml, "<refNFe>35240512345678000195550010000009981000012340</refNFe>"), 2);
}

// Fault mended: a duplicate or obsFisco entry of TX2 never closed by its SALVARPARTE was dropped.
TEST(NFeModelTx2, AnEntryNeverClosedIsKept) {
  const std::string xml = ConvertTx2(Batch(
      "modFrete_X02=9",
      "modFrete_X02=9\nnFat_Y03=001\nvOrig_Y04=2850.00\nvLiq_Y06=2850.00\nINCLUIRPARTE=DUP\nnDup_Y08=001\n"
      "dVenc_Y09=2024-06-10\nvDup_Y10=1000.00\nSALVARPARTE=DUP\nINCLUIRPARTE=DUP\nnDup_Y08=002\ndVenc_Y09=2024-07-10\n"
      "vDup_Y10=1850.00\nINCLUIRPARTE=OBSFISCO\nxCampo_Z08=campo1\nxTexto_Z09=texto um"));
  EXPECT_EQ(Conta(xml, "<dup>"), 2) << xml;
  EXPECT_NE(xml.find("<nDup>002</nDup>"), std::string::npos);
  EXPECT_NE(xml.find("<obsFisco xCampo=\"campo1\"><xTexto>texto um</xTexto></obsFisco>"), std::string::npos);
}

// Fault mended: the shipped dictionary gave no positions to 19 groups, so their pipe records were
// refused; each record now fills its group and reaches the XML.
TEST(NFeModelPipe, EveryGroupOfTheLayoutHasItsRecord) {
  struct Caso {
    const char *depois, *registro, *esperado;
  } casos[] = {
      {"\nI|1001|", "I18|DI123|2024-05-01|SANTOS|SP|2024-05-02|1|10.00|1|12345678000195|SP|EXP01|", "<nDI>DI123</nDI>"},
      {"\nI|1001|", "I18|DI124|2024-05-01|SANTOS|SP|2024-05-02|1|10.00|1|||EXP01|\nI25|1|1|FAB01|0.00|DRAW1|",
       "<nAdicao>1</nAdicao>"},
      {"\nI|1001|", "I50|20240000001|\nI52|123456789012|35240512345678000195550010000009991000012347|10.0000|",
       "<nRE>123456789012</nRE>"},
      {"\nI|1001|", "J|1|9BWZZZ377VT004251|1|BRANCO|100|1600|1200|1300|123|16|MOT1|1.5|2.5|2024|2024|M|06|1|N|1|001234|01|5|0|",
       "<chassi>9BWZZZ377VT004251</chassi>"},
      {"\nI|1001|", "L|0|SERIE1|CANO1|PISTOLA CALIBRE 380|", "<nCano>CANO1</nCano>"},
      {"\nI|1001|", "U|100.00|5.00|5.00|3550308|01.01|||||||SRV1|3550308|1058|PROC1|2|", "<cListServ>01.01</cListServ>"},
      {"\nI|1001|", "P|100.00|10.00|20.00|5.00|", "<vDespAdu>10.00</vDespAdu>"},
      {"\nI|1001|", "R|7.60|1|\nR02|100.00|7.60|", "<indSomaPISST>1</indSomaPISST>"},
      {"\nI|1001|", "T|3.00|1|\nT04|10.0000|0.3000|", "<indSomaCOFINSST>1</indSomaCOFINSST>"},
      {"\nI|1001|", "UA|50.00|1.00|", "<pDevol>50.00</pDevol>"},
      {"\nI|1001|", "VA02|campo1|texto do contribuinte|\nVA05|fisco1|texto do fisco|",
       "<obsFisco xCampo=\"fisco1\"><xTexto>texto do fisco</xTexto></obsFisco>"},
      {"\nZD|", "ZC01|2024/2025|05/2024|10.0000000000|20.0000000000|30.0000000000|100.00|10.00|90.00|\nZC04|1|5.0000000000|"
                "\nZC10|TAXA|10.00|",
       "<xDed>TAXA</xDed>"},
      {"\nW02|", "W17|100.00|100.00|5.00|1.65|7.60|2024-05-10|0.00|0.00|0.00|0.00|0.00|1|", "<dCompet>2024-05-10</dCompet>"},
      {"\nW02|", "W23|1.00|2.00|3.00|4.00|5.00|6.00|7.00|", "<vRetPrev>7.00</vRetPrev>"},
      {"\nX|9|", "X11|100.00|100.00|12.00|12.00|5353|3550308|", "<pICMSRet>12.00</pICMSRet>"},
      {"\nX|9|", "X25A|VAGAO1|", "<vagao>VAGAO1</vagao>"},
      {"\nX|9|", "X25B|BALSA1|", "<balsa>BALSA1</balsa>"},
  };
  const std::string golden = Read(kGolden + "batch.txt");
  for (const auto& c : casos) {
    std::string txt = golden;
    const auto p = txt.find('\n', txt.find(c.depois) + 1);
    txt.insert(p + 1, std::string(c.registro) + "\n");
    TvizNFeRecToDs conv;
    conv.XMLDicionario = kDict;
    conv.TXT = txt;
    std::string xml;
    try {
      xml = conv.ConverterXML();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.registro << ": " << e.what();
      continue;
    }
    EXPECT_NE(xml.find(c.esperado), std::string::npos) << c.registro << "\n" << xml.substr(0, 4000);
  }
}

// The pipe golden batch with 120 duplicates and two obsFisco in its first document converts whole,
// and every document signs and validates against the official schema.
TEST(NFeModelPipe, TheLimitOfDuplicatesConvertsWholeAndValidates) {
  std::string txt = Read(kGolden + "batch.txt");
  std::string cobranca = "Y02|001|2850.00|0.00|2850.00|\n";
  for (int i = 1; i <= 120; ++i) {
    char linha[64];
    std::snprintf(linha, sizeof linha, "Y07|%03d|2024-06-10|23.75|\n", i);
    cobranca += linha;
  }
  txt.insert(txt.find("\nX|9|\n") + 6, cobranca);
  txt.insert(txt.find("\nZD|") + 1, "Z07|campo1|texto um|\nZ07|campo2|texto dois|\n");
  TvizNFeRecToDs conv;
  conv.XMLDicionario = kDict;
  conv.TXT = txt;
  const std::string lote = conv.ConverterXML();
  EXPECT_EQ(Conta(lote, "<dup>"), 120);
  EXPECT_NE(lote.find("<nDup>120</nDup>"), std::string::npos);
  EXPECT_EQ(Conta(lote, "<obsFisco "), 2);
  auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  xml::SchemaValidator validador(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4/");
  validador.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  for (const auto& infNFe : SplitLines(lote))
    for (const auto& e : validador.ValidateText(
             crypto::SignXml("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infNFe + "</NFe>", "infNFe", cert)))
      ADD_FAILURE() << e.text;
}
