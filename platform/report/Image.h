#pragma once
// Pictures for reports: PNG, JPEG and the Windows bitmaps the database stores.
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace report {

// A decoded picture held as a cairo image surface.
class Image {
 public:
  // Decodes PNG, JPEG or BMP bytes (told apart by their signature; base64 text of them is accepted). Throws
  // EReportError.
  static std::shared_ptr<Image> FromBytes(const std::string& bytes);
  // Reads and decodes a picture file. Throws EReportError.
  static std::shared_ptr<Image> FromFile(const std::string& path);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  // Width and height in pixels.
  int Width() const;
  int Height() const;
  // The cairo surface, for drawing.
  cairo_surface_t* Surface() const { return surface_; }

 private:
  explicit Image(cairo_surface_t* s) : surface_(s) {}
  cairo_surface_t* surface_;
};

// A new PNG picture of `width` x `height` pixels holding the region [x0, x1) x [y0, y1) of the
// picture, stretched to fill it (a region past the picture's edges is cut at them). Throws
// EReportError.
std::string RegionPng(const std::string& png, int x0, int y0, int x1, int y1, int width, int height);

}  // namespace report
