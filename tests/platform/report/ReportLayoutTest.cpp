// Band flow, events set by code, sub-reports and two passes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ReportTestUtil.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportCommand.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportError.h"

using namespace report;

namespace {

// The texts of a page's text items, in paint order.
std::vector<std::string> Texts(const LaidOutPage& page) {
  std::vector<std::string> out;
  for (const auto& it : page.items)
    if (it.kind == PageItem::Kind::Text) out.push_back(it.text);
  return out;
}

const char* kNotes =
    R"([{"Name":"Notas","Items":[
      [{"Name":"NUMERO","Value":"101"},{"Name":"DESTAQUE","Value":"1"},{"Items":[[{"Name":"PRODUTO","Value":"Picanha"}],[{"Name":"PRODUTO","Value":"Alcatra"}]],"Name":"Itens","Type":"dataset"}],
      [{"Name":"NUMERO","Value":"102"},{"Name":"DESTAQUE","Value":"True"},{"Items":[[{"Name":"PRODUTO","Value":"Costela"}]],"Name":"Itens","Type":"dataset"}],
      [{"Name":"NUMERO","Value":"103"},{"Name":"DESTAQUE","Value":"0"},{"Items":[],"Name":"Itens","Type":"dataset"}]]}])";

}  // namespace

TEST(ReportLayout, SubReportPrintsEachMastersOwnDetails) {
  Report rep(ReportDefinition::Parse(R"({"bands": [
      {"kind": "detail", "height": 6, "elements": [{"type": "text", "field": "NUMERO", "width": 30, "height": 5}]},
      {"kind": "subReport", "pipeline": "Itens", "bands": [
        {"kind": "title", "height": 5, "elements": [{"type": "text", "text": "Itens:", "width": 30, "height": 5}]},
        {"kind": "detail", "height": 5, "elements": [{"type": "text", "field": "PRODUTO", "x": 5, "width": 30, "height": 5}]},
        {"kind": "summary", "height": 5, "elements": [{"type": "text", "field": "PRODUTO", "aggregate": "count", "width": 30, "height": 5}]}]}]})"));
  ReportData data = ReportData::Parse(kNotes);
  auto notas = data.Open("Notas");
  rep.SetPipeline(notas.get());
  rep.Prepare();
  ASSERT_EQ(rep.PageCount(), 1);
  EXPECT_EQ(Texts(rep.Pages()[0]), (std::vector<std::string>{"101", "Itens:", "Picanha", "Alcatra", "2", "102",
                                                             "Itens:", "Costela", "1", "103", "Itens:", "0"}));
}

TEST(ReportLayout, CodeHidesBandsChangesHeightsAndElements) {
  Report rep(ReportDefinition::Parse(R"({"bands": [
      {"kind": "detail", "name": "Det", "height": 10, "elements": [
        {"type": "text", "name": "Num", "field": "NUMERO", "width": 30, "height": 5},
        {"type": "text", "name": "Marca", "text": "*", "x": 40, "width": 5, "height": 5}]}]})"));
  ReportData data = ReportData::Parse(kNotes);
  auto notas = data.Open("Notas");
  rep.SetPipeline(notas.get());
  int after = 0;
  rep.OnBeforePrint("det", [&](Band& band, bool& print) {
    const std::string n = notas->FieldValue("NUMERO");
    print = n != "102";
    band.height = n == "101" ? 20 : 10;
    rep.FindElement("Marca")->visible = n == "103";
  });
  rep.OnAfterPrint("Det", [&](Band&) { ++after; });
  rep.Prepare();
  const auto& items = rep.Pages()[0].items;
  ASSERT_EQ(Texts(rep.Pages()[0]), (std::vector<std::string>{"101", "103", "*"}));
  EXPECT_DOUBLE_EQ(items[1].y - items[0].y, 20);  // 101's band was made 20 mm high; 102 took no room
  EXPECT_EQ(after, 2);
}

