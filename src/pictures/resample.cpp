#include "pictures/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// The sums of the box filter are plain loops over bytes; let GCC vectorise them at -O2 too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("tree-vectorize", "vect-cost-model=dynamic")
#endif

int round_half_even(long double value) { return static_cast<int>(std::nearbyintl(value)); }

namespace {
// A computed side; a very long or tall picture would round its short side to 0.
int side(long double value) { return std::max(1, round_half_even(value)); }
}  // namespace

PictureSize fit_within(PictureSize p, PictureSize box) {
  if (p.width <= box.width && p.height <= box.height) return p;
  // A box with no room (an unreadable limit) changes nothing.
  if (box.width <= 0 || box.height <= 0 || p.width <= 0 || p.height <= 0) return p;
  const long double box_ratio = static_cast<long double>(box.width) / box.height;
  const long double ratio = static_cast<long double>(p.width) / p.height;
  if (box_ratio >= ratio)
    return {side(static_cast<long double>(p.width) * box.height / p.height), box.height};
  return {box.width, side(static_cast<long double>(p.height) * box.width / p.width)};
}

PictureSize fit_clamped(PictureSize p) {
  if (p.width <= 0 || p.height <= 0) return p;
  const long double reference = static_cast<long double>(max_listing_width) / max_listing_height;
  if (reference >= static_cast<long double>(p.width) / p.height) {
    int h = std::min(p.height, max_listing_height);
    if (h < 300) h = 300;
    return {side(static_cast<long double>(p.width) * h / p.height), h};
  }
  int w = std::min(p.width, max_listing_width);
  if (w < 400) w = 400;
  return {w, side(static_cast<long double>(p.height) * w / p.width)};
}

PictureSize fit_preview(PictureSize p) {
  if (p.width <= 0 || p.height <= 0) return p;
  const long double ratio = static_cast<long double>(p.width) / p.height;
  if (static_cast<long double>(max_listing_width) / max_listing_height >= ratio)
    return {side(ratio * preview_height), preview_height};
  return {preview_width, side(preview_width / ratio)};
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

// The rounded average of n bytes, (2*sum + n) / (2n) with halves up. Runs of up to
// `short_run` pixels are summed in 16-bit lanes and divided by one multiply-high,
// x * m >> 16 with m = ceil(2^16 / 2n); the check below proves it exact for every sum.
constexpr int short_run = 12;

constexpr std::uint16_t half_mul(int n) {
  return static_cast<std::uint16_t>((65536 + 2 * n - 1) / (2 * n));
}

constexpr bool half_mul_exact() {
  for (std::uint32_t n = 1; n <= short_run; ++n) {
    for (std::uint32_t sum = 0; sum <= 255 * n; ++sum) {
      const std::uint32_t x = 2 * sum + n;
      if (((x * half_mul(static_cast<int>(n))) >> 16) != x / (2 * n)) return false;
    }
  }
  return true;
}
static_assert(half_mul_exact(), "the multiply-high average must equal the division");

// Longer runs: the same average in 64 bits, exact while 2n * 511n < 2^40.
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

// Where the processor has AVX2 the vector loops below also get a version twice as wide;
// the loader picks one for the machine at start, other machines run the baseline one.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif

// Sums of B neighbouring pixels (`shorts`, every channel position x) and of B + 1
// (`longs`). B is fixed at compile time so the inner sum unrolls and the loop over x
// becomes vector code.
template <int B>
[[gnu::always_inline]] inline void window_sums(const std::uint8_t* s, std::size_t n_short,
                                               std::size_t n_long, std::uint16_t* shorts,
                                               std::uint16_t* longs) {
  std::size_t x = 0;
  for (; x < n_long; ++x) {
    std::uint16_t t = 0;
    for (int k = 0; k < B; ++k) t = static_cast<std::uint16_t>(t + s[x + 3 * k]);
    shorts[x] = t;
    longs[x] = static_cast<std::uint16_t>(t + s[x + 3 * B]);
  }
  for (; x < n_short; ++x) {
    std::uint16_t t = 0;
    for (int k = 0; k < B; ++k) t = static_cast<std::uint16_t>(t + s[x + 3 * k]);
    shorts[x] = t;
  }
}

// Windows of `base` and `base + 1` pixels, base + 1 <= short_run.
static_assert(short_run == 12, "one case for every base below");
VECTOR_CLONES void window_sums(int base, const std::uint8_t* s, std::size_t n_short,
                               std::size_t n_long, std::uint16_t* shorts, std::uint16_t* longs) {
  switch (base) {
    case 1:
      return window_sums<1>(s, n_short, n_long, shorts, longs);
    case 2:
      return window_sums<2>(s, n_short, n_long, shorts, longs);
    case 3:
      return window_sums<3>(s, n_short, n_long, shorts, longs);
    case 4:
      return window_sums<4>(s, n_short, n_long, shorts, longs);
    case 5:
      return window_sums<5>(s, n_short, n_long, shorts, longs);
    case 6:
      return window_sums<6>(s, n_short, n_long, shorts, longs);
    case 7:
      return window_sums<7>(s, n_short, n_long, shorts, longs);
    case 8:
      return window_sums<8>(s, n_short, n_long, shorts, longs);
    case 9:
      return window_sums<9>(s, n_short, n_long, shorts, longs);
    case 10:
      return window_sums<10>(s, n_short, n_long, shorts, longs);
    default:
      return window_sums<11>(s, n_short, n_long, shorts, longs);
  }
}

// d[k] = the average of the run whose sum is picked[k] and length add[k], with its
// multiplier mul[k].
VECTOR_CLONES void average_runs(const std::uint16_t* picked, const std::uint16_t* add,
                                const std::uint16_t* mul, std::uint8_t* d, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    const auto x = static_cast<std::uint16_t>(2 * picked[k] + add[k]);
    d[k] = static_cast<std::uint8_t>((std::uint32_t{x} * mul[k]) >> 16);
  }
}

