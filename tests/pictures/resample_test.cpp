#include "pictures/resample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Bitmap grey_row(const std::vector<int>& values) {
  Bitmap b(static_cast<int>(values.size()), 1);
  for (int x = 0; x < b.width; ++x) b.set_pixel(x, 0, rgb(values[x], values[x], values[x]));
  return b;
}

std::vector<int> red_of_row(const Bitmap& b) {
  std::vector<int> out;
  for (int x = 0; x < b.width; ++x) out.push_back(static_cast<int>(b.pixel(x, 0) & 0xFF));
  return out;
}

}  // namespace

TEST(FitRules, RuleA) {
  struct Case {
    PictureSize picture, box, expected;
  } cases[] = {
      {{1200, 900}, {1200, 900}, {1200, 900}},
      {{1600, 1200}, {1200, 900}, {1200, 900}},
      {{900, 1600}, {1200, 900}, {506, 900}},
      {{2000, 900}, {1200, 900}, {1200, 540}},
      {{1000, 500}, {600, 600}, {600, 300}},
      {{500, 1000}, {600, 600}, {300, 600}},
      {{100, 50}, {600, 600}, {100, 50}},
      // 1001 x 450 into 600 x 600: 450 * 600 / 1001 = 269.73
      {{1001, 450}, {600, 600}, {600, 270}},
      // halves go to the even neighbour
      // 3 x 5 into 2 x 2: 3 * 2 / 5 = 1.2
      {{3, 5}, {2, 2}, {1, 2}},
      {{5, 2}, {4, 4}, {4, 2}},  // 2 * 4 / 5 = 1.6
      {{4, 3}, {2, 2}, {2, 2}},  // 3 * 2 / 4 = 1.5 -> 2
      {{4, 5}, {2, 2}, {2, 2}},  // 4 * 2 / 5 = 1.6
      {{8, 3}, {4, 4}, {4, 2}},  // 3 * 4 / 8 = 1.5 -> 2
      {{8, 5}, {4, 4}, {4, 2}},  // 5 * 4 / 8 = 2.5 -> 2
      {{8, 7}, {4, 4}, {4, 4}},  // 7 * 4 / 8 = 3.5 -> 4
      // an unreadable limit changes nothing
      {{2000, 900}, {-1, -1}, {2000, 900}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_within(c.picture, c.box), c.expected)
        << c.picture.width << "x" << c.picture.height << " in " << c.box.width << "x"
        << c.box.height;
  }
}

TEST(FitRules, RuleB) {
  struct Case {
    PictureSize picture, expected;
  } cases[] = {{{1200, 900}, {1200, 900}},  {{100, 200}, {150, 300}},    {{200, 100}, {400, 200}},
               {{3000, 2000}, {1200, 800}}, {{4000, 3000}, {1200, 900}}, {{900, 1600}, {506, 900}},
               {{150, 100}, {400, 267}},    // 100 * 400 / 150 = 266.67
               {{1000, 999}, {901, 900}}};  // 1000 * 900 / 999 = 900.9
  for (const Case& c : cases)
    EXPECT_EQ(fit_clamped(c.picture), c.expected) << c.picture.width << "x" << c.picture.height;
}

TEST(FitRules, RuleCAndThePreviewPlace) {
  struct Case {
    PictureSize picture, expected;
    PreviewPlace place;
  } cases[] = {{{1200, 900}, {400, 300}, {1, 1}},
               {{900, 1200}, {225, 300}, {88, 1}},
               {{1600, 400}, {400, 100}, {1, 101}},
               {{30, 20}, {400, 267}, {1, 17}},  // enlarged; (300 - 267) div 2 + 1
               {{7, 3}, {400, 171}, {1, 65}}};
  for (const Case& c : cases) {
    const PictureSize s = fit_preview(c.picture);
    EXPECT_EQ(s, c.expected) << c.picture.width << "x" << c.picture.height;
    EXPECT_EQ(preview_place(s), c.place);
  }
}

TEST(FitRules, HalvesRoundToEven) {
  EXPECT_EQ(round_half_even(0.5L), 0);
  EXPECT_EQ(round_half_even(1.5L), 2);
  EXPECT_EQ(round_half_even(2.5L), 2);
  EXPECT_EQ(round_half_even(2.5000001L), 3);
  EXPECT_EQ(round_half_even(-1.5L), -2);
}

TEST(BoxFilter, ShrinkAveragesTheCoveredPixels) {
  struct Case {
    std::vector<int> in;
    int width;
    std::vector<int> out;
  };
  std::vector<Case> cases = {
      // factor 2: pairs
      {{10, 20, 30, 40, 50, 60}, 3, {15, 35, 55}},
      // factor 2.5: the first target covers the centres 0..2, the second 3..4
      {{10, 20, 30, 40, 50}, 2, {20, 45}},
      // factor 3.33 (4000 -> 1200 scaled down): runs of 3, 4, 3
      {{0, 0, 0, 10, 10, 10, 10, 20, 20, 20}, 3, {0, 10, 20}},
      // rounding of the average: (1 + 2) / 2 = 1.5 -> 2
      {{1, 2}, 1, {2}},
      // the same size copies
      {{7, 8, 9}, 3, {7, 8, 9}},
      // enlarging takes the pixel under each target centre
      {{10, 20}, 4, {10, 10, 20, 20}},
      {{10, 20, 30}, 5, {10, 10, 20, 30, 30}},
  };
  // long runs (130 -> 2: centres 0..64 and 65..129) take the path without tables
  std::vector<int> ramp;
  for (int i = 0; i < 130; ++i) ramp.push_back(i);
  cases.push_back({ramp, 2, {32, 97}});
  for (const Case& c : cases) {
    Bitmap b = grey_row(c.in);
    ASSERT_TRUE(resample_box(b, c.width, 1));
    EXPECT_EQ(red_of_row(b), c.out);
  }
}

TEST(BoxFilter, RowsFirstThenColumns) {
  // 2 x 2 -> 1 x 1 averages all four; a constant picture stays constant at any size.
  Bitmap b(2, 2);
  b.set_pixel(0, 0, rgb(0, 10, 255));
  b.set_pixel(1, 0, rgb(1, 20, 255));
  b.set_pixel(0, 1, rgb(2, 30, 0));
  b.set_pixel(1, 1, rgb(3, 40, 0));
  ASSERT_TRUE(resample_box(b, 1, 1));
  // rows: (0+1)/2 = 0.5 -> 1, (2+3)/2 = 2.5 -> 3; columns: (1+3)/2 = 2
  EXPECT_EQ(b.pixel(0, 0), rgb(2, 25, 128));

  Bitmap flat(4000, 30);
  flat.fill(rgb(12, 34, 56));
  ASSERT_TRUE(resample_box(flat, 1199, 7));
  for (int y = 0; y < flat.height; ++y)
    for (int x = 0; x < flat.width; ++x) ASSERT_EQ(flat.pixel(x, y), rgb(12, 34, 56));
}

TEST(BoxFilter, ImpossibleSizeIsLoggedAndKeepsThePicture) {
  Bitmap b(20, 10);
  b.fill(rgb(1, 2, 3));
  std::vector<std::string> log;
  for (PictureSize s : {PictureSize{0, 5}, PictureSize{5, -1}, PictureSize{70000, 5}}) {
    muuta_kuvan_kokoa(s.width, s.height, b, [&](const std::string& m) { log.push_back(m); });
  }
  EXPECT_EQ(b.width, 20);
  EXPECT_EQ(b.height, 10);
  EXPECT_EQ(log, std::vector<std::string>(3, "Viallinen kuvatiedosto"));
}
