/*
 * Tests the overlay drawing. It covers Alpha_Blend's rounding, clipping and key colour, the key
 * colour chosen for caption text, and the byte and percent conversions. It also covers the
 * contrast, brightness and lightness effects, where the five logo positions place the text, the
 * text metrics and caption bitmaps, and draw_logo, which combines these steps. Pictures are built
 * with filled, a one-colour bitmap helper.
 */
#include "pictures/overlay.h"

#include <gtest/gtest.h>

#include "pictures/text_render.h"

namespace {
Bitmap filled(int w, int h, Color c) {
  Bitmap b(w, h);
  b.fill(c);
  return b;
}
}  // namespace

TEST(AlphaBlend, TableArithmetic) {
  struct Case {
    int transparency;
    unsigned expected;
  } cases[] = {{128, 127}, {0, 255}, {255, 0}, {64, 191}, {-5, 255}, {300, 0}};
  // Transparency is clamped to 0..255, so -5 blends as 0 and 300 as 255. White over black at 128
  // gives 255 + floor(128 * -255 / 256) = 255 - 128 = 127.
  for (const Case& c : cases) {
    Bitmap picture = filled(4, 4, clBlack);
    // A 1 x 1 overlay at (2, 1) changes only that pixel, so its neighbour stays black.
    EXPECT_TRUE(Alpha_Blend(picture, filled(1, 1, clWhite), 2, 1, c.transparency));
    EXPECT_EQ(picture.pixel(2, 1), rgb(c.expected, c.expected, c.expected)) << c.transparency;
    EXPECT_EQ(picture.pixel(1, 1), clBlack);
  }
  // Positive differences round down too: P = 200 under O = 100 at a = 100 gives
  // 100 + floor(100 * 100 / 256) = 139; P = 0 under O = 100: 100 + floor(-39.06) = 60.
  Bitmap p = filled(2, 1, rgb(200, 200, 200));
  p.set_pixel(1, 0, clBlack);
  Alpha_Blend(p, filled(2, 1, rgb(100, 100, 100)), 0, 0, 100);
  EXPECT_EQ(p.pixel(0, 0), rgb(139, 139, 139));
  EXPECT_EQ(p.pixel(1, 0), rgb(60, 60, 60));
}

TEST(AlphaBlend, ClipsAtThePictureEdge) {
  const int W = 50;
  Bitmap picture = filled(W, 20, clBlack);
  // A 30 x 30 overlay at x = 40 keeps only the ten columns inside the picture, and only rows 5 to
  // 19 vertically.
  EXPECT_TRUE(Alpha_Blend(picture, filled(30, 30, clWhite), W - 10, 5, 0));
  int white = 0;
  for (int x = 0; x < W; ++x) white += picture.pixel(x, 5) == clWhite;
  EXPECT_EQ(white, 10);
  EXPECT_EQ(picture.pixel(W - 10, 19), clWhite);
  EXPECT_EQ(picture.pixel(W - 10, 4), clBlack);

  Bitmap untouched = filled(W, 20, clBlack);
  // An overlay placed wholly outside, on the right or at the bottom, draws nothing and the call
  // returns false.
  EXPECT_FALSE(Alpha_Blend(untouched, filled(30, 30, clWhite), W, 0, 0));
  EXPECT_FALSE(Alpha_Blend(untouched, filled(30, 30, clWhite), 0, 20, 0));
  EXPECT_EQ(untouched.pixels, filled(W, 20, clBlack).pixels);
}

TEST(AlphaBlend, TransparentColourIsLeftOut) {
  Bitmap overlay = filled(3, 2, rgb(1, 2, 3));
  overlay.set_pixel(1, 0, clRed);
  overlay.transparent = true;  // bottom-left pixel gives the colour
  Bitmap picture = filled(3, 2, clGreen);
  // Overlay pixels equal to the key colour rgb(1, 2, 3) leave the picture green; only the red
  // pixel is drawn.
  Alpha_Blend(picture, overlay, 0, 0, 0);
  EXPECT_EQ(picture.pixel(0, 0), clGreen);
  EXPECT_EQ(picture.pixel(1, 0), clRed);
}