// Whole-row sums of the column pass, runs of up to short_run rows.
VECTOR_CLONES void start_rows(std::uint16_t* t, const std::uint8_t* l, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) t[i] = l[i];
}

VECTOR_CLONES void add_row(std::uint16_t* t, const std::uint8_t* l, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<std::uint16_t>(t[i] + l[i]);
}

VECTOR_CLONES void average_rows(const std::uint16_t* t, int count, std::uint8_t* d, std::size_t n) {
  const auto add = static_cast<std::uint16_t>(count);
  const std::uint32_t mul = half_mul(count);
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<std::uint16_t>(2 * t[i] + add);
    d[i] = static_cast<std::uint8_t>((x * mul) >> 16);
  }
}

// The row pass: one source row into one row of the new width.
class RowPass {
 public:
  RowPass(int from, int to) : map_(spans(from, to)) {
    const std::size_t n = static_cast<std::size_t>(to) * 3;
    if (to >= from) {
      kind_ = Kind::pick;
      return;
    }
    base_ = from;
    int longest = 0;
    for (const Span& span : map_) {
      base_ = std::min(base_, span.count);
      longest = std::max(longest, span.count);
    }
    // Window sums cost a pass per pixel of the run and pay off only for short runs;
    // longer ones (a 6000 or 12000 wide photograph) are summed run by run.
    if (longest > base_ + 1 || base_ + 1 > short_run || base_ > longest_window) {
      kind_ = Kind::sum;
      short_avg_ = Averager(static_cast<std::uint32_t>(base_));
      long_avg_ = Averager(static_cast<std::uint32_t>(base_ + 1));
      return;
    }
    // Every run is base_ or base_ + 1 long: its sum is one window sum, picked by offset
    // from the short or the long windows, and divided with the multiplier of its length.
    // The windows are made a block of targets at a time so that they stay in the cache.
    kind_ = Kind::window;
    const int last_long = from - base_ - 1;  // last pixel a long window can start at
    std::size_t largest = 0;
    for (std::size_t i = 0; i < map_.size();) {
      const int f = map_[i].first;
      std::size_t e = i + 1;
      while (e < map_.size() && map_[e].first + map_[e].count - f <= block_pixels) ++e;
      const int last = map_[e - 1].first;
      Block b;
      b.end = e;
      b.start = static_cast<std::size_t>(f) * 3;
      b.n_short = static_cast<std::size_t>(last - f + 1) * 3;
      b.n_long = static_cast<std::size_t>(std::max(0, std::min(last, last_long) - f + 1)) * 3;
      largest = std::max(largest, b.n_short + b.n_long);
      for (; i < e; ++i) {
        const std::size_t at = static_cast<std::size_t>(map_[i].first - f) * 3;
        offsets_.push_back(static_cast<std::uint32_t>(map_[i].count > base_ ? b.n_short + at : at));
      }
      blocks_.push_back(b);
    }
    windows_.assign(largest + 1, 0);  // one lane is read past the last window
    picked_.assign(n + 1, 0);
    add_.resize(n);
    mul_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      add_[k] = static_cast<std::uint16_t>(map_[k / 3].count);
      mul_[k] = half_mul(map_[k / 3].count);
    }
  }

  void run(const std::uint8_t* s, std::uint8_t* d) {
    switch (kind_) {
      case Kind::pick:
        return pick(s, d);
      case Kind::window:
        return window(s, d);
      case Kind::sum:
        return sum(s, d);
    }
  }

 private:
  enum class Kind { pick, window, sum };

  void pick(const std::uint8_t* s, std::uint8_t* d) const {
    for (const Span& span : map_) {
      const std::uint8_t* p = s + static_cast<std::size_t>(span.first) * 3;
      d[0] = p[0];
      d[1] = p[1];
      d[2] = p[2];
      d += 3;
    }
  }

  void window(const std::uint8_t* s, std::uint8_t* d) {
    std::uint16_t* w = windows_.data();
    std::uint16_t* picked = picked_.data();
    const std::uint32_t* offset = offsets_.data();
    std::size_t i = 0;
    for (const Block& b : blocks_) {
      window_sums(base_, s + b.start, b.n_short, b.n_long, w, w + b.n_short);
      // Three channels at once: four lanes copied, the fourth overwritten by the next pixel.
      for (; i < b.end; ++i) {
        std::uint64_t lanes;
        std::memcpy(&lanes, w + offset[i], sizeof lanes);
        std::memcpy(picked + 3 * i, &lanes, sizeof lanes);
      }
    }
    average_runs(picked, add_.data(), mul_.data(), d, add_.size());
  }

  void sum(const std::uint8_t* s, std::uint8_t* d) const {
    for (const Span& span : map_) {
      const std::uint8_t* p = s + static_cast<std::size_t>(span.first) * 3;
      std::uint32_t b = 0, g = 0, r = 0;
      // Two pixels a step: half the loop overhead, two independent adds per channel.
      int k = 0;
      for (; k + 2 <= span.count; k += 2, p += 6) {
        b += static_cast<std::uint32_t>(p[0] + p[3]);
        g += static_cast<std::uint32_t>(p[1] + p[4]);
        r += static_cast<std::uint32_t>(p[2] + p[5]);
      }
      if (k < span.count) {
        b += p[0];
        g += p[1];
        r += p[2];
      }
      const Averager avg = span.count == base_ ? short_avg_
                           : span.count == base_ + 1
                               ? long_avg_
                               : Averager(static_cast<std::uint32_t>(span.count));
      d[0] = avg(b);
      d[1] = avg(g);
      d[2] = avg(r);
      d += 3;
    }
  }

  std::vector<Span> map_;
  Kind kind_ = Kind::pick;
  int base_ = 1;
  // window: targets up to `end` take their windows from source bytes from `start`
  struct Block {
    std::size_t end, start, n_short, n_long;
  };
  static constexpr int block_pixels = 1024;
  static constexpr int longest_window = 3;
  std::vector<Block> blocks_;
  std::vector<std::uint16_t> windows_, picked_, add_, mul_;
  std::vector<std::uint32_t> offsets_;
  // sum
  Averager short_avg_, long_avg_;
};

