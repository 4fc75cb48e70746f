#pragma once
// Decoding picture files row by row. JPEG, PNG (not interlaced) and TIFF (strips and tiles)
// deliver their rows as the file is read, so a picture of any size passes in bounded memory;
// the other formats are decoded whole first and capped by their pixel count.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "pictures/bitmap.h"
#include "pictures/decode.h"

// Where a decoder reads from: bytes in memory or an open file.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes; fewer only at the end.
  virtual std::size_t read(void* out, std::size_t n) = 0;
  virtual void seek(std::uint64_t position) = 0;
  virtual std::uint64_t position() const = 0;
  virtual std::uint64_t size() const = 0;
  // The whole content, for the decoders that take it in one piece.
  virtual bool all(std::string& out);
};

class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(void* out, std::size_t n) override;
  void seek(std::uint64_t position) override { pos_ = position; }
  std::uint64_t position() const override { return pos_; }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::uint64_t pos_ = 0;
};

class FileSource : public ByteSource {
 public:
  ~FileSource() override;
  // False when the file cannot be opened.
  bool open(const std::string& file_name);
  std::size_t read(void* out, std::size_t n) override;
  void seek(std::uint64_t position) override;
  std::uint64_t position() const override { return pos_; }
  std::uint64_t size() const override { return size_; }

 private:
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
};

enum class DecodeStatus { ok, unreadable, too_large };

// The rows of one picture, top to bottom, 24-bit blue-green-red as Bitmap rows.
class RowDecoder {
 public:
  virtual ~RowDecoder() = default;
  int width() const { return width_; }
  int height() const { return height_; }
  // The next `count` rows into `out` (count * width * 3 bytes). False for damaged data or
  // data that ends early; the decoder is then done.
  virtual bool read_rows(std::uint8_t* out, int count) = 0;
  // The whole picture, when the decoder already holds it; rows are then not read.
  virtual Bitmap* whole() { return nullptr; }
  // Before the first row: a decoder that can make a smaller picture while decoding (JPEG
  // scales by 1/2, 1/4 or 1/8 inside its transform) delivers the smallest such picture that
  // is still at least `min_width` x `min_height`; width() and height() then give its size.
  // Most of the pixels of a large photograph are then never made. Gives the block: how
  // many pixels of the file a delivered pixel stands for along each side (1 when the
  // decoder delivers the full size, as all but JPEG do).
  virtual int shrink_to_at_least(int /*min_width*/, int /*min_height*/) { return 1; }

 protected:
  int width_ = 0;
  int height_ = 0;
};

// Reads the header and readies the rows. The formats decoded whole are refused above
// `max_whole_pixels` (too_large); the streaming ones only above 65535 on a side. The
// source must outlive the decoder.
// `claimed` gets the size of a picture refused as too large.
struct ClaimedSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
};
std::unique_ptr<RowDecoder> open_row_decoder(PictureFormat format, ByteSource& source,
                                             DecodeStatus& status,
                                             std::int64_t max_whole_pixels = max_decoded_pixels,
                                             ClaimedSize* claimed = nullptr);

// The streaming decoders one by one (nullptr when unreadable or too large); each also
// serves decode_picture and the fuzz targets.
std::unique_ptr<RowDecoder> open_jpeg_rows(ByteSource& source, std::int64_t max_whole_pixels,
                                           ClaimedSize& claimed, DecodeStatus& status);
std::unique_ptr<RowDecoder> open_png_rows(ByteSource& source, std::int64_t max_whole_pixels,
                                          ClaimedSize& claimed, DecodeStatus& status);
std::unique_ptr<RowDecoder> open_tiff_rows(ByteSource& source, std::int64_t max_whole_pixels,
                                           ClaimedSize& claimed, DecodeStatus& status);

// A decoder over a picture already in memory.
std::unique_ptr<RowDecoder> rows_of_bitmap(Bitmap bitmap);

// Reads every row of the decoder into a bitmap; false when the rows are damaged.
bool read_all_rows(RowDecoder& rows, Bitmap& out);