TEST(ReportLayout, TwoPassesShowThePageCountOnPageOne) {
  Report rep(ReportDefinition::Parse(
      R"({"twoPass": true, "page": {"size": "custom", "width": 127, "height": 297, "margins": 5},
      "bands": [{"kind": "title", "name": "Titulo", "height": 10, "elements": [{"type": "text", "name": "Total", "width": 60, "height": 5}]},
                {"kind": "detail", "height": 100}]})"));
  ReportData data = ReportData::Parse(kNotes);  // three records of 100 mm: two per page
  auto notas = data.Open("Notas");
  rep.SetPipeline(notas.get());
  rep.OnBeforePrint(
      "Titulo", [&](Band&, bool&) { rep.FindElement("Total")->text = "Páginas: " + std::to_string(rep.PageCount()); });
  rep.Prepare();
  EXPECT_EQ(rep.PageCount(), 2);
  EXPECT_EQ(Texts(rep.Pages()[0]).at(0), "Páginas: 2");
  report_test::TempDir dir;
  rep.RenderPdf(dir.File("r.pdf"));
  // Custom paper: 127 × 297 mm is 360 × 841.89 points.
  EXPECT_NE(report_test::Run("pdfinfo '" + dir.File("r.pdf") + "'").find("360 x 841.89"), std::string::npos);
}

TEST(ReportLayout, FlowEdgeCases) {
  struct Case {
    const char* name;
    const char* definition;
    bool withData;
    int pages;
    std::vector<std::string> firstPageTexts;
  };
  const std::vector<Case> cases = {
      {"no pipeline prints the detail once",
       R"({"bands": [{"kind": "detail", "height": 5, "elements": [{"type": "text", "text": "so uma vez", "width": 50, "height": 5}]}]})",
       false,
       1,
       {"so uma vez"}},
      {"band taller than the page prints once instead of breaking pages for ever",
       R"({"bands": [{"kind": "detail", "height": 400, "elements": [{"type": "text", "field": "NUMERO", "width": 50, "height": 5}]}]})",
       true,
       3,
       {"101"}},
      {"landscape turns the page: two 80 mm rows a page (portrait holds three)",
       R"({"page": {"orientation": "landscape", "margins": 0}, "bands": [{"kind": "detail", "height": 80,
          "elements": [{"type": "text", "field": "NUMERO", "width": 50, "height": 5}]}]})",
       true,
       2,
       {"101", "102"}},
      {"word-wrapped auto-size text stretches its band",
       R"({"page": {"size": "custom", "width": 100, "height": 40, "margins": 0}, "bands": [{"kind": "detail", "height": 5,
          "elements": [{"type": "text", "text": "um texto longo que quebra em varias linhas dentro da faixa estreita",
                        "width": 20, "height": 5, "wordWrap": true, "autoSize": true}]}]})",
       true,
       3,
       {"um texto longo que quebra em varias linhas dentro da faixa estreita"}},
      {"an element with printWhen prints only on the records whose flag is set",
       R"({"bands": [{"kind": "detail", "height": 5, "elements": [
          {"type": "text", "field": "NUMERO", "width": 30, "height": 5},
          {"type": "text", "text": "*", "printWhen": "DESTAQUE", "x": 40, "width": 5, "height": 5}]}]})",
       true,
       1,
       {"101", "*", "102", "*", "103"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report rep(ReportDefinition::Parse(c.definition));
    ReportData data = ReportData::Parse(kNotes);
    auto notas = data.Open("Notas");
    if (c.withData) rep.SetPipeline(notas.get());
    rep.Prepare();
    EXPECT_EQ(rep.PageCount(), c.pages);
    EXPECT_EQ(Texts(rep.Pages()[0]), c.firstPageTexts);
  }
}