// Rows first, then columns, one target row at a time: the rows of the intermediate
// picture that a target row needs are made just before it and added into whole-row sums,
// so the intermediate picture never exists whole. The result is the same as with a whole
// intermediate bitmap.
void resample(const Bitmap& src, Bitmap& dst) {
  RowPass rows(src.width, dst.width);
  const std::vector<Span> map = spans(src.height, dst.height);
  const std::size_t n = static_cast<std::size_t>(dst.width) * 3;
  std::vector<std::uint8_t> line(n);
  std::vector<std::uint16_t> sum16;
  std::vector<std::uint32_t> sum32;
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
    made = span.first + span.count - 1;
    const std::uint8_t* l = line.data();
    if (span.count <= short_run) {
      sum16.resize(n);
      std::uint16_t* t = sum16.data();
      rows.run(src.row(span.first), line.data());
      start_rows(t, l, n);
      for (int k = 1; k < span.count; ++k) {
        rows.run(src.row(span.first + k), line.data());
        add_row(t, l, n);
      }
      average_rows(t, span.count, d, n);
      continue;
    }
    sum32.resize(n);
    std::uint32_t* t = sum32.data();
    rows.run(src.row(span.first), line.data());
    for (std::size_t i = 0; i < n; ++i) t[i] = l[i];
    for (int k = 1; k < span.count; ++k) {
      rows.run(src.row(span.first + k), line.data());
      for (std::size_t i = 0; i < n; ++i) t[i] += l[i];
    }
    const Averager avg(static_cast<std::uint32_t>(span.count));
    for (std::size_t i = 0; i < n; ++i) d[i] = avg(t[i]);
  }
}

}  // namespace

