#pragma once
// A picture in memory: 24-bit colour, three bytes per pixel in the order blue, green, red,
// rows top to bottom without padding. Every decoder delivers this form, so the steps that
// need 24-bit colour never meet another one.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/controls.h"

struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  // A transparent bitmap leaves the pixels of its transparent colour out when drawn.
  // That colour is the bottom-left pixel unless a fixed one is set.
  bool transparent = false;
  bool fixed_transparent_colour = false;
  Color transparent_colour_value = 0;

  Bitmap() = default;
  Bitmap(int w, int h) { set_size(w, h); }

  bool empty() const { return width <= 0 || height <= 0; }
  // Changes the size; the pixels become black.
  void set_size(int w, int h);
  void fill(Color c);
  std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width * 3; }
  const std::uint8_t* row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width * 3;
  }
  Color pixel(int x, int y) const;
  void set_pixel(int x, int y, Color c);
  Color transparent_colour() const;
};