TEST(ReportLayout, BadDefinitionsAreRejectedWithAReason) {
  for (const char* bad :
       {"", "[]", R"({"bands": {}})", R"({"bands": [{"kind": "coluna"}]})",
        R"({"bands": [{"kind": "groupHeader", "height": 5}]})", R"({"bands": [{"kind": "subReport"}]})",
        R"({"page": {"size": "A9"}})", R"({"page": {"width": -1}})", R"({"page": {"orientation": "diagonal"}})",
        R"({"bands": [{"elements": [{"type": "circulo"}]}]})",
        R"({"bands": [{"elements": [{"type": "barcode", "symbology": "ean13"}]}]})",
        R"({"bands": [{"height": "dez"}]})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ReportDefinition::Parse(bad), EReportError);
  }
}

TEST(ReportCommand, RendersADefinitionOverReportDataOrSaysWhyNot) {
  report_test::TempDir dir;
  report_test::WriteFile(dir.File("def.json"), R"({"pipeline": "Notas", "bands": [{"kind": "detail", "height": 6,
      "elements": [{"type": "text", "field": "NUMERO", "width": 30, "height": 5}]}]})");
  report_test::WriteFile(dir.File("dados.json"), kNotes);
  std::ostringstream err;
  EXPECT_EQ(RunReportCommand(dir.File("def.json"), dir.File("dados.json"), dir.File("out.pdf"), err), 0) << err.str();
  const std::string text = report_test::PdfText(dir.File("out.pdf"));
  EXPECT_NE(text.find("101"), std::string::npos);
  EXPECT_NE(text.find("103"), std::string::npos);

  report_test::WriteFile(dir.File("def2.json"), R"({"pipeline": "Boletos", "bands": []})");
  std::ostringstream err2;
  EXPECT_EQ(RunReportCommand(dir.File("def2.json"), dir.File("dados.json"), dir.File("out2.pdf"), err2), 1);
  EXPECT_EQ(err2.str(), "Tabela \"Boletos\" não encontrada nos dados do relatório.\n");
  std::ostringstream err3;
  EXPECT_EQ(RunReportCommand(dir.File("nao-existe.json"), dir.File("dados.json"), dir.File("out3.pdf"), err3), 1);
  EXPECT_NE(err3.str().find("nao-existe.json"), std::string::npos);
}

// A definition read again is the file as it stands now, also after it was parsed once.
TEST(ReportDefinition, FileReadAgainAfterItChanges) {
  report_test::TempDir dir;
  const std::string arquivo = dir.File("def.json");
  auto grava = [&](const std::string& titulo) {
    std::ofstream(arquivo) << R"({"name": "R", "title": ")" << titulo << R"(", "bands": []})";
  };
  grava("Primeiro");
  EXPECT_EQ(report::ReportDefinition::LoadFile(arquivo).title, "Primeiro");
  EXPECT_EQ(report::ReportDefinition::LoadFile(arquivo).title, "Primeiro");
  grava("Segundo");
  EXPECT_EQ(report::ReportDefinition::LoadFile(arquivo).title, "Segundo");
}

// A line laid out under a wrapping auto-sized text moves down as far as the text grew, and the band
// with it, so the text never overprints it; elements that do not name it stay where they are.
TEST(ReportLayout, ElementsShiftUnderATextThatGrew) {
  Report rep(ReportDefinition::Parse(R"({"bands": [
      {"kind": "detail", "height": 10, "elements": [
        {"type": "text", "name": "Desc", "field": "PRODUTO", "width": 20, "height": 5, "wordWrap": true, "autoSize": true},
        {"type": "text", "name": "Qtde", "text": "1,0000", "y": 5, "width": 20, "height": 5, "shiftRelativeTo": "Desc"},
        {"type": "text", "text": "UN", "x": 22, "y": 5, "width": 5, "height": 5, "shiftRelativeTo": "Qtde"},
        {"type": "text", "text": "fixo", "x": 30, "width": 10, "height": 5}]}]})"));
  ReportData data = ReportData::Parse(R"([{"Name":"Itens","Items":[
      [{"Name":"PRODUTO","Value":"CURTO"}],
      [{"Name":"PRODUTO","Value":"UMA DESCRICAO MUITO LONGA QUE OCUPA TRES OU MAIS LINHAS NA CAIXA"}]]}])");
  auto itens = data.Open("Itens");
  rep.SetPipeline(itens.get());
  rep.Prepare();
  const auto& it = rep.Pages()[0].items;
  ASSERT_EQ(it.size(), 8u);
  EXPECT_DOUBLE_EQ(it[1].y, it[0].y + 5);  // nothing grew: where the definition puts it
  EXPECT_DOUBLE_EQ(it[2].y, it[1].y);
  EXPECT_DOUBLE_EQ(it[4].y - it[0].y, 10);  // the next record starts one band height below
  EXPECT_GT(it[4].height, 10);              // the long text wrapped...
  EXPECT_DOUBLE_EQ(it[5].y, it[4].y + it[4].height);  // ...and its quantity line starts under it
  EXPECT_DOUBLE_EQ(it[6].y, it[5].y);                 // chained through "Qtde"
  EXPECT_DOUBLE_EQ(it[7].y, it[4].y);                 // not named: stays
}

