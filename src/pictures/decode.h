#pragma once
// Decoding picture files into 24-bit bitmaps. The decoder is chosen by the file's
// extension; a file of any other extension, or one that does not decode, gives false.
#include <cstdint>
#include <string>
#include <string_view>

#include "pictures/bitmap.h"

// A picture held whole in memory (the formats decoded whole, and every decode into a
// bitmap) is refused above this rather than risking the memory of the program. Pictures
// prepared as a stream from JPEG, PNG or TIFF files have no such cap.
constexpr std::int64_t max_decoded_pixels = 100'000'000;

// The formats the decoders serve, chosen by the lower-case extension without its dot.
enum class PictureFormat { unknown, jpeg, png, gif, tiff, bmp, tga, psd };
PictureFormat format_of_extension(std::string_view extension);
PictureFormat format_of_file(std::string_view file_name);
// TGA and PSD are decoded only when the build found their decoder.
bool format_supported(PictureFormat format);

// Decodes the bytes of a file; transparent parts are laid on white. False for damaged
// content, an unsupported format or a picture above max_pixels; `out` is then untouched.
bool decode_picture(PictureFormat format, std::string_view bytes, Bitmap& out,
                    std::int64_t max_pixels = max_decoded_pixels);

// Loads a file by its extension into a whole bitmap, any side from 1 pixel, at most
// max_decoded_pixels.
bool load_picture_file(const std::string& file_name, Bitmap& bitmap);
// Decodes a file by its extension. True only when both sides are at least 10 pixels.
bool openpicture(const std::string& file_name, Bitmap& bitmap);

// The single decoders, for the dispatcher and the fuzz targets.
bool decode_jpeg(std::string_view bytes, Bitmap& out, std::int64_t max_pixels);
bool decode_png(std::string_view bytes, Bitmap& out, std::int64_t max_pixels);
bool decode_gif(std::string_view bytes, Bitmap& out, std::int64_t max_pixels);
bool decode_tiff(std::string_view bytes, Bitmap& out, std::int64_t max_pixels);
bool decode_bmp(std::string_view bytes, Bitmap& out, std::int64_t max_pixels);
// TGA and PSD through the stb decoder where it is installed.
bool decode_tga(std::string_view bytes, Bitmap& out, std::int64_t max_pixels);
bool decode_psd(std::string_view bytes, Bitmap& out, std::int64_t max_pixels);

// Lays a pixel of colour c with opacity a (0..255) on white.
inline std::uint8_t over_white(unsigned c, unsigned a) {
  return static_cast<std::uint8_t>((c * a + 255u * (255u - a) + 127u) / 255u);
}
// True when a w x h picture may be decoded.
inline bool size_allowed(std::int64_t w, std::int64_t h, std::int64_t max_pixels) {
  return w > 0 && h > 0 && w <= 65535 && h <= 65535 && w * h <= max_pixels;
}
