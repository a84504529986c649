#pragma once
// Paints laid-out pages with cairo and pango, and measures text for the layout.
#include <string>
#include <vector>

#include "platform/report/LaidOutPage.h"

typedef struct _cairo cairo_t;

namespace report {

// Paints one page; the context's user unit must be the millimetre (the painter draws in page millimetres).
void PaintPage(cairo_t* cr, const LaidOutPage& page, int pageNo, int pageCount);

// Width and height in millimetres that the text takes in the font; with wrapWidth > 0 lines break at that width.
void MeasureText(const std::string& text, const FontSpec& font, double wrapWidth, double& width, double& height);

// One line of a text as PaintPage paints it: its characters (trailing blanks taken off) and the
// rectangle it takes, in millimetres from the item's top-left corner, its alignment applied.
struct PaintedLine {
  std::string text;
  double x = 0, y = 0, width = 0, height = 0;
};
// The lines of a text item as they are painted (wrapped at the item's width when it wraps, at its
// line breaks always), for the text as given (page numbers already in it). Nothing is cut: a
// text wider than a box that clips it comes whole.
std::vector<PaintedLine> PaintedLines(const PageItem& item, const std::string& text);

}  // namespace report