// Values of the XML as printed by the element's display format: numbers and dates in Brazilian
// form, whatever the process locale; other values, and elements without a format, as they stand.
TEST(ReportLayout, DisplayFormatPrintsXmlValuesInBrazilianForm) {
  struct Caso {
    std::string mascara, valor, impresso;
  } casos[] = {
      {"#,##0.00", "2300.00", "2.300,00"},
      {"#,##0.00", "1500.75", "1.500,75"},
      {"#,##0.0000", "1.5", "1,5000"},
      {"0.00", "-12.5", "-12,50"},
      {"#,##0.00", "", ""},
      {"#,##0.00", "ISENTO", "ISENTO"},
      {"#,##0.00", "1,5", "1,5"},
      {"dd/mm/yyyy hh:nn:ss", "2012-01-06T17:25:56-02:00", "06/01/2012 17:25:56"},
      {"dd/mm/yyyy", "2026-12-18", "18/12/2026"},
      {"dd/mm/yyyy", "18/12/2026", "18/12/2026"},
      {"", "2300.00", "2300.00"},
      // A key in its groups; a text that does not fill the mask with digits stands whole.
      {"9999 9999 9999", "351809062938", "3518 0906 2938"},
      {"99.999-999", "79002370", "79.002-370"},
      {"9999 9999 9999", "35180906293", "35180906293"},
      {"9999 9999 9999", "3518090629381", "3518090629381"},
      {"9999 9999 9999", "3518 0906 293", "3518 0906 293"},
  };
  for (const auto& c : casos) {
    Report rep(ReportDefinition::Parse(
        R"({"bands": [{"kind": "detail", "height": 5, "elements": [{"type": "text", "field": "V", "width": 40,
            "height": 5, "displayFormat": ")" + c.mascara + R"("}]}]})"));
    ReportData data = ReportData::Parse(R"([{"Name":"T","Items":[[{"Name":"V","Value":")" + c.valor + R"("}]]}])");
    auto t = data.Open("T");
    rep.SetPipeline(t.get());
    rep.Prepare();
    EXPECT_EQ(rep.Pages()[0].items[0].text, c.impresso) << c.mascara << " " << c.valor;
  }
}

// Documents printed together, each from a group header that restarts the numbering, count their
// own sheets: "{page}/{pages}" of the second one reads 1/1, not 3/3 of the run; a report without
// such a group counts the whole run, and the HTML sheets are numbered alike.
TEST(ReportLayout, GroupThatRestartsTheNumberingCountsItsOwnSheets) {
  const std::string dados = R"([{"Name":"Notas","Items":[
      [{"Name":"NUMERO","Value":"101"},{"Items":[[{"Name":"P","Value":"A"}],[{"Name":"P","Value":"B"}],[{"Name":"P","Value":"C"}]],"Name":"Itens","Type":"dataset"}],
      [{"Name":"NUMERO","Value":"102"},{"Items":[[{"Name":"P","Value":"D"}]],"Name":"Itens","Type":"dataset"}]]}])";
  for (const bool reinicia : {true, false}) {
    Report rep(ReportDefinition::Parse(std::string(R"({"page": {"size": "custom", "width": 100, "height": 50, "margins": 0},
        "bands": [
        {"kind": "groupHeader", "field": "NUMERO", "newPage": true, "reprintOnNewPage": true, "resetPageNumber": )") +
                                       (reinicia ? "true" : "false") + R"(, "height": 10, "elements": [
          {"type": "pageNumber", "text": "FOLHA {page}/{pages}", "width": 30, "height": 5}]},
        {"kind": "subReport", "pipeline": "Itens", "bands": [
          {"kind": "detail", "height": 20, "elements": [{"type": "text", "field": "P", "width": 30, "height": 5}]}]}]})"));
    ReportData data = ReportData::Parse(dados);
    auto notas = data.Open("Notas");
    rep.SetPipeline(notas.get());
    const std::vector<std::string> esperado =
        reinicia ? std::vector<std::string>{"FOLHA 1/2", "FOLHA 2/2", "FOLHA 1/1"}
                 : std::vector<std::string>{"FOLHA 1/3", "FOLHA 2/3", "FOLHA 3/3"};
    const std::string html = rep.Html();
    ASSERT_EQ(rep.Pages().size(), 3u) << reinicia;
    // Each sheet of the HTML, in order, with its number.
    size_t de = 0;
    for (const std::string& folha : esperado) {
      de = html.find(">" + folha + "<", de);
      EXPECT_NE(de, std::string::npos) << reinicia << " " << folha << "\n" << html;
    }
  }
}

