// The DACTE and DAMDFE print data read from processed CT-e 4.00 and MDF-e 3.00 documents (the
// fixtures validate against procCTe_v4.00.xsd and procMDFe_v3.00.xsd), and both prints as PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTeCCeImpressao.h"
#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"
#include "fiscalkit/cte_mdfe/TvizMDFeDamdfe.h"
#include "platform/report/ReportData.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "platform/report/Report.h"
#include "tests/platform/report/HtmlLido.h"
#include "tests/platform/report/TextBoxes.h"
#include "tests/support/Command.h"

namespace {

// A key is fixed-width. This one reads 35 (state), 2612 (year and month), 11222333000181 (CNPJ),
// 57 (model), 001 (series), 000000101 (number), 1 (emission type), 00005101 (code) and 4 (check
// digit). The FS-DA key has emission type 5 and the contingency manifest type 2; the manifests
// carry model 58. All of them must match the keys inside the XML data files.
const std::string kChave11 = "35261211222333000181570010000001011000051014";     // 11 NF-e, road
const std::string kChaveFsda = "35261211222333000181570010000001025000051022";   // FS-DA, 2 NF-e
const std::string kChaveComp = "35261211222333000181570010000001031000051035";   // complements kChave11
const std::string kChaveMdfe = "35261211222333000181580010000000511000070515";   // authorised
const std::string kChaveMdfeCont = "35261211222333000181580010000000522000070529";  // contingency, bare MDFe

// Reads bytes without newline translation, so CR LF and a BOM survive. A file that cannot be
// opened gives an empty string, which then shows up as a failure in the test that uses it.
std::string Ler(const std::string& aArquivo) {
  std::ifstream in(aArquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Dado(const std::string& aNome) {
  return Ler(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/" + aNome);
}

std::string Modelo(const std::string& aNome) {
  return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + aNome;
}

std::string Texto(const std::string& pdf) { return test_support::RunCommand("pdftotext '" + pdf + "' -").out; }

// The codes the QR and bar codes of the PDF's pages decode to.
std::string Codigos(const std::string& pdf, const TempDir& dir) {
  // Draws each page to its own image, and the pattern below decodes whatever pg*.png the folder
  // holds. Give each PDF a folder of its own: images left by an earlier PDF would be decoded along
  // with the new ones.
  test_support::RunCommand("pdftoppm -r 200 -gray -png '" + pdf + "' '" + dir.Path() + "pg'");
  return test_support::RunCommand("zbarimg -q --raw '" + dir.Path() + "'pg*.png 2>/dev/null").out;
}

// The rows of a table of the report data: of the main table, or the detail table of each main row.
struct Linhas {
  // Keeps the parsed data while Campo opens the main table afresh on each call, so one Linhas can
  // be asked for several fields in turn.
  report::ReportData dados;
  explicit Linhas(const std::string& json) : dados(report::ReportData::Parse(json)) {}
  // Values of the field per main row (detail empty: of the main table itself).
  std::vector<std::vector<std::string>> Campo(const std::string& main, const std::string& detalhe,
                                              const std::string& campo) {
    // The outer index is the main row and the inner one the detail row: Campo("cteProc",
    // "DocumentosOriginarios", "tpDoc")[1][0] is the kind of the second CT-e's first document.
    // With no detail table the inner list holds exactly one value.
    std::vector<std::vector<std::string>> r;
    auto p = dados.Open(main);
    for (p->First(); !p->Eof(); p->Next()) {
      std::vector<std::string> linha;
      if (detalhe.empty()) {
        linha.push_back(p->FieldValue(campo));
      } else {
        auto d = p->OpenDetail(detalhe);
        // An empty value is kept when the detail table has the field, so the lists of two fields
        // of one table stay aligned by index. A field the table lacks adds nothing, and its list
        // comes out empty.
        for (d->First(); !d->Eof(); d->Next())
          if (!d->FieldValue(campo).empty() || d->HasField(campo)) linha.push_back(d->FieldValue(campo));
      }
      r.push_back(linha);
    }
    return r;
  }
};

// The values without the empty ones (a table without rows is written with one empty row).
std::vector<std::string> Cheios(const std::vector<std::string>& v) {
  std::vector<std::string> r;
  for (const auto& s : v)
    if (!s.empty()) r.push_back(s);
  return r;
}

// Parameters are lines of Name=value joined by CR LF. The extra ones go last, so a caller may
// leave out the final line break, but several extra lines must bring the breaks between them.
std::string ParamsDacte(const std::string& extra = "", const std::string& mapa = "MappingDacte.txt") {
  return std::string("VersaoManual=4.00\r\nMappingFileName=") + KORDA_SCHEMA_DIR + "/cte/v4.00/" + mapa +
         "\r\nModeloRetrato=" + Modelo("dacte_retrato.rtm") + "\r\nModeloPaisagem=" + Modelo("dacte_paisagem.rtm") +
         "\r\n" + extra;
}

// The simplified CT-e's mapping and template (the standard ones stay set).
std::string ParamsDacteSimp(const std::string& extra = "") {
  // The simplified template travels at the head of the extra text, ahead of the caller's own
  // lines.
  return ParamsDacte("ModeloRetratoSimplificado=" + Modelo("dacte_simplificado.rtm") + "\r\n" + extra,
                     "MappingDacteSimp.txt");
}

// Runs a preview of the XML with the parameters; answers the report data and the template printed.
std::string Previa(const std::string& aParams, const std::string& aXml, std::string* aModelo = nullptr) {
  // Declared before the component and therefore destroyed after it, so the print's output folder
  // outlives the object that writes there. The report data is returned as a string and needs
  // neither.
  TempDir dir;
  vizCTe::TvizCTeDacte d;
  d.GovX().Print.OutputFolder = dir.Path();
  d.SetParams(aParams);
  d.SetXML(aXml);
  d.Visualizar();
  if (aModelo) *aModelo = d.GovX().Print.Template;
  return d.UltimosDados();
}

std::string DadosDacte(const std::string& aXml, const std::string& extra = "") {
  return Previa(ParamsDacte(extra), aXml);
}

// The message of the failed preview ("sem erro" when it ran); the component is kept for checks.
std::string Falha(vizCTe::TvizCTeDacte& d, const std::string& aParams, const std::string& aXml) {
  // The folder lasts only for this call while the component belongs to the caller, who may inspect
  // it afterwards but must set another output folder before printing with it again. Only the CT-e
  // exception is turned into text; any other type goes through and fails the test.
  TempDir dir;
  d.GovX().Print.OutputFolder = dir.Path();
  d.SetParams(aParams);
  d.SetXML(aXml);
  try {
    d.Visualizar();
  } catch (const vizCTe::EvizCTeException& e) {
    return e.what();
  }
  return "sem erro";
}

// The base followed by its modulus-11 check digit (weights 2 to 9 from the right).
std::string ComDigito(const std::string& aBase) {
  // For "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder by 11 is 5 and the digit 6, giving
  // "1236". After weight 9 the count returns to 2, and remainders 0 and 1 both give the digit 0,
  // since 11 minus them would have two digits.
  int soma = 0, peso = 2;
  for (auto it = aBase.rbegin(); it != aBase.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return aBase + std::to_string(resto < 2 ? 0 : 11 - resto);
}

// Two CT-e go through one print, with eleven and two documents, so the limit of eight must be
// counted per CT-e and not over the whole run.
TEST(Dacte, CoveredDocumentsKeepEightRowsPerCTeAndContinueTheRest) {
  Linhas l(DadosDacte(Dado("dacte/cte_v4.00_rodo_11docs.xml") + Dado("dacte/cte_v4.00_fsda.xml")));
  const auto primeiros = l.Campo("cteProc", "DocumentosOriginarios", "CpfCnpjChave");
  const auto continuacao = l.Campo("cteProc", "DocumentosOriginariosContinuacao", "CpfCnpjChave");
  ASSERT_EQ(primeiros.size(), 2u);
  // Cheios drops the blank row that stands for an empty table; without it an empty list would
  // count as one document.
  ASSERT_EQ(Cheios(primeiros[0]).size(), 8u);
  ASSERT_EQ(Cheios(continuacao[0]).size(), 3u);
  // In document order: the 9th to 11th NF-e of the first CT-e continue.
  const std::string xml = Dado("dacte/cte_v4.00_rodo_11docs.xml");
  std::vector<std::string> chaves;
  // Collects the keys straight from the XML: the step of 7 is the length of "<chave>", and the 44
  // characters after it are the key. The expected order is therefore the document's own.
  for (size_t p = 0; (p = xml.find("<chave>", p)) != std::string::npos; p += 7) chaves.push_back(xml.substr(p + 7, 44));
  ASSERT_EQ(chaves.size(), 11u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(primeiros[0][i], "CHAVE: " + chaves[i]);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(continuacao[0][i], "CHAVE: " + chaves[8 + i]);
  EXPECT_EQ(l.Campo("cteProc", "DocumentosOriginarios", "tpDoc")[0][0], "NF-E");
  EXPECT_EQ(Cheios(primeiros[1]).size(), 2u);
  EXPECT_TRUE(Cheios(continuacao[1]).empty());
}

TEST(Dacte, QuantityTotalsByMeasureAndComponentCount) {
  // The weights are brought to kilograms before they are added: 1.5 TON is 1500, plus 200 KG gives
  // 1700. The second CT-e contributes the zeros, which shows that the totals start again for each
  // CT-e and that a measure without entries is written as "0", not left blank.
  Linhas l(DadosDacte(Dado("dacte/cte_v4.00_rodo_11docs.xml") + Dado("dacte/cte_v4.00_complemento.xml")));
  // 1.5 TON and 200 KG of gross weight; 60 boxes counted as volumes.
  struct Caso {
    const char* campo;
    std::vector<std::string> valores;
  };
  for (const Caso& c : {Caso{"PesoBrutoInfQ", {"1700", "0"}}, Caso{"QtdeVolumesInfQ", {"60", "0"}},
                        Caso{"PesoBaseInfQ", {"0", "0"}}, Caso{"CubagemInfQ", {"0", "0"}}}) {
    const auto v = l.Campo("cteProc", "InfQCalc", c.campo);
    ASSERT_EQ(v.size(), 2u) << c.campo;
    // Compares the whole inner list, so it also requires exactly one totals row per CT-e.
    EXPECT_EQ(v[0], std::vector<std::string>{c.valores[0]}) << c.campo;
    EXPECT_EQ(v[1], std::vector<std::string>{c.valores[1]}) << c.campo;
  }
  const auto comp = l.Campo("cteProc", "DataSetCount", "CountComp");
  EXPECT_EQ(comp[0], std::vector<std::string>{"2"});
}

TEST(Dacte, FsdaDocumentGetsTheAdditionalBarCode) {
  Linhas l(DadosDacte(Dado("dacte/cte_v4.00_rodo_11docs.xml") + Dado("dacte/cte_v4.00_fsda.xml")));
  // The second code is 35 digits plus the check digit: 2 for the state, 1 for the emission type,
  // 14 for the CNPJ, 14 for the value in cents, two flags of 1 and 2 for the day. Its weighted sum
  // is 283, the remainder by 11 is 8 and the last digit 3.
  const auto codigos = l.Campo("cteProc", "", "CodBarAdicional");
  ASSERT_EQ(codigos.size(), 2u);
  EXPECT_EQ(codigos[0][0], "");  // normal emission
  // cUF, tpEmis 5, the sender's CNPJ, vTPrest 250.00, no ICMS, no ST, issued on the 3rd, and the
  // modulus-11 check digit.
  EXPECT_EQ(codigos[1][0], ComDigito("35" "5" "22333444000172" "00000000025000" "2" "2" "03"));
  // The contingency phrase stays only on the contingency document.
  const auto frases = l.Campo("cteProc", "", "FraseContingencia");
  EXPECT_EQ(frases[0][0], "");
  EXPECT_EQ(frases[1][0], "DACTE em Contingência - impresso em decorrência de problemas técnicos");
}

TEST(Dacte, EachRowCarriesItsOwnQrCodeAndComplementedKeys) {
  Linhas l(DadosDacte(Dado("dacte/cte_v4.00_rodo_11docs.xml") + Dado("dacte/cte_v4.00_complemento.xml")));
  // The codes are compared row by row because both CT-e share one print: a code worked out once
  // for the run would repeat the first key on the second row.
  const auto qr = l.Campo("cteProc", "", "qrCodCTe_1500");
  ASSERT_EQ(qr.size(), 2u);
  EXPECT_NE(qr[0][0].find("chCTe=" + kChave11), std::string::npos) << qr[0][0];
  EXPECT_NE(qr[1][0].find("chCTe=" + kChaveComp), std::string::npos) << qr[1][0];
  // Only the complementary CT-e lists the key it complements.
  const auto docs = l.Campo("cteProc", "DocumentosOriginarios", "CpfCnpjChave");
  for (const auto& d : docs[0]) EXPECT_EQ(d.find(kChave11), std::string::npos);
  // Compares the full list, so the complemented key must be the complement's only document.
  EXPECT_EQ(Cheios(docs[1]), std::vector<std::string>{"CHAVE: " + kChave11});
}

TEST(Dacte, OtherAndEarlierDocumentsAreLaidOutWithTheirOwnDescription) {
  // The four lists are columns of one table, and index i is the same document in each. Empty cells
  // matter here, so the values are not passed through Cheios.
  Linhas l(DadosDacte(Dado("dacte/cte_v4.00_outros.xml")));
  const auto tipo = l.Campo("cteProc", "DocumentosOriginarios", "tpDoc")[0];
  const auto doc = l.Campo("cteProc", "DocumentosOriginarios", "CpfCnpjChave")[0];
  const auto serie = l.Campo("cteProc", "DocumentosOriginarios", "SerieNroDoc")[0];
  const auto desc = l.Campo("cteProc", "DocumentosOriginarios", "descOutros_160")[0];
  ASSERT_EQ(tipo, (std::vector<std::string>{"ATRE", "CT-E", "Outros", "CF-e SAT"}));
  EXPECT_EQ(doc, (std::vector<std::string>{"44.555.666/0001-90", "CHAVE: " + kChave11, "22.333.444/0001-72", ""}));
  // Series and number are joined as "1/123", and a document with a number alone shows just the
  // number. The row identified by its key leaves this cell empty.
  EXPECT_EQ(serie, (std::vector<std::string>{"1/123", "", "GTA-5521", "000123"}));
  // The description belongs to its own row of another kind, not to the rows around it.
  EXPECT_EQ(desc, (std::vector<std::string>{"", "", "GUIA DE TRANSITO ANIMAL", ""}));
}

TEST(Dacte, ParametersChooseTemplatePhrasesAndLineBreaks) {
  const std::string xml = Dado("dacte/cte_v4.00_rodo_11docs.xml");
  {
    vizCTe::TvizCTeDacte d;
    TempDir dir;
    d.GovX().Print.OutputFolder = dir.Path();
    d.SetParams(ParamsDacte());
    d.SetXML(xml);
    // The same component is printed twice with its XML set once: new parameters take effect on the
    // next print and the document stays. The first run follows the XML's tpImp; in the second,
    // ArquivoRtm wins over it.
    d.Visualizar();
    EXPECT_EQ(d.GovX().Print.Template, Modelo("dacte_retrato.rtm"));  // tpImp 1
    // A template named by the caller is the one printed.
    d.SetParams(ParamsDacte("ArquivoRtm=" + Modelo("dacte_paisagem.rtm")));
    d.Visualizar();
    EXPECT_EQ(d.GovX().Print.Template, Modelo("dacte_paisagem.rtm"));
  }
  // PreverDacte outranks the phrase given beside it, so "x" must not appear. The delimiter turns
  // each "|" of the remarks into a line break.
  Linhas l(DadosDacte(xml, "PreverDacte=TRUE\r\nFraseHomologacao=x\r\nLineDelimiter=|"));
  EXPECT_EQ(l.Campo("cteProc", "", "FraseHomologacao")[0][0], "PREVISÃO DACTE");
  EXPECT_EQ(l.Campo("cteProc", "", "xObs_87")[0][0], "Carga resfriada\r\nmanter a -2 C");
  // A phrase of blanks counts as none and gives way to the default text. Without LineDelimiter the
  // "|" stays in the remarks as written.
  Linhas padrao(DadosDacte(xml, "FraseHomologacao=  "));
  EXPECT_EQ(padrao.Campo("cteProc", "", "FraseHomologacao")[0][0], "SEM VALOR FISCAL");
  EXPECT_EQ(padrao.Campo("cteProc", "", "xObs_87")[0][0], "Carga resfriada|manter a -2 C");
  EXPECT_EQ(padrao.Campo("cteProc", "rodo", "RNTRC_305")[0], std::vector<std::string>{"12345678"});
}

TEST(Dacte, FailuresReachTheCallerAsCTeExceptionsAndReleaseTheData) {
  const std::string mapa = std::string("MappingFileName=") + KORDA_SCHEMA_DIR + "/cte/v4.00/MappingDacte.txt\r\n";
  const std::string xml = Dado("dacte/cte_v4.00_rodo_11docs.xml");
  struct Caso {
    std::string params, xml, mensagem;
  };
  // The first case names no version, hence the gap between the two blanks in its message; it lacks
  // templates too, so the version is checked before them. The last two have complete parameters
  // and fail on the document itself, first on its root and then on its modal.
  const Caso casos[] = {
      {mapa, xml, "Versão do Manual informada:  não é suportada. \rUtilize: 3.00 ou 3.00a ou 4.00"},
      {"VersaoManual=4.00\r\nMappingFileName=/nao/existe.txt\r\nModeloRetrato=x", xml,
       "MappingFile não configurado ou arquivo inexistente."},
      {"VersaoManual=4.00\r\n" + mapa, xml,
       "Modelos paisagem e retrato não configurados. Favor configurar ao menos um dos dois.\r\n"},
      {ParamsDacte(), "<nada/>", "XML para impressão do Dacte está vazio, ou não é um XML válido para impressão"},
      {ParamsDacte(), "<infCte versao=\"4.00\"><ide><modal>09</modal></ide></infCte>",
       "Modal presente no XmlTomadorServico não é suportado: \"09\""},
  };
  for (const Caso& c : casos) {
    // A new component for each case, so that no parameter or data of an earlier failure takes part
    // in the next.
    vizCTe::TvizCTeDacte d;
    EXPECT_EQ(Falha(d, c.params, c.xml), c.mensagem);
    // Some failures may come before the data object exists, so it can be null. Where it exists,
    // the failed print must have emptied its list.
    if (d.Dados()) {
      EXPECT_EQ(d.Dados()->DataSetList().Count(), 0);
    }
  }
}

TEST(Dacte, DebugDumpGoesToTheLogFolderOnlyInDebugMode) {
  TempDir dir;
  const std::string log = dir.Path() + "LogErro/";
  std::filesystem::create_directories(log);
  // The order matters: both runs write to the same folder, so "false" has to go first. After
  // "true" the dump files would already be there and the check for their absence would fail.
  for (const char* modo : {"false", "true"}) {
    vizCTe::TvizCTeDacte d;
    d.DiretorioLogErro = log;
    d.GovX().Print.OutputFolder = dir.Path();
    d.SetParams(ParamsDacte(std::string("DebugMode=") + modo));
    d.SetXML(Dado("dacte/cte_v4.00_rodo_11docs.xml") + Dado("dacte/cte_v4.00_fsda.xml"));
    d.Visualizar();
    const bool esperado = std::string(modo) == "true";
    EXPECT_EQ(std::filesystem::exists(log + "XmlDados0.xml"), esperado) << modo;
    // One dump file per CT-e, numbered from 0; the two documents set above give XmlDados0 and
    // XmlDados1.
    EXPECT_EQ(std::filesystem::exists(log + "XmlDados1.xml"), esperado) << modo;
  }
  EXPECT_NE(Ler(log + "XmlDados0.xml").find("<cteProc"), std::string::npos);
  // The dump must not land in the print's output folder, which is a different one here.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "XmlDados0.xml"));
}

TEST(Dacte, PdfOfTwoCTeShowsTheirKeysAndOwnQrCodes) {
  TempDir dir;
  vizCTe::TvizCTeDacte d;
  const std::string pdf = dir.Path() + "dacte.pdf";
  d.SetParams(ParamsDacte("SalvarComo=" + pdf));
  d.SetXML(Dado("dacte/cte_v4.00_rodo_11docs.xml") + Dado("dacte/cte_v4.00_fsda.xml"));
  d.Exportar();
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = Texto(pdf);
  for (const std::string& chave : {kChave11, kChaveFsda}) EXPECT_NE(texto.find(chave), std::string::npos) << chave;
  const std::string lidos = Codigos(pdf, dir);
  for (const std::string& chave : {kChave11, kChaveFsda}) {
    EXPECT_NE(lidos.find("qrCode?chCTe=" + chave + "&tpAmb=2"), std::string::npos) << lidos;
    // The line breaks around the key demand a line that holds nothing else. The QR code's address
    // contains the key as well, so a plain search would pass even if the bar code could not be
    // read. The break put before the text lets the first line match too.
    EXPECT_NE(("\n" + lidos).find("\n" + chave + "\n"), std::string::npos) << "barras da chave " << chave << "\n" << lidos;
  }  // The landscape form's key bar code reads too.
  // A second folder, because Codigos decodes all page images it finds and the portrait pages drawn
  // above would supply the key by themselves.
  TempDir outra;
  const std::string paisagem = outra.Path() + "paisagem.pdf";
  vizCTe::TvizCTeDacte p;
  p.SetParams(ParamsDacte("SalvarComo=" + paisagem));
  std::string xml = Dado("dacte/cte_v4.00_fsda.xml");
  // 16 is the length of "<tpImp>1</tpImp>". The value 2 asks for the landscape form, so the
  // paisagem template is the one printed.
  xml.replace(xml.find("<tpImp>1</tpImp>"), 16, "<tpImp>2</tpImp>");
  p.SetXML(xml);
  p.Exportar();
  EXPECT_NE(("\n" + Codigos(paisagem, outra)).find("\n" + kChaveFsda + "\n"), std::string::npos);
}

// ---- DACTE of the simplified CT-e

const std::string kChaveSimp = "35261211222333000181570010000002011000052016";  // 10 NF-e in two stretches
const std::string kChaveSubstituida = kChave11;                                   // the CT-e it replaces

// Checks on each call that the simplified template was chosen, although the standard ones are set
// in the same parameters.
std::string DadosDacteSimp(const std::string& aXml, const std::string& extra = "") {
  std::string modelo;
  std::string dados = Previa(ParamsDacteSimp(extra), aXml, &modelo);
  EXPECT_EQ(modelo, Modelo("dacte_simplificado.rtm"));
  return dados;
}

// Replaces the first occurrence only. When the text is not found the test is marked as failed and
// the original is returned, so a changed data file cannot leave a case running on an unaltered
// document unnoticed.
std::string Trocar(std::string aTexto, const std::string& aDe, const std::string& aPara) {
  const size_t p = aTexto.find(aDe);
  EXPECT_NE(p, std::string::npos) << aDe;
  return p == std::string::npos ? aTexto : aTexto.replace(p, aDe.size(), aPara);
}

TEST(DacteSimplificado, CoveredDocumentsOfAllStretchesKeepEightAndContinueWithTheReplacedCTe) {
  const std::string xml = Dado("dacte/cte_simp_v4.00_rodo.xml");
  Linhas l(DadosDacteSimp(xml));
  std::vector<std::string> esperado;
  for (size_t p = 0; (p = xml.find("<chNFe>", p)) != std::string::npos; p += 7)
    esperado.push_back("CHAVE: " + xml.substr(p + 7, 44));
  ASSERT_EQ(esperado.size(), 10u);
  // The replaced CT-e is listed after the documents of all stretches. With 10 NF-e that makes 11
  // entries: eight in the first table, then two NF-e and this CT-e in the continuation.
  esperado.push_back("CHAVE: " + kChaveSubstituida);
  const auto primeiros = l.Campo("cteSimpProc", "DocumentosOriginarios", "CpfCnpjChave");
  const auto continuacao = l.Campo("cteSimpProc", "DocumentosOriginariosContinuacao", "CpfCnpjChave");
  ASSERT_EQ(primeiros.size(), 1u);
  EXPECT_EQ(Cheios(primeiros[0]), std::vector<std::string>(esperado.begin(), esperado.begin() + 8));
  EXPECT_EQ(Cheios(continuacao[0]), std::vector<std::string>(esperado.begin() + 8, esperado.end()));
  EXPECT_EQ(Cheios(l.Campo("cteSimpProc", "DocumentosOriginariosContinuacao", "tpDoc")[0]),
            (std::vector<std::string>{"NF-E", "NF-E", "CT-E"}));
  // The simplified layout has no description of other documents.
  auto main = l.dados.Open("cteSimpProc");
  // A detail table belongs to the current main row, so the position is set before OpenDetail.
  main->First();
  auto docs = main->OpenDetail("DocumentosOriginarios");
  // ASSERT, because the pointer is used in the next lines.
  ASSERT_TRUE(docs);
  EXPECT_TRUE(docs->HasField("CpfCnpjChave"));
  EXPECT_FALSE(docs->HasField("descOutros_160"));
  // Components of both stretches, the road modal, the volumes, the taker and the key of the protocol.
  EXPECT_EQ(l.Campo("cteSimpProc", "DataSetCount", "CountComp")[0], std::vector<std::string>{"3"});
  EXPECT_EQ(l.Campo("cteSimpProc", "rodo", "RNTRC_305")[0], std::vector<std::string>{"12345678"});
  // One total over both stretches of the document, as with the component count above.
  EXPECT_EQ(l.Campo("cteSimpProc", "InfQCalc", "QtdeVolumesInfQ")[0], std::vector<std::string>{"480"});
  EXPECT_EQ(l.Campo("cteSimpProc", "", "CNPJ_114")[0][0], "22333444000172");
  EXPECT_EQ(l.Campo("cteSimpProc", "", "vTPrest_217")[0][0], "3000.00");
  EXPECT_EQ(l.Campo("cteSimpProc", "", "chCTe_1501")[0][0], kChaveSimp);
  EXPECT_EQ(l.Campo("cteSimpProc", "", "CodBarAdicional")[0][0], "");
}

TEST(DacteSimplificado, FsdaBarCodeTakesTheTakerWhenItIsTheSender) {
  // Only the emission type changes; the rest of the document, its key included, stays as it was.
  const std::string fsda = Trocar(Dado("dacte/cte_simp_v4.00_rodo.xml"), "<tpEmis>1</tpEmis>", "<tpEmis>5</tpEmis>");
  // The expected code differs from the standard CT-e's in the value, the ICMS flag and the day.
  // Its weighted sum is 235, the remainder by 11 is 4 and the check digit 7.
  Linhas l(DadosDacteSimp(fsda));
  // cUF, tpEmis 5, the taker's CNPJ, vTPrest 3000.00, ICMS, no ST, issued on the 10th, check digit.
  EXPECT_EQ(l.Campo("cteSimpProc", "", "CodBarAdicional")[0][0],
            ComDigito("35" "5" "22333444000172" "00000000300000" "1" "2" "10"));
  // Another taker gives no CNPJ/CPF to the code: the print is refused.
  EXPECT_THROW(DadosDacteSimp(Trocar(fsda, "<toma><toma>0</toma>", "<toma><toma>3</toma>")), vizCTe::EvizCTeException);
}

TEST(DacteSimplificado, TemplatesModalsAndLineBreaksOfTheSimplifiedLayout) {
  const std::string xml = Dado("dacte/cte_simp_v4.00_rodo.xml");
  // Names no template at all, so the cases decide which of the two template checks fails.
  const std::string mapa = std::string("VersaoManual=4.00\r\nMappingFileName=") + KORDA_SCHEMA_DIR +
                           "/cte/v4.00/MappingDacteSimp.txt\r\n";
  struct Caso {
    std::string params, xml, mensagem;
  };
  // The first case sets a standard template, which satisfies the standard check and leaves only
  // the simplified message. The second sets none and gets both messages in one text, the standard
  // one first.
  const Caso casos[] = {
      {mapa + "ModeloRetrato=x\r\n", xml,
       "Modelos paisagemSimplificado e retratoSimplificado não configurados. Favor configurar ao menos um dos "
       "dois.\r\n"},
      {mapa, xml,
       "Modelos paisagem e retrato não configurados. Favor configurar ao menos um dos dois.\r\n"
       "Modelos paisagemSimplificado e retratoSimplificado não configurados. Favor configurar ao menos um dos "
       "dois.\r\n"},
      // Rail is a modal of the standard CT-e only.
      {ParamsDacteSimp(), Trocar(xml, "<modal>01</modal>", "<modal>04</modal>"),
       "Modal presente no XmlTomadorServico não é suportado na versão simplificada: \"04\""},
  };
  for (const Caso& c : casos) {
    vizCTe::TvizCTeDacte d;
    EXPECT_EQ(Falha(d, c.params, c.xml), c.mensagem);
  }
  std::string modelo;
  // Both simplified templates are set, and tpImp 2 must pick the landscape one. The two name
  // different files, so the comparison shows which was taken.
  Previa(ParamsDacteSimp("ModeloPaisagemSimplificado=" + Modelo("dacte_paisagem.rtm")),
         Trocar(xml, "<tpImp>1</tpImp>", "<tpImp>2</tpImp>"), &modelo);
  EXPECT_EQ(modelo, Modelo("dacte_paisagem.rtm"));
  Linhas l(DadosDacteSimp(xml, "LineDelimiter=|"));
  EXPECT_EQ(l.Campo("cteSimpProc", "", "xObs_87")[0][0], "Carga resfriada\r\nentregas fracionadas");
}

// Exports the XML as the PDF file with the parameters of a DACTE or DAMDFE component.
template <class Componente>
void ExportarPdf(const std::string& aPdf, const std::string& aParams, const std::string& aXml) {
  // The target line is appended directly, so aParams must be empty or end with a line break;
  // otherwise SalvarComo would become part of the last value. The format also comes from the
  // parameters: with FormatoExportacao=2 the same call writes HTML.
  Componente c;
  c.SetParams(aParams + "SalvarComo=" + aPdf + "\r\n");
  c.SetXML(aXml);
  c.Exportar();
}

TEST(DacteSimplificado, PdfShowsTheKeyAndItsBarAndQrCodes) {
  TempDir dir;
  const std::string pdf = dir.Path() + "dacte_simp.pdf";
  ExportarPdf<vizCTe::TvizCTeDacte>(pdf, ParamsDacteSimp(), Dado("dacte/cte_simp_v4.00_rodo.xml"));
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  EXPECT_NE(Texto(pdf).find(kChaveSimp), std::string::npos);
  const std::string lidos = Codigos(pdf, dir);
  // In the QR code's address the key is followed by "&tpAmb", so a key followed by a line break
  // can only come from the bar code.
  EXPECT_NE(lidos.find(kChaveSimp + "\n"), std::string::npos) << lidos;
  EXPECT_NE(lidos.find("qrCode?chCTe=" + kChaveSimp + "&tpAmb=2"), std::string::npos) << lidos;
}

// ---- DAMDFE

std::string ParamsDamdfe(const std::string& extra = "", const std::string& versao = "3.00a",
                         const std::string& modelo = Modelo("damdfe.rtm")) {
  // The DAMDFE reads its mapping from MappingFile, while the DACTE uses MappingFileName.
  // QtdeCopias is not optional: without it the print is refused.
  return "QtdeCopias=1\r\nVersaoManual=" + versao + "\r\nMappingFile=" + KORDA_SCHEMA_DIR +
         "/mdfe/v3.00/Mapping.txt\r\nModeloRetrato=" + modelo + "\r\n" + extra;
}

TEST(Damdfe, BareContingencyManifestIsWrappedAndShowsThePhraseForTheProtocol) {
  TempDir dir;
  vizMDFe::TvizMDFeDamdfe d;
  const std::string pdf = dir.Path() + "damdfe.pdf";
  // The delimiter can be a word: each "BR" in the additional information becomes a line break, and
  // the blanks around it stay, as the expected text below shows.
  d.SetParams(ParamsDamdfe("FraseContingencia=EMITIDO EM CONTINGÊNCIA\r\nLineDelimiter=BR\r\nSalvarComo=" + pdf));
  // This document has no protocol around it. Its rows are still found under mdfeProc, and the
  // protocol's cell takes the contingency phrase.
  d.SetXML(Dado("damdfe/mdfe_v3.00_contingencia.xml"));
  d.Exportar();
  Linhas l(d.UltimosDados());
  EXPECT_EQ(l.Campo("mdfeProc", "", "nProt_9")[0][0], "EMITIDO EM CONTINGÊNCIA");
  EXPECT_EQ(l.Campo("mdfeProc", "", "chMDFe_8")[0][0], kChaveMdfeCont);
  EXPECT_EQ(l.Campo("mdfeProc", "", "infCpl_80")[0][0], "Carga refrigerada \r\n manter a -2 C");
  EXPECT_NE(l.Campo("mdfeProc", "", "qrCodMDFe")[0][0].find("chMDFe=" + kChaveMdfeCont), std::string::npos);
  EXPECT_EQ(l.Campo("mdfeProc", "rodo", "placa")[0], std::vector<std::string>{"FRI2B26"});
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  EXPECT_NE(Texto(pdf).find(kChaveMdfeCont), std::string::npos);
  EXPECT_NE(Codigos(pdf, dir).find("chMDFe=" + kChaveMdfeCont), std::string::npos);
}

TEST(Damdfe, AuthorisedManifestKeepsItsProtocolAndVersionDecidesTheQrCode) {
  for (const char* versao : {"3.00", "3.00a"}) {
    TempDir dir;
    vizMDFe::TvizMDFeDamdfe d;
    d.GovX().Print.OutputFolder = dir.Path();
    d.SetParams(ParamsDamdfe("ImprimirTarjaCanceladaEncerrada=1\r\nFraseCanceladaEncerrada=ENCERRADO", versao));
    d.SetXML(Dado("damdfe/mdfe_v3.00_proc.xml"));
    d.Visualizar();
    Linhas l(d.UltimosDados());
    EXPECT_EQ(l.Campo("mdfeProc", "", "nProt_9")[0][0], "935260000000051");
    EXPECT_EQ(l.Campo("mdfeProc", "", "chMDFe_8")[0][0], kChaveMdfe);
    // The field carries the phrase to print, not the 1 of the parameter that turns it on.
    EXPECT_EQ(l.Campo("mdfeProc", "", "ImprimirTarjaCanceladaEncerrada")[0][0], "ENCERRADO");
    const std::string qr = l.Campo("mdfeProc", "", "qrCodMDFe")[0][0];
    EXPECT_EQ(qr.empty(), std::string(versao) == "3.00") << versao << ": " << qr;
  }
}

TEST(Damdfe, TwoManifestsGiveTwoRowsEachWithItsOwnQrCodeAndModal) {
  // Two processed manifests one after the other (the text is no single document and is read as is).
  const std::string outra = "35261211222333000181580010000000531000070538";
  std::string segundo = Dado("damdfe/mdfe_v3.00_proc.xml");
  // Replaces the key wherever it stands in the text, so the second manifest agrees with itself.
  // Both keys have 44 characters, and p need not move on: the new key does not match the search,
  // so the next find goes past it.
  for (size_t p = 0; (p = segundo.find(kChaveMdfe, p)) != std::string::npos;) segundo.replace(p, 44, outra);
  TempDir dir;
  vizMDFe::TvizMDFeDamdfe d;
  d.GovX().Print.OutputFolder = dir.Path();
  d.SetParams(ParamsDamdfe());
  d.SetXML(Dado("damdfe/mdfe_v3.00_proc.xml") + segundo);
  d.Visualizar();
  Linhas l(d.UltimosDados());
  const auto qr = l.Campo("mdfeProc", "", "qrCodMDFe");
  ASSERT_EQ(qr.size(), 2u);
  EXPECT_NE(qr[0][0].find("chMDFe=" + kChaveMdfe), std::string::npos) << qr[0][0];
  EXPECT_NE(qr[1][0].find("chMDFe=" + outra), std::string::npos) << qr[1][0];
  EXPECT_EQ(l.Campo("mdfeProc", "", "chMDFe_8")[1][0], outra);
  // Both manifests have the same vehicle, so each row must show one plate; a second one would mean
  // that the modal of the other manifest was mixed in.
  for (const auto& placas : l.Campo("mdfeProc", "rodo", "placa")) EXPECT_EQ(placas, std::vector<std::string>{"FRI2B26"});
}

TEST(Damdfe, FailuresPassAsRaised) {
  struct Caso {
    std::string params, xml, mensagem;
  };
  const std::string xml = Dado("damdfe/mdfe_v3.00_proc.xml");
  // The first case gives no number of copies, hence the empty quotes in its message. An empty
  // mensagem, as for version 2.00, asks only for the exception's type. An empty ModeloRetrato
  // counts as not configured, and an XML of blanks as empty.
  const Caso casos[] = {
      {"VersaoManual=3.00a", xml, "Parâmetro de impressão QtdeCopias não é um número inteiro: \"\"."},
      {ParamsDamdfe("", "2.00"), xml, ""},
      {"QtdeCopias=1\r\nVersaoManual=3.00a\r\nMappingFile=/nao/existe.txt", xml,
       "MappingFile não configurado ou arquivo inexistente."},
      {ParamsDamdfe("", "3.00a", ""), xml,
       "Modelos paisagem e retrato não configurados. Favor configurar ao menos um dos dois."},
      {ParamsDamdfe(), "<lote><nada/></lote>", "Conteúdo do XML é inválido"},
      {ParamsDamdfe(), "  ", "XML para impressão do Damdfe está vazio."},
  };
  for (const Caso& c : casos) {
    TempDir dir;
    vizMDFe::TvizMDFeDamdfe d;
    d.GovX().Print.OutputFolder = dir.Path();
    d.SetParams(c.params);
    d.SetXML(c.xml);
    try {
      d.Visualizar();
      // Reached only when the preview did not throw; the parameters tell which case it was, since
      // the cases have no name.
      ADD_FAILURE() << "sem erro: " << c.params;
    } catch (const vizMDFe::EvizMDFeException& e) {
      if (!c.mensagem.empty()) {
        EXPECT_EQ(std::string(e.what()), c.mensagem);
      }
    }
  }
}

// ---- the issuer's logo of the DACTE and DAMDFE

// The 8x8 images the PDF holds (pdfimages lists page, number, type, width, height, ...).
int ImagensLogo(const std::string& pdf) {
  const std::string lista = test_support::RunCommand("pdfimages -list '" + pdf + "'").out;
  int n = 0;
  std::istringstream linhas(lista);
  for (std::string linha; std::getline(linhas, linha);) {
    std::istringstream campos(linha);
    // Declared inside the loop so that a short line leaves them empty and does not keep the values
    // of the line before. The heading lines of the list are parsed as well and drop out because
    // their third column is not "image"; so does a transparency mask, which is listed under
    // another type.
    std::string pagina, numero, tipo, largura, altura;
    campos >> pagina >> numero >> tipo >> largura >> altura;
    if (tipo == "image" && largura == "8" && altura == "8") ++n;
  }
  return n;
}

TEST(Logotipo, TheIssuerLogoParameterIsPaintedOnTheDacteAndDamdfe) {
  const std::string logo = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/logo_8x8.png";
  // The second pass, without the parameter, must count zero. That shows that the images counted in
  // the first are the logo and not something the templates bring along.
  for (const std::string& comLogo : {std::string("LogotipoEmitente=") + logo + "\r\n", std::string()}) {
    const int esperado = comLogo.empty() ? 0 : 1;
    TempDir dir;
    ExportarPdf<vizCTe::TvizCTeDacte>(dir.Path() + "dacte.pdf", ParamsDacte(comLogo), Dado("dacte/cte_v4.00_fsda.xml"));
    EXPECT_EQ(ImagensLogo(dir.Path() + "dacte.pdf"), esperado) << comLogo;
    ExportarPdf<vizCTe::TvizCTeDacte>(dir.Path() + "simp.pdf", ParamsDacteSimp(comLogo),
                                      Dado("dacte/cte_simp_v4.00_rodo.xml"));
    EXPECT_EQ(ImagensLogo(dir.Path() + "simp.pdf"), esperado) << comLogo;
    ExportarPdf<vizMDFe::TvizMDFeDamdfe>(dir.Path() + "damdfe.pdf", ParamsDamdfe(comLogo),
                                         Dado("damdfe/mdfe_v3.00_proc.xml"));
    EXPECT_EQ(ImagensLogo(dir.Path() + "damdfe.pdf"), esperado) << comLogo;
  }
}

// ---- What a user checks on the DACTE and the DAMDFE, read back from the PDF text

// The text of the PDF with every run of blanks and line breaks as one blank.
std::string TextoCorrido(const std::string& pdf) {
  // The text tool breaks lines and pages according to the layout, so neighbouring values may be
  // parted by several blanks, a line break or a form feed. Reduced to one blank, a whole row can
  // be searched at once, such as "00 3.000,00 12,00 360,00". Leading blanks are dropped; one may
  // remain at the end.
  std::string t = Texto(pdf), r;
  for (char ch : t) {
    const bool branco = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t' || ch == '\f';
    if (!branco) r += ch;
    else if (!r.empty() && r.back() != ' ') r += ' ';
  }
  return r;
}

// The road CT-e of the module with every party of its own, the expedidor as taker and an ICMS00.
std::string CTeComPartes() {
  std::string x = Dado("dacte/cte_v4.00_rodo_11docs.xml");
  // Unlike Trocar, this leaves the document as it is when the text is not found and reports
  // nothing. A replacement that no longer fits shows up only through the printed values the tests
  // look for.
  auto trocar = [&](const std::string& de, const std::string& para) {
    const size_t p = x.find(de);
    if (p != std::string::npos) x.replace(p, de.size(), para);
  };
  trocar("<toma3><toma>0</toma></toma3>", "<toma3><toma>1</toma></toma3>");
  trocar("</rem>", "</rem><exped><CNPJ>44555666000110</CNPJ><IE>444555666777</IE><xNome>ENTREPOSTO FRIO EXPEDIDOR "
                   "LTDA</xNome><enderExped><xLgr>AV DO ENTREPOSTO</xLgr><nro>77</nro><xBairro>PORTO</xBairro><cMun>"
                   "3548500</cMun><xMun>SANTOS</xMun><UF>SP</UF></enderExped></exped><receb><CPF>12345678909</CPF>"
                   "<xNome>JOSE RECEBEDOR</xNome><enderReceb><xLgr>RUA DO RECEBIMENTO</xLgr><nro>5</nro><xBairro>"
                   "CENTRO</xBairro><cMun>4106902</cMun><xMun>CURITIBA</xMun><UF>PR</UF></enderReceb></receb>");
  // The figures agree with each other: 12% of 1500.75 is 180.09. The tests then look for them as
  // 1.500,75, 12,00 and 180,09.
  trocar("<ICMS45><CST>40</CST></ICMS45>",
         "<ICMS00><CST>00</CST><vBC>1500.75</vBC><pICMS>12.00</pICMS><vICMS>180.09</vICMS></ICMS00>");
  return x;
}

// Each field printed against the document's value, in Brazilian form: amounts with a decimal comma
// and thousands dots, dates as dd/mm/yyyy hh:mm:ss (they printed as "2300.00" and
// "2012-01-06T17:25:56-02:00"), the ICMS block, the taker, the expedidor and the recebedor; the
// simplified DACTE prints its ICMS block too (it had none).
TEST(Dacte, FieldsPrintInBrazilianFormWithTheFiscalBlockAndEveryParty) {
  // The texts in impressos must all be on the print and those in ausentes must not. The latter are
  // mostly the values as the XML writes them, so a field that skips the formatting is caught even
  // if another field prints the same value correctly.
  struct Caso {
    std::string nome, xml;
    std::vector<std::string> impressos, ausentes;
    bool simplificado = false;
  } casos[] = {
      {"amostra pública 3.00", Ler(std::string(KORDA_SAMPLES_DIR) + "/cte/cte_v3.00_rodoviario.xml"),
       {"06/01/2012 17:25:56", "2.300,00", "276,00", "12,00", "00", "174,38", "KERBER E CIA. LTDA.",
        "HOBI E CIA LTDA. - MATRIZ", "EXPEDIDOR", "RECEBEDOR", "TOMADOR DO SERVIÇO", "BASE DE CÁLCULO",
        "VALOR DO ICMS", "ESTRADA VELHA DE PALMAS, S/N", "PORTO UNIAO"},
       // Eight documents or fewer: no continuation heading over an empty list.
       {"2300.00", "2012-01-06T", "174.38", "DOCUMENTOS ORIGINÁRIOS (CONTINUAÇÃO)"}},
      {"CT-e do módulo, retrato", CTeComPartes(),
       {"18/12/2026 08:10:00", "18/12/2026 08:11:00", "1.500,75", "180,09", "12,00", "15.000,00",
        "ENTREPOSTO FRIO EXPEDIDOR LTDA", "44555666000110", "444555666777", "AV DO ENTREPOSTO, 77", "SANTOS",
        "JOSE RECEBEDOR", "12345678909", "TRANSPORTADORA FRIGOVIA LTDA", "1.700", "DOCUMENTOS ORIGINÁRIOS (CONTINUAÇÃO)"},
       {"1500.75", "15000.00", "2026-12-18T"}},
      {"CT-e do módulo, paisagem", Trocar(CTeComPartes(), "<tpImp>1</tpImp>", "<tpImp>2</tpImp>"),
       {"18/12/2026 08:10:00", "1.500,75", "180,09", "ENTREPOSTO FRIO EXPEDIDOR LTDA", "JOSE RECEBEDOR",
        "TRANSPORTADORA FRIGOVIA LTDA"},
       {"1500.75"}},
      {"CT-e simplificado do módulo", Dado("dacte/cte_simp_v4.00_rodo.xml"),
       {"10/12/2026 09:30:00", "FRIGORIFICO BOI BOM LTDA", "SITUAÇÃO TRIBUTÁRIA (CST)", "BASE DE CÁLCULO",
        "ALÍQ. ICMS (%)", "VALOR DO ICMS", "00 3.000,00 12,00 360,00", "185.000,00"},
       {"3000.00", "360.00", "2026-12-10T"},
       true},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : casos) {
    const std::string pdf = dir.Path() + "dacte" + std::to_string(++n) + ".pdf";
    // The flag picks the mapping as well as the template, because the simplified document has a
    // structure of its own.
    ExportarPdf<vizCTe::TvizCTeDacte>(pdf, c.simplificado ? ParamsDacteSimp() : ParamsDacte(), c.xml);
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0) << c.nome;
    const std::string texto = TextoCorrido(pdf);
    for (const auto& t : c.impressos) EXPECT_NE(texto.find(t), std::string::npos) << c.nome << ": " << t << "\n" << texto;
    for (const auto& t : c.ausentes) EXPECT_EQ(texto.find(t), std::string::npos) << c.nome << ": " << t;
  }
}

// The DAMDFE prints every vehicle (the tractor and each trailer) and every driver, its amounts,
// quantities and dates in Brazilian form (the public sample carries a BOM and two trailers).
TEST(Damdfe, EveryVehicleAndDriverAndValuesInBrazilianForm) {
  std::string proprio = Dado("damdfe/mdfe_v3.00_proc.xml");
  // The second driver and the trailer go in after the first closing tag of their kind, so each
  // list has more than one vehicle or driver to print.
  proprio = Trocar(proprio, "</condutor>",
                   "</condutor><condutor><xNome>PEDRO SEGUNDO MOTORISTA</xNome><CPF>52998224725</CPF></condutor>");
  proprio = Trocar(proprio, "</veicTracao>",
                   "</veicTracao><veicReboque><cInt>2</cInt><placa>REB0C01</placa><tara>7200</tara><capKG>30000</capKG>"
                   "<tpCar>02</tpCar><UF>SP</UF></veicReboque>");
  // The number of decimals follows the field: amounts have two (15.000,00), the cargo quantity
  // four (1.700,0000) and the tare none (7.200). The last two cases remove one list each to check
  // its heading.
  struct Caso {
    std::string nome, xml;
    std::vector<std::string> impressos, ausentes;
  } casos[] = {
      {"amostra pública", Ler(std::string(KORDA_SAMPLES_DIR) + "/mdfe/mdfe_v3.00_rodoviario.xml"),
       {"AAA1234", "REE4343", "RER7878", "MAURICIO ROBERTO MOLLER", "03720677940", "16/08/2019 15:00:00", "33,19",
        "10,0000", "15.000", "7.500", "REBOQUES", "CONDUTORES"},
       {"2019-08-16T", "33.19", "10.0000"}},
      {"MDF-e do módulo", proprio,
       {"FRI2B26", "REB0C01", "JOAO DA ESTRADA", "11144477735", "PEDRO SEGUNDO MOTORISTA", "52998224725",
        "18/12/2026 06:30:00", "18/12/2026 06:31:00", "15.000,00", "1.700,0000", "7.200"},
       {"2026-12-18T", "15000.00", "1700.0000"}},
      // Without trailers (or drivers) their heading does not print over an empty list.
      {"MDF-e do módulo sem reboque", Dado("damdfe/mdfe_v3.00_proc.xml"), {"FRI2B26", "CONDUTORES", "JOAO DA ESTRADA"},
       {"REBOQUES"}},
      {"MDF-e sem condutor",
       Trocar(Dado("damdfe/mdfe_v3.00_proc.xml"), "<condutor><xNome>JOAO DA ESTRADA</xNome><CPF>11144477735</CPF></condutor>",
              ""),
       {"FRI2B26"},
       {"CONDUTORES", "REBOQUES"}},
  };
  TempDir dir;
  int n = 0;
  for (const auto& c : casos) {
    // Each case writes its own numbered file, so a failed export cannot be hidden by the PDF of
    // the case before.
    const std::string pdf = dir.Path() + "damdfe" + std::to_string(++n) + ".pdf";
    vizMDFe::TvizMDFeDamdfe d;
    d.SetParams(ParamsDamdfe("SalvarComo=" + pdf + "\r\n"));
    d.SetXML(c.xml);
    d.Exportar();
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0) << c.nome;
    const std::string texto = TextoCorrido(pdf);
    for (const auto& t : c.impressos) EXPECT_NE(texto.find(t), std::string::npos) << c.nome << ": " << t << "\n" << texto;
    for (const auto& t : c.ausentes) EXPECT_EQ(texto.find(t), std::string::npos) << c.nome << ": " << t;
  }
}

// Format 2 of the DACTE and the DAMDFE (it raised): the HTML page shows the texts as the PDF does
// and carries the key's bar code as an image that decodes.
TEST(Dacte, HtmlExportOfTheDacteAndTheDamdfe) {
  TempDir dir;
  struct Caso {
    std::string nome, chave;
    std::vector<std::string> textos;
  } casos[] = {
      {"DACTE", kChave11, {"DACTE", "TRANSPORTADORA FRIGOVIA LTDA", "1.500,75", "18/12/2026 08:10:00"}},
      {"DAMDFE", kChaveMdfe, {"DAMDFE", "TRANSPORTADORA FRIGOVIA LTDA", "15.000,00", "FRI2B26", "JOAO DA ESTRADA"}},
  };
  for (const auto& c : casos) {
    const std::string html = dir.Path() + c.nome + ".html";
    if (c.nome == "DACTE") {
      ExportarPdf<vizCTe::TvizCTeDacte>(html, ParamsDacte("FormatoExportacao=2\r\n"),
                                        Dado("dacte/cte_v4.00_rodo_11docs.xml"));
    } else {
      vizMDFe::TvizMDFeDamdfe d;
      d.SetParams(ParamsDamdfe("FormatoExportacao=2\r\nSalvarComo=" + html + "\r\n"));
      d.SetXML(Dado("damdfe/mdfe_v3.00_proc.xml"));
      d.Exportar();
    }
    const std::string pagina = Ler(html);
    // The page must begin with the document type, with no byte order mark before it. A failure
    // stops here because the texts and images below are taken from this page.
    ASSERT_EQ(pagina.rfind("<!DOCTYPE html>", 0), 0u) << c.nome;
    const std::string texto = report_test::HtmlTexto(pagina);
    for (const auto& t : c.textos) EXPECT_NE(texto.find(t), std::string::npos) << c.nome << ": " << t;
    std::string lidos;
    int n = 0;
    for (const std::string& png : report_test::HtmlImagens(pagina)) {
      const std::string img = dir.Path() + c.nome + std::to_string(++n) + ".png";
      // The stream is a temporary that closes at the end of this statement, so the file is
      // complete on disk before zbarimg opens it.
      std::ofstream(img, std::ios::binary) << png;
      lidos += test_support::RunCommand("zbarimg -q --raw '" + img + "' 2>/dev/null").out;
    }
    // Images without a code, such as a logo, add nothing to lidos. The line break after the key
    // tells the bar code from the QR address, where other text follows the key.
    EXPECT_NE(lidos.find(c.chave + "\n"), std::string::npos) << c.nome << ": " << lidos;
  }
}

// A long issuer name is printed whole (the DACTE cut it at its box): no text of the laid-out DACTE
// is cut or prints over another.
TEST(Dacte, LongIssuerNameIsNotCut) {
  const std::string nome = "FRIGORIFICO E TRANSPORTADORA DE CARNES RESFRIADAS VALE LTDA";
  const std::string xml = Trocar(Dado("dacte/cte_v4.00_rodo_11docs.xml"), "<xNome>TRANSPORTADORA FRIGOVIA LTDA</xNome>",
                                 "<xNome>" + nome + "</xNome>");
  // Lays the template out directly, without writing a PDF, because the laid-out items show the
  // exact text and place of each box. The data still comes from a normal preview.
  report::Report rep(report::ReportDefinition::LoadFile(Modelo("dacte_retrato.rtm")));
  report::ReportData dados = report::ReportData::Parse(DadosDacte(xml));
  // The report is handed a plain pointer while this object stays the owner, so it has to live
  // until the layout is done.
  auto cte = dados.Open("cteProc");
  rep.SetPipeline(cte.get());
  rep.Prepare();
  bool impresso = false;
  // Demands one item whose text equals the whole name; a name cut short or split over two items
  // does not count.
  for (const auto& it : rep.Pages()[0].items) impresso = impresso || it.text == nome;
  EXPECT_TRUE(impresso);
  for (const std::string& f : report_test::TextFaults(rep.Pages()[0])) ADD_FAILURE() << f;
}

// ---- the export target the three print components share

// An export without "SalvarComo" fails with each kind's own exception; the CC-e keeps the target of
// an earlier export when the parameter is left out.
TEST(ImpressaoCTeMDFe, ExportWithoutTargetRaisesTheKindsException) {
  const std::string semArquivo = "Arquivo de exportação não informado.";
  TempDir dir;
  {
    vizCTe::TvizCTeDacte d;
    // Set although the export is expected to fail, so that anything the component writes stays in
    // the temporary folder.
    d.GovX().Print.OutputFolder = dir.Path();
    d.SetParams(ParamsDacte());
    d.SetXML(Dado("dacte/cte_v4.00_rodo_11docs.xml"));
    try {
      d.Exportar();
      ADD_FAILURE() << "DACTE sem erro";
    } catch (const vizCTe::EvizCTeException& e) {
      EXPECT_EQ(std::string(e.what()), semArquivo);
    }
  }
  {
    vizMDFe::TvizMDFeDamdfe d;
    d.GovX().Print.OutputFolder = dir.Path();
    d.SetParams(ParamsDamdfe());
    d.SetXML(Dado("damdfe/mdfe_v3.00_proc.xml"));
    EXPECT_THROW(d.Exportar(), vizMDFe::EvizMDFeCheckParamsException);
  }
  {
    const std::string cce = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/cce/procEventoCTe_cce.xml";
    std::ifstream in(cce, std::ios::binary);
    vizCTe::TvizCTeCCeImpressao c;
    c.GovX().Print.OutputFolder = dir.Path();
    c.SetParams("MappingFileNameCCe=" + std::string(KORDA_SCHEMA_DIR) +
                "/cte/v4.00/MappingCCeCTe.txt\r\nModeloRTMCCe=" + KORDA_SOURCE_DIR +
                "/fiscalkit/print_data/data/cte/modeloCCe.rtm\r\n");
    c.SetXML({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    try {
      c.Exportar();
      ADD_FAILURE() << "CC-e sem erro";
    } catch (const vizCTe::EvizCTeCCeException& e) {
      EXPECT_EQ(std::string(e.what()), semArquivo);
    }
    const std::string pdf = dir.Path() + "cce.pdf";
    // Adds the target to the parameters already set, and the same component must export properly
    // after the failure above.
    c.SetParams(c.GetParams() + "SalvarComo=" + pdf + "\r\n");
    c.Exportar();
    EXPECT_TRUE(std::filesystem::exists(pdf));
    // Deleted so that the file found at the end can only come from the last export.
    std::filesystem::remove(pdf);
    // Cuts from the target to the end of the text, which removes that line alone because it was
    // appended last. The export that follows must write to the earlier target again.
    c.SetParams(c.GetParams().substr(0, c.GetParams().find("SalvarComo=")));
    c.Exportar();
    EXPECT_TRUE(std::filesystem::exists(pdf));
  }
}

}  // namespace
