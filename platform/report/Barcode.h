#pragma once
// Bar-code symbols as filled rectangles, ready to be drawn at any size.
#include <string>
#include <vector>

#include "platform/report/ReportDefinition.h"

typedef struct _cairo cairo_t;

namespace report {

// An encoded symbol: dark rectangles in module units inside a width × height box.
struct BarcodeShape {
  struct Bar {
    double x, y, width, height;
  };
  double width = 0, height = 0;
  std::vector<Bar> bars;
  // True for two-dimensional symbols, which keep their aspect ratio when drawn.
  bool square = false;
};

// Encodes the data; throws EReportError when the symbology cannot carry it (the message names why).
BarcodeShape EncodeBarcode(Symbology symbology, const std::string& data);

// Draws the symbol into the box (user units of the context): 1-D symbols fill it, QR codes stay square at its top-left.
void DrawBarcode(cairo_t* cr, const BarcodeShape& shape, double x, double y, double width, double height);

}  // namespace report
