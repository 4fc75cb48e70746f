/*
 * Keeps pixels as blue, green, red byte triples while a Color holds red in its low byte and blue
 * in bits 16 to 23, so each read and write swaps the order; x and y must lie inside the picture,
 * as pixel and set_pixel index rows directly.
 */
#include "pictures/bitmap.h"

void Bitmap::set_size(int w, int h) {
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  width = w;
  height = h;
  pixels.assign(static_cast<std::size_t>(w) * h * 3, 0);
}

void Bitmap::fill(Color c) {
  const std::uint8_t b = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, r = c & 0xFF;
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
    pixels[i] = b;
    pixels[i + 1] = g;
    pixels[i + 2] = r;
  }
}

Color Bitmap::pixel(int x, int y) const {
  const std::uint8_t* p = row(y) + x * 3;
  return rgb(p[2], p[1], p[0]);
}

void Bitmap::set_pixel(int x, int y, Color c) {
  std::uint8_t* p = row(y) + x * 3;
  p[0] = (c >> 16) & 0xFF;
  p[1] = (c >> 8) & 0xFF;
  p[2] = c & 0xFF;
}

Color Bitmap::transparent_colour() const {
  if (fixed_transparent_colour || empty()) return transparent_colour_value;
  // Rows run top to bottom, so row height - 1 is the bottom one; an empty bitmap has no pixel to
  // read and gives the stored value instead.
  return pixel(0, height - 1);
}
