#pragma once
// A report page after layout: what to draw and where, independent of the output device.
#include <memory>
#include <string>
#include <vector>

#include "platform/report/Barcode.h"
#include "platform/report/Image.h"
#include "platform/report/ReportDefinition.h"

namespace report {

// One drawing instruction, in millimetres from the page's top-left corner.
struct PageItem {
  enum class Kind { Text, Line, Box, Image, Barcode };
  Kind kind = Kind::Text;
  double x = 0, y = 0, width = 0, height = 0;
  // Text: the resolved text; "{page}" and "{pages}" are replaced at paint time when `pageTokens` is set.
  std::string text;
  FontSpec font;
  Align align = Align::Left;
  bool wordWrap = false;
  bool clip = true;
  bool pageTokens = false;
  // Horizontal stretch of the glyphs (2 for the text printer's expanded letters).
  double hscale = 1;
  std::string color = "#000000";
  double lineWidth = 0.2;
  std::string fill;
  std::shared_ptr<Image> image;
  bool stretch = true;
  std::shared_ptr<const BarcodeShape> barcode;
};

// The items of one page, in paint order.
struct LaidOutPage {
  std::vector<PageItem> items;
  // The sheet's number and the count of sheets it is numbered among: the whole run, or the
  // document whose group restarts the numbering (see Band::resetPageNumber).
  int number = 1, count = 1;
  bool restartsNumbering = false;
};

}  // namespace report
