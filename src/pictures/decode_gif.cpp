// GIF through giflib: the first picture of the file on its logical screen; transparent
// and uncovered parts are white.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "pictures/decode.h"

namespace {

// A read cursor over the caller's bytes, handed to giflib as UserData; pos stays within size
// because read_source never takes more than what is left.
struct Source {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

// Copies at most n bytes and returns how many it copied, fewer near the end: asking for 10 with 4
// left copies 4 and returns 4.
int read_source(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<Source*>(gif->UserData);
  if (n < 0) return 0;
  const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(n), s->size - s->pos);
  std::memcpy(out, s->data + s->pos, take);
  s->pos += take;
  return static_cast<int>(take);
}

// The unread byte count, used below to bound how many pixels the remaining data could encode.
std::size_t source_left(GifFileType* gif) {
  const auto* s = static_cast<const Source*>(gif->UserData);
  return s->size - s->pos;
}

// The sub-blocks must all be consumed before the next record type can be read; the loop ends when
// DGifGetExtensionNext hands back a null block.
bool skip_extension_blocks(GifFileType* gif, GifByteType* block) {
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
  }
  return true;
}

// Walks the records up to the first image descriptor and decodes only that frame; reaching the
// terminator first means there is no picture.
bool read_first_picture(GifFileType* gif, Bitmap& out, std::int64_t max_pixels) {
  int transparent_index = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK) return false;
    if (type == TERMINATE_RECORD_TYPE) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
      // block[0] is the block length, bit 0 of block[1] flags transparency, and block[4] is the
      // transparent index; a later control block replaces an earlier one.
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
        transparent_index = (block[1] & 1) ? block[4] : -1;
      if (!skip_extension_blocks(gif, block)) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) != GIF_OK) return false;
    const GifImageDesc& frame = gif->Image;
    // A frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || frame.Width <= 0 || frame.Height <= 0)
      return false;
    // With no screen size, the canvas reaches the frame's far edge: Left 10 and Width 100 give
    // 110.
    std::int64_t cw = gif->SWidth > 0 ? gif->SWidth : std::int64_t{frame.Left} + frame.Width;
    std::int64_t ch = gif->SHeight > 0 ? gif->SHeight : std::int64_t{frame.Top} + frame.Height;
    std::int64_t left = frame.Left, top = frame.Top;
    const std::int64_t frame_pixels = std::int64_t{frame.Width} * frame.Height;
    // A large screen that the frame covers only a small part of would be blank white made
    // from nothing in the file: the picture is then the frame alone.
    if (cw * ch > 1'000'000 && cw * ch > 4 * frame_pixels) {
      // A 2000 x 2000 screen is 4,000,000 pixels; a 500 x 500 frame is 250,000, and four times
      // that is less, so the frame alone is kept.
      cw = frame.Width;
      ch = frame.Height;
      left = top = 0;
    }
    // One LZW code of at least three bits gives at most 4096 pixels.
    const std::size_t left_in_file = source_left(gif);
    // With 300 bytes left, at most 300 * 8 / 3 = 800 codes fit, so at most 3,276,800 pixels.
    if (!size_allowed(cw, ch, max_pixels) || !size_allowed(frame.Width, frame.Height, max_pixels) ||
        frame_pixels > static_cast<std::int64_t>(left_in_file) * 8 / 3 * 4096)
      return false;
    out.set_size(static_cast<int>(cw), static_cast<int>(ch));
    // Pixels outside the frame or left transparent keep this white.
    out.fill(clWhite);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // Interlaced pictures store rows in four passes.
    static const int start[] = {0, 4, 2, 1};
    static const int step[] = {8, 8, 4, 2};
    // Interlaced rows come in the order 0, 8, 16... then 4, 12... then 2, 6... then 1, 3...; for
    // height 10 that is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      const int first = frame.Interlace ? start[pass] : 0;
      const int jump = frame.Interlace ? step[pass] : 1;
      for (int r = first; r < frame.Height; r += jump) {
        // Every row is read, even one off the canvas, because giflib delivers rows strictly in
        // file order.
        if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) return false;
        const std::int64_t y = top + r;
        if (y < 0 || y >= ch) continue;
        std::uint8_t* d = out.row(static_cast<int>(y));
        for (int c = 0; c < frame.Width; ++c) {
          const std::int64_t x = left + c;
          if (x < 0 || x >= cw) continue;
          const int index = line[c];
          if (index == transparent_index) continue;
          GifColorType colour{0, 0, 0};
          // An index past the table's colour count comes out black.
          if (index < map->ColorCount) colour = map->Colors[index];
          d[x * 3 + 0] = colour.Blue;
          d[x * 3 + 1] = colour.Green;
          d[x * 3 + 2] = colour.Red;
        }
      }
    }
    return true;
  }
}

}  // namespace

// Decodes into a local bitmap so that out changes only on success; the giflib handle is closed
// whatever the result.
bool decode_gif(std::string_view bytes, Bitmap& out, std::int64_t max_pixels) {
  Source source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, read_source, &error);
  if (gif == nullptr) return false;
  Bitmap b;
  const bool ok = read_first_picture(gif, b, max_pixels);
  DGifCloseFile(gif, &error);
  if (ok) out = std::move(b);
  return ok;
}
