/*
 * Bytes reach the decoders through a ByteSource, either memory or a regular file. open_row_decoder
 * sends JPEG, PNG and TIFF to their own row decoders; other formats are read whole, refused by
 * their header size when it exceeds the cap, and otherwise decoded into a Bitmap that BitmapRows
 * serves. read_all_rows collects the rows into a Bitmap, growing its memory as they arrive, or
 * moves the bitmap out when a decoder already holds the whole picture. The status starts as
 * unreadable and changes only where a path succeeds or finds the picture too large.
 */
#include "pictures/decode_rows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

// Refuses content over 0x7FFFFFFF bytes and rewinds first; true only when every byte arrived.
bool ByteSource::all(std::string& out) {
  const std::uint64_t n = size();
  if (n > 0x7FFFFFFF) return false;
  seek(0);
  out.resize(static_cast<std::size_t>(n));
  return read(out.data(), out.size()) == out.size();
}

// After a seek past the end, pos_ exceeds the size and this returns 0.
std::size_t MemorySource::read(void* out, std::size_t n) {
  if (pos_ >= bytes_.size()) return 0;
  const std::size_t take = std::min<std::uint64_t>(n, bytes_.size() - pos_);
  std::memcpy(out, bytes_.data() + pos_, take);
  pos_ += take;
  return take;
}

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

// Only regular files are accepted, and the size comes from fstat; a handle opened before a failed
// check is closed by the destructor.
bool FileSource::open(const std::string& file_name) {
  file_ = std::fopen(file_name.c_str(), "rb");
  if (file_ == nullptr) return false;
  struct stat st {};
  if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

std::size_t FileSource::read(void* out, std::size_t n) {
  // Once pos_ reaches the fstat size nothing more is read, even if the file has grown since.
  if (file_ == nullptr || pos_ >= size_) return 0;
  const std::size_t got = std::fread(out, 1, n, file_);
  pos_ += got;
  return got;
}

// A position past the end seeks to the end while pos_ keeps the requested value, so read returns
// 0; if fseeko fails, pos_ becomes the size.
void FileSource::seek(std::uint64_t position) {
  if (file_ == nullptr) return;
  pos_ = position;
  if (fseeko(file_, static_cast<off_t>(std::min(position, size_)), SEEK_SET) != 0) pos_ = size_;
}

namespace {

// Serves rows from a bitmap it holds; whole() exposes that bitmap, so read_all_rows moves it out
// instead of copying rows.
class BitmapRows : public RowDecoder {
 public:
  explicit BitmapRows(Bitmap b) : bitmap_(std::move(b)) {
    width_ = bitmap_.width;
    height_ = bitmap_.height;
  }
  bool read_rows(std::uint8_t* out, int count) override {
    // next_ counts the rows already delivered; a request past the last row is refused.
    if (count < 0 || next_ + count > height_) return false;
    const std::size_t n = static_cast<std::size_t>(width_) * 3 * count;
    // Copies count rows of width * 3 bytes, starting at row next_, in one memcpy.
    std::memcpy(out, bitmap_.row(next_), n);
    next_ += count;
    return true;
  }
  Bitmap* whole() override { return &bitmap_; }

 private:
  Bitmap bitmap_;
  int next_ = 0;
};

// Little-endian: the bytes 0x34, 0x12 give 0x1234.
std::uint32_t le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
// Read as signed 32-bit, so a BMP height can come out negative.
std::int64_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::int32_t>(le16(b, at) | le16(b, at + 2) << 16);
}
std::uint32_t be32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
  return v;
}

