#pragma once
// Resampling with the box filter and the three fitting rules of the picture sizes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pictures/bitmap.h"

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

// Largest listing picture; also the 4:3 reference ratio of rules B and C.
constexpr int max_listing_width = 1200;
constexpr int max_listing_height = 900;
constexpr int preview_width = 400;
constexpr int preview_height = 300;

// Rounds to the nearest integer, halves to the even neighbour, in extended precision.
int round_half_even(long double value);

// Rule A: fits the picture within the box, never enlarging; unchanged when it fits.
PictureSize fit_within(PictureSize picture, PictureSize box);
// Rule B: at most 1200 x 900, small pictures enlarged to 400 wide or 300 high.
PictureSize fit_clamped(PictureSize picture);
// Rule C: the 400 x 300 preview box, scaled up or down.
PictureSize fit_preview(PictureSize picture);
// Top-left corner of a previewed picture centred in the 400 x 300 area, counted from 1.
struct PreviewPlace {
  int left = 0;
  int top = 0;
  bool operator==(const PreviewPlace&) const = default;
};
PreviewPlace preview_place(PictureSize scaled);

// Resamples the bitmap in place to exactly the new size with the box filter, rows first.
// When shrinking every target pixel is the average of the source pixels it covers; when
// enlarging it takes the source pixel under its centre. A size that cannot be made leaves
// the bitmap as it was and gives false.
bool resample_box(Bitmap& bitmap, int new_width, int new_height);

// The same filter for a picture that arrives row by row, top to bottom: every target row is
// written into `out` as soon as the source rows of its box have come, so only the rows of
// one box are held, never the source. Gives the bytes resample_box gives.
class BoxStream {
 public:
  // `out` must already have the target size (at least 1 x 1). Throws std::bad_alloc.
  BoxStream(int from_width, int from_height, Bitmap& out);
  // For a picture decoded at 1/block of its `original` size (the rows pushed are the
  // decoded ones, each side divided by `block` and rounded up): every target pixel averages
  // the original pixels the filter of the full picture would take, each decoded pixel
  // standing for its block. With a block of 1 the same as above.
  BoxStream(PictureSize original, int block, Bitmap& out);
  ~BoxStream();
  BoxStream(const BoxStream&) = delete;
  BoxStream& operator=(const BoxStream&) = delete;
  // The next source row, from_width * 3 bytes.
  void push(const std::uint8_t* row);
  // Target rows finished so far.
  int done() const;

 private:
  struct State;
  struct BlockState;
  std::unique_ptr<State> state_;
  std::unique_ptr<BlockState> blocks_;
};

// muuta_kuvan_kokoa: resample_box, writing "Viallinen kuvatiedosto" through `log` on failure.
void muuta_kuvan_kokoa(int new_width, int new_height, Bitmap& bitmap,
                       const std::function<void(const std::string&)>& log);
