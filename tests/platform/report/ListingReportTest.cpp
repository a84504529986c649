// A listing over 500 rows with groups and a page footer, read back from the PDF and the preview PNG.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdio>

#include "ReportTestUtil.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"

using namespace report;
using report_test::Count;
using report_test::PdfText;
using report_test::TempDir;

namespace {

// 10 categories of 50 products, each worth 10,00, in the report-data JSON shape.
std::string ListingData() {
  // Builds one table whose rows are arrays of name and value pairs, joined by hand with commas.
  std::string json = "[{\"Name\":\"Produtos\",\"Items\":[";
  for (int i = 1; i <= 500; ++i) {
    char row[400];
    // The category is (i - 1) / 50 + 1, so rows 1 to 50 give CAT01, row 51 starts CAT02 and row
    // 500 falls in CAT10. Rows of one category must stay together, since the group bands follow
    // changes of CATEGORIA. A row takes about 200 characters; one beyond the buffer would be cut
    // and break the JSON.
    std::snprintf(row, sizeof row,
                  "%s[{\"Name\":\"CATEGORIA\",\"Value\":\"CAT%02d\",\"Size\":5,\"Type\":\"string\"},"
                  "{\"Name\":\"DESCRICAO\",\"Value\":\"Produto %04d\",\"Size\":40,\"Type\":\"string\"},"
                  "{\"Name\":\"VALOR\",\"Value\":\"10,00\",\"Size\":0,\"Type\":\"string\"}]",
                  i > 1 ? "," : "", (i - 1) / 50 + 1, i);
    json += row;
  }
  return json + "]}]";
}

// A4 with 10 mm margins: 277 mm between the margins, less the 17 mm header and the 10 mm footer,
// leaves 250 mm of body per page.
const char* kListing = R"({
  "name": "Listagem", "title": "Listagem de Produtos", "pipeline": "Produtos",
  "page": {"size": "A4", "margins": 10},
  "bands": [
    {"kind": "pageHeader", "height": 17, "elements": [
      {"type": "text", "text": "Listagem de Produtos", "x": 0, "y": 0, "width": 190, "height": 8,
       "align": "right", "font": {"size": 14, "bold": true}},
      {"type": "line", "x": 0, "y": 15, "width": 190, "height": 0}]},
    {"kind": "groupHeader", "field": "CATEGORIA", "height": 10, "elements": [
      {"type": "text", "text": "Categoria:", "x": 0, "y": 2, "width": 25, "height": 5, "font": {"bold": true}},
      {"type": "text", "field": "CATEGORIA", "x": 26, "y": 2, "width": 30, "height": 5}]},
    {"kind": "detail", "name": "Linha", "height": 5, "elements": [
      {"type": "text", "field": "DESCRICAO", "x": 5, "y": 0, "width": 80, "height": 5},
      {"type": "text", "field": "VALOR", "x": 150, "y": 0, "width": 40, "height": 5, "align": "right"}]},
    {"kind": "groupFooter", "field": "CATEGORIA", "height": 10, "elements": [
      {"type": "text", "text": "Itens:", "x": 5, "y": 2, "width": 15, "height": 5},
      {"type": "text", "field": "DESCRICAO", "aggregate": "count", "x": 20, "y": 2, "width": 20, "height": 5},
      {"type": "text", "text": "Subtotal:", "x": 110, "y": 2, "width": 30, "height": 5},
      {"type": "text", "field": "VALOR", "aggregate": "sum", "x": 150, "y": 2, "width": 40, "height": 5, "align": "right"}]},
    {"kind": "summary", "height": 10, "elements": [
      {"type": "text", "text": "Total geral:", "x": 110, "y": 2, "width": 30, "height": 5, "font": {"bold": true}},
      {"type": "text", "field": "VALOR", "aggregate": "sum", "x": 150, "y": 2, "width": 40, "height": 5, "align": "right"}]},
    {"kind": "pageFooter", "height": 10, "elements": [
      {"type": "line", "x": 0, "y": 1, "width": 190, "height": 0},
      {"type": "text", "text": " KORDA - Sistemas Corporativos", "x": 0, "y": 3, "width": 90, "height": 5},
      {"type": "pageNumber", "text": "Página {page} de {pages}", "x": 140, "y": 3, "width": 50, "height": 5, "align": "right"}]}
  ]})";

}  // namespace

