#include "pictures/resample.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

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

// Rounded average sum / n without a division per pixel: (2*sum + n) / (2n), done as a
// multiplication that is exact while 2n*(511n) < 2^40.
struct Averager {
  std::uint64_t mul = 0;
  std::uint32_t n = 1;
  bool exact = true;
  explicit Averager(std::uint32_t count) : n(count) {
    exact = count < 32768;
    mul = ((std::uint64_t{1} << 40) + 2 * count - 1) / (2 * count);
  }
  std::uint8_t operator()(std::uint32_t sum) const {
    const std::uint64_t x = 2 * std::uint64_t{sum} + n;
    return static_cast<std::uint8_t>(exact ? (x * mul) >> 40 : x / (2 * std::uint64_t{n}));
  }
};

void resample_rows(const Bitmap& src, Bitmap& dst) {
  const std::vector<Span> map = spans(src.width, dst.width);
  std::vector<Averager> avg;
  avg.reserve(map.size());
  for (const Span& s : map) avg.emplace_back(static_cast<std::uint32_t>(s.count));
  for (int y = 0; y < src.height; ++y) {
    const std::uint8_t* s = src.row(y);
    std::uint8_t* d = dst.row(y);
    for (std::size_t i = 0; i < map.size(); ++i, d += 3) {
      const std::uint8_t* p = s + static_cast<std::size_t>(map[i].first) * 3;
      std::uint32_t b = 0, g = 0, r = 0;
      for (int k = 0; k < map[i].count; ++k, p += 3) {
        b += p[0];
        g += p[1];
        r += p[2];
      }
      d[0] = avg[i](b);
      d[1] = avg[i](g);
      d[2] = avg[i](r);
    }
  }
}

void resample_columns(const Bitmap& src, Bitmap& dst) {
  const std::vector<Span> map = spans(src.height, dst.height);
  const std::size_t n = static_cast<std::size_t>(src.width) * 3;
  std::vector<std::uint32_t> sum(n);
  for (int y = 0; y < dst.height; ++y) {
    const Span& span = map[y];
    std::uint8_t* d = dst.row(y);
    if (span.count == 1) {
      const std::uint8_t* s = src.row(span.first);
      std::copy(s, s + n, d);
      continue;
    }
    std::fill(sum.begin(), sum.end(), 0);
    for (int k = 0; k < span.count; ++k) {
      const std::uint8_t* s = src.row(span.first + k);
      for (std::size_t i = 0; i < n; ++i) sum[i] += s[i];
    }
    const Averager avg(static_cast<std::uint32_t>(span.count));
    for (std::size_t i = 0; i < n; ++i) d[i] = avg(sum[i]);
  }
}

}  // namespace

bool resample_box(Bitmap& bitmap, int new_width, int new_height) {
  if (bitmap.empty() || new_width <= 0 || new_height <= 0) return false;
  if (new_width > 65535 || new_height > 65535) return false;
  try {
    Bitmap rows(new_width, bitmap.height);
    resample_rows(bitmap, rows);
    Bitmap result(new_width, new_height);
    resample_columns(rows, result);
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