// The column pass of resample() turned inside out: each source row is passed along the
// row once and then added to the target row whose box it lies in.
struct BoxStream::State {
  RowPass rows;
  std::vector<Span> map;
  Bitmap& out;
  std::size_t n;
  std::vector<std::uint8_t> line;
  std::vector<std::uint16_t> sum16;
  std::vector<std::uint32_t> sum32;
  int next_source = 0;
  int next_target = 0;

  State(int from_width, int from_height, Bitmap& o)
      : rows(from_width, o.width),
        map(spans(from_height, o.height)),
        out(o),
        n(static_cast<std::size_t>(o.width) * 3),
        line(n) {}

  void push(const std::uint8_t* row) {
    const int y = next_source++;
    if (next_target >= out.height) return;
    rows.run(row, line.data());
    const std::uint8_t* l = line.data();
    while (next_target < out.height && map[next_target].first <= y) {
      const Span& span = map[next_target];
      std::uint8_t* d = out.row(next_target);
      if (span.count == 1) {
        std::copy(line.begin(), line.end(), d);
        ++next_target;
        continue;
      }
      const bool first = y == span.first, last = y == span.first + span.count - 1;
      if (span.count <= short_run) {
        sum16.resize(n);
        if (first)
          start_rows(sum16.data(), l, n);
        else
          add_row(sum16.data(), l, n);
        if (last) average_rows(sum16.data(), span.count, d, n);
      } else {
        sum32.resize(n);
        std::uint32_t* t = sum32.data();
        if (first)
          for (std::size_t i = 0; i < n; ++i) t[i] = l[i];
        else
          for (std::size_t i = 0; i < n; ++i) t[i] += l[i];
        if (last) {
          const Averager avg(static_cast<std::uint32_t>(span.count));
          for (std::size_t i = 0; i < n; ++i) d[i] = avg(t[i]);
        }
      }
      if (!last) break;
      ++next_target;
    }
  }
};

