// PNG through libpng. libpng reports errors through png_error, which jumps back to the
// setjmp of the running step; the steps keep only plain C data across the jump.
#include <png.h>

#include <cstring>
#include <vector>

#include "pictures/decode.h"

namespace {

struct Source {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

void read_source(png_structp png, png_bytep out, std::size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (n > s->size - s->pos) png_error(png, "unexpected end of file");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore(png_structp, png_const_charp) {}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Source source{};
  png_uint_32 width = 0;
  png_uint_32 height = 0;
};

// Reads the header and sets the transforms to 8-bit BGRA.
bool read_header(Reader& r, std::int64_t max_pixels) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r.source, read_source);
  png_read_info(r.png, r.info);
  r.width = png_get_image_width(r.png, r.info);
  r.height = png_get_image_height(r.png, r.info);
  if (!size_allowed(r.width, r.height, max_pixels)) return false;
  png_set_expand(r.png);
  png_set_scale_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_bgr(r.png);
  png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  return png_get_rowbytes(r.png, r.info) == static_cast<std::size_t>(r.width) * 4;
}

bool read_rows(Reader& r, png_bytepp rows) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, rows);
  return true;
}

}  // namespace

bool decode_png(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  Reader r;
  r.source = {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  bool ok = r.info != nullptr && read_header(r, max_pixels);
  if (ok) {
    const std::size_t stride = static_cast<std::size_t>(r.width) * 4;
    std::vector<unsigned char> bgra(stride * r.height);
    std::vector<png_bytep> rows(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y) rows[y] = bgra.data() + y * stride;
    ok = read_rows(r, rows.data());
    if (ok) {
      out.set_size(static_cast<int>(r.width), static_cast<int>(r.height));
      for (png_uint_32 y = 0; y < r.height; ++y) {
        const unsigned char* s = rows[y];
        std::uint8_t* d = out.row(static_cast<int>(y));
        for (png_uint_32 x = 0; x < r.width; ++x, s += 4, d += 3) {
          d[0] = over_white(s[0], s[3]);
          d[1] = over_white(s[1], s[3]);
          d[2] = over_white(s[2], s[3]);
        }
      }
    }
  }
  png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
  return ok;
}
