// The print of a CT-e correction letter: the processed event and its corrections as report data,
// its settings and failures, and the letter as PDF.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizCTeEventos.h"
#include "platform/report/ReportData.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/support/Command.h"

namespace {

std::string Ler(const std::string& aArquivo) {
  std::ifstream in(aArquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Cce() { return Ler(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/cce/procEventoCTe_cce.xml"); }

std::string Mapa() { return std::string(KORDA_SCHEMA_DIR) + "/cte/v4.00/MappingCCeCTe.txt"; }
std::string ModeloCCe() { return std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/cte/modeloCCe.rtm"; }

// The settings are CRLF-separated name=value lines. extra goes last, and the fixed part already
// ends its line, so a caller passes just its own entry, such as "DebugMode=TRUE\r\n".
std::string Params(const std::string& extra = "") {
  return "MappingFileNameCCe=" + Mapa() + "\r\nModeloRTMCCe=" + ModeloCCe() + "\r\n" + extra;
}

// The letter as the event component prints it; its failure message ("sem erro" when it ran).
std::string Falha(const std::string& aParams, const std::string& aXml, bool aImprimir = false) {
  // The folder and the component are new on each call, so no case in the table inherits settings
  // from the one before.
  TempDir dir;
  vizCTe::TvizCTeEventos e(nullptr, nullptr);
  e.ImpressaoCCe().GovX().Print.OutputFolder = dir.Path();
  e.Params = aParams;
  e.XMLCCe = aXml;
  try {
    if (aImprimir) e.ImprimirCCe();
    else e.VisualizarCCe();
  } catch (const vizCTe::EvizCTeCCeException& x) {
    // The prefix records which exception type arrived. In the failure table the ImprimirCCe cases
    // carry it and the VisualizarCCe cases do not, even where the message is the same.
    return std::string("CCe: ") + x.what();
  } catch (const vizCTe::EvizCTeException& x) {
    return x.what();
  }
  return "sem erro";
}

TEST(CTeCCeImpressao, PdfShowsTheLetterItsCorrectionsAndTheKeyBarCode) {
  TempDir dir;
  vizCTe::TvizCTeEventos e(nullptr, nullptr);
  const std::string pdf = dir.Path() + "cce.pdf";
  // SalvarComo names the file that ExportarCCe writes, and the external tools below read that same
  // path.
  e.Params = Params("SalvarComo=" + pdf);
  e.XMLCCe = Cce();
  e.ExportarCCe();
  // The PDF's structure is checked before its text is extracted, so a damaged file shows up as
  // such and not just as missing words.
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = test_support::RunCommand("pdftotext -layout '" + pdf + "' -").out;
  for (const char* t : {"CARTA DE CORREÇÃO ELETRÔNICA", "35261211222333000181570010000001011000051014",
                        "135260000012345", "natOp", "PRESTACAO DE SERVICO DE TRANSPORTE", "xNome",
                        "FRIGORIFICO BOA CARNE LTDA", "CONDIÇÕES DE USO"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
  // The corrections come in the letter's order, below the event and above its conditions of use.
  EXPECT_LT(texto.find("135260000012345"), texto.find("natOp"));
  // find gives the first occurrence, so these comparisons rest on where each word first appears in
  // the extracted text.
  EXPECT_LT(texto.find("natOp"), texto.find("xNome"));
  EXPECT_LT(texto.find("xNome"), texto.find("CONDIÇÕES DE USO"));
  // The pages are rendered as images because the key also appears as plain text: only decoding the
  // picture shows that the bar code itself can be read. The wildcard in the next command stays
  // outside the quotes so that the shell expands it to all pages.
  test_support::RunCommand("pdftoppm -r 200 -gray -png '" + pdf + "' '" + dir.Path() + "pg'");
  const std::string lidos = test_support::RunCommand("zbarimg -q --raw '" + dir.Path() + "'pg*.png 2>/dev/null").out;
  EXPECT_NE(lidos.find("35261211222333000181570010000001011000051014"), std::string::npos) << lidos;
}

TEST(CTeCCeImpressao, EachCorrectionIsARowOfTheLetterLinkedToItsEvent) {
  TempDir dir;
  vizCTe::TvizCTeEventos e(nullptr, nullptr);
  e.ImpressaoCCe().GovX().Print.OutputFolder = dir.Path();
  e.Params = Params();
  e.XMLCCe = Cce();
  e.VisualizarCCe();
  // The data is parsed from what the component kept of its last print, so VisualizarCCe has to run
  // first.
  report::ReportData dados = report::ReportData::Parse(e.ImpressaoCCe().UltimosDados());
  auto evento = dados.Open("procEventoCTe");
  evento->First();
  // Stops the test on an empty result, before fields are read from a row that does not exist.
  ASSERT_FALSE(evento->Eof());
  EXPECT_EQ(evento->FieldValue("chCTe_6"), "35261211222333000181570010000001011000051014");
  auto carta = evento->OpenDetail("evCCeCTe");
  carta->First();
  ASSERT_FALSE(carta->Eof());
  // The letter's row repeats the HANDLE of its event; this is the link between detail and master.
  EXPECT_EQ(carta->FieldValue("HANDLE_procEventoCTe"), evento->FieldValue("HANDLE"));
  std::vector<std::string> campos, itens;
  auto correcoes = carta->OpenDetail("infCorrecao");
  for (correcoes->First(); !correcoes->Eof(); correcoes->Next()) {
    campos.push_back(correcoes->FieldValue("campoAlterado_4"));
    itens.push_back(correcoes->FieldValue("nroItemAlterado_6"));
  }
  EXPECT_EQ(campos, (std::vector<std::string>{"natOp", "xNome"}));
  // The first correction has no item number and must read as empty, while the second carries "1".
  // Both lists follow the order of the rows.
  EXPECT_EQ(itens, (std::vector<std::string>{"", "1"}));
  // A second print starts from fresh data: the rows of the first are not repeated.
  e.VisualizarCCe();
  report::ReportData outra = report::ReportData::Parse(e.ImpressaoCCe().UltimosDados());
  auto p = outra.Open("procEventoCTe");
  int linhas = 0;
  for (p->First(); !p->Eof(); p->Next()) ++linhas;
  EXPECT_EQ(linhas, 1);
}

TEST(CTeCCeImpressao, SettingsAndLetterFailuresNameWhatIsMissing) {
  const std::string cce = Cce();
  std::string semCarta = cce;
  // 11 is the length of "</evCCeCTe>", so b lies just past the closing tag and the replacement
  // swaps the whole element. The result is still an event, but a cancellation without a letter.
  const size_t a = semCarta.find("<evCCeCTe>"), b = semCarta.find("</evCCeCTe>") + 11;
  semCarta.replace(a, b - a, "<evCancCTe><descEvento>Cancelamento</descEvento></evCancCTe>");
  const std::string semMapa = "ModeloRTMCCe=" + ModeloCCe() + "\r\n";
  const struct {
    const char* caso;
    std::string params, xml;
    bool imprimir;
    // Each row spoils one input and keeps the others valid, so the message can only come from the
    // check under test. A map that is not set and one whose file does not exist give the same
    // text.
    std::string erro;
  } casos[] = {
      {"sem mapa", semMapa, cce, false, "MappingFileCCe não configurado ou arquivo inexistente."},
      {"mapa inexistente", semMapa + "MappingFileNameCCe=/nao/existe.txt\r\n", cce, true,
       "CCe: MappingFileCCe não configurado ou arquivo inexistente."},
      {"sem modelo", "MappingFileNameCCe=" + Mapa() + "\r\n", cce, false,
       "Modelo RTM de CCe não configurado. Favor configurá-lo.\r\n"},
      {"sem carta", Params(), semCarta, false,
       "Não foi possível encontrar o XML do evento CCe no Xml Destinatário"},
      {"sem evento", Params(), "<retEventoCTe/>", false,
       "XML para impressão do Dacte está vazio, ou não é um XML válido para impressão"},
      {"texto vazio", Params(), "", true,
       "CCe: XML para impressão do Dacte está vazio, ou não é um XML válido para impressão"},
  };
  for (const auto& c : casos) EXPECT_EQ(Falha(c.params, c.xml, c.imprimir), c.erro) << c.caso;
}

TEST(CTeCCeImpressao, DebugModeDumpsTheReportDataToTheLogFolder) {
  TempDir dir;
  vizCTe::TvizCTeEventos e(nullptr, nullptr);
  e.SetDiretorioLogErro(dir.Path());
  e.ImpressaoCCe().GovX().Print.OutputFolder = dir.Path();
  e.XMLCCe = Cce();
  e.Params = Params();
  e.VisualizarCCe();
  // The print without DebugMode has to come first: after a debug print the dump would already be
  // in the folder and its absence would prove nothing.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "XmlDados0.xml"));
  e.Params = Params("DebugMode=TRUE\r\n");
  e.VisualizarCCe();
  EXPECT_NE(Ler(dir.Path() + "XmlDados0.xml").find("135260000012345"), std::string::npos);
}

TEST(CTeCCeImpressao, OnlyARegisteredEventAnswerCountsAsAuthorised) {
  TempDir dir;
  vizCTe::TvizCTeEventos e(nullptr, nullptr);
  auto resposta = [](const std::string& cStat) {
    return "<retEventoCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"><infEvento><cStat>" + cStat +
           "</cStat></infEvento></retEventoCTe>";
  };
  // "1350" begins with an accepted code and must still be refused, so the status has to match as a
  // whole. An empty status is refused too.
  for (const auto& [cStat, autorizado] : std::vector<std::pair<std::string, bool>>{
           {"135", true}, {"136", true}, {"573", false}, {"1350", false}, {"", false}})
    EXPECT_EQ(e.CheckXmlAutorizado(resposta(cStat)), autorizado) << cStat;
  // A file name is read; the processed letter carries its answer.
  const std::string arquivo = dir.Path() + "cce.xml";
  // The temporary stream is closed at the end of this statement, so the letter is completely on
  // disk before it is read below.
  std::ofstream(arquivo) << Cce();
  EXPECT_TRUE(e.CheckXmlAutorizado(arquivo));
  // A file that does not exist counts as not authorised; it does not throw.
  EXPECT_FALSE(e.CheckXmlAutorizado(dir.Path() + "nao-existe.xml"));
  EXPECT_NO_THROW(e.CheckXmlImpressao(arquivo));
  try {
    // The same answer that makes CheckXmlAutorizado return false makes CheckXmlImpressao throw.
    // The try block is there to compare the message as well as the type.
    e.CheckXmlImpressao(resposta("573"));
    ADD_FAILURE() << "sem erro";
  } catch (const vizCTe::EvizCTeEventosException& x) {
    EXPECT_STREQ(x.what(), "A CCe não está Autorizada.");
  }
}

}  // namespace
