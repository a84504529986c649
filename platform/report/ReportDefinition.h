#pragma once
// A report layout: page set-up, bands and their elements, read from the JSON definition format.
#include <string>
#include <vector>

namespace report {

// Font of a text element; sizes are in points, DejaVu Sans unless a family is named.
struct FontSpec {
  std::string family = "DejaVu Sans";
  double size = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// Horizontal alignment of a text inside its element.
enum class Align { Left, Center, Right };

// What an element draws.
enum class ElementKind { Text, Line, Box, Image, Barcode, PageNumber };

// The bar-code families a report draws.
enum class Symbology { Code128, Interleaved2of5, QrCode };

// One thing drawn on a band; positions and sizes in millimetres from the band's top-left corner.
struct Element {
  ElementKind kind = ElementKind::Text;
  std::string name;
  double x = 0, y = 0, width = 0, height = 0;
  bool visible = true;
  // When set, the element prints only for records whose field of this name holds "1" or "true".
  std::string printWhen;
  // When set, the element prints only for records whose field of this name is empty (a text that
  // gives way to a value printed in its place).
  std::string printWhenEmpty;
  // Text, page number and bar code: fixed text, or the field of the band's pipeline when `field` is set.
  std::string text;
  std::string field;
  FontSpec font;
  Align align = Align::Left;
  bool wordWrap = false;
  bool autoSize = false;
  // The name of an element before this one in the band: this one moves down by as much as that
  // element's bottom moved (an auto-sized text that grew, or one that moved itself), so a line
  // laid out under a wrapping text is never overprinted by it.
  std::string shiftRelativeTo;
  // A text wider than its box is printed in a smaller font that fits (never below 4 points, where
  // it is wrapped instead), so no digit of an amount or a key is cut.
  bool shrinkToFit = false;
  // A field's value as printed: a number written with '.' ("2300.00") by a number mask of
  // FormatFloat ("#,##0.00" gives "2.300,00"), an XML date or date-time ("2012-01-06T17:25:56-02:00")
  // by a FormatDateTime mask ("dd/mm/yyyy hh:nn:ss" gives the time as written), a text of digits by
  // a digit mask of '9's and separators, one digit a '9' ("9999 9999" gives "1234 5678", a key in
  // its groups of four; a text of another count of digits, or not all digits, stands); any other
  // value, and every value when empty, as it stands.
  std::string displayFormat;
  std::string color = "#000000";
  // Text in group footers and summaries: "count" or "sum" of `field` over the group's records.
  std::string aggregate;
  int decimals = 2;
  // Lines and boxes: line width in millimetres; a box's fill colour (empty = none).
  double lineWidth = 0.2;
  std::string fill;
  // Images: a file path, a field holding the picture, or bytes set by code (`imageBytes`).
  std::string file;
  std::string imageBytes;
  bool stretch = true;
  Symbology symbology = Symbology::Code128;
};

// The kinds of band, in the meaning the banded report packs give them.
enum class BandKind { Title, PageHeader, GroupHeader, GroupFooter, Detail, SubReport, PageFooter, Summary };

// A horizontal strip printed as a whole; its height may be changed by code before it prints.
struct Band {
  BandKind kind = BandKind::Detail;
  std::string name;
  double height = 0;
  bool visible = true;
  // Group header/footer: the field whose change starts a new group; `newPage` breaks the page before a new group.
  std::string groupField;
  bool newPage = false;
  // Group header: printed again at the top of each further page of its group (below the page
  // header), so every sheet of a long document shows its identification. Title: printed again at
  // the top of each further page its body's records go on to (below the group headers printed
  // again), so every sheet of a table shows its column headings.
  bool reprintOnNewPage = false;
  // Group header: the sheet it prints on starts the numbering again, so "{page}/{pages}" count the
  // sheets of this group alone (each document of a run printed together counts its own).
  bool resetPageNumber = false;
  // Sub-report: the detail pipeline (by name) of the current record and the bands printed over it;
  // with `skipWhenBlank` (a field of the detail) nothing of it prints, not even its title, when no
  // record has a value in that field (the report data writes an empty detail as one blank record).
  std::string pipeline;
  std::string skipWhenBlank;
  std::vector<Band> bands;
  std::string color;
  std::vector<Element> elements;
};

// Paper and margins in millimetres (width/height as the paper is fed; `landscape` turns it).
struct PageSetup {
  double width = 210, height = 297;
  bool landscape = false;
  double left = 10, top = 10, right = 10, bottom = 10;
  // Page width/height as printed, after the orientation.
  double PrintedWidth() const { return landscape ? height : width; }
  double PrintedHeight() const { return landscape ? width : height; }
};

// A whole report layout.
struct ReportDefinition {
  std::string name;
  std::string title;
  PageSetup page;
  FontSpec font;
  // Lays the report out twice so that code sees the page count from the first page on.
  bool twoPass = false;
  // Name of the data table that drives the detail bands.
  std::string pipeline;
  std::vector<Band> bands;

  // Reads a definition from its JSON text. Throws EReportError with the reason.
  static ReportDefinition Parse(const std::string& json);
  // Reads a definition file. Throws EReportError.
  static ReportDefinition LoadFile(const std::string& path);
};

}  // namespace report