TEST(Overlay, KeyColour) {
  // Each channel rises by 10, capped at 255: 250, 100, 0 become 255, 110, 10.
  EXPECT_EQ(key_colour(rgb(250, 100, 0)), rgb(255, 110, 10));
  EXPECT_EQ(key_colour(rgb(245, 246, 255)), rgb(255, 255, 255));
  EXPECT_EQ(key_colour(clBlack), rgb(10, 10, 10));
}

TEST(Overlay, IntToByteAndTransparencyConversions) {
  EXPECT_EQ(IntToByte(-1), 0);
  EXPECT_EQ(IntToByte(256), 255);
  EXPECT_EQ(IntToByte(17), 17);
  // percentage * 2.55 and position / 2.55 in extended precision, halves to even:
  // 50 * 2.55 is 127.5 there and goes to 128, 30 * 2.55 = 76.5 to 76
  struct Case {
    int percent, position;
  } to_position[] = {{0, 0}, {50, 128}, {100, 255}, {1, 3}, {10, 26}, {30, 76}, {20, 51}};
  for (const Case& c : to_position) EXPECT_EQ(percent_to_position(c.percent), c.position);
  struct Back {
    int position, percent;
  } to_percent[] = {{0, 0}, {128, 50}, {255, 100}, {200, 78}, {127, 50}};
  // In the other direction, 200 / 2.55 = 78.4 gives 78 and 127 / 2.55 = 49.8 gives 50.
  for (const Back& c : to_percent) EXPECT_EQ(position_to_percent(c.position), c.percent);
}

TEST(Overlay, UpdateEffects) {
  struct Case {
    int contrast, brightness, lightness;
    unsigned v, expected;
  } cases[] = {
      {255, 0, 0, 200, 255},  // 200 + 73
      {255, 0, 0, 50, 0},     // 50 - 77
      {255, 0, 0, 127, 127},  // no distance from the middle
      {-255, 0, 0, 50, 127},  // 50 + 77: pulled to the middle
      {-255, 0, 0, 200, 127},
      {100, 0, 0, 100, 90},  // 27 * 100 div 255 = 10, negative below the
                             // middle
      {0, 0, 255, 0, 255},
      {0, 0, 255, 255, 255},
      {0, 0, -255, 100, 0},  // 100 - 155
      {0, 0, 100, 55, 133},  // 200 * 100 div 255 = 78
      {0, 30, 0, 240, 255},
      {0, -30, 0, 20, 0},
      {0, 0, 0, 77, 77},
  };
  // Each case is a single grey pixel, so every channel goes through the same effect.
  for (const Case& c : cases) {
    Bitmap b = filled(1, 1, rgb(c.v, c.v, c.v));
    updateeffects(b, c.contrast, c.brightness, c.lightness);
    EXPECT_EQ(b.pixel(0, 0), rgb(c.expected, c.expected, c.expected))
        << c.contrast << " " << c.brightness << " " << c.lightness << " v=" << c.v;
  }
}

TEST(Overlay, LogoPositions) {
  const PictureSize pic{400, 300}, text{100, 40};
  // Positions 0 to 3 are the top-left, bottom-left, top-right and bottom-right corners: 400 - 100
  // = 300 and 300 - 40 = 260.
  EXPECT_EQ(logo_position(pic, text, 0), (Point{0, 0}));
  EXPECT_EQ(logo_position(pic, text, 1), (Point{0, 260}));
  EXPECT_EQ(logo_position(pic, text, 2), (Point{300, 0}));
  EXPECT_EQ(logo_position(pic, text, 3), (Point{300, 260}));
  // Position 4 centres the text: (400 - 101) / 2 = 149.5 and (300 - 41) / 2 = 129.5 become 150 and
  // 130.
  EXPECT_EQ(logo_position(pic, {101, 41}, 4), (Point{150, 130}));
  // a text wider than the picture starts at x = 0
  EXPECT_EQ(logo_position(pic, {500, 40}, 2), (Point{0, 0}));
  // A negative offset on either axis becomes 0.
  EXPECT_EQ(logo_position(pic, {500, 400}, 3), (Point{0, 0}));
}