TEST(ListingReport, GroupedListingPagesAndTexts) {
  TempDir dir;
  // The report gets a plain pointer to the pipeline, so the pipeline is declared first and
  // outlives it.
  ReportData data = ReportData::Parse(ListingData());
  auto pipeline = data.Open("Produtos");
  Report rep(ReportDefinition::Parse(kListing));
  rep.SetPipeline(pipeline.get());
  const std::string pdf = dir.File("listagem.pdf");
  rep.RenderPdf(pdf);

  // Page 1 holds the first group header and 48 rows (10 + 48 × 5 = 250 mm). From then on each page
  // starts with the rest of a group, its footer and the next group's header, so the rest grows by
  // 4 rows a page: 2, 6, ..., 34 rows on pages 2 to 10, and page 11 ends the last group and the total.
  EXPECT_EQ(rep.PageCount(), 11);
  // Counts the pages in the written file too, so that the report's own count and the PDF cannot
  // drift apart.
  EXPECT_EQ(report_test::PdfPages(pdf), 11);

  const std::string all = PdfText(pdf);
  for (int i = 1; i <= 500; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Produto %04d", i);
    // The four-digit padding keeps one name from being part of another: without it, "Produto 1"
    // would also match "Produto 10".
    ASSERT_EQ(Count(all, name), 1) << name << " lost or doubled at a page break";
  }
  EXPECT_EQ(Count(all, "Categoria:"), 10);
  // The count starts again with each group; a running count would print 100 for the second one.
  EXPECT_EQ(Count(all, "Itens: 50"), 10);
  // 50 rows of 10,00 make each subtotal. The grand total 5.000,00 does not contain this text, so
  // it does not add to the ten.
  EXPECT_EQ(Count(all, "500,00"), 10);
  // The title is in the page header, so it is expected once on each of the 11 pages.
  EXPECT_EQ(Count(all, "Listagem de Produtos"), 11);
  EXPECT_EQ(Count(all, "KORDA - Sistemas Corporativos"), 11);

  const std::string first = PdfText(pdf, 1, 1);
  // The total already stands on page 1, so the page count has to be known before that footer's
  // text is made.
  EXPECT_NE(first.find("Página 1 de 11"), std::string::npos);
  EXPECT_NE(first.find("CAT01"), std::string::npos);
  EXPECT_NE(first.find("Produto 0048"), std::string::npos);
  EXPECT_EQ(first.find("Produto 0049"), std::string::npos);

  const std::string second = PdfText(pdf, 2, 2);
  // Page 2 opens with rows 49 and 50, which end CAT01; its footer must follow them and come before
  // the header of CAT02.
  EXPECT_LT(second.find("Produto 0049"), second.find("Itens: 50"));
  EXPECT_LT(second.find("Itens: 50"), second.find("CAT02"));

  const std::string last = PdfText(pdf, 11, 11);
  EXPECT_NE(last.find("Página 11 de 11"), std::string::npos);
  EXPECT_NE(last.find("Total geral:"), std::string::npos);
  EXPECT_NE(last.find("5.000,00"), std::string::npos);
  // Page 11 has 38 rows left: 190 mm, plus 10 mm of group footer and 10 mm of summary, fits in the
  // 250 mm body.
  EXPECT_NE(last.find("Produto 0500"), std::string::npos);
}

TEST(ListingReport, FirstPagePreviewPng) {
  ReportData data = ReportData::Parse(ListingData());
  auto pipeline = data.Open("Produtos");
  Report rep(ReportDefinition::Parse(kListing));
  rep.SetPipeline(pipeline.get());
  // Pages are counted from 0 here, while the printed page numbers start at 1.
  const std::string png = rep.RenderPagePng(0, 96);
  // A PNG file has one non-text byte before these three letters.
  ASSERT_EQ(png.substr(1, 3), "PNG");

  TempDir dir;
  report_test::WriteFile(dir.File("p1.png"), png);
  cairo_surface_t* s = cairo_image_surface_create_from_png(dir.File("p1.png").c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  // 210 mm / 25.4 × 96 is 793.7 and 297 mm gives 1122.5, both rounded up to whole pixels.
  EXPECT_EQ(w, 794);  // A4 at 96 dpi
  EXPECT_EQ(h, 1123);
  const unsigned char* px = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // Counts dark pixels in a rectangle whose right and bottom edges are excluded. One colour byte
  // of the four is enough, because black text and lines are dark in all of them.
  auto dark = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if ((px[y * stride + x * 4 + 1]) < 128) ++n;
    return n;
  };
  // 10 mm is 37.8 pixels, rounded down so the strips tested for blank paper stay inside the
  // margins. They stop one pixel short as well, which leaves room for smoothed edges.
  const int margin = 37;  // 10 mm
  EXPECT_EQ(dark(0, 0, margin - 1, h), 0) << "ink in the left margin";
  EXPECT_EQ(dark(0, 0, w, margin - 1), 0) << "ink in the top margin";
  EXPECT_EQ(dark(0, h - margin + 1, w, h), 0) << "ink in the bottom margin";
  // The title is right-aligned, so its ink is looked for in the right half only.
  EXPECT_GT(dark(w / 2, margin, w - margin, margin + 30), 50) << "title missing at the top right";
  EXPECT_GT(dark(margin, h / 2, w / 2, h / 2 + 40), 50) << "detail rows missing mid-page";
  // 38 pixels is the 10 mm height of the footer band, measured up from the bottom margin.
  EXPECT_GT(dark(margin, h - margin - 38, w - margin, h - margin), 50) << "page footer missing";
  cairo_surface_destroy(s);
}
