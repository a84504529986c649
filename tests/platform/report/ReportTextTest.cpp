// The text form of a report, as a text printer of so many columns prints the pages: every text
// whole on the line of its place, after the text before it, a wrapped text pushing down what lies
// under it; read back against the PDF of the same pages.
#include <gtest/gtest.h>

#include "ReportTestUtil.h"
#include "TextoComoPdf.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

using namespace report;

namespace {

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  for (size_t a = 0, b; a < texto.size(); a = b + 2) {
    b = texto.find("\r\n", a);
    if (b == std::string::npos) break;
    out.push_back(texto.substr(a, b - a));
  }
  return out;
}

}  // namespace

// 40 columns over 80 mm, 2 mm a column. A caption longer than its box in columns is not written
// over by the value beside it ("Protocolo de Autoriza1351..." it read), a code wider than its
// column is printed whole ("1001530" it read), a right-aligned amount ends at its box's edge, a
// description whose painted lines are wider than its columns goes on under its own edge and pushes
// the quantity line down (it wrote the quantity over it), and a text wider than the 40 columns goes
// on to the next line at a blank; the whole reads line for line like the PDF of the same page.
TEST(ReportText, EveryTextWholeOnItsLineAndAWrappedOnePushesDown) {
  Report rep(ReportDefinition::Parse(R"({"page": {"size": "custom", "width": 80, "height": 100, "margins": 0},
      "font": {"family": "DejaVu Sans", "size": 6},
      "bands": [{"kind": "detail", "height": 30, "elements": [
        {"type": "text", "text": "Protocolo de Autorização:", "x": 0, "y": 0, "width": 30, "height": 3},
        {"type": "text", "text": "1351800000001", "x": 30, "y": 0, "width": 50, "height": 3},
        {"type": "text", "text": "10015300336", "x": 0, "y": 3, "width": 10, "height": 3},
        {"type": "text", "name": "Descricao", "x": 20, "y": 3, "width": 60, "height": 3, "wordWrap": true,
         "autoSize": true,
         "text": "(292 - BAH0031D) -ROLAMENTO RODA DIANTEIRO SEM ABS E SEM PARAFUSOS DE FIXACAO DA RODA UN"},
        {"type": "text", "text": "1,0000 UN", "x": 0, "y": 6, "width": 30, "height": 3, "shiftRelativeTo": "Descricao"},
        {"type": "text", "text": "53,78", "x": 60, "y": 6, "width": 20, "height": 3, "align": "right",
         "shiftRelativeTo": "Descricao"},
        {"type": "text", "text": "Tributos Totais Incidentes (Lei Federal 12.741/2012) R$", "x": 0, "y": 20,
         "width": 80, "height": 3}]}]})"));
  const std::string texto = rep.Text(40);
  const std::vector<std::string> linhas = Linhas(texto);
  ASSERT_GE(linhas.size(), 4u) << texto;
  EXPECT_EQ(linhas[0], "Protocolo de Autorização: 1351800000001");
  // The code, then the description from the column after it, on under its own edge (column 10).
  size_t i = 1;
  std::string descricao;
  for (; i < linhas.size() && linhas[i].rfind("1,0000", 0) != 0; ++i) {
    EXPECT_EQ(linhas[i].substr(0, i == 1 ? 12 : 10), i == 1 ? "10015300336 " : "          ") << texto;
    descricao += linhas[i].substr(i == 1 ? 12 : 10) + " ";
  }
  EXPECT_EQ(descricao, "(292 - BAH0031D) -ROLAMENTO RODA DIANTEIRO SEM ABS E SEM PARAFUSOS DE FIXACAO DA RODA UN ")
      << texto;
  ASSERT_LT(i, linhas.size()) << texto;
  EXPECT_GE(i, 4u) << "more lines than the PDF's two\n" << texto;
  EXPECT_EQ(linhas[i], "1,0000 UN                          53,78");
  for (const std::string& l : linhas) EXPECT_LE(l.size(), 41u) << l;  // "ç" and "ã" take two bytes each
  EXPECT_NE(texto.find("\r\nTributos Totais Incidentes (Lei Federal\r\n12.741/2012) R$\r\n"), std::string::npos)
      << texto;
  report_test::TempDir dir;
  rep.RenderPdf(dir.File("pagina.pdf"));
  EXPECT_EQ(report_test::DiferencaTextoPdf(
                texto, report_test::Run("pdftotext -layout '" + dir.File("pagina.pdf") + "' -"), 40),
            "");
  EXPECT_THROW(rep.Text(0), EReportError);
}

// A wrapped text that runs out of the bottom of its box (not auto-sized) pushes what lies under
// its box below its last line, as wide as the page, instead of sharing a line with it.
TEST(ReportText, WrappedTextOutOfItsBoxPushesWhatLiesUnderIt) {
  Report rep(ReportDefinition::Parse(R"({"page": {"size": "custom", "width": 80, "height": 100, "margins": 0},
      "font": {"family": "DejaVu Sans", "size": 6},
      "bands": [{"kind": "detail", "height": 12, "elements": [
        {"type": "text", "text": "UM DOIS TRES QUATRO CINCO SEIS SETE OITO NOVE DEZ", "x": 0, "y": 0, "width": 20,
         "height": 3, "wordWrap": true},
        {"type": "text", "text": "AO LADO", "x": 40, "y": 0, "width": 30, "height": 3},
        {"type": "text", "text": "EMBAIXO", "x": 0, "y": 3, "width": 30, "height": 3},
        {"type": "text", "text": "9,99", "x": 60, "y": 3, "width": 20, "height": 3, "align": "right"}]}]})"));
  const std::vector<std::string> linhas = Linhas(rep.Text(40));
  ASSERT_GE(linhas.size(), 3u);
  EXPECT_EQ(linhas[0].substr(20), "AO LADO");
  std::string palavras;
  for (size_t i = 0; i + 1 < linhas.size(); ++i)
    palavras += linhas[i].substr(0, std::min<size_t>(20, linhas[i].size())) + "|";
  EXPECT_EQ(linhas.back(), "EMBAIXO                             9,99");
  EXPECT_GE(linhas.size(), 4u) << palavras;
  for (const char* p : {"UM", "SEIS", "DEZ"}) EXPECT_NE(palavras.find(p), std::string::npos) << p << ": " << palavras;
}
