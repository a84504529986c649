// Pictures from files, fields and memory: PNG, JPEG and the database's bitmaps.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdio>
#include <jpeglib.h>

#include "ReportTestUtil.h"
#include "platform/report/Image.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"
#include "platform/rtl/Base64.h"
#include "platform/report/ReportError.h"

using report::Image;

namespace {

// A 2 × 2 picture: red, green / blue, white (top row first).
const unsigned kColors[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};

// Encodes kColors through cairo, whose RGB24 format holds a pixel in a 32-bit word with red in
// bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
std::string Png() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  // cairo gives the stride in bytes and may pad rows; dividing by 4 turns it into a step in 32-bit
  // words.
  const int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) px[y * stride + x] = kColors[y][x][0] << 16 | kColors[y][x][1] << 8 | kColors[y][x][2];
  // cairo must be told that the pixels were written behind its back, or it may use stale contents.
  cairo_surface_mark_dirty(s);
  std::string out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* c, const unsigned char* d, unsigned n) {
        // The callback gets the PNG in pieces, so it appends; c is the address of out passed as
        // the closure.
        static_cast<std::string*>(c)->append(reinterpret_cast<const char*>(d), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

// Appends the low n bytes of v, least significant first, whatever the machine's byte order: Le(b,
// 70, 4) adds 46 00 00 00 in hexadecimal.
void Le(std::string& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A bottom-up Windows bitmap of the same picture, 24 bits or 8 bits with a palette.
std::string Bmp(int bpp) {
  // Bitmap rows are padded to a multiple of 4 bytes: two pixels take 6 bytes at 24 bits, padded to
  // 8, and 2 bytes at 8 bits, padded to 4.
  const int stride = bpp == 24 ? 8 : 4;
  // The pixels start after 54 bytes of headers and the palette of four 4-byte entries, so at 54
  // for 24 bits and at 70 for 8 bits.
  const uint32_t palette = bpp == 8 ? 4 * 4 : 0, offset = 54 + palette;
  std::string b = "BM";
  Le(b, offset + stride * 2, 4), Le(b, 0, 4), Le(b, offset, 4);
  Le(b, 40, 4), Le(b, 2, 4), Le(b, 2, 4), Le(b, 1, 2), Le(b, bpp, 2), Le(b, 0, 4), Le(b, stride * 2, 4);
  Le(b, 2835, 4), Le(b, 2835, 4), Le(b, bpp == 8 ? 4 : 0, 4), Le(b, 0, 4);
  if (bpp == 8)
    for (int i = 0; i < 4; ++i) {
      // Entry i is the colour at row i / 2, column i % 2, so the pixel loop can write y * 2 + x as
      // its index. Entries are stored blue, green, red and a zero byte.
      const unsigned* c = kColors[i / 2][i % 2];
      b += static_cast<char>(c[2]), b += static_cast<char>(c[1]), b += static_cast<char>(c[0]), b += '\0';
    }
  // A positive height in the header means the bottom row comes first, hence the countdown.
  for (int y = 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < 2; ++x) {
      const unsigned* c = kColors[y][x];
      if (bpp == 24) row += static_cast<char>(c[2]), row += static_cast<char>(c[1]), row += static_cast<char>(c[0]);
      else row += static_cast<char>(y * 2 + x);
    }
    row.resize(stride, '\0');
    b += row;
  }
  return b;
}

// A 16 × 16 JPEG of plain red (JPEG blurs single pixels, so one colour is what it keeps).
std::string Jpeg() {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Starting from null makes jpeg_mem_dest allocate the buffer itself; the caller then has to free
  // it.
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 16, c.image_height = 16, c.input_components = 3, c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  unsigned char row[16 * 3];
  for (int i = 0; i < 16; ++i) row[i * 3] = 255, row[i * 3 + 1] = 0, row[i * 3 + 2] = 0;
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (c.next_scanline < 16) {
    JSAMPROW r = row;
    jpeg_write_scanlines(&c, &r, 1);
  }
  // mem and size are final only after this call, so the copy into out must come later. Destroying
  // the compressor does not release mem.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  free(mem);
  return out;
}

// Gives the pixel as 0xRRGGBB. The top byte is masked off because it holds alpha or unused bits,
// depending on the surface format.
uint32_t Pixel(const Image& img, int x, int y) {
  cairo_surface_flush(img.Surface());
  auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(img.Surface()));
  return px[y * cairo_image_surface_get_stride(img.Surface()) / 4 + x] & 0xFFFFFF;
}

}  // namespace

