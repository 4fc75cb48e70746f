// TIFF through libtiff's RGBA reader, which serves every photometric kind it knows.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/decode.h"

namespace {

struct Source {
  const unsigned char* data;
  toff_t size;
  toff_t pos;
};

tsize_t read_source(thandle_t h, tdata_t out, tsize_t n) {
  auto* s = static_cast<Source*>(h);
  if (n <= 0 || s->pos >= s->size) return 0;
  const toff_t take = std::min<toff_t>(static_cast<toff_t>(n), s->size - s->pos);
  std::memcpy(out, s->data + s->pos, take);
  s->pos += take;
  return static_cast<tsize_t>(take);
}
tsize_t write_nothing(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t seek_source(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = s->pos;
  if (whence == SEEK_END) base = s->size;
  s->pos = base + off;  // reads past the end return nothing
  return s->pos;
}
int close_nothing(thandle_t) { return 0; }
toff_t size_of(thandle_t h) { return static_cast<Source*>(h)->size; }
int map_nothing(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmap_nothing(thandle_t, tdata_t, toff_t) {}
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool decode_tiff(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
  // Strips and tiles may not ask for more than the whole picture could need.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(max_pixels) * 8);
  TIFF* tif = TIFFClientOpenExt("picture", "rm", &source, read_source, write_nothing, seek_source,
                                close_nothing, size_of, map_nothing, unmap_nothing, options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) return false;
  bool ok = false;
  std::uint32_t w = 0, h = 0;
  char message[1024];
  if (TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
      size_allowed(w, h, max_pixels) && TIFFRGBAImageOK(tif, message)) {
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      out.set_size(static_cast<int>(w), static_cast<int>(h));
      const std::uint32_t* s = raster.data();
      for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* d = out.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < w; ++x, ++s, d += 3) {
          // The RGBA reader gives colours multiplied by their opacity.
          const unsigned clear = 255 - TIFFGetA(*s);
          d[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(*s) + clear));
          d[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(*s) + clear));
          d[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(*s) + clear));
        }
      }
      ok = true;
    }
  }
  TIFFClose(tif);
  return ok;
}