TEST(Overlay, TextUsesTheMetricsOfArial) {
  // Liberation Sans has Arial's metrics, so the measured sizes match Arial text.
  ASSERT_FALSE(overlay_font_file().empty()) << "Liberation Sans is missing";
  // 40 points at 96 dpi is 53.3 pixels; Arial's line is 1.149 em high.
  const PictureSize s = text_size("Kauppa", 40);
  // 53.3 * 1.149 is about 61 pixels.
  EXPECT_NEAR(s.height, 61, 1);
  EXPECT_GT(s.width, 150);
  EXPECT_LT(s.width, 200);
  EXPECT_EQ(text_size("", 40), (PictureSize{0, 0}));
  // Windows-1252 letters are drawn, not skipped
  EXPECT_GT(text_size("\xc4\xc4", 20).width, text_size("A", 20).width);
}

TEST(Overlay, CaptionBitmapKeepsItsKeyWhateverTheCorner) {
  // "j" reaches under its neighbour into the bottom-left corner; the corner rule of the
  // desktop would then take an edge colour as transparent.
  const Color colour = rgb(250, 100, 0);
  Bitmap caption = caption_bitmap("jjjj", 60, colour);
  ASSERT_FALSE(caption.empty());
  EXPECT_TRUE(caption.transparent);
  // The key is derived from the text colour, not read from the bottom-left corner, which a glyph
  // may cover.
  EXPECT_EQ(caption.transparent_colour(), key_colour(colour));
  // Blended opaque onto grey: background untouched, glyph cores in the text colour,
  // edges mixed.
  Bitmap picture = filled(caption.width, caption.height, rgb(90, 90, 90));
  // Transparency 0, and key pixels leave the grey untouched.
  Alpha_Blend(picture, caption, 0, 0, 0);
  int text = 0, grey = 0, edge = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const Color c = picture.pixel(x, y);
      if (c == colour)
        ++text;
      else if (c == rgb(90, 90, 90))
        ++grey;
      else
        ++edge;
    }
  // Glyph cores are in the exact text colour, untouched grey covers over half the area, and
  // smoothed edges give mixed pixels.
  EXPECT_GT(text, 50);
  EXPECT_GT(grey, picture.width * picture.height / 2);
  EXPECT_GT(edge, 10);
}

TEST(Overlay, WhiteTextStaysVisibleWhenBlended) {
  // White's key colour is white itself: the text would be its own transparent colour.
  Bitmap caption = caption_bitmap("Tuvora", 20, clWhite);
  // A different key colour is used, so the white glyphs are still drawn.
  EXPECT_NE(caption.transparent_colour(), clWhite);
  Bitmap picture(caption.width, caption.height);
  Alpha_Blend(picture, caption, 0, 0, 0);
  int white = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) white += picture.pixel(x, y) == clWhite;
  EXPECT_GT(white, 20);
  // The bottom-left corner is key colour, so the new bitmap's black shows through there.
  EXPECT_EQ(picture.pixel(0, picture.height - 1), clBlack);
}

TEST(Overlay, DrawLogoDirectOrBlended) {
  LogoText logo;
  logo.text = "Tuvora";
  logo.points = 20;
  logo.position = 3;
  logo.colour = clWhite;
  const PictureSize t = text_size(logo.text, logo.points);
  // Three copies: one for the opaque logo, one for the half-transparent logo, and one with no
  // text.
  Bitmap opaque = filled(300, 200, clBlack), half = opaque, none = opaque;
  logo.transparency_percent = "0";
  draw_logo(opaque, logo);
  logo.transparency_percent = "50";
  draw_logo(half, logo);
  logo.text.clear();
  draw_logo(none, logo);
  // An empty text leaves the picture unchanged.
  EXPECT_EQ(none.pixels, filled(300, 200, clBlack).pixels);
  unsigned brightest_opaque = 0, brightest_half = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      // The bottom-right box the text occupies. Only the low byte, one channel, is compared.
      const bool in_box = x >= 300 - t.width && y >= 200 - t.height;
      const unsigned a = opaque.pixel(x, y) & 0xFF, h = half.pixel(x, y) & 0xFF;
      if (!in_box) {
        ASSERT_EQ(a, 0u);
        ASSERT_EQ(h, 0u);
      }
      brightest_opaque = std::max(brightest_opaque, a);
      brightest_half = std::max(brightest_half, h);
    }
  EXPECT_EQ(brightest_opaque, 255u);
  EXPECT_EQ(brightest_half, 127u);  // 50 % is 128: 255 + floor(128 * -255 / 256)
}