TEST(Image, DecodesEachFormatTheTopRowFirst) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"png", Png()}, {"bmp24", Bmp(24)}, {"bmp8", Bmp(8)}, {"png as base64 text", rtl::Base64Encode(Png())}};
  // Four different colours make a flipped picture, a swapped red and blue or a misread row padding
  // show up as a wrong pixel.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto img = Image::FromBytes(c.bytes);
    ASSERT_EQ(img->Width(), 2);
    ASSERT_EQ(img->Height(), 2);
    EXPECT_EQ(Pixel(*img, 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(*img, 1, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(*img, 0, 1), 0x0000FFu);
    EXPECT_EQ(Pixel(*img, 1, 1), 0xFFFFFFu);
  }
  auto jpeg = Image::FromBytes(Jpeg());
  EXPECT_EQ(jpeg->Width(), 16);
  const uint32_t p = Pixel(*jpeg, 8, 8);
  // JPEG is lossy, so red and green are compared with limits and not with exact values.
  EXPECT_GT(p >> 16, 240u);
  EXPECT_LT((p >> 8) & 0xFF, 16u);

  report_test::TempDir dir;
  report_test::WriteFile(dir.File("logo.bmp"), Bmp(24));
  EXPECT_EQ(Pixel(*Image::FromFile(dir.File("logo.bmp")), 1, 1), 0xFFFFFFu);
}

TEST(Image, DamagedPicturesAreRefusedNotReadPastTheirEnd) {
  std::string bigBmp = Bmp(24);
  // Offset 18 is the low byte of the width: 14 bytes of file header, then the 4-byte header size.
  bigBmp[18] = '\x10';  // claims 16 pixels wide with the data of 2
  std::string badPalette = Bmp(8);
  // Offset 46 is the low byte of the palette count. 64 entries would need 256 bytes, while the
  // whole file has 78.
  badPalette[46] = '\x40';  // claims 64 palette entries that are not there
  const std::string cases[] = {
      "", "texto qualquer", Png().substr(0, 40), Jpeg().substr(0, 100), Bmp(24).substr(0, 60), bigBmp, badPalette};
  for (const std::string& bytes : cases) EXPECT_THROW(Image::FromBytes(bytes), report::EReportError);
  EXPECT_THROW(Image::FromFile("/nao/existe.png"), report::EReportError);
}

// The same picture on every record (an issuer's logo) is decoded once and stored once in the PDF;
// records with pictures of their own each keep theirs.
TEST(Image, PictureRepeatedOnEveryRecordIsStoredOnce) {
  // Both texts show the same four pixels but in different formats, so the second case expects two
  // stored images: equal pixels alone do not merge them.
  const std::string logo = rtl::Base64Encode(Png()), outro = rtl::Base64Encode(Bmp(24));
  const struct {
    std::vector<std::string> pictures;
    size_t stored;
  } cases[] = {{{logo, logo, logo}, 1}, {{logo, outro, logo}, 2}};
  for (const auto& c : cases) {
    std::string json = R"([{"Name":"T","Items":[)";
    for (size_t i = 0; i < c.pictures.size(); ++i)
      json += std::string(i ? "," : "") + R"([{"Name":"LOGO","Value":")" + c.pictures[i] + R"("}])";
    json += "]}]";
    report::ReportData data = report::ReportData::Parse(json);
    auto t = data.Open("T");
    report::Report rep(report::ReportDefinition::Parse(R"({"bands": [{"kind": "detail", "height": 100,
        "elements": [{"type": "image", "field": "LOGO", "width": 20, "height": 20}]}]})"));
    rep.SetPipeline(t.get());
    const std::string pdf = rep.RenderPdfBytes();
    // Three bands of 100 mm need a second page, so the single stored logo is also shared across
    // pages.
    EXPECT_EQ(rep.PageCount(), 2);
    size_t stored = 0;
    for (size_t p = pdf.find("/Subtype /Image"); p != std::string::npos; p = pdf.find("/Subtype /Image", p + 1))
      ++stored;
    EXPECT_EQ(stored, c.stored);
  }
}
