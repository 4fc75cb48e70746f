#include "pictures/resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// The sums of the box filter are plain loops over bytes; let GCC vectorise them at -O2 too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

int round_half_even(long double value) { return static_cast<int>(std::nearbyintl(value)); }

PictureSize fit_within(PictureSize p, PictureSize box) {
  if (p.width <= box.width && p.height <= box.height) return p;
  // A box with no room (an unreadable limit) changes nothing.
  if (box.width <= 0 || box.height <= 0 || p.width <= 0 || p.height <= 0) return p;
  const long double box_ratio = static_cast<long double>(box.width) / box.height;
  const long double ratio = static_cast<long double>(p.width) / p.height;
  if (box_ratio >= ratio)
    return {round_half_even(static_cast<long double>(p.width) * box.height / p.height), box.height};
  return {box.width, round_half_even(static_cast<long double>(p.height) * box.width / p.width)};
}

PictureSize fit_clamped(PictureSize p) {
  if (p.width <= 0 || p.height <= 0) return p;
  const long double reference = static_cast<long double>(max_listing_width) / max_listing_height;
  if (reference >= static_cast<long double>(p.width) / p.height) {
    int h = std::min(p.height, max_listing_height);
    if (h < 300) h = 300;
    return {round_half_even(static_cast<long double>(p.width) * h / p.height), h};
  }
  int w = std::min(p.width, max_listing_width);
  if (w < 400) w = 400;
  return {w, round_half_even(static_cast<long double>(p.height) * w / p.width)};
}

PictureSize fit_preview(PictureSize p) {
  if (p.width <= 0 || p.height <= 0) return p;
  const long double ratio = static_cast<long double>(p.width) / p.height;
  if (static_cast<long double>(max_listing_width) / max_listing_height >= ratio)
    return {round_half_even(ratio * preview_height), preview_height};
  return {preview_width, round_half_even(preview_width / ratio)};
}

PreviewPlace preview_place(PictureSize s) {
  return {(preview_width - s.width) / 2 + 1, (preview_height - s.height) / 2 + 1};
}

namespace {

// Which source pixels make each target pixel along one axis: a run of `count` pixels
// from `first`. Shrinking from s to d (d < s): the target pixel i covers the source
// centres j with i*s/d - 0.5 < j <= (i+1)*s/d - 0.5, its box stretched by s/d; the runs
// tile the source. Enlarging: the one source pixel whose box holds the target centre.
struct Span {
  int first;
  int count;
};

std::vector<Span> spans(int s, int d) {
  std::vector<Span> out(static_cast<std::size_t>(d));
  const std::int64_t S = s, D = d;
  if (d >= s) {
    for (std::int64_t i = 0; i < D; ++i)
      out[i] = {static_cast<int>(((2 * i + 1) * S) / (2 * D)), 1};
    return out;
  }
  // Source pixel j belongs to the target i with 2iS < (2j+1)D <= 2(i+1)S.
  std::int64_t j = 0;
  for (std::int64_t i = 0; i < D; ++i) {
    const std::int64_t first = j;
    while (j < S && (2 * j + 1) * D <= 2 * (i + 1) * S) ++j;
    out[i] = {static_cast<int>(first), static_cast<int>(j - first)};
  }
  return out;
}

// Rounded average sum / n without a division per pixel: (2*sum + n) / (2n) as a
// multiplication and a shift. Exact when 2n * 511n < 2^shift and x * mul fits 64 bits.
struct Averager {
  std::uint64_t mul = 0;
  std::uint32_t n = 1;
  bool exact = true;
  explicit Averager(std::uint32_t count = 1) : n(count) {
    exact = count < 32768;
    mul = ((std::uint64_t{1} << 40) + 2 * count - 1) / (2 * count);
  }
  std::uint8_t operator()(std::uint32_t sum) const {
    const std::uint64_t x = 2 * std::uint64_t{sum} + n;
    return static_cast<std::uint8_t>(exact ? (x * mul) >> 40 : x / (2 * std::uint64_t{n}));
  }
};

// The same in 32 bits for the small counts of ordinary reductions (n <= 45).
struct SmallAverager {
  std::uint32_t mul = 0;
  std::uint32_t n = 1;
  explicit SmallAverager(std::uint32_t count) : n(count) {
    mul = static_cast<std::uint32_t>(((std::uint64_t{1} << 21) + 2 * count - 1) / (2 * count));
  }
  std::uint8_t operator()(std::uint32_t sum) const {
    return static_cast<std::uint8_t>(((2 * sum + n) * mul) >> 21);
  }
};

// One row along x when shrinking. Every run is `base` or `base + 1` pixels long: the sums
// of `base` neighbours are made for every channel position at once in 16-bit lanes (the
// compiler turns these loops into vector code), then each target adds its run's optional
// last pixel and looks its average up in a table.
class ShrinkRow {
 public:
  ShrinkRow(std::vector<Span> map, int from) : map_(std::move(map)), from_(from) {
    base_ = map_.empty() ? 1 : std::max(1, from / static_cast<int>(map_.size()));
    tabled_ = base_ < 64;
    if (tabled_) {
      for (int n : {base_, base_ + 1}) {
        std::vector<std::uint8_t>& t = n == base_ ? short_table_ : long_table_;
        t.resize(static_cast<std::size_t>(255 * n + 1));
        for (int sum = 0; sum <= 255 * n; ++sum)
          t[sum] = static_cast<std::uint8_t>((2 * sum + n) / (2 * n));
      }
      window_.resize(static_cast<std::size_t>(3) * (from - base_ + 1));
    }
    short_run_ = Averager(static_cast<std::uint32_t>(base_));
    long_run_ = Averager(static_cast<std::uint32_t>(base_ + 1));
  }

