// TGA and PSD through the stb image decoder, when the build machine has it.
#include "pictures/decode.h"

#include <cstdlib>

#if __has_include(<stb/stb_image.h>)
#define VORKALO_HAVE_STB 1
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_TGA
#define STBI_ONLY_PSD
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
// A cut-short file leaves part of the decoder's buffer unwritten: zeroed memory keeps old
// heap contents out of the picture (and the result the same from run to run).
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(p, size) std::realloc(p, size)
#define STBI_FREE(p) std::free(p)
#include <stb/stb_image.h>
#endif

namespace {

#ifdef VORKALO_HAVE_STB
bool decode_with_stb(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  if (bytes.size() > 0x7FFFFFFF) return false;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, size, &w, &h, &n) || !size_allowed(w, h, max_pixels))
    return false;
  stbi_uc* rgba = stbi_load_from_memory(data, size, &w, &h, &n, 4);
  if (rgba == nullptr) return false;
  bool ok = size_allowed(w, h, max_pixels);
  if (ok) {
    out.set_size(w, h);
    const stbi_uc* s = rgba;
    for (int y = 0; y < h; ++y) {
      std::uint8_t* d = out.row(y);
      for (int x = 0; x < w; ++x, s += 4, d += 3) {
        d[0] = over_white(s[2], s[3]);
        d[1] = over_white(s[1], s[3]);
        d[2] = over_white(s[0], s[3]);
      }
    }
  }
  stbi_image_free(rgba);
  return ok;
}
#endif

}  // namespace

bool format_supported(PictureFormat format) {
  if (format == PictureFormat::unknown) return false;
#ifndef VORKALO_HAVE_STB
  if (format == PictureFormat::tga || format == PictureFormat::psd) return false;
#endif
  return true;
}

bool decode_tga(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
#ifdef VORKALO_HAVE_STB
  return decode_with_stb(bytes, out, max_pixels);
#else
  (void)bytes, (void)out, (void)max_pixels;
  return false;
#endif
}

bool decode_psd(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  // The decoder guesses the format by itself; a ".psd" file must really be one.
  if (bytes.substr(0, 4) != "8BPS") return false;
  return decode_tga(bytes, out, max_pixels);
}
