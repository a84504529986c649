/*
 * Collects text by row and column into pages and turns them into plain text, PDF or PNG. The
 * printing calls just append to the last entry of pages_; measuring waits until output is asked
 * for. Layout converts the stored cells to millimetres, and the PDF and PNG writers both paint
 * from its result, so they agree on sizes and positions. The plain text path skips Layout and
 * ignores fonts. Form size, pitch and spacing are read at output time, so changing them after
 * printing still affects text already placed.
 */
#include "platform/report/TRDprint.h"

#include <algorithm>
#include <cstdio>
#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/report/LaidOutPage.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Classes.h"

namespace report {

namespace {

constexpr double kMarginMm = 5;
// DejaVu Sans Mono advances 0.602 em per character; the font size is chosen so that one
// character takes exactly one column of the pitch.
constexpr double kMonoAdvance = 0.6021;

double DefaultCpp(TFonteTamanhoPadrao p) {
  switch (p) {
    case TFonteTamanhoPadrao::S05cpp: return 5;
    case TFonteTamanhoPadrao::S10cpp: return 10;
    case TFonteTamanhoPadrao::S12cpp: return 12;
    case TFonteTamanhoPadrao::S17cpp: return 17;
    case TFonteTamanhoPadrao::S20cpp: return 20;
    case TFonteTamanhoPadrao::S15cpp: return 15;
  }
  // Reached only by a value outside the enumerators; it keeps later divisions by the pitch finite.
  return 10;
}

// The pitch a font set prints at; an empty set (Imp) takes the job's default.
double PitchOf(TTipoFonte f, double defaultCpp) {
  // With several pitches in the set the first one tested wins, so {normal, comp12} prints at 12. A
  // set with style attributes alone, such as {negrito}, falls through to the default.
  if (f.Has(TFonte::comp17)) return 17;
  if (f.Has(TFonte::comp20)) return 20;
  if (f.Has(TFonte::comp15)) return 15;
  if (f.Has(TFonte::comp12)) return 12;
  if (f.Has(TFonte::normal)) return 10;
  return defaultCpp;
}

// Cairo calls this for each chunk it produces; closure is the caller's std::string, which must
// live until the surface has finished writing.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void TRDprint::Abrir() {
  pages_.clear();
  pages_.emplace_back();
}

void TRDprint::Imp(int linha, int coluna, const std::string& texto) { ImpF(linha, coluna, texto, {}); }

void TRDprint::ImpF(int linha, int coluna, const std::string& texto, TTipoFonte fontes) {
  // Printing without Abrir is accepted and opens page 1 here.
  if (pages_.empty()) pages_.emplace_back();
  // Rows and columns count from 1; a computed 0 or less prints at the first one rather than being lost.
  pages_.back().push_back({std::max(linha, 1), std::max(coluna, 1), texto, fontes});
}

void TRDprint::Novapagina() {
  // With no page yet, the one being ended still counts, so the job then has two pages.
  if (pages_.empty()) pages_.emplace_back();
  pages_.emplace_back();
}

void TRDprint::Fechar() {}

std::string TRDprint::PageText(int index) const {
  // The index counts from 0. Out of range gives an empty string, while a blank page still gives
  // its line breaks.
  if (index < 0 || index >= PageCount()) return {};
  const auto& placed = pages_[index];
  int rows = std::max(TamanhoQteLinhas, 0);
  for (const auto& p : placed) rows = std::max(rows, p.row);
  std::vector<std::u32string> lines(rows);
  for (const auto& p : placed) {
    std::u32string& line = lines[p.row - 1];
    // Cells are code points, not bytes, so an accented letter stored as one code point takes one
    // column.
    std::u32string text = rtl::Utf8ToCodePoints(p.text, rtl::TUnmappable::Replace);
    // Line breaks inside a field would shift every later row of the form; they print as blanks.
    for (char32_t& c : text)
      if (c == U'\r' || c == U'\n' || c == U'\f') c = U' ';
    const std::size_t at = static_cast<std::size_t>(p.col - 1);
    // A gap before the text is filled with blanks: "AB" at column 5 of an empty row gives at = 4
    // and a line of 6. Where texts overlap, the one printed later replaces the earlier cells.
    if (line.size() < at + text.size()) line.resize(at + text.size(), U' ');
    std::copy(text.begin(), text.end(), line.begin() + static_cast<std::ptrdiff_t>(at));
  }
  std::string out;
  for (auto& line : lines) {
    while (!line.empty() && line.back() == U' ') line.pop_back();
    out += rtl::CodePointsToUtf8(line);
    out += '\n';
  }
  return out;
}

std::string TRDprint::ToText() const {
  std::string out;
  for (int i = 0; i < PageCount(); ++i) {
    if (i > 0) out += '\f';
    out += PageText(i);
  }
  return out;
}

// The two vectors run in parallel, sizes[i] being the width and height of pages[i], and hold at
// least one entry.
struct TRDprint::LaidOut {
  std::vector<LaidOutPage> pages;
  std::vector<std::pair<double, double>> sizes;  // millimetres
};

TRDprint::LaidOut TRDprint::Layout() const {
  const double cpp = DefaultCpp(FonteTamanhoPadrao);
  const double lpi = TamanhoQteLPP == TTamanhoQteLPP::Oito ? 8 : 6;
  // 25.4 mm make an inch: at 10 cpp a column is 2.54 mm wide, at 6 lines per inch a row is about
  // 4.23 mm high.
  const double colMm = 25.4 / cpp, rowMm = 25.4 / lpi;
  LaidOut out;
  // A job without pages yields one blank page, because RenderPdfBytes reads sizes[0]
  // unconditionally.
  std::vector<std::vector<Placed>> pages = pages_.empty() ? std::vector<std::vector<Placed>>(1) : pages_;
  for (const auto& placed : pages) {
    LaidOutPage page;
    double right = std::max(TamanhoQteColunas, 1) * colMm, bottom = std::max(TamanhoQteLinhas, 1) * rowMm;
    for (const auto& p : placed) {
      const double pitch = PitchOf(p.fonts, cpp);
      PageItem it;
      it.kind = PageItem::Kind::Text;
      // Columns follow the job's pitch even when the text has its own: in a 10 cpp job, column 11
      // starts at 5 + 25.4 = 30.4 mm for comp17 text too.
      it.x = kMarginMm + (p.col - 1) * colMm;
      it.y = kMarginMm + (p.row - 1) * rowMm;
      it.text = p.text;
      for (char& c : it.text)
        if (c == '\r' || c == '\n' || c == '\f') c = ' ';
      it.clip = false;
      it.font.family = "DejaVu Sans Mono";
      // Size in points: 10 cpp gives 72 / 6.021, about 11.96.
      it.font.size = 72.0 / (pitch * kMonoAdvance);
      it.font.bold = p.fonts.Has(TFonte::negrito);
      it.font.italic = p.fonts.Has(TFonte::italico);
      it.font.underline = p.fonts.Has(TFonte::sublinhado);
      it.hscale = p.fonts.Has(TFonte::expandido) ? 2 : 1;
      const double chars = static_cast<double>(rtl::Utf8Length(p.text));
      // The extent uses the text's own pitch and stretch: 20 characters at 17 cpp with expandido
      // take about 59.8 mm. Margins are added once, after the loop.
      right = std::max(right, (p.col - 1) * colMm + chars * 25.4 / pitch * it.hscale);
      bottom = std::max(bottom, p.row * rowMm);
      page.items.push_back(std::move(it));
    }
    // The page grows to hold text past the form's last column or row instead of cutting it.
    out.sizes.emplace_back(right + 2 * kMarginMm, bottom + 2 * kMarginMm);
    out.pages.push_back(std::move(page));
  }
  return out;
}

std::string TRDprint::RenderPdfBytes() const {
  const LaidOut laid = Layout();
  std::string out;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(AppendBytes, &out, laid.sizes[0].first * 72 / 25.4,
                                                           laid.sizes[0].second * 72 / 25.4);
  cairo_t* cr = cairo_create(s);
  for (std::size_t i = 0; i < laid.pages.size(); ++i) {
    // The size applies to the page about to be drawn, so it must be set before painting starts.
    cairo_pdf_surface_set_size(s, laid.sizes[i].first * 72 / 25.4, laid.sizes[i].second * 72 / 25.4);
    cairo_save(cr);
    // Cairo's PDF unit is the point; scaling lets PaintPage work in millimetres. The save and
    // restore around it keep the scale from multiplying page after page.
    cairo_scale(cr, 72 / 25.4, 72 / 25.4);
    PaintPage(cr, laid.pages[i], static_cast<int>(i + 1), static_cast<int>(laid.pages.size()));
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the end of the PDF through AppendBytes, so out is complete only now, and the
  // status read next covers those last writes.
  cairo_surface_finish(s);
  cairo_status_t st = cairo_surface_status(s);
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS)
    throw EReportError(std::string("Falha ao gerar o PDF: ") + cairo_status_to_string(st));
  return out;
}

std::vector<std::string> TRDprint::RenderPng(double dpi) const {
  if (dpi <= 0 || dpi > 1200) throw EReportError("Resolução inválida para a visualização.");
  const LaidOut laid = Layout();
  std::vector<std::string> out;
  for (std::size_t i = 0; i < laid.pages.size(); ++i) {
    // Adding 0.5 rounds to the nearest pixel: 213.2 mm at 96 dpi is 805.8, giving 806.
    const int w = static_cast<int>(laid.sizes[i].first / 25.4 * dpi + 0.5);
    const int h = static_cast<int>(laid.sizes[i].second / 25.4 * dpi + 0.5);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    // A new RGB24 image starts out black, so the paper is painted white first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, dpi / 25.4, dpi / 25.4);
    PaintPage(cr, laid.pages[i], static_cast<int>(i + 1), static_cast<int>(laid.pages.size()));
    cairo_destroy(cr);
    std::string png;
    cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendBytes, &png);
    cairo_surface_destroy(s);
    // The surface is already released here; one failed page discards the whole result.
    if (st != CAIRO_STATUS_SUCCESS) throw EReportError("Falha ao gerar a imagem da página.");
    out.push_back(std::move(png));
  }
  return out;
}

void TRDprint::RenderPdf(const std::string& path) const {
  // The PDF is built in full before the save call starts, so a rendering error leaves an existing
  // file untouched.
  rtl::SaveFileBytesOr<EReportError>(path, RenderPdfBytes(), "Não foi possível gravar o PDF \"" + path + "\".");
}

}  // namespace report
