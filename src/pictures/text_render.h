#pragma once
// The overlay font: Liberation Sans (metric-compatible with Arial) through FreeType.
// Sizes are desktop points at 96 pixels per inch; texts are Windows-1252.
#include <cstdint>
#include <string>
#include <vector>

#include "pictures/resample.h"

// Anti-aliased coverage (0..255) of a text, one byte per pixel, rows top to bottom.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
  std::uint8_t at(int x, int y) const { return coverage[static_cast<std::size_t>(y) * width + x]; }
};

// The font file in use, empty when none was found.
const std::string& overlay_font_file();
// Width (sum of the advances) and height (ascent + descent) of the text: the text box
// that the overlay positions use. 0 x 0 when the font is missing or the text is empty.
PictureSize text_size(const std::string& text, int points);
// The text drawn from (0, 0) into its text box; glyph parts outside the box are cut.
TextMask render_text(const std::string& text, int points);
