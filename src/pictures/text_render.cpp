/*
 * Measures and draws overlay text with FreeType, through one face opened on first use and kept for
 * the program's run. Text is converted from Windows-1252 to code points. text_size adds up glyph
 * advances and takes the face's ascent plus descent as the height. render_text draws each glyph's
 * grey bitmap into a mask of exactly that size and cuts whatever falls outside it. Both calls set
 * the point size on the shared face, so the last size stays set between calls.
 */
#include "pictures/text_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>

#include "util/files.h"
#include "util/text.h"

namespace {

constexpr const char* debian_font =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The fixed path is tried first. Otherwise fc-match prints the file path of its best match, and
// that path is kept only if the file exists; an empty or wrong answer gives an empty path.
std::string find_font_file() {
  if (file_exists(debian_font)) return debian_font;
  // Elsewhere ask fontconfig which file serves Arial's metrics.
  std::string path;
  if (FILE* p = ::popen("fc-match -f '%{file}' 'Liberation Sans' 2>/dev/null", "r")) {
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) path.append(buf, n);
    ::pclose(p);
  }
  return file_exists(path) ? path : std::string();
}

// One FreeType library and face for the run of the program.
struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::string file;
  Font() {
    file = find_font_file();
    // With no font file, or when FreeType or the face fails to open, face stays null. set_points
    // then returns false and every text measures 0 x 0.
    if (file.empty() || FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) face = nullptr;
  }
  ~Font() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  bool set_points(int points) {
    // Sizes are given in 26.6 fixed point at 96 dpi: 30 points is 1920 units, which is a 40-pixel
    // em.
    return face && points > 0 && FT_Set_Char_Size(face, 0, points * 64, 96, 96) == 0;
  }
};

Font& font() {
  static Font f;
  return f;
}

// Windows-1252 bytes to code points.
std::vector<char32_t> code_points(const std::string& text) {
  const std::string u = cp1252_to_utf8(text);
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < u.size();) {
    const unsigned char c = u[i];
    // The lead byte sets the sequence length, and bytes past the string's end are not read. For
    // example, C3 A4 gives (0x03 << 6) | 0x24 = 0xE4.
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < len && i + k < u.size(); ++k) cp = (cp << 6) | (u[i + k] & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Advances are 26.6 fixed point, and adding 32 before the shift rounds to whole pixels: 1000 units
// is 15.625 pixels and gives 16.
int advance_of(FT_Face face) { return static_cast<int>((face->glyph->advance.x + 32) >> 6); }

}  // namespace

const std::string& overlay_font_file() { return font().file; }

PictureSize text_size(const std::string& text, int points) {
  Font& f = font();
  if (text.empty() || !f.set_points(points)) return {};
  int width = 0;
  for (char32_t cp : code_points(text)) {
    if (FT_Load_Char(f.face, cp, FT_LOAD_DEFAULT) == 0) width += advance_of(f.face);
  }
  const FT_Size_Metrics& m = f.face->size->metrics;
  // The descender is negative, so ascender minus descender is the full height, rounded up to whole
  // pixels.
  return {width, static_cast<int>((m.ascender - m.descender + 63) >> 6)};
}

TextMask render_text(const std::string& text, int points) {
  TextMask mask;
  const PictureSize box = text_size(text, points);
  if (box.width <= 0 || box.height <= 0) return mask;
  Font& f = font();
  mask.width = box.width;
  mask.height = box.height;
  mask.coverage.assign(static_cast<std::size_t>(box.width) * box.height, 0);
  // The baseline is the ascent rounded up, the same rounding as the height, so glyphs reaching the
  // ascent start at row 0.
  const int baseline = static_cast<int>((f.face->size->metrics.ascender + 63) >> 6);
  int pen = 0;
  for (char32_t cp : code_points(text)) {
    if (FT_Load_Char(f.face, cp, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = f.face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    // Only 8-bit grey bitmaps are copied. A glyph in any other pixel mode leaves a gap but still
    // moves the pen.
    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (unsigned r = 0; r < bm.rows; ++r) {
        const int y = baseline - g->bitmap_top + static_cast<int>(r);
        if (y < 0 || y >= mask.height) continue;
        const unsigned char* s = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
          const int x = pen + g->bitmap_left + static_cast<int>(c);
          if (x < 0 || x >= mask.width) continue;
          std::uint8_t& d = mask.coverage[static_cast<std::size_t>(y) * mask.width + x];
          // Where glyphs overlap, the larger coverage is kept instead of adding the two, so no
          // value passes 255.
          d = std::max<std::uint8_t>(d, s[c]);
        }
      }
    }
    pen += advance_of(f.face);
  }
  return mask;
}