// A sub-report skipped when its field is blank prints no title over a detail without records or
// with a blank record only (as the report data writes an empty detail); one not so marked keeps its
// title.
TEST(ReportLayout, SubReportSkippedWhenBlankPrintsNoTitle) {
  Report rep(ReportDefinition::Parse(R"({"bands": [
      {"kind": "detail", "height": 5, "elements": [{"type": "text", "field": "N", "width": 30, "height": 5}]},
      {"kind": "subReport", "pipeline": "Reboques", "skipWhenBlank": "P", "bands": [
        {"kind": "title", "height": 5, "elements": [{"type": "text", "text": "REBOQUES", "width": 30, "height": 5}]},
        {"kind": "detail", "height": 5, "elements": [{"type": "text", "field": "P", "width": 30, "height": 5}]}]},
      {"kind": "subReport", "pipeline": "Obs", "bands": [
        {"kind": "title", "height": 5, "elements": [{"type": "text", "text": "OBS", "width": 30, "height": 5}]}]}]})"));
  ReportData data = ReportData::Parse(R"([{"Name":"M","Items":[
      [{"Name":"N","Value":"1"},{"Items":[[{"Name":"P","Value":"ABC1234"}]],"Name":"Reboques","Type":"dataset"},{"Items":[],"Name":"Obs","Type":"dataset"}],
      [{"Name":"N","Value":"2"},{"Items":[],"Name":"Reboques","Type":"dataset"},{"Items":[],"Name":"Obs","Type":"dataset"}],
      [{"Name":"N","Value":"3"},{"Items":[[{"Name":"P","Value":""}]],"Name":"Reboques","Type":"dataset"}]]}])");
  auto m = data.Open("M");
  rep.SetPipeline(m.get());
  rep.Prepare();
  EXPECT_EQ(Texts(rep.Pages()[0]), (std::vector<std::string>{"1", "REBOQUES", "ABC1234", "OBS", "2", "OBS", "3"}));
}

// A group header marked to be reprinted comes back at the top of every further page of its group,
// and not once the group has ended; an element that gives way to a field prints only while the
// field is empty.
TEST(ReportLayout, GroupHeaderReprintedOnEveryPageOfItsGroup) {
  Report rep(ReportDefinition::Parse(R"({"page": {"size": "custom", "width": 100, "height": 50, "margins": 0},
      "bands": [
      {"kind": "groupHeader", "field": "NUMERO", "reprintOnNewPage": true, "height": 10, "elements": [
        {"type": "text", "field": "NUMERO", "width": 30, "height": 5},
        {"type": "text", "text": "consulta", "x": 40, "width": 30, "height": 5, "printWhenEmpty": "DESTAQUE"}]},
      {"kind": "subReport", "pipeline": "Itens", "bands": [
        {"kind": "detail", "height": 15, "elements": [{"type": "text", "field": "PRODUTO", "width": 30, "height": 5}]}]}]})"));
  ReportData data = ReportData::Parse(R"([{"Name":"Notas","Items":[
      [{"Name":"NUMERO","Value":"101"},{"Name":"DESTAQUE","Value":""},{"Items":[[{"Name":"PRODUTO","Value":"A"}],[{"Name":"PRODUTO","Value":"B"}],[{"Name":"PRODUTO","Value":"C"}],[{"Name":"PRODUTO","Value":"D"}]],"Name":"Itens","Type":"dataset"}],
      [{"Name":"NUMERO","Value":"102"},{"Name":"DESTAQUE","Value":"X"},{"Items":[[{"Name":"PRODUTO","Value":"E"}]],"Name":"Itens","Type":"dataset"}]]}])");
  auto notas = data.Open("Notas");
  rep.SetPipeline(notas.get());
  rep.Prepare();
  std::vector<std::vector<std::string>> paginas;
  for (const auto& p : rep.Pages()) paginas.push_back(Texts(p));
  EXPECT_EQ(paginas, (std::vector<std::vector<std::string>>{
                         {"101", "consulta", "A", "B"}, {"101", "consulta", "C", "D", "102"}, {"102", "E"}}));
}

