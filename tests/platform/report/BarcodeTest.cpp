// Bar codes drawn into a report PDF must scan back to the same data.
#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <random>

#include "ReportTestUtil.h"
#include "platform/report/Barcode.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"

using namespace report;

namespace {

struct ScanCase {
  const char* symbology;
  const char* data;
  const char* zbarType;
};

// Printed as its symbology: test names stay the same in every build.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.symbology; }

// One bar code on an otherwise empty page, with white space around it for the scanner.
std::string Definition(const ScanCase& c) {
  const bool qr = std::string(c.symbology) == "qrcode";
  return std::string(R"({"page": {"size": "A4", "margins": 10}, "bands": [{"kind": "detail", "height": 60,
      "elements": [{"type": "barcode", "symbology": ")") +
         c.symbology + R"(", "text": ")" + c.data + R"(", "x": 20, "y": 10, "width": )" + (qr ? "40" : "103") +
         R"(, "height": )" + (qr ? "40" : "13") + "}]}]}";
}

}  // namespace

class BarcodeScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(BarcodeScan, PdfPageScansBackToTheData) {
  const ScanCase& c = GetParam();
  report_test::TempDir dir;
  Report rep(ReportDefinition::Parse(Definition(c)));
  const std::string pdf = dir.File("code.pdf");
  rep.RenderPdf(pdf);
  report_test::Run("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + dir.File("page") + "'");
  const std::string scanned = report_test::Run("zbarimg -q '" + dir.File("page.png") + "' 2>/dev/null");
  EXPECT_EQ(scanned, std::string(c.zbarType) + ":" + c.data + "\n");
}

INSTANTIATE_TEST_SUITE_P(Symbols, BarcodeScan,
                         ::testing::Values(
                             // An NF-e access key (44 digits) as printed on the DANFE.
                             ScanCase{"code128", "35240112345678000190550010000012341000012345", "CODE-128"},
                             // A bank slip's bar-code digits (44, interleaved 2 of 5).
                             ScanCase{"i2of5", "23791234500000123453381260007827135300063330", "I2/5"},
                             // The consultation address of an NFC-e.
                             ScanCase{"qrcode",
                                      "https://www.exemplo.fazenda.gov.br/nfce/"
                                      "qrcode?p=35240112345678000190650010000012341000012345|2|1|1|ABCDEF",
                                      "QR-Code"}),
                         // Named by symbology, so the test's name is the same in every build.
                         [](const ::testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.symbology); });

TEST(Barcode, DataTheSymbolCannotCarryIsRefused) {
  struct Bad {
    Symbology symbology;
    std::string data;
  };
  for (const Bad& b :
       {Bad{Symbology::Interleaved2of5, "123"},  // odd: padding would change the slip's code
        Bad{Symbology::Interleaved2of5, "12a4"}, Bad{Symbology::Code128, ""}, Bad{Symbology::QrCode, ""}}) {
    SCOPED_TRACE(b.data);
    EXPECT_THROW(EncodeBarcode(b.symbology, b.data), EReportError);
  }
}

// The bank slips' symbol is drawn from the shared element pattern: bar for bar what the general
// bar-code encoder gives for the same digits.
TEST(Barcode, Interleaved2of5MatchesTheReferenceEncoderOnManyInputs) {
  std::mt19937 rng(2024);
  for (int n = 0; n < 300; ++n) {
    std::string data(2 * (1 + rng() % 30), '0');
    for (char& c : data) c = static_cast<char>('0' + rng() % 10);
    SCOPED_TRACE(data);
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> ref(ZBarcode_Create(), ZBarcode_Delete);
    ref->symbology = BARCODE_C25INTER;
    ref->show_hrt = 0;
    ASSERT_LT(ZBarcode_Encode_and_Buffer_Vector(ref.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                                static_cast<int>(data.size()), 0),
              ZINT_ERROR);
    const BarcodeShape shape = EncodeBarcode(Symbology::Interleaved2of5, data);
    EXPECT_EQ(shape.width, ref->vector->width);
    EXPECT_EQ(shape.height, ref->vector->height);
    std::size_t i = 0;
    for (auto* r = ref->vector->rectangles; r; r = r->next, ++i) {
      ASSERT_LT(i, shape.bars.size());
      EXPECT_EQ(shape.bars[i].x, r->x);
      EXPECT_EQ(shape.bars[i].width, r->width);
      EXPECT_EQ(shape.bars[i].height, r->height);
    }
    EXPECT_EQ(i, shape.bars.size());
  }
}
