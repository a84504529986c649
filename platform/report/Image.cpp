/*
 * Turns PNG, JPEG and BMP bytes into cairo image surfaces and writes surfaces back out as PNG.
 * FromFile only reads the file and passes its content to FromBytes, which picks a decoder by
 * signature and, when none matches, tries once more on the base64-decoded text. A decoder returns
 * a surface that its caller must release; the Image takes it over and destroys it with itself.
 * RegionPng runs the whole path: decode, draw the cut region onto a white surface, encode.
 */
#include "platform/report/Image.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <cairo.h>
#include <jpeglib.h>

#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"
#include "platform/rtl/Base64.h"

namespace report {

namespace {

// Read position over borrowed bytes; the string must outlive the decode.
struct PngReader {
  const std::string* bytes;
  std::size_t pos = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // A short read is an error, not a partial copy: cairo expects exactly the length it asked for,
  // so truncated data stops here.
  if (r->pos + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes->data() + r->pos, length);
  r->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* DecodePng(const std::string& bytes) {
  PngReader r{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &r);
  // cairo reports failure through the surface's status, never a null pointer, and the error
  // surface is destroyed like a good one.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    throw EReportError("Imagem PNG inválida.");
  }
  return s;
}

// mgr must stay the first member: libjpeg keeps a pointer to it alone, and JpegFail casts that
// pointer back to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Stands in for libjpeg's default handler, which would end the process. It must not return, so it
// jumps back into DecodeJpeg.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

cairo_surface_t* DecodeJpeg(const std::string& bytes) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  // volatile because it changes after setjmp; otherwise its value after the jump would be
  // indeterminate and the cleanup could miss the surface.
  cairo_surface_t* volatile s = nullptr;
  // A libjpeg error further down resumes here. Keep objects with destructors out of the code that
  // follows, since longjmp would skip them.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    if (s) cairo_surface_destroy(s);
    throw EReportError("Imagem JPEG inválida.");
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  // Makes libjpeg deliver three bytes a pixel, for grey pictures too, as the row buffer and the
  // loop below count on.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  const int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
  s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  // The row buffer belongs to the decoder's pool, so an error's long jump leaks nothing.
  JSAMPARRAY rows =
      (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, static_cast<JDIMENSION>(w) * 3, 1);
  while (info.output_scanline < info.output_height) {
    const unsigned char* row = rows[0];
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    const int y = static_cast<int>(info.output_scanline);
    jpeg_read_scanlines(&info, rows, 1);
    auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * stride);
    // Packs each pixel as the 0x00RRGGBB word cairo expects: bytes 255, 128, 0 become 0x00FF8000.
    for (int x = 0; x < w; ++x)
      out[x] = (std::uint32_t{row[x * 3]} << 16) | (std::uint32_t{row[x * 3 + 1]} << 8) | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // Needed after writing pixels directly, so that cairo drops anything it cached about the
  // surface.
  cairo_surface_mark_dirty(s);
  return s;
}

std::uint32_t Le32(const std::string& b, std::size_t at) {
  return std::uint32_t{static_cast<unsigned char>(b[at])} | std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 8 |
         std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 16 |
         std::uint32_t{static_cast<unsigned char>(b[at + 3])} << 24;
}

// Uncompressed Windows bitmaps (1, 4, 8, 24 and 32 bits), as the ERP keeps logos in the database.
cairo_surface_t* DecodeBmp(const std::string& b) {
  // 54 is the 14-byte file header plus the 40-byte info header; the fixed-offset reads below rely
  // on it.
  if (b.size() < 54) throw EReportError("Imagem BMP inválida.");
  const std::uint32_t offset = Le32(b, 10), dib = Le32(b, 14);
  const std::int32_t w = static_cast<std::int32_t>(Le32(b, 18));
  std::int32_t h = static_cast<std::int32_t>(Le32(b, 22));
  const int bpp = static_cast<unsigned char>(b[28]) | static_cast<unsigned char>(b[29]) << 8;
  const std::uint32_t compression = Le32(b, 30);
  // A negative height marks rows stored top first; a positive one, bottom first.
  const bool topDown = h < 0;
  if (topDown) h = -h;
  if (w <= 0 || h <= 0 || w > 20000 || h > 20000 || (compression != 0 && compression != 3) ||
      (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
    throw EReportError("Imagem BMP em formato não suportado.");
  // Rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
  // 16 bytes, one of them padding.
  const std::size_t stride = ((static_cast<std::size_t>(bpp) * w + 31) / 32) * 4;
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (offset > b.size() || stride * h > b.size() - offset) throw EReportError("Imagem BMP truncada.");
  std::uint32_t colors = bpp <= 8 ? Le32(b, 46) : 0;
  // A zero count means the full palette, such as 256 entries for 8 bits.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  const std::size_t palette = 14 + dib;
  if (bpp <= 8 && palette + colors * 4 > offset) throw EReportError("Imagem BMP com paleta inválida.");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  unsigned char* dst = cairo_image_surface_get_data(s);
  const int dstride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    const unsigned char* src =
        reinterpret_cast<const unsigned char*>(b.data()) + offset + stride * (topDown ? y : h - 1 - y);
    auto* out = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::ptrdiff_t>(y) * dstride);
    for (int x = 0; x < w; ++x) {
      unsigned r, g, bl;
      if (bpp >= 24) {
        const unsigned char* p = src + static_cast<std::size_t>(x) * (bpp / 8);
        bl = p[0], g = p[1], r = p[2];
      } else {
        // Small pixels are packed from the high bits down: at 4 bits, pixel 0 is the upper half of
        // byte 0 and pixel 1 the lower; at 1 bit, pixel 0 is bit 7.
        unsigned idx = bpp == 8   ? src[x]
                       : bpp == 4 ? (src[x / 2] >> (x % 2 ? 0 : 4)) & 0xF
                                  : (src[x / 8] >> (7 - x % 8)) & 1;
        // An index past a short palette falls back to the first colour.
        if (idx >= colors) idx = 0;
        const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + palette + idx * 4;
        bl = p[0], g = p[1], r = p[2];
      }
      out[x] = (r << 16) | (g << 8) | bl;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

std::shared_ptr<Image> Image::FromBytes(const std::string& bytes) {
  auto starts = [&](const std::string& data, const char* sig, std::size_t n) {
    return data.size() >= n && std::memcmp(data.data(), sig, n) == 0;
  };
  auto decode = [&](const std::string& data) -> cairo_surface_t* {
    if (starts(data, "\x89PNG", 4)) return DecodePng(data);
    if (starts(data, "\xFF\xD8\xFF", 3)) return DecodeJpeg(data);
    if (starts(data, "BM", 2)) return DecodeBmp(data);
    return nullptr;
  };
  cairo_surface_t* s = decode(bytes);
  if (!s) {
    // Pictures that travel inside the report-data JSON come as base64 text.
    std::string raw;
    if (rtl::TryBase64Decode(bytes, raw, false)) s = decode(raw);
  }
  if (!s) throw EReportError("Formato de imagem não reconhecido (use PNG, JPEG ou BMP).");
  // The constructor is private, so make_shared cannot be used here.
  return std::shared_ptr<Image>(new Image(s));
}

std::shared_ptr<Image> Image::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EReportError("Não foi possível abrir a imagem \"" + path + "\".");
  std::stringstream ss;
  ss << in.rdbuf();
  return FromBytes(ss.str());
}

Image::~Image() { cairo_surface_destroy(surface_); }
int Image::Width() const { return cairo_image_surface_get_width(surface_); }
int Image::Height() const { return cairo_image_surface_get_height(surface_); }

namespace {

cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The surface as PNG bytes; the surface is released.
std::string PngOf(cairo_surface_t* s) {
  std::string out;
  const cairo_status_t st = cairo_surface_write_to_png_stream(s, AppendPng, &out);
  // Released before the status test, so the throw below does not leak it.
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) throw EReportError(std::string("Falha ao gerar a imagem: ") + cairo_status_to_string(st));
  return out;
}

// A new RGB surface of the size, painted white.
cairo_surface_t* WhiteSurface(int width, int height) {
  if (width <= 0 || height <= 0) throw EReportError("Tamanho de imagem inválido.");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return s;
}

}  // namespace

std::string RegionPng(const std::string& png, int x0, int y0, int x1, int y1, int width, int height) {
  const auto img = Image::FromBytes(png);
  // On a picture 100 pixels wide, a region from 80 to 120 becomes 80 to 100, and those 20 columns
  // still fill the whole output width.
  x0 = std::max(0, x0);
  y0 = std::max(0, y0);
  x1 = std::min(img->Width(), x1);
  y1 = std::min(img->Height(), y1);
  if (x1 <= x0 || y1 <= y0) throw EReportError("A região pedida está fora da imagem.");
  cairo_surface_t* s = WhiteSurface(width, height);
  cairo_t* cr = cairo_create(s);
  // From here one user unit is one source pixel (20 columns drawn 200 wide scale by 10), so the
  // source offset and the rectangle below are in picture pixels.
  cairo_scale(cr, static_cast<double>(width) / (x1 - x0), static_cast<double>(height) / (y1 - y0));
  cairo_set_source_surface(cr, img->Surface(), -x0, -y0);
  // Pixels are repeated or dropped, not blended: a black and white picture stays black and white.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, x1 - x0, y1 - y0);
  cairo_fill(cr);
  cairo_destroy(cr);
  return PngOf(s);
}

}  // namespace report
