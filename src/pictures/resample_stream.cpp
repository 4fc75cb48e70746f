#include "pictures/resample_stream.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Rows go from the decoding thread to the filter in chunks of about this many bytes,
// through a fixed set of chunk buffers: the decoder waits when all are full.
constexpr std::size_t chunk_bytes = 256 * 1024;
constexpr int chunk_buffers = 4;

class RowQueue {
 public:
  RowQueue(int width, int height) : height_(height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    rows_per_chunk_ = static_cast<int>(std::clamp<std::size_t>(chunk_bytes / stride, 1, 256));
    rows_per_chunk_ = std::min(rows_per_chunk_, height);
    for (int i = 0; i < chunk_buffers; ++i) {
      buffers_.emplace_back(stride * rows_per_chunk_);
      free_.push_back(i);
    }
  }

  // The decoding thread: every row into the queue, then the end or the failure.
  void produce(RowDecoder& rows) {
    bool ok = true;
    try {
      for (int y = 0; y < height_ && ok; y += rows_per_chunk_) {
        int index;
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return stop_ || !free_.empty(); });
          if (stop_) return;
          index = free_.back();
          free_.pop_back();
        }
        const int n = std::min(rows_per_chunk_, height_ - y);
        ok = rows.read_rows(buffers_[index].data(), n);
        std::lock_guard lock(mutex_);
        full_.push_back({index, n});
        changed_.notify_all();
      }
    } catch (...) {
      ok = false;
    }
    std::lock_guard lock(mutex_);
    failed_ = !ok;
    finished_ = true;
    changed_.notify_all();
  }

  // The filter's side: `take` gets each row in order. False when the decoder failed.
  template <class Take>
  bool consume(Take&& take) {
    const std::size_t stride = buffers_.empty() ? 0 : buffers_[0].size() / rows_per_chunk_;
    for (;;) {
      Chunk chunk;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty() || finished_; });
        if (failed_) return false;
        if (full_.empty()) return true;
        chunk = full_.front();
        full_.pop_front();
      }
      const std::uint8_t* p = buffers_[chunk.index].data();
      for (int k = 0; k < chunk.rows; ++k) take(p + stride * k);
      std::lock_guard lock(mutex_);
      free_.push_back(chunk.index);
      changed_.notify_all();
    }
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  struct Chunk {
    int index = 0;
    int rows = 0;
  };
  int height_;
  int rows_per_chunk_ = 1;
  std::vector<std::vector<std::uint8_t>> buffers_;
  std::vector<int> free_;
  std::deque<Chunk> full_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool finished_ = false;
  bool failed_ = false;
};

// Runs the decoder on its own thread, joined before returning. The thread touches only
// the decoder and the queue.
template <class Take>
bool stream_rows(RowDecoder& rows, Take&& take) {
  RowQueue queue(rows.width(), rows.height());
  std::thread decoder([&] { queue.produce(rows); });
  bool ok = false;
  try {
    ok = queue.consume(take);
  } catch (...) {
    queue.stop();
    decoder.join();
    throw;
  }
  queue.stop();
  decoder.join();
  return ok;
}

bool valid_target(PictureSize s) {
  return s.width > 0 && s.height > 0 && s.width <= 65535 && s.height <= 65535;
}

// What both paths share: the target for the picture and the decoder shrunk for it. False
// when the picture is too small or the target cannot be made.
struct Plan {
  PictureSize target;
  int block = 1;  // pixels of the file per decoded pixel along a side
};

bool plan(RowDecoder& rows, const FitRule& fit, int min_side, PreparedPicture& result, Plan& p) {
  result.source = {rows.width(), rows.height()};
  if (result.source.width < min_side || result.source.height < min_side) return false;
  p.target = fit(result.source);
  if (!valid_target(p.target)) return false;
  // The decoder makes what it cheaply can of the reduction; the box filter does the rest.
  p.block = rows.shrink_to_at_least(p.target.width, p.target.height);
  return true;
}