// The size a header of a whole-decoded format claims, to tell a picture that is too large
// from a damaged one. False when the header cannot be read.
bool claimed_size(PictureFormat format, const std::string& b, std::int64_t& w, std::int64_t& h) {
  switch (format) {
    case PictureFormat::gif:
      if (b.size() < 10) return false;
      w = le16(b, 6);
      h = le16(b, 8);
      return true;
    case PictureFormat::bmp:
      if (b.size() < 26) return false;
      // A 12-byte header is the old BMP core header, with 16-bit sizes at 18 and 20; the others
      // hold 32-bit sizes at 18 and 22.
      if (le32(b, 14) == 12) {
        w = le16(b, 18);
        h = le16(b, 20);
      } else {
        w = le32(b, 18);
        // A negative height marks rows stored top-down; only its magnitude is the size.
        h = std::abs(le32(b, 22));
      }
      return true;
    case PictureFormat::tga:
      if (b.size() < 18) return false;
      w = le16(b, 12);
      h = le16(b, 14);
      return true;
    case PictureFormat::psd:
      // PSD is big-endian, with the height before the width.
      if (b.size() < 22 || b.compare(0, 4, "8BPS") != 0) return false;
      h = be32(b, 14);
      w = be32(b, 18);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<RowDecoder> rows_of_bitmap(Bitmap bitmap) {
  return std::make_unique<BitmapRows>(std::move(bitmap));
}

namespace {

std::unique_ptr<RowDecoder> open_streaming(PictureFormat format, ByteSource& source,
                                           DecodeStatus& status, std::int64_t max_whole_pixels,
                                           ClaimedSize& claimed) {
  switch (format) {
    case PictureFormat::jpeg:
      return open_jpeg_rows(source, max_whole_pixels, claimed, status);
    case PictureFormat::png:
      return open_png_rows(source, max_whole_pixels, claimed, status);
    case PictureFormat::tiff:
      return open_tiff_rows(source, max_whole_pixels, claimed, status);
    case PictureFormat::unknown:
      return nullptr;
    default:
      break;
  }
  // A file far larger than any picture these formats can hold is not read into memory.
  if (source.size() > std::uint64_t{4} * max_whole_pixels + (1u << 20)) return nullptr;
  std::string bytes;
  if (!source.all(bytes)) return nullptr;
  std::int64_t w = 0, h = 0;
  // The header check runs before decoding so that the size can be reported; if the header cannot
  // be read, decoding is still tried under the same cap.
  if (claimed_size(format, bytes, w, h) && w > 0 && h > 0 && w * h > max_whole_pixels) {
    claimed = {w, h};
    status = DecodeStatus::too_large;
    return nullptr;
  }
  Bitmap b;
  if (!decode_picture(format, bytes, b, max_whole_pixels)) return nullptr;
  status = DecodeStatus::ok;
  return rows_of_bitmap(std::move(b));
}

}  // namespace

std::unique_ptr<RowDecoder> open_row_decoder(PictureFormat format, ByteSource& source,
                                             DecodeStatus& status, std::int64_t max_whole_pixels,
                                             ClaimedSize* claimed) {
  status = DecodeStatus::unreadable;
  ClaimedSize size;
  std::unique_ptr<RowDecoder> rows = open_streaming(format, source, status, max_whole_pixels, size);
  // claimed is written only when the picture is refused as too large.
  if (status == DecodeStatus::too_large && claimed != nullptr) *claimed = size;
  return rows;
}

bool read_all_rows(RowDecoder& rows, Bitmap& out) {
  // An empty whole picture counts as a failure.
  if (Bitmap* whole = rows.whole()) {
    out = std::move(*whole);
    return !out.empty();
  }
  const int w = rows.width(), h = rows.height();
  if (w <= 0 || h <= 0) return false;
  Bitmap b;
  b.width = w;
  b.height = h;
  const std::size_t stride = static_cast<std::size_t>(w) * 3;
  // The memory grows as the rows come, so a file that ends early never fills a picture
  // of its claimed size.
  const int chunk = static_cast<int>(std::max<std::size_t>(1, (std::size_t{1} << 20) / stride));
  for (int y = 0; y < h; y += chunk) {
    const int n = std::min(chunk, h - y);
    // The pixel memory grows to hold this chunk before its rows are read.
    b.pixels.resize(stride * (y + n));
    if (!rows.read_rows(b.pixels.data() + stride * y, n)) return false;
  }
  out = std::move(b);
  return true;
}
