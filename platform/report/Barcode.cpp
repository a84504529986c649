#include "platform/report/Barcode.h"

#include <algorithm>
#include <memory>
#include <cairo.h>
#include <zint.h>

#include "platform/report/ReportError.h"
#include "platform/rtl/Interleaved2of5.h"

namespace report {

namespace {

// The bank slips' symbol from the shared element pattern, drawn as the other symbols are: two
// units a narrow module (a wide one is three modules), fifty modules high.
BarcodeShape Interleaved2of5Shape(const std::string& data) {
  if (!std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw EReportError("Código de barras 2 de 5 intercalado aceita apenas dígitos: \"" + data + "\".");
  // A bank slip's bar code is always an even count of digits; padding an odd one with a
  // leading zero silently changes the code that the bank reads.
  std::string elements;
  if (!rtl::TryInterleaved2of5(data, elements))
    throw EReportError("Código de barras 2 de 5 intercalado requer quantidade par de dígitos: \"" + data + "\".");
  constexpr double kUnit = 2, kHeight = 100;
  BarcodeShape shape;
  shape.height = kHeight;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const double width = (elements[i] == '1' ? 3 : 1) * kUnit;
    if (i % 2 == 0) shape.bars.push_back({shape.width, 0, width, kHeight});
    shape.width += width;
  }
  return shape;
}

}  // namespace

BarcodeShape EncodeBarcode(Symbology symbology, const std::string& data) {
  if (data.empty()) throw EReportError("Código de barras sem dados.");
  if (symbology == Symbology::Interleaved2of5) return Interleaved2of5Shape(data);
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> sym(ZBarcode_Create(), ZBarcode_Delete);
  if (!sym) throw EReportError("Sem memória para gerar o código de barras.");
  switch (symbology) {
    case Symbology::Code128: sym->symbology = BARCODE_CODE128; break;
    case Symbology::Interleaved2of5: break;  // drawn above
    case Symbology::QrCode:
      sym->symbology = BARCODE_QRCODE;
      sym->option_1 = 2;  // error correction level M
      sym->input_mode = UNICODE_MODE;
      break;
  }
  sym->show_hrt = 0;
  int rc = ZBarcode_Encode_and_Buffer_Vector(sym.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                             static_cast<int>(data.size()), 0);
  if (rc >= ZINT_ERROR || !sym->vector)
    throw EReportError("Não foi possível gerar o código de barras \"" + data + "\": " + sym->errtxt);
  BarcodeShape shape;
  shape.width = sym->vector->width;
  shape.height = sym->vector->height;
  shape.square = symbology == Symbology::QrCode;
  for (auto* r = sym->vector->rectangles; r; r = r->next)
    if (r->colour == -1 || r->colour == 7) shape.bars.push_back({r->x, r->y, r->width, r->height});
  return shape;
}

void DrawBarcode(cairo_t* cr, const BarcodeShape& shape, double x, double y, double width, double height) {
  if (shape.width <= 0 || shape.height <= 0 || width <= 0 || height <= 0) return;
  double sx = width / shape.width, sy = height / shape.height;
  if (shape.square) sx = sy = std::min(sx, sy);
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Bars share edges; without anti-aliasing seams a scanner could read as gaps do not appear.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const auto& b : shape.bars) cairo_rectangle(cr, x + b.x * sx, y + b.y * sy, b.width * sx, b.height * sy);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace report
