// TIFF through libtiff's RGBA reader, which serves every photometric kind it knows. Rows
// come a strip or a row of tiles at a time; a file whose strips are too tall for that, or
// that is stored in another orientation, is read whole.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/decode_rows.h"

namespace {

tsize_t read_source(thandle_t h, tdata_t out, tsize_t n) {
  if (n <= 0) return 0;
  return static_cast<tsize_t>(static_cast<ByteSource*>(h)->read(out, static_cast<std::size_t>(n)));
}
tsize_t write_nothing(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t seek_source(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<ByteSource*>(h);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = s->position();
  if (whence == SEEK_END) base = s->size();
  s->seek(base + off);  // reads past the end return nothing
  return base + off;
}
int close_nothing(thandle_t) { return 0; }
toff_t size_of(thandle_t h) { return static_cast<ByteSource*>(h)->size(); }
int map_nothing(thandle_t, tdata_t*, toff_t*) { return 0; }
void unmap_nothing(thandle_t, tdata_t, toff_t) {}
int quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A strip or tile row up to this many pixels is decoded on its own.
constexpr std::int64_t max_band_pixels = 4'000'000;

// The RGBA reader gives colours multiplied by their opacity; lay them on white.
void to_bgr(const std::uint32_t* s, std::uint8_t* d, int n) {
  for (int x = 0; x < n; ++x, ++s, d += 3) {
    const unsigned clear = 255 - TIFFGetA(*s);
    d[0] = static_cast<std::uint8_t>(std::min(255u, TIFFGetB(*s) + clear));
    d[1] = static_cast<std::uint8_t>(std::min(255u, TIFFGetG(*s) + clear));
    d[2] = static_cast<std::uint8_t>(std::min(255u, TIFFGetR(*s) + clear));
  }
}

class TiffRows : public RowDecoder {
 public:
  ~TiffRows() override {
    if (tif_ != nullptr) TIFFClose(tif_);
  }

  DecodeStatus start(ByteSource& source, std::int64_t max_whole_pixels) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // Strips and tiles may not ask for more than a whole picture could need.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(max_whole_pixels) * 8);
    tif_ = TIFFClientOpenExt("picture", "rm", &source, read_source, write_nothing, seek_source,
                             close_nothing, size_of, map_nothing, unmap_nothing, options);
    TIFFOpenOptionsFree(options);
    if (tif_ == nullptr) return DecodeStatus::unreadable;
    std::uint32_t w = 0, h = 0;
    char message[1024];
    if (!TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &w) ||
        !TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &h) || w == 0 || h == 0 || w > 0x7FFFFFFF ||
        h > 0x7FFFFFFF)
      return DecodeStatus::unreadable;
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    if (w > 65535 || h > 65535) return DecodeStatus::too_large;
    if (!TIFFRGBAImageOK(tif_, message) || !data_fits(source.size(), w, h))
      return DecodeStatus::unreadable;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif_, TIFFTAG_ORIENTATION, &orientation);
    tiled_ = TIFFIsTiled(tif_) != 0;
    std::uint32_t band = 0;
    if (tiled_) {
      TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tile_width_);
      TIFFGetField(tif_, TIFFTAG_TILELENGTH, &band);
    } else {
      TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &band);
    }
    // A strip's raster holds the rows it has; a tile's raster always holds a whole tile.
    band_ = static_cast<int>(
        std::min<std::uint32_t>(std::max<std::uint32_t>(band, 1), tiled_ ? 65536 : h));
    if (orientation == ORIENTATION_TOPLEFT && (!tiled_ || tile_width_ > 0) &&
        std::int64_t{band_} * std::max<std::int64_t>(w, tile_width_) <= max_band_pixels)
      return DecodeStatus::ok;
    if (std::int64_t{w} * h > max_whole_pixels) return DecodeStatus::too_large;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
    if (!TIFFReadRGBAImageOriented(tif_, w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
      return DecodeStatus::unreadable;
    whole_.set_size(width_, height_);
    for (int y = 0; y < height_; ++y)
      to_bgr(raster.data() + static_cast<std::size_t>(y) * w, whole_.row(y), width_);
    return DecodeStatus::ok;
  }

  bool read_rows(std::uint8_t* out, int count) override {
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    for (int k = 0; k < count; ++k) {
      if (taken_ == band_rows_ && !next_band()) return false;
      std::memcpy(out + stride * k, rows_.data() + stride * taken_, stride);
      ++taken_;
    }
    return true;
  }

  Bitmap* whole() override { return whole_.empty() ? nullptr : &whole_; }

 private:
  // Every strip or tile must lie inside the file, and the file must be long enough for
  // the pixels at the largest packing any compression reaches.
  bool data_fits(std::uint64_t file_size, std::uint32_t w, std::uint32_t h) const {
    const std::uint32_t n = TIFFNumberOfStrips(tif_);
    if (n == 0) return false;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      int err = 0;
      const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif_, i, &err);
      const std::uint64_t count = TIFFGetStrileByteCountWithErr(tif_, i, &err);
      if (err != 0 || count == 0 || offset > file_size || count > file_size - offset) return false;
      total += count;
    }
    std::uint16_t compression = COMPRESSION_NONE, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const std::uint64_t raw = (std::uint64_t{w} * bits * samples + 7) / 8 * h;
    // Fax codes spend about a bit on a blank row; the others at most some thousands to one.
    const std::uint64_t ratio = compression == COMPRESSION_NONE ? 1 : bits == 1 ? w + 4096 : 4096;
    return total * ratio >= raw;
  }

  // Decodes the next strip, or the next row of tiles, into `rows_`.
  bool next_band() {
    if (next_row_ >= height_) return false;
    const int n = std::min(band_, height_ - next_row_);
    const std::size_t stride = static_cast<std::size_t>(width_) * 3;
    rows_.resize(stride * n);
    // The RGBA reader gives the rows of a band bottom up.
    if (!tiled_) {
      raster_.resize(static_cast<std::size_t>(width_) * band_);
      if (!TIFFReadRGBAStrip(tif_, static_cast<std::uint32_t>(next_row_), raster_.data()))
        return false;
      for (int r = 0; r < n; ++r)
        to_bgr(raster_.data() + static_cast<std::size_t>(n - 1 - r) * width_,
               rows_.data() + stride * r, width_);
    } else {
      const int tw = static_cast<int>(tile_width_);
      raster_.resize(static_cast<std::size_t>(tw) * band_);
      for (int x = 0; x < width_; x += tw) {
        if (!TIFFReadRGBATile(tif_, static_cast<std::uint32_t>(x),
                              static_cast<std::uint32_t>(next_row_), raster_.data()))
          return false;
        const int cols = std::min(tw, width_ - x);
        for (int r = 0; r < n; ++r)
          to_bgr(raster_.data() + static_cast<std::size_t>(band_ - 1 - r) * tw,
                 rows_.data() + stride * r + static_cast<std::size_t>(x) * 3, cols);
      }
    }
    next_row_ += n;
    band_rows_ = n;
    taken_ = 0;
    return true;
  }

  TIFF* tif_ = nullptr;
  bool tiled_ = false;
  std::uint32_t tile_width_ = 0;
  int band_ = 1;
  int next_row_ = 0;
  int band_rows_ = 0;
  int taken_ = 0;
  std::vector<std::uint32_t> raster_;
  std::vector<std::uint8_t> rows_;
  Bitmap whole_;
};

}  // namespace

std::unique_ptr<RowDecoder> open_tiff_rows(ByteSource& source, std::int64_t max_whole_pixels,
                                           ClaimedSize& claimed, DecodeStatus& status) {
  auto rows = std::make_unique<TiffRows>();
  status = rows->start(source, max_whole_pixels);
  claimed = {rows->width(), rows->height()};
  if (status != DecodeStatus::ok) return nullptr;
  return rows;
}

bool decode_tiff(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  MemorySource source(bytes);
  DecodeStatus status;
  ClaimedSize claimed;
  auto rows = open_tiff_rows(source, max_pixels, claimed, status);
  if (!rows || std::int64_t{rows->width()} * rows->height() > max_pixels) return false;
  return read_all_rows(*rows, out);
}
