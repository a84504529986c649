#include "platform/report/PagePainter.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/report/TextUtil.h"

namespace report {

namespace {

constexpr double kPtToMm = 25.4 / 72.0;

// Metrics must not depend on the device: measuring and painting both use unhinted outlines,
// so a text measured for a band fits the same way in the PDF and in the preview PNG.
cairo_font_options_t* FontOptions() {
  thread_local cairo_font_options_t* opts = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    return o;
  }();
  return opts;
}

const PangoFontDescription* FontDescription(const FontSpec& f) {
  // A page uses a handful of fonts; a short list compared field by field beats building keys.
  struct Entry {
    FontSpec font;
    PangoFontDescription* desc;
  };
  struct Cache : std::vector<Entry> {
    ~Cache() {
      for (Entry& e : *this) pango_font_description_free(e.desc);
    }
  };
  thread_local Cache cache;
  for (const Entry& e : cache)
    if (e.font.size == f.size && e.font.bold == f.bold && e.font.italic == f.italic && e.font.family == f.family)
      return e.desc;
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, f.family.empty() ? "DejaVu Sans" : f.family.c_str());
  pango_font_description_set_absolute_size(d, f.size * kPtToMm * PANGO_SCALE);
  pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  cache.push_back({f, d});
  return d;
}

void SetupLayout(PangoLayout* layout, const std::string& text, const FontSpec& font, double wrapWidth, Align align) {
  pango_layout_set_font_description(layout, FontDescription(font));
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (font.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  } else {
    pango_layout_set_attributes(layout, nullptr);
  }
  if (wrapWidth > 0) {
    pango_layout_set_width(layout, static_cast<int>(wrapWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, align == Align::Center  ? PANGO_ALIGN_CENTER
                                       : align == Align::Right ? PANGO_ALIGN_RIGHT
                                                               : PANGO_ALIGN_LEFT);
  } else {
    pango_layout_set_width(layout, -1);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  }
}

int HexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : 0;
}

// "#RRGGBB"; anything else paints black.
void SetColor(cairo_t* cr, const std::string& color) {
  double rgb[3] = {0, 0, 0};
  if (color.size() == 7 && color[0] == '#')
    for (int i = 0; i < 3; ++i) rgb[i] = (HexDigit(color[1 + 2 * i]) * 16 + HexDigit(color[2 + 2 * i])) / 255.0;
  cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
}

PangoLayout* NewLayout(cairo_t* cr) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* ctx = pango_layout_get_context(layout);
  pango_cairo_context_set_font_options(ctx, FontOptions());
  // Pages are drawn in millimetres: glyph positions rounded to whole user units would be
  // rounded to whole millimetres, scattering the letters of a word.
  pango_context_set_round_glyph_positions(ctx, FALSE);
  pango_layout_context_changed(layout);
  return layout;
}

// The context texts are measured in: millimetres, as the pages are painted.
cairo_t* MeasureContext() {
  thread_local cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  thread_local cairo_t* cr = [] {
    cairo_t* c = cairo_create(surface);
    cairo_scale(c, 72.0 / 25.4, 72.0 / 25.4);
    return c;
  }();
  return cr;
}

// Texts already shaped, by text and look. The captions of a form come back on every page and in
// every document printed, and shaping is the dearest part of painting or measuring a text; a
// layout is shaped once and then measured and painted as often as wanted.
class ShapedTexts {
 public:
  ~ShapedTexts() { Clear(); }
  PangoLayout* Get(const std::string& text, const FontSpec& font, double wrapWidth, Align align) {
    // The text, then the look as the bytes of its values: each value once, in a fixed width, so
    // that two keys are equal only for the same text in the same look (formatting the numbers as
    // text cost more than shaping a caption saved).
    key_.assign(text);
    key_ += '\0';
    key_ += font.family;
    const Look look{font.size, wrapWidth, font.family.size(), wrapWidth > 0 ? static_cast<int>(align) : 0,
                    font.bold, font.italic, font.underline};
    key_.append(reinterpret_cast<const char*>(&look), sizeof look);
    auto it = layouts_.find(key_);
    if (it != layouts_.end()) return it->second;
    // Bounded: a long batch of documents brings ever new values; the captions are shaped again.
    if (layouts_.size() >= kMaxLayouts) Clear();
    PangoLayout* layout = NewLayout(MeasureContext());
    SetupLayout(layout, text, font, wrapWidth, align);
    layouts_.emplace(key_, layout);
    return layout;
  }