// A title marked to be reprinted (a table's column headings) comes back at the top of every further
// page its records go on to, under the reprinted group header, and not on a page the table has
// ended before; one not so marked prints once.
TEST(ReportLayout, TitleReprintedOnEveryPageOfItsRecords) {
  for (const bool marcado : {true, false}) {
    Report rep(
        ReportDefinition::Parse(std::string(R"({"page": {"size": "custom", "width": 100, "height": 50, "margins": 0},
        "bands": [
        {"kind": "groupHeader", "field": "NUMERO", "reprintOnNewPage": true, "height": 10, "elements": [
          {"type": "text", "field": "NUMERO", "width": 30, "height": 5}]},
        {"kind": "subReport", "pipeline": "Itens", "bands": [
          {"kind": "title", "reprintOnNewPage": )") +
                                (marcado ? "true" : "false") + R"(, "height": 5, "elements": [
            {"type": "text", "text": "PRODUTO", "width": 30, "height": 5}]},
          {"kind": "detail", "height": 15, "elements": [{"type": "text", "field": "PRODUTO", "width": 30, "height": 5}]}]},
        {"kind": "detail", "height": 30, "elements": [{"type": "text", "text": "TOTAIS", "width": 30, "height": 5}]}]})"));
    ReportData data = ReportData::Parse(R"([{"Name":"Notas","Items":[
        [{"Name":"NUMERO","Value":"101"},{"Items":[[{"Name":"PRODUTO","Value":"A"}],[{"Name":"PRODUTO","Value":"B"}],[{"Name":"PRODUTO","Value":"C"}],[{"Name":"PRODUTO","Value":"D"}],[{"Name":"PRODUTO","Value":"E"}]],"Name":"Itens","Type":"dataset"}]]}])");
    auto notas = data.Open("Notas");
    rep.SetPipeline(notas.get());
    rep.Prepare();
    std::vector<std::vector<std::string>> paginas;
    for (const auto& p : rep.Pages()) paginas.push_back(Texts(p));
    using Paginas = std::vector<std::vector<std::string>>;
    const Paginas esperado =
        marcado ? Paginas{{"101", "PRODUTO", "A", "B"},
                          {"101", "PRODUTO", "C", "D"},
                          {"101", "PRODUTO", "E"},
                          {"101", "TOTAIS"}}
                : Paginas{{"101", "PRODUTO", "A", "B"}, {"101", "C", "D"}, {"101", "E"}, {"101", "TOTAIS"}};
    EXPECT_EQ(paginas, esperado) << marcado;
  }
}

// A text is shaped once per look and then measured from what was kept: each look measures as
// itself, whichever looks the same text was measured in before.
TEST(ReportLayout, SameTextMeasuresAsEachOfItsLooks) {
  const std::string texto = "DADOS DO PRODUTO / SERVIÇO";
  struct Look {
    const char* name;
    FontSpec font;
    double wrap;
  };
  FontSpec base;
  base.size = 8;
  auto with = [&](auto change) {
    FontSpec f = base;
    change(f);
    return f;
  };
  const std::vector<Look> looks = {
      {"plain", base, 0},
      {"larger", with([](FontSpec& f) { f.size = 8.5; }), 0},
      {"bold", with([](FontSpec& f) { f.bold = true; }), 0},
      {"italic bold", with([](FontSpec& f) { f.bold = f.italic = true; }), 0},
      {"other family", with([](FontSpec& f) { f.family = "DejaVu Sans Mono"; }), 0},
      {"wrapped", base, 20},
      {"wrapped narrower", base, 12},
  };
  auto measure = [&](const Look& l) {
    double w = 0, h = 0;
    MeasureText(texto, l.font, l.wrap, w, h);
    return std::pair{w, h};
  };
  std::vector<std::pair<double, double>> first;
  for (const Look& l : looks) first.push_back(measure(l));
  for (size_t i = looks.size(); i-- > 0;) {
    SCOPED_TRACE(looks[i].name);
    EXPECT_EQ(measure(looks[i]), first[i]) << "measured again after the other looks";
    if (i > 0) {
      EXPECT_NE(first[i], first[0]) << "measured as the plain look";
    }
  }
  EXPECT_NE(first[6], first[5]);
}