namespace {

// One target pixel along an axis of a picture decoded in blocks: the original pixels
// [first, first + count) that the box filter averages, found in the blocks k0..k1. The
// first block holds w0 of them, the last w1, those between a whole block each.
struct BlockTap {
  int k0, k1, w0, w1, count;
};

std::vector<BlockTap> block_taps(int original, int block, int to) {
  std::vector<BlockTap> taps;
  taps.reserve(static_cast<std::size_t>(to));
  for (const Span& s : spans(original, to)) {
    const int last = s.first + s.count - 1;
    BlockTap t{s.first / block, last / block, 0, 0, s.count};
    t.w0 = t.k0 == t.k1 ? s.count : (t.k0 + 1) * block - s.first;
    t.w1 = t.k0 == t.k1 ? 0 : last - t.k1 * block + 1;
    taps.push_back(t);
  }
  return taps;
}

// The rounded average of n values summing to `sum`, as Averager, for the larger sums of a
// box over two axes.
struct WideAverager {
  std::uint64_t n = 1, mul = 0;
  bool exact = true;
  explicit WideAverager(std::uint64_t count = 1) : n(count) {
    exact = count < 32768;
    mul = ((std::uint64_t{1} << 40) + 2 * count - 1) / (2 * count);
  }
  std::uint8_t operator()(std::uint64_t sum) const {
    const std::uint64_t x = 2 * sum + n;
    return static_cast<std::uint8_t>(exact ? (x * mul) >> 40 : x / (2 * n));
  }
};

// Column sums: t = w * l, or t += w * l.
VECTOR_CLONES void start_weighted(std::uint32_t* t, const std::uint8_t* l, std::uint32_t w,
                                  std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) t[i] = w * l[i];
}
VECTOR_CLONES void add_weighted(std::uint32_t* t, const std::uint8_t* l, std::uint32_t w,
                                std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) t[i] += w * l[i];
}

}  // namespace

// The box filter over the original's pixel grid for a picture decoded at 1/block of its
// size: every decoded pixel stands for its block of original pixels, so each target pixel
// averages the same original pixels as the filter of the full picture would, a block that
// its box cuts weighted by the pixels inside. The decoded rows of a target row are summed
// first (weighted by the rows of their blocks inside its box), then the sums along the row,
// and each pixel is rounded once.
struct BoxStream::BlockState {
  int block;
  std::vector<BlockTap> down;
  Bitmap& out;
  std::size_t from_n;  // bytes of a decoded row
  int taps = 1;        // decoded pixels a target pixel takes at most along a row
  // per target pixel along a row: the first decoded pixel's offset, `taps` weights
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> weights;
  std::vector<std::uint8_t> long_box;  // base + 1 pixels wide, not base
  int across_base = 1;
  // Column sums of the target rows still open, a ring indexed by target row; `taps`
  // pixels of zeros after the row so that every target reads a whole set.
  std::vector<std::vector<std::uint32_t>> sums;
  int next_source = 0;
  int next_target = 0;

  BlockState(PictureSize original, int b, int from_width, Bitmap& o)
      : block(b),
        down(block_taps(original.height, b, o.height)),
        out(o),
        from_n(static_cast<std::size_t>(from_width) * 3) {
    const std::vector<BlockTap> across = block_taps(original.width, block, o.width);
    across_base = across.front().count;
    for (const BlockTap& t : across) {
      taps = std::max(taps, t.k1 - t.k0 + 1);
      across_base = std::min(across_base, t.count);
    }
    for (const BlockTap& t : across) {
      first.push_back(static_cast<std::uint32_t>(t.k0) * 3);
      long_box.push_back(t.count > across_base);
      for (int k = t.k0; k < t.k0 + taps; ++k)
        weights.push_back(static_cast<std::uint32_t>(k > t.k1    ? 0
                                                     : k == t.k0 ? t.w0
                                                     : k == t.k1 ? t.w1
                                                                 : block));
    }
    // A decoded row adds to every target row whose box reaches into its block.
    std::size_t open = 1;
    for (std::size_t i = 0, j = 0; i < down.size(); ++i) {
      while (down[j].k1 < down[i].k0) ++j;
      open = std::max(open, i - j + 1);
    }
    sums.assign(open, std::vector<std::uint32_t>(from_n + 3 * static_cast<std::size_t>(taps)));
  }