 private:
  // Laid out with no padding, so that every byte of it is a value's.
  struct Look {
    double size, wrapWidth;
    size_t familySize;
    int align;
    bool bold, italic, underline, unused = false;
  };
  static_assert(sizeof(Look) == 2 * sizeof(double) + sizeof(size_t) + sizeof(int) + 4);
  static constexpr size_t kMaxLayouts = 4096;
  void Clear() {
    for (auto& [k, layout] : layouts_) g_object_unref(layout);
    layouts_.clear();
  }
  std::unordered_map<std::string, PangoLayout*> layouts_;
  std::string key_;
};

PangoLayout* Shaped(const std::string& text, const FontSpec& font, double wrapWidth, Align align) {
  thread_local ShapedTexts texts;
  return texts.Get(text, font, wrapWidth, align);
}

// Whether the context draws in millimetres at the measuring scale, where shaped texts paint as measured.
bool AtMeasuringScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double k = 72.0 / 25.4;
  return m.xy == 0 && m.yx == 0 && std::fabs(m.xx - k) < 1e-9 && std::fabs(m.yy - k) < 1e-9;
}

void PaintText(cairo_t* cr, PangoLayout* layout, const PageItem& it, int pageNo, int pageCount) {
  std::string text = it.text;
  if (it.pageTokens) {
    text = ReplaceAll(text, "{page}", std::to_string(pageNo));
    text = ReplaceAll(text, "{pages}", std::to_string(pageCount));
  }
  if (text.empty()) return;
  const bool wrap = it.wordWrap && it.width > 0;
  if (layout) SetupLayout(layout, text, it.font, wrap ? it.width : 0, it.align);
  else layout = Shaped(text, it.font, wrap ? it.width : 0, it.align);
  double x = it.x;
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const double w = static_cast<double>(logical.width) / PANGO_SCALE;
  if (!wrap && it.align != Align::Left) x += it.align == Align::Right ? it.width - w : (it.width - w) / 2;
  const bool clip = it.clip && it.width > 0 && w > it.width + 1e-6;
  SetColor(cr, it.color);
  if (!clip && it.hscale == 1) {
    // The common case needs no saved state: most texts fit their element.
    cairo_move_to(cr, x, it.y);
    pango_cairo_show_layout(cr, layout);
    return;
  }
  cairo_save(cr);
  if (clip) {
    // Labels cut their text at their own width, as the report packs do; the height is left free.
    cairo_rectangle(cr, it.x, it.y - 1000, it.width, it.height + 2000);
    cairo_clip(cr);
  }
  if (it.hscale != 1) {
    cairo_translate(cr, x, it.y);
    cairo_scale(cr, it.hscale, 1);
    cairo_move_to(cr, 0, 0);
  } else {
    cairo_move_to(cr, x, it.y);
  }
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

void PaintImage(cairo_t* cr, const PageItem& it) {
  if (!it.image) return;
  const double w = it.image->Width(), h = it.image->Height();
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, it.x, it.y, it.width, it.height);
  cairo_clip(cr);
  cairo_translate(cr, it.x, it.y);
  if (it.stretch) cairo_scale(cr, it.width / w, it.height / h);
  else cairo_scale(cr, 25.4 / 96.0, 25.4 / 96.0);  // a picture's pixel is a screen pixel (96 per inch)
  cairo_set_source_surface(cr, it.image->Surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

namespace {

// Lines and unfilled boxes of one colour and width that follow each other are stroked as one
// path: a form has hundreds of them, and each stroke of its own costs the file a graphics state,
// a matrix and its numbers. The order against everything else on the page is kept.
class StrokeBatch {
 public:
  explicit StrokeBatch(cairo_t* cr) : cr_(cr) {}
  // Opens the path for a stroke of this look, first stroking what another look left pending.
  void Begin(const PageItem& it) {
    if (pending_ && (it.lineWidth != width_ || it.color != color_)) Flush();
    if (!pending_) {
      cairo_save(cr_);
      cairo_new_path(cr_);
      SetColor(cr_, it.color);
      cairo_set_line_width(cr_, it.lineWidth);
      width_ = it.lineWidth;
      color_ = it.color;
      pending_ = true;
    }
  }
  void Flush() {
    if (!pending_) return;
    cairo_stroke(cr_);
    cairo_restore(cr_);
    pending_ = false;
  }

 private:
  cairo_t* cr_;
  bool pending_ = false;
  double width_ = 0;
  std::string color_;
};

}  // namespace

void PaintPage(cairo_t* cr, const LaidOutPage& page, int pageNo, int pageCount) {
  // At any other scale (a preview's resolution) the texts are shaped for this context.
  const bool shaped = AtMeasuringScale(cr);
  PangoLayout* layout = nullptr;
  StrokeBatch strokes(cr);
  for (const PageItem& it : page.items) {
    if (it.kind == PageItem::Kind::Line) {
      strokes.Begin(it);
      cairo_move_to(cr, it.x, it.y);
      cairo_line_to(cr, it.x + it.width, it.y + it.height);
      continue;
    }
    if (it.kind == PageItem::Kind::Box && it.fill.empty()) {
      if (it.lineWidth > 0) {
        strokes.Begin(it);
        cairo_rectangle(cr, it.x, it.y, it.width, it.height);
      }
      continue;
    }
    strokes.Flush();
    switch (it.kind) {
      case PageItem::Kind::Text:
        if (!layout && !shaped) layout = NewLayout(cr);
        PaintText(cr, layout, it, pageNo, pageCount);
        break;
      case PageItem::Kind::Line: break;
      case PageItem::Kind::Box:
        cairo_save(cr);
        cairo_rectangle(cr, it.x, it.y, it.width, it.height);
        SetColor(cr, it.fill);
        if (it.lineWidth > 0) cairo_fill_preserve(cr);
        else cairo_fill(cr);
        if (it.lineWidth > 0) {
          SetColor(cr, it.color);
          cairo_set_line_width(cr, it.lineWidth);
          cairo_stroke(cr);
        }
        cairo_new_path(cr);
        cairo_restore(cr);
        break;
      case PageItem::Kind::Image: PaintImage(cr, it); break;
      case PageItem::Kind::Barcode:
        if (it.barcode) DrawBarcode(cr, *it.barcode, it.x, it.y, it.width, it.height);
        break;
    }
  }
  strokes.Flush();
  if (layout) g_object_unref(layout);
}

void MeasureText(const std::string& text, const FontSpec& font, double wrapWidth, double& width, double& height) {
  PangoLayout* layout = Shaped(text, font, wrapWidth, Align::Left);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  width = static_cast<double>(logical.width) / PANGO_SCALE;
  height = static_cast<double>(logical.height) / PANGO_SCALE;
}

std::vector<PaintedLine> PaintedLines(const PageItem& item, const std::string& text) {
  std::vector<PaintedLine> lines;
  if (text.empty()) return lines;
  const bool wrap = item.wordWrap && item.width > 0;
  PangoLayout* layout = Shaped(text, item.font, wrap ? item.width : 0, item.align);
  // Unwrapped texts are aligned as a whole inside their box, as PaintText does.
  PangoRectangle whole;
  pango_layout_get_extents(layout, nullptr, &whole);
  const double w = static_cast<double>(whole.width) / PANGO_SCALE;
  const double shift = wrap || item.align == Align::Left ? 0
                       : item.align == Align::Right      ? item.width - w
                                                         : (item.width - w) / 2;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    const PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    PaintedLine l;
    l.text = text.substr(static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length));
    while (!l.text.empty() && (l.text.back() == ' ' || l.text.back() == '\r' || l.text.back() == '\n'))
      l.text.pop_back();
    l.x = shift + static_cast<double>(logical.x) / PANGO_SCALE;
    l.y = static_cast<double>(logical.y) / PANGO_SCALE;
    l.width = static_cast<double>(logical.width) / PANGO_SCALE;
    l.height = static_cast<double>(logical.height) / PANGO_SCALE;
    lines.push_back(std::move(l));
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return lines;
}

}  // namespace report
