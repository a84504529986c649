// Report rendering speed: a 10-page listing of text and lines to PDF (goal: 200 pages/s per core).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/report/Report.h"
#include "platform/report/ReportData.h"
#include "platform/report/TRDprint.h"

namespace {

// 247 mm of body between a 20 mm header and a 10 mm footer hold 41 rows of 6 mm: 410 rows make 10 pages.
const char* kDefinition = R"({"page": {"size": "A4", "margins": 10}, "bands": [
  {"kind": "pageHeader", "height": 20, "elements": [
    {"type": "text", "text": "Relatório de Conferência", "width": 190, "height": 8, "font": {"size": 14, "bold": true}},
    {"type": "line", "y": 18, "width": 190, "height": 0}]},
  {"kind": "detail", "height": 6, "elements": [
    {"type": "text", "field": "CODIGO", "width": 20, "height": 5},
    {"type": "text", "field": "DESCRICAO", "x": 22, "width": 100, "height": 5},
    {"type": "text", "field": "VALOR", "x": 150, "width": 40, "height": 5, "align": "right"},
    {"type": "line", "y": 5.5, "width": 190, "height": 0, "lineWidth": 0.1}]},
  {"kind": "pageFooter", "height": 10, "elements": [
    {"type": "pageNumber", "text": "Página {page} de {pages}", "x": 140, "y": 3, "width": 50, "height": 5, "align": "right"}]}]})";

// Builds the JSON of one dataset whose rows are lists of Name and Value pairs. The names must
// match the fields of the detail band. Row 2 carries 000002, Corte bovino 2 and 6,50; zero rows
// give an empty list.
std::string Data(int rows) {
  std::string json = "[{\"Name\":\"Itens\",\"Items\":[";
  for (int i = 1; i <= rows; ++i) {
    // The longest row stays well below 300 bytes. Longer column text needs a bigger buffer, since
    // snprintf would cut the row and leave broken JSON.
    char row[300];
    std::snprintf(row, sizeof row,
                  "%s[{\"Name\":\"CODIGO\",\"Value\":\"%06d\"},{\"Name\":\"DESCRICAO\",\"Value\":\"Corte bovino %d\"},"
                  "{\"Name\":\"VALOR\",\"Value\":\"%d,50\"}]",
                  i > 1 ? "," : "", i, i, i * 3);
    json += row;
  }
  return json + "]}]";
}

void BM_ListingTenPagesToPdf(benchmark::State& state) {
  // Data and definition are parsed once, outside the timed loop. The same open pipeline then feeds
  // the report of each iteration, so it has to outlive them all.
  report::ReportData data = report::ReportData::Parse(Data(410));
  auto pipeline = data.Open("Itens");
  const report::ReportDefinition def = report::ReportDefinition::Parse(kDefinition);
  int pages = 0;
  for (auto _ : state) {
    // A new report per iteration makes the layout start from scratch instead of reusing pages
    // already laid out.
    report::Report rep(def);
    rep.SetPipeline(pipeline.get());
    std::string pdf = rep.RenderPdfBytes();
    benchmark::DoNotOptimize(pdf);
    pages += rep.PageCount();
  }
  // A changed band height or row count would alter the work behind the rate, so a total other than
  // 10 pages per iteration is reported as an error.
  if (pages != 10 * static_cast<int>(state.iterations())) state.SkipWithError("expected 10 pages per report");
  // The rate divides all pages by the measured time: 10 pages in 50 ms read as 200 pages/s.
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ListingTenPagesToPdf)->Unit(benchmark::kMillisecond);

// The same page count through the text printer, which places strings by row and column: 10 pages
// of 40 rows with two strings each make 800 ImpF calls per iteration.
void BM_TextPrinterTenPagesToPdf(benchmark::State& state) {
  int pages = 0;
  for (auto _ : state) {
    report::TRDprint rd;
    rd.TamanhoQteLinhas = 44;
    rd.TamanhoQteColunas = 136;
    rd.FonteTamanhoPadrao = report::TFonteTamanhoPadrao::S17cpp;
    rd.Abrir();
    for (int p = 0; p < 10; ++p) {
      // Ten pages need nine breaks, so the first pass writes without one.
      if (p > 0) rd.Novapagina();
      for (int r = 1; r <= 40; ++r) {
        rd.ImpF(r, 1, "CARNE BOVINA RESFRIADA", {report::TFonte::comp17});
        rd.ImpF(r, 60, "1.234,567", {report::TFonte::comp17});
      }
    }
    std::string pdf = rd.RenderPdfBytes();
    benchmark::DoNotOptimize(pdf);
    pages += rd.PageCount();
  }
  state.counters["pages/s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextPrinterTenPagesToPdf)->Unit(benchmark::kMillisecond);

}  // namespace