  void run(const std::uint8_t* s, std::uint8_t* d) {
    if (!tabled_) return run_generic(s, d);
    std::uint16_t* w = window_.data();
    const std::size_t len = window_.size();
    if (base_ == 1) {
      for (std::size_t x = 0; x < len; ++x) w[x] = s[x];
    } else {
      for (std::size_t x = 0; x < len; ++x) w[x] = static_cast<std::uint16_t>(s[x] + s[x + 3]);
    }
    for (int k = 2; k < base_; ++k) {
      const std::uint8_t* t = s + 3 * k;
      for (std::size_t x = 0; x < len; ++x) w[x] = static_cast<std::uint16_t>(w[x] + t[x]);
    }
    const std::uint8_t* shorts = short_table_.data();
    const std::uint8_t* longs = long_table_.data();
    for (const Span& span : map_) {
      // Without branches: runs of both lengths alternate in no order a predictor learns.
      const std::size_t at = static_cast<std::size_t>(span.first) * 3;
      const unsigned extra = static_cast<unsigned>(span.count - base_);  // 0 or 1
      const std::uint8_t* table = extra ? longs : shorts;
      const std::uint8_t* last = s + (extra ? at + 3 * base_ : at);
      const unsigned mask = 0u - extra;
      d[0] = table[w[at] + (last[0] & mask)];
      d[1] = table[w[at + 1] + (last[1] & mask)];
      d[2] = table[w[at + 2] + (last[2] & mask)];
      d += 3;
    }
  }

 private:
  void run_generic(const std::uint8_t* s, std::uint8_t* d) const {
    for (const Span& span : map_) {
      const std::uint8_t* p = s + static_cast<std::size_t>(span.first) * 3;
      std::uint32_t b = 0, g = 0, r = 0;
      for (int k = 0; k < span.count; ++k, p += 3) {
        b += p[0];
        g += p[1];
        r += p[2];
      }
      const Averager& avg = span.count == base_ ? short_run_ : long_run_;
      d[0] = avg(b);
      d[1] = avg(g);
      d[2] = avg(r);
      d += 3;
    }
  }

  std::vector<Span> map_;
  int from_;
  int base_ = 1;
  bool tabled_ = false;
  std::vector<std::uint8_t> short_table_, long_table_;
  std::vector<std::uint16_t> window_;
  Averager short_run_, long_run_;
};

void enlarge_row(const std::uint8_t* s, std::uint8_t* d, const std::vector<Span>& map) {
  for (const Span& span : map) {
    const std::uint8_t* p = s + static_cast<std::size_t>(span.first) * 3;
    d[0] = p[0];
    d[1] = p[1];
    d[2] = p[2];
    d += 3;
  }
}

// The row pass for every source row, into `out` (the new width).
class RowPass {
 public:
  RowPass(int from, int to)
      : enlarge_(to >= from), shrink_(enlarge_ ? std::vector<Span>{} : spans(from, to), from) {
    if (enlarge_) map_ = spans(from, to);
  }
  void run(const std::uint8_t* s, std::uint8_t* d) {
    if (enlarge_) return enlarge_row(s, d, map_);
    shrink_.run(s, d);
  }

 private:
  bool enlarge_;
  std::vector<Span> map_;
  ShrinkRow shrink_;
};

// Rows first, then columns, one target row at a time: the rows of the intermediate
// picture that a target row needs are made just before it, so the intermediate picture
// never exists whole. The result is the same as with a whole intermediate bitmap.
void resample(const Bitmap& src, Bitmap& dst) {
  RowPass rows(src.width, dst.width);
  const std::vector<Span> map = spans(src.height, dst.height);
  const std::size_t n = static_cast<std::size_t>(dst.width) * 3;
  std::vector<std::uint8_t> line(n);
  std::vector<std::uint32_t> sum(n);
  int made = -1;  // source row whose row pass is in `line`
  for (int y = 0; y < dst.height; ++y) {
    const Span& span = map[y];
    std::uint8_t* d = dst.row(y);
    if (span.count == 1) {
      if (made != span.first) rows.run(src.row(span.first), line.data());
      made = span.first;
      std::copy(line.begin(), line.end(), d);
      continue;
    }
    rows.run(src.row(span.first), line.data());
    for (std::size_t i = 0; i < n; ++i) sum[i] = line[i];
    for (int k = 1; k < span.count; ++k) {
      rows.run(src.row(span.first + k), line.data());
      for (std::size_t i = 0; i < n; ++i) sum[i] += line[i];
    }
    made = span.first + span.count - 1;
    const auto count = static_cast<std::uint32_t>(span.count);
    if (count <= 45) {
      const SmallAverager avg(count);
      for (std::size_t i = 0; i < n; ++i) d[i] = avg(sum[i]);
    } else {
      const Averager avg(count);
      for (std::size_t i = 0; i < n; ++i) d[i] = avg(sum[i]);
    }
  }
}

}  // namespace

bool resample_box(Bitmap& bitmap, int new_width, int new_height) {
  if (bitmap.empty() || new_width <= 0 || new_height <= 0) return false;
  if (new_width > 65535 || new_height > 65535) return false;
  try {
    Bitmap result(new_width, new_height);
    resample(bitmap, result);
    result.transparent = bitmap.transparent;
    result.fixed_transparent_colour = bitmap.fixed_transparent_colour;
    result.transparent_colour_value = bitmap.transparent_colour_value;
    bitmap = std::move(result);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void muuta_kuvan_kokoa(int new_width, int new_height, Bitmap& bitmap,
                       const std::function<void(const std::string&)>& log) {
  if (!resample_box(bitmap, new_width, new_height) && log) log("Viallinen kuvatiedosto");
}