// The filter on a picture held whole.
bool fit_bitmap(Bitmap& from, PictureSize source, const Plan& p, Bitmap& out) {
  if (p.block > 1) {
    if (std::int64_t{from.width} * p.block < source.width ||
        std::int64_t{from.height} * p.block < source.height)
      return false;
    Bitmap b(p.target.width, p.target.height);
    BoxStream filter(source, p.block, b);
    for (int y = 0; y < from.height; ++y) filter.push(from.row(y));
    out = std::move(b);
    return true;
  }
  if (!(p.target == PictureSize{from.width, from.height}) &&
      !resample_box(from, p.target.width, p.target.height))
    return false;
  out = std::move(from);
  return true;
}

}  // namespace

PreparedPicture prepare_rows(RowDecoder& rows, const FitRule& fit, int min_side) {
  PreparedPicture result;
  Plan p;
  if (!plan(rows, fit, min_side, result, p)) return result;
  const PictureSize from{rows.width(), rows.height()};
  try {
    if (Bitmap* whole = rows.whole()) {
      if (fit_bitmap(*whole, result.source, p, result.bitmap)) result.status = DecodeStatus::ok;
      return result;
    }
    Bitmap out(p.target.width, p.target.height);
    bool ok;
    if (p.block == 1 && p.target == from) {
      int y = 0;
      const std::size_t stride = static_cast<std::size_t>(from.width) * 3;
      ok = stream_rows(rows,
                       [&](const std::uint8_t* row) { std::memcpy(out.row(y++), row, stride); });
    } else {
      BoxStream filter(result.source, p.block, out);
      ok = stream_rows(rows, [&](const std::uint8_t* row) { filter.push(row); });
    }
    if (!ok) return result;
    result.bitmap = std::move(out);
    result.status = DecodeStatus::ok;
  } catch (const std::bad_alloc&) {
    result.bitmap = Bitmap();
  }
  return result;
}

PreparedPicture prepare_whole(RowDecoder& rows, const FitRule& fit, int min_side) {
  PreparedPicture result;
  Plan p;
  if (!plan(rows, fit, min_side, result, p)) return result;
  try {
    Bitmap whole;
    if (read_all_rows(rows, whole) && fit_bitmap(whole, result.source, p, result.bitmap))
      result.status = DecodeStatus::ok;
  } catch (const std::bad_alloc&) {
    result.bitmap = Bitmap();
  }
  return result;
}

PreparedPicture prepare_picture(const std::string& file, const FitRule& fit, int min_side,
                                std::int64_t max_whole_pixels) {
  PreparedPicture result;
  const PictureFormat format = format_of_file(file);
  if (format == PictureFormat::unknown) return result;
  FileSource source;
  if (!source.open(file)) return result;
  std::unique_ptr<RowDecoder> rows;
  ClaimedSize claimed;
  try {
    rows = open_row_decoder(format, source, result.status, max_whole_pixels, &claimed);
  } catch (const std::bad_alloc&) {
    result.status = DecodeStatus::unreadable;
  }
  if (!rows) {
    if (result.status == DecodeStatus::too_large)
      result.source = {static_cast<int>(std::min<std::int64_t>(claimed.width, 0x7FFFFFFF)),
                       static_cast<int>(std::min<std::int64_t>(claimed.height, 0x7FFFFFFF))};
    else
      result.status = DecodeStatus::unreadable;
    return result;
  }
  return prepare_rows(*rows, fit, min_side);
}

std::string too_large_message(PictureSize size) {
  const long long tenths =
      (static_cast<long long>(size.width) * size.height + 50'000) / 100'000;  // megapixels x 10
  std::string number = std::to_string(tenths / 10);
  if (tenths % 10 != 0) number += "," + std::to_string(tenths % 10);
  return "Kuva on liian suuri (" + number + " megapikseli\xe4).";
}
