/*
 * Tests the logo-text page: its design defaults, and how katso, blend and the exit handlers clamp
 * or reset the font size and transparency. It also checks that each change is copied to the
 * picture window the page was built with. The fixture builds the app, then the window from it,
 * then the page holding a pointer to that window. Members are constructed in declaration order, so
 * this order must stay.
 */
#include "pictures/logo_page.h"

#include <gtest/gtest.h>

#include "pictures/tform4.h"
#include "test_app.h"

namespace {
struct LogoPageTest : ::testing::Test {
  TestApp t{false};
  TForm4 window{*t.app};
  LogoPage page{&window};
};
}  // namespace

TEST_F(LogoPageTest, DesignValues) {
  EXPECT_EQ(page.kuvafontti.text, "40");
  EXPECT_EQ(page.kuvatekstil.text, "50");
  EXPECT_EQ(page.kuvateksti.max_length, 20);
  EXPECT_EQ(page.kuvafontti.max_length, 3);
  EXPECT_EQ(page.logonpaikka.selected(), "Oikea alareuna");
  EXPECT_EQ(page.text_colour(), rgb(0, 0, 128));
  EXPECT_TRUE(page.lisaalogo.checked);
  EXPECT_EQ(page.lisaalogo.caption, "Lis\xe4\xe4 logoteksti kuviin");
}

TEST_F(LogoPageTest, KatsoClampsTheFontForDrawing) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"300", "254"}, {"abc", "30"}, {"", "30"},     {"-4", "30"},
               {"5", "8"},     {"0", "8"},    {"254", "254"}, {"40", "40"}};
  page.kuvateksti.text = "Kauppa";
  // Above 254 clamps to 254, non-numbers and negatives become 30, and 0 to 7 rise to 8. The
  // clamped text is written back to the field and also sets the window's font size and caption.
  for (const Case& c : cases) {
    page.kuvafontti.text = c.in;
    page.katso();
    EXPECT_EQ(page.kuvafontti.text, c.out) << c.in;
    EXPECT_EQ(std::to_string(window.apu_font_size), c.out);
    EXPECT_EQ(window.apu.caption, "Kauppa");
  }
}

TEST_F(LogoPageTest, LeavingFontOrTransparencyNormalisesBoth) {
  struct Case {
    const char* font;
    const char* percent;
    const char* font_after;
    const char* percent_after;
    int position;
  } cases[] = {{"400", "100", "400", "100", 255}, {"401", "0", "40", "50", 128},
               {"x", "abc", "40", "50", 128},     {"1", "1", "1", "1", 3},
               {"0", "101", "40", "50", 128},     {"12", "30", "12", "30", 76}};
  // Wherever one value is out of range, both fall back to 40 and 50. The window's transparency
  // position is the percent times 2.55, so 30 gives 76 and 50 gives 128.
  for (const Case& c : cases) {
    for (int exit_font = 0; exit_font < 2; ++exit_font) {
      page.kuvafontti.text = c.font;
      page.kuvatekstil.text = c.percent;
      // Both exit handlers must normalise in the same way.
      exit_font ? page.kuvafonttiExit() : page.kuvatekstilExit();
      EXPECT_EQ(page.kuvafontti.text, c.font_after);
      EXPECT_EQ(page.kuvatekstil.text, c.percent_after);
      EXPECT_EQ(window.kuvafontti.text, c.font_after);
      EXPECT_EQ(window.kuvatekstil.position, c.position);
    }
  }
}

TEST_F(LogoPageTest, ChangesAreCopiedToThePictureWindow) {
  page.kuvateksti.text = "Kauppa Oy";
  page.kuvatekstiExit();
  EXPECT_EQ(window.kuvateksti.text, "Kauppa Oy");
  // Item 9 of the colour list is red, as the text_colour check below shows.
  page.kuvatekstiv.item_index = 9;
  page.kuvatekstivChange();
  EXPECT_EQ(window.kuvatekstiv.item_index, 9);
  EXPECT_EQ(page.text_colour(), rgb(255, 0, 0));
  page.logonpaikka.item_index = 4;
  page.logonpaikkaChange();
  EXPECT_EQ(window.logonpaikka.item_index, 4);
  // the custom item gives the chosen colour
  page.kuvatekstiv.item_index = static_cast<int>(logo_colours().size()) - 1;
  page.custom_colour = rgb(1, 2, 3);
  EXPECT_EQ(page.text_colour(), rgb(1, 2, 3));
}

TEST_F(LogoPageTest, BlendWritesTheClampedFontBack) {
  Bitmap picture(200, 100);
  page.kuvateksti.text = "A";
  page.kuvafontti.text = "300";
  // blend clamps the font for drawing, as katso does, and writes 254 back to the field.
  page.blend(picture);
  EXPECT_EQ(page.kuvafontti.text, "254");
  // an empty text draws nothing and leaves the field
  page.kuvateksti.text = "";
  page.kuvafontti.text = "abc";
  Bitmap untouched(50, 50);
  page.blend(untouched);
  EXPECT_EQ(page.kuvafontti.text, "abc");
  EXPECT_EQ(untouched.pixels, Bitmap(50, 50).pixels);
}
