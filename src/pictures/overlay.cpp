/*
 * Draws onto 24-bit pictures whose pixel bytes run blue, green, red, while Color keeps red in its
 * low byte and blue in bits 16..23. Text is either mixed straight into the picture by its mask
 * coverage, or rendered by caption_bitmap over a key colour and then passed through Alpha_Blend,
 * which skips key-coloured pixels. draw_logo places the text with logo_position and picks one of
 * the two ways. updateeffects is a separate per-byte lookup.
 */
#include "pictures/overlay.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "pictures/text_render.h"
#include "util/helpers.h"

int IntToByte(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

bool Alpha_Blend(Bitmap& picture, const Bitmap& overlay, int x, int y, int transparency) {
  const int a = IntToByte(transparency);
  // T(d) = floor(a * d / 256) for d = -255..255.
  std::array<int, 511> table;
  for (int d = -255; d <= 255; ++d) {
    const int p = a * d;
    // Rounds toward minus infinity for negative products as well: with a = 128, d = 100 gives
    // 12800 / 256 = 50, and d = -1 gives -((128 + 255) / 256) = -1, the floor of -0.5.
    table[d + 255] = p >= 0 ? p / 256 : -((-p + 255) / 256);
  }
  const int left = std::max(x, 0), top = std::max(y, 0);
  // Long arithmetic keeps x + width from overflowing. Example: x = -10, an overlay 50 wide and a
  // picture 30 wide give left 0 and right min(40, 30) - 1 = 29, and the overlay is read from its
  // column 10.
  const long right = std::min<long>(static_cast<long>(x) + overlay.width, picture.width) - 1;
  const long bottom = std::min<long>(static_cast<long>(y) + overlay.height, picture.height) - 1;
  if (overlay.empty() || picture.empty() || left > right || top > bottom) return false;
  const Color key = overlay.transparent_colour();
  // The key's bytes are taken in pixel order, blue first, to compare with o[0..2].
  const std::uint8_t kb = (key >> 16) & 0xFF, kg = (key >> 8) & 0xFF, kr = key & 0xFF;
  for (int r = top; r <= bottom; ++r) {
    std::uint8_t* p = picture.row(r) + left * 3;
    const std::uint8_t* o = overlay.row(r - y) + (left - x) * 3;
    for (int c = left; c <= right; ++c, p += 3, o += 3) {
      if (overlay.transparent && o[0] == kb && o[1] == kg && o[2] == kr) continue;
      // O + floor(a * (P - O) / 256) lies between O and P for a in 0..255, so the byte cast cannot
      // wrap; the index p - o + 255 spans 0..510.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(o[k] + table[p[k] - o[k] + 255]);
    }
  }
  return true;
}

Color key_colour(Color text) {
  // Each channel saturates at 255, so the key equals the text colour only when all three channels
  // are 255.
  auto up = [](unsigned v) { return v >= 246 ? 255u : v + 10; };
  return rgb(up(text & 0xFF), up((text >> 8) & 0xFF), up((text >> 16) & 0xFF));
}

namespace {
std::uint8_t mix(unsigned under, unsigned over, unsigned coverage) {
  // Rounded weighted mean over 255: coverage 0 keeps `under` and 255 gives `over`; under 0, over
  // 255 and coverage 128 give (32640 + 127) / 255 = 128.
  return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
}
}  // namespace

// The desktop takes a transparent bitmap's colour from its bottom-left pixel; a text
// whose first glyph reaches that corner (a "j", an underscore) would then make its own
// edge colour transparent and blend the key-coloured background as a box. The key
// colour is therefore fixed. White text would get white as its key and vanish, so it is
// keyed with 245 grey instead.
Bitmap caption_bitmap(const std::string& text, int points, Color colour) {
  const TextMask mask = render_text(text, points);
  Bitmap b(mask.width, mask.height);
  const Color key = key_colour(colour) == colour ? rgb(245, 245, 245) : key_colour(colour);
  b.fill(key);
  const unsigned cb = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cr = colour & 0xFF;
  const unsigned kb = (key >> 16) & 0xFF, kg = (key >> 8) & 0xFF, kr = key & 0xFF;
  for (int y = 0; y < mask.height; ++y) {
    std::uint8_t* d = b.row(y);
    for (int x = 0; x < mask.width; ++x, d += 3) {
      const unsigned cov = mask.at(x, y);
      // Untouched pixels keep the exact key, which Alpha_Blend skips; edge pixels are mixed away
      // from the key and so stay visible.
      if (cov == 0) continue;
      d[0] = mix(kb, cb, cov);
      d[1] = mix(kg, cg, cov);
      d[2] = mix(kr, cr, cov);
    }
  }
  b.transparent = true;
  b.fixed_transparent_colour = true;
  b.transparent_colour_value = key;
  return b;
}

void draw_text(Bitmap& picture, int x, int y, const std::string& text, int points, Color colour) {
  const TextMask mask = render_text(text, points);
  const unsigned cb = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cr = colour & 0xFF;
  for (int my = 0; my < mask.height; ++my) {
    const long py = static_cast<long>(y) + my;
    if (py < 0 || py >= picture.height) continue;
    for (int mx = 0; mx < mask.width; ++mx) {
      const long px = static_cast<long>(x) + mx;
      const unsigned cov = mask.at(mx, my);
      // Each pixel is clipped on its own in long arithmetic, so text partly outside the picture
      // draws only its visible part.
      if (cov == 0 || px < 0 || px >= picture.width) continue;
      std::uint8_t* d = picture.row(static_cast<int>(py)) + px * 3;
      d[0] = mix(d[0], cb, cov);
      d[1] = mix(d[1], cg, cov);
      d[2] = mix(d[2], cr, cov);
    }
  }
}

void draw_text_transparent(Bitmap& picture, int x, int y, const std::string& text, int points,
                           Color colour, int transparency) {
  // Direct drawing mixes the edge pixels with the picture itself rather than with the key colour
  // of the caption box.
  if (transparency <= 0) {
    draw_text(picture, x, y, text, points, colour);
    return;
  }
  Alpha_Blend(picture, caption_bitmap(text, points, colour), x, y, transparency);
}

Point logo_position(PictureSize p, PictureSize t, int position) {
  Point at;
  switch (position) {
    case 0:
      at = {0, 0};
      break;
    case 1:
      at = {0, p.height - t.height};
      break;
    case 2:
      at = {p.width - t.width, 0};
      break;
    case 3:
      at = {p.width - t.width, p.height - t.height};
      break;
    case 4:
      // Example: a 1200 x 900 picture and a 300 x 50 text give (450, 425). A text larger than the
      // picture gives negative values, clamped below; an unknown position stays at (0, 0).
      at = {p.width / 2 - t.width / 2, p.height / 2 - t.height / 2};
      break;
    default:
      break;
  }
  at.x = std::max(at.x, 0);
  at.y = std::max(at.y, 0);
  return at;
}

void draw_logo(Bitmap& picture, const LogoText& logo) {
  if (logo.text.empty()) return;
  const PictureSize text = text_size(logo.text, logo.points);
  const Point at = logo_position({picture.width, picture.height}, text, logo.position);
  // Compared as text: only exactly "0" draws opaque text; any other field is converted and
  // blended.
  if (logo.transparency_percent != "0") {
    const int transparency = percent_to_position(kokonaisluvuksi(logo.transparency_percent));
    Alpha_Blend(picture, caption_bitmap(logo.text, logo.points, logo.colour), at.x, at.y,
                transparency);
  } else {
    draw_text(picture, at.x, at.y, logo.text, logo.points, logo.colour);
  }
}

// Example: 50 % is 127.5, which rounds to the even 128; position 128 gives 50.196 and so back to
// 50.
int percent_to_position(int percent) { return round_half_even(percent * 2.55L); }
int position_to_percent(int position) { return round_half_even(position / 2.55L); }

void updateeffects(Bitmap& picture, int contrast, int brightness, int lightness) {
  std::array<std::uint8_t, 256> lut;
  for (int v = 0; v < 256; ++v) {
    int d = 0;
    if (contrast != 0) {
      // Contrast moves a value away from 127 in proportion to its distance: with contrast 255, v =
      // 0 gets d = -127 and v = 255 gets d = 128, both then clamped; a negative contrast pulls
      // values toward the middle instead.
      d = (std::abs(127 - v) * contrast) / 255;
      if (v <= 127) d = -d;
    }
    const int e = lightness != 0 ? ((255 - v) * lightness) / 255 : 0;
    lut[v] = static_cast<std::uint8_t>(IntToByte(v + d + e + brightness));
  }
  // Every byte of the buffer goes through the same table, so all three channels get one curve.
  for (std::uint8_t& c : picture.pixels) c = lut[c];
}