  // The weights of target x are w[0..M); M fixed at compile time for the usual counts.
  // Sums stay in 32 bits unless a box holds over 16 million pixels.
  template <int M, class Sum, class Average>
  void row_of(const std::uint32_t* sum, int down_count, std::uint8_t* d) const {
    const int m = M > 0 ? M : taps;
    const Average short_avg(static_cast<Sum>(across_base) * down_count);
    const Average long_avg(static_cast<Sum>(across_base + 1) * down_count);
    const std::uint32_t* w = weights.data();
    for (std::size_t x = 0; x < first.size(); ++x, w += m, d += 3) {
      const std::uint32_t* p = sum + first[x];
      Sum b = 0, g = 0, r = 0;
#pragma GCC unroll 4
      for (int t = 0; t < m; ++t, p += 3) {
        b += static_cast<Sum>(w[t]) * p[0];
        g += static_cast<Sum>(w[t]) * p[1];
        r += static_cast<Sum>(w[t]) * p[2];
      }
      // The boxes along a row are all base or base + 1 pixels wide.
      const Average& avg = long_box[x] ? long_avg : short_avg;
      d[0] = avg(b);
      d[1] = avg(g);
      d[2] = avg(r);
    }
  }

  template <class Sum, class Average>
  void row_with(const std::uint32_t* sum, int count, std::uint8_t* d) const {
    switch (taps) {
      case 1:
        return row_of<1, Sum, Average>(sum, count, d);
      case 2:
        return row_of<2, Sum, Average>(sum, count, d);
      case 3:
        return row_of<3, Sum, Average>(sum, count, d);
      case 4:
        return row_of<4, Sum, Average>(sum, count, d);
      default:
        return row_of<0, Sum, Average>(sum, count, d);
    }
  }

  void finish_row(int i) {
    const std::uint32_t* sum = sums[static_cast<std::size_t>(i) % sums.size()].data();
    std::uint8_t* d = out.row(i);
    const int count = down[i].count;
    if (std::uint64_t(across_base + 1) * count < (std::uint64_t{1} << 24))
      row_with<std::uint32_t, Averager>(sum, count, d);
    else
      row_with<std::uint64_t, WideAverager>(sum, count, d);
  }

  void push(const std::uint8_t* row) {
    const int k = next_source++;
    for (int i = next_target; i < out.height && down[i].k0 <= k; ++i) {
      const BlockTap& t = down[i];
      const auto w = static_cast<std::uint32_t>(k == t.k0 ? t.w0 : k == t.k1 ? t.w1 : block);
      std::uint32_t* sum = sums[static_cast<std::size_t>(i) % sums.size()].data();
      if (k == t.k0)
        start_weighted(sum, row, w, from_n);
      else
        add_weighted(sum, row, w, from_n);
    }
    while (next_target < out.height && down[next_target].k1 == k) finish_row(next_target++);
  }
};

BoxStream::BoxStream(int from_width, int from_height, Bitmap& out)
    : state_(std::make_unique<State>(from_width, from_height, out)) {}
BoxStream::BoxStream(PictureSize original, int block, Bitmap& out) {
  if (block <= 1) {
    state_ = std::make_unique<State>(original.width, original.height, out);
    return;
  }
  const int from_width = static_cast<int>((std::int64_t{original.width} + block - 1) / block);
  blocks_ = std::make_unique<BlockState>(original, block, from_width, out);
}
BoxStream::~BoxStream() = default;
void BoxStream::push(const std::uint8_t* row) {
  if (blocks_)
    blocks_->push(row);
  else
    state_->push(row);
}
int BoxStream::done() const { return blocks_ ? blocks_->next_target : state_->next_target; }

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
