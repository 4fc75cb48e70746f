#include "pictures/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pictures/resample_stream.h"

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

// The box filter written the plain way: for every target pixel, every source pixel along the
// axis is tested. Shrinking s -> d, target i averages the source pixels j whose centres lie
// in its stretched box, i*s/d < j + 0.5 <= (i+1)*s/d; enlarging takes the pixel under the
// target centre. Rows first; the row results are bytes before the columns are made.
Bitmap reference_box(const Bitmap& src, int w, int h) {
  auto axis = [](const auto& value, int s, int d, int i) {
    const std::int64_t S = s, D = d, I = i;
    if (d >= s) return static_cast<int>(value(static_cast<int>((2 * I + 1) * S / (2 * D))));
    std::int64_t sum = 0, n = 0;
    // Only the pixels near the box can lie in it; the test below decides.
    const std::int64_t lo = std::max<std::int64_t>(0, I * S / D - 1);
    const std::int64_t hi = std::min<std::int64_t>(S, (I + 1) * S / D + 2);
    for (std::int64_t j = lo; j < hi; ++j) {
      if (2 * I * S < (2 * j + 1) * D && (2 * j + 1) * D <= 2 * (I + 1) * S) {
        sum += value(static_cast<int>(j));
        ++n;
      }
    }
    return static_cast<int>((2 * sum + n) / (2 * n));  // halves up
  };
  Bitmap rows(w, src.height);
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        rows.row(y)[x * 3 + c] = static_cast<std::uint8_t>(
            axis([&](int j) { return src.row(y)[j * 3 + c]; }, src.width, w, x));
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        out.row(y)[x * 3 + c] = static_cast<std::uint8_t>(
            axis([&](int j) { return rows.row(j)[x * 3 + c]; }, src.height, h, y));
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

TEST(FitRules, ExtremeShapesKeepASideOfOne) {
  EXPECT_EQ(fit_within({30000, 10}, {1200, 900}), (PictureSize{1200, 1}));
  EXPECT_EQ(fit_within({10, 30000}, {1200, 900}), (PictureSize{1, 900}));
  EXPECT_EQ(fit_clamped({30000, 10}), (PictureSize{1200, 1}));
  EXPECT_EQ(fit_clamped({65535, 10}), (PictureSize{1200, 1}));
  EXPECT_EQ(fit_clamped({10, 30000}), (PictureSize{1, 900}));
  EXPECT_EQ(fit_preview({65535, 10}), (PictureSize{400, 1}));
  EXPECT_EQ(fit_preview({10, 65535}), (PictureSize{1, 300}));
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
  // 13 pixels adding up to 3282 average 252.46: a 16-bit shortcut past 12 pixels gives 253
  std::vector<int> near_white(7, 252);
  near_white.insert(near_white.end(), 6, 253);
  near_white.insert(near_white.end(), 13, 0);
  cases.push_back({near_white, 2, {252, 0}});
  for (const Case& c : cases) {
    Bitmap b = grey_row(c.in);
    ASSERT_TRUE(resample_box(b, c.width, 1));
    EXPECT_EQ(red_of_row(b), c.out);
    // the same along the columns
    Bitmap column(1, static_cast<int>(c.in.size()));
    for (int y = 0; y < column.height; ++y) column.set_pixel(0, y, rgb(c.in[y], c.in[y], c.in[y]));
    ASSERT_TRUE(resample_box(column, 1, c.width));
    for (int y = 0; y < column.height; ++y)
      EXPECT_EQ(static_cast<int>(column.pixel(0, y) & 0xFF), c.out[y]);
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

TEST(BoxFilter, MatchesThePlainFilterByteForByte) {
  std::mt19937 random(20261212);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  struct Case {
    int w, h, to_w, to_h;
  };
  // The photograph's reduction in small, odd factors, whole numbers, long runs both ways
  // (past 12 pixels a run leaves the 16-bit sums), enlarging, and mixed directions.
  std::vector<Case> cases = {
      {400, 30, 120, 9},  {4000, 7, 1200, 2}, {1001, 37, 999, 11}, {333, 100, 111, 50},
      {1000, 50, 3, 2},   {517, 41, 16, 2},   {26, 26, 2, 2},      {24, 25, 2, 2},
      {300, 300, 26, 25}, {3, 5, 400, 300},   {7, 300, 400, 17},   {300, 7, 17, 400},
      {1, 1, 5, 3},       {90, 1, 1, 1},      {1, 90, 1, 1},       {64, 48, 64, 48},
  };
  for (int i = 0; i < 150; ++i) {
    const int w = any(1, 260), h = any(1, 120);
    cases.push_back({w, h, any(1, i % 3 == 0 ? 520 : w), any(1, i % 3 == 0 ? 240 : h)});
  }
  int k = 0;
  for (const Case& c : cases) {
    Bitmap src(c.w, c.h);
    // Noise, full white (the largest sums), and hard black and white edges.
    const int kind = k++ % 3;
    for (std::uint8_t& p : src.pixels)
      p = static_cast<std::uint8_t>(kind == 0 ? any(0, 255) : kind == 1 ? 255 : any(0, 1) * 255);
    const Bitmap expected = reference_box(src, c.to_w, c.to_h);
    Bitmap b = src;
    ASSERT_TRUE(resample_box(b, c.to_w, c.to_h));
    ASSERT_EQ(b.width, c.to_w);
    ASSERT_EQ(b.height, c.to_h);
    ASSERT_TRUE(b.pixels == expected.pixels)
        << c.w << "x" << c.h << " -> " << c.to_w << "x" << c.to_h << " kind " << kind;
  }
}

namespace {

// Serves a bitmap's rows as a streaming decoder does, in the chunks the queue asks for.
class StreamedBitmap : public RowDecoder {
 public:
  explicit StreamedBitmap(const Bitmap& b) : b_(b) {
    width_ = b.width;
    height_ = b.height;
  }
  bool read_rows(std::uint8_t* out, int count) override {
    if (next_ + count > height_) return false;
    std::copy(b_.row(next_), b_.row(next_) + std::size_t{3} * width_ * count, out);
    next_ += count;
    return true;
  }

 private:
  const Bitmap& b_;
  int next_ = 0;
};

}  // namespace

TEST(BoxFilter, StreamGivesTheWholeFiltersBytes) {
  // The row-by-row filter behind the decoding thread against resample_box over random
  // sizes and contents, shrinking and enlarging along either side.
  std::mt19937 random(22);
  auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < 1000; ++i) {
    const int w = any(1, i % 10 == 0 ? 900 : 160), h = any(1, i % 10 == 0 ? 60 : 120);
    const int to_w = i % 4 == 0 ? any(1, 2 * w) : any(1, w);
    const int to_h = i % 5 == 0 ? any(1, 2 * h) : any(1, h);
    Bitmap src(w, h);
    const int kind = i % 3;
    for (std::uint8_t& p : src.pixels)
      p = static_cast<std::uint8_t>(kind == 0   ? any(0, 255)
                                    : kind == 1 ? 255 - any(0, 1)
                                                : any(0, 1) * 255);
    Bitmap expected = src;
    ASSERT_TRUE(resample_box(expected, to_w, to_h));
    StreamedBitmap rows(src);
    const auto fit = [&](PictureSize) { return PictureSize{to_w, to_h}; };
    const PreparedPicture p = prepare_rows(rows, fit, 1);
    ASSERT_EQ(p.status, DecodeStatus::ok);
    ASSERT_TRUE(p.bitmap.pixels == expected.pixels)
        << w << "x" << h << " -> " << to_w << "x" << to_h << " kind " << kind;
  }
}

TEST(BoxFilter, StreamStopsAtDamagedRows) {
  // A decoder that fails half way gives no picture, and its thread is joined.
  class Failing : public RowDecoder {
   public:
    Failing() {
      width_ = 300;
      height_ = 2000;
    }
    bool read_rows(std::uint8_t* out, int count) override {
      std::fill(out, out + std::size_t{900} * count, 7);
      return (next_ += count) < 1000;
    }
    int next_ = 0;
  } rows;
  const auto fit = [](PictureSize) { return PictureSize{100, 50}; };
  const PreparedPicture p = prepare_rows(rows, fit, 1);
  EXPECT_EQ(p.status, DecodeStatus::unreadable);
  EXPECT_TRUE(p.bitmap.empty());
}
