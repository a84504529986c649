#pragma once
// Paints laid-out pages with cairo and pango, and measures text for the layout.
#include <string>

#include "platform/report/LaidOutPage.h"

typedef struct _cairo cairo_t;

namespace report {

// Paints one page; the context's user unit must be the millimetre (the painter draws in page millimetres).
void PaintPage(cairo_t* cr, const LaidOutPage& page, int pageNo, int pageCount);

// Width and height in millimetres that the text takes in the font; with wrapWidth > 0 lines break at that width.
void MeasureText(const std::string& text, const FontSpec& font, double wrapWidth, double& width, double& height);

}  // namespace report
