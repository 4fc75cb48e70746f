/*
 * Writes a Grid to two list formats and reads it back: a text list of "col,row,text" lines, and a
 * BIFF4 worksheet. The worksheet is built as a fixed prologue, one column-width record per column,
 * DIMENSIONS and the first ROW, one LABEL per cell, and a fixed trailer. Its reader depends on
 * that exact layout: it jumps past the prologue by its known size, skips the column records,
 * DIMENSIONS and ROW, then takes LABELs until any other record appears. Both readers size the grid
 * from the cells they actually find, within the header's limits. read_sales_file reads the whole
 * file under a size cap and picks the reader by extension.
 */
#include "sales/sales_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// ---- text list ----

std::string with_breaks_written(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF, and a lone CR or LF, become one "<BR>", so no cell can break a line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "<BR>";
    } else {
      out += c;
    }
  }
  return out;
}

// Undoes with_breaks_written: each "<BR>", matched case-sensitively, becomes CR LF, so a lone CR
// or LF written earlier reads back as CR LF. Scanning resumes after the tag, so "<BR><BR>" gives
// two line ends.
std::string with_breaks_read(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t p = text.find("<BR>", at);
    if (p == std::string_view::npos) break;
    out.append(text.substr(at, p - at));
    out += "\r\n";
    at = p + 4;
  }
  out.append(text.substr(at));
  return out;
}

// A whole non-negative number of at most 9 digits; -1 otherwise.
int small_number(std::string_view s) {
  // Nine digits keep the largest value, 999999999, inside an int; a sign, a space or an empty text
  // gives -1.
  if (s.empty() || s.size() > 9) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// ---- worksheet ----

void put16(std::string& out, unsigned v) {
  // Little-endian, low byte first; put32 writes its low half first and put_double writes the
  // double's 64 bits the same way.
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put_double(std::string& out, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  put32(out, static_cast<std::uint32_t>(bits));
  put32(out, static_cast<std::uint32_t>(bits >> 32));
}
void record(std::string& out, unsigned type, const std::string& body) {
  // A record is its type, a 16-bit body length, then the body; LABEL texts are cut to
  // worksheet_max_text before they get here.
  put16(out, type);
  put16(out, static_cast<unsigned>(body.size()));
  out += body;
}
std::string u16(unsigned v) {
  std::string s;
  put16(s, v);
  return s;
}
std::string byte_string(const std::string& text) {
  // One length byte, then the text.
  return std::string(1, static_cast<char>(text.size())) + text;
}

// Number formats of a Finnish locale, euro sign in Windows-1252.
const char* const formats[34] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "#,##0\\ [$\x80-40B];\\-#,##0\\ [$\x80-40B]",
    "#,##0\\ [$\x80-40B];[Red]\\-#,##0\\ [$\x80-40B]",
    "#,##0.00\\ [$\x80-40B];\\-#,##0.00\\ [$\x80-40B]",
    "#,##0.00\\ [$\x80-40B];[Red]\\-#,##0.00\\ [$\x80-40B]",
    "0%",
    "0.00%",
    "0.00E+00",
    "#\\ ?/?",
    "#\\ ?\?/??",
    "d\\.m\\.yyyy",
    "d/mmm/yy",
    "d\\.mmm",
    "mmm/yy",
    "h:mm\\ AM/PM",
    "h:mm:ss\\ AM/PM",
    "h:mm",
    "h:mm:ss",
    "d\\.m\\.yyyy\\ h:mm",
    "#,##0\\ ;\\-#,##0\\ ",
    "#,##0\\ ;[Red]\\-#,##0\\ ",
    "#,##0.00\\ ;\\-#,##0.00\\ ",
    "#,##0.00\\ ;[Red]\\-#,##0.00\\ ",
    "_-* #,##0\\ \"\x80\"_-;\\-* #,##0\\ \"\x80\"_-;_-* \"-\"\\ \"\x80\"_-;_-@_-",
    "_-* #,##0\\ _\x80_-;\\-* #,##0\\ _\x80_-;_-* \"-\"\\ _\x80_-;_-@_-",
    "_-* #,##0.00\\ \"\x80\"_-;\\-* #,##0.00\\ \"\x80\"_-;_-* \"-\"??\\ \"\x80\"_-;_-@_-",
    "_-* #,##0.00\\ _\x80_-;\\-* #,##0.00\\ _\x80_-;_-* \"-\"??\\ _\x80_-;_-@_-",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
};

// One XF record of BIFF4 (12 bytes).
std::string xf(unsigned font, unsigned format, bool style, unsigned used_attributes) {
  std::string b;
  b += static_cast<char>(font);
  b += static_cast<char>(format);
  // Locked; style XFs have no parent (0xFFF), cell XFs take style XF 0.
  put16(b, style ? (0x0001 | 0x0004 | 0xFFF0) : 0x0001);
  b += static_cast<char>(0x20);  // general, bottom aligned
  b += static_cast<char>((used_attributes & 0x3F) << 2);
  put16(b, 0xCE00);  // no fill: pattern 0, colours "automatic"
  put32(b, 0);       // no borders
  return b;
}

std::string build_prologue() {
  // read_sales_worksheet starts reading at worksheet_prologue_size, which must equal the length of
  // what this returns; adding, removing or resizing any record here needs that constant and
  // worksheet_fixed_size changed with it.
  std::string p;
  record(p, 0x0409, u16(0) + u16(0x0010) + u16(0));  // BOF, BIFF4 worksheet
  std::string user = byte_string("Vorkalo");
  // WRITEACCESS takes a byte-counted name padded with spaces to a 112-byte body.
  user.resize(112, ' ');
  record(p, 0x005C, user);                                    // WRITEACCESS
  record(p, 0x020B, std::string(4, '\0') + u16(0) + u16(0));  // INDEX (no row blocks)
  record(p, 0x0042, u16(1252));                               // CODEPAGE
  record(p, 0x000D, u16(1));                                  // CALCMODE automatic
  record(p, 0x000C, u16(100));                                // CALCCOUNT
  record(p, 0x000F, u16(1));                                  // REFMODE A1
  record(p, 0x0011, u16(0));                                  // ITERATION off
  std::string delta;
  put_double(delta, 0.001);
  record(p, 0x0010, delta);                               // DELTA
  record(p, 0x005F, u16(1));                              // SAVERECALC
  record(p, 0x000E, u16(1));                              // PRECISION
  record(p, 0x0022, u16(0));                              // DATEMODE 1900
  record(p, 0x002A, u16(0));                              // PRINTHEADERS
  record(p, 0x002B, u16(0));                              // PRINTGRIDLINES
  record(p, 0x0082, u16(1));                              // GRIDSET
  record(p, 0x0080, std::string(8, '\0'));                // GUTS
  record(p, 0x0225, u16(0) + u16(255));                   // DEFAULTROWHEIGHT
  record(p, 0x008C, u16(1) + u16(358));                   // COUNTRY
  record(p, 0x008D, u16(0));                              // HIDEOBJ
  record(p, 0x0081, u16(0x04C1));                         // WSBOOL
  for (unsigned height : {200u, 200u, 200u, 200u, 240u})  // FONT, twips
    record(p, 0x0231, u16(height) + u16(0) + u16(0x7FFF) + byte_string("Arial"));
  record(p, 0x0014, "");      // HEADER
  record(p, 0x0015, "");      // FOOTER
  record(p, 0x0083, u16(0));  // HCENTER
  record(p, 0x0084, u16(0));  // VCENTER
  for (auto [type, inches] : {std::pair{0x0026u, 0.75}, std::pair{0x0027u, 0.75},
                              std::pair{0x0028u, 1.0}, std::pair{0x0029u, 1.0}}) {
    std::string m;
    put_double(m, inches);
    record(p, type, m);  // margins
  }
  // PAGESETUP: paper A4, 100 %, first page 1, fit 1 x 1, portrait.
  record(p, 0x00A1, u16(9) + u16(100) + u16(1) + u16(1) + u16(1) + u16(0x0002));
  record(p, 0x0040, u16(0));                                                 // BACKUP
  record(p, 0x0056, u16(27));                                                // BUILTINFMTCOUNT
  // One FORMAT record per entry of formats, in table order.
  for (const char* f : formats) record(p, 0x041E, u16(0) + byte_string(f));  // FORMAT
  record(p, 0x0019, u16(0));                                                 // WINDOWPROTECT
  // XF 0..14 style formats, 15 the default cell format, 16..20 the built-in number
  // styles, 21 the format of the cells.
  for (int i = 0; i < 15; ++i) record(p, 0x0443, xf(i == 0 ? 0 : 1, 0, true, 0));
  record(p, 0x0443, xf(0, 0, false, 0));
  for (unsigned f : {43u, 41u, 44u, 42u, 9u}) record(p, 0x0443, xf(1, f, true, 0x3E));
  record(p, 0x0443, xf(0, 0, false, 0x02));
  // STYLE: Normal, Comma, Comma [0], Currency, Currency [0], Percent.
  for (auto [x, id] : {std::pair{0u, 0u}, std::pair{16u, 3u}, std::pair{17u, 6u},
                       std::pair{18u, 4u}, std::pair{19u, 7u}, std::pair{20u, 5u}}) {
    std::string s = u16(0x8000 | x);
    s += static_cast<char>(id);
    s += static_cast<char>(0xFF);
    record(p, 0x0293, s);
  }
  record(p, 0x0055, u16(8));  // DEFCOLWIDTH
  return p;
}

std::string trailer() {
  // Fixed like the prologue: its 89 bytes (WINDOW1 14, WINDOW2 14, SELECTION 19, GCW 38, EOF 4)
  // are the last term of worksheet_fixed_size.
  std::string t;
  record(t, 0x003D, u16(0) + u16(0) + u16(0x3000) + u16(0x1E00) + u16(0));  // WINDOW1
  record(t, 0x023E, u16(0x00B6) + u16(0) + u16(0) + std::string(4, '\0'));  // WINDOW2
  std::string sel;
  sel += '\x03';
  sel += u16(0) + u16(0) + u16(0) + u16(1) + u16(0) + u16(0);
  sel += '\0';
  sel += '\0';
  record(t, 0x001D, sel);  // SELECTION
  std::string gcw = u16(32) + std::string(32, '\0');
  record(t, 0x00AB, gcw);  // GCW
  record(t, 0x000A, "");   // EOF
  return t;
}

// A bounds-checked cursor: each read fails without moving when too few bytes remain.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  // Testing at first keeps size minus at from wrapping if at ever lies past the end.
  bool has(std::size_t n) const { return at <= bytes.size() && bytes.size() - at >= n; }
  bool get16(unsigned& v) {
    if (!has(2)) return false;
    v = static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
    at += 2;
    return true;
  }
  bool skip(std::size_t n) {
    if (!has(n)) return false;
    at += n;
    return true;
  }
};
}  // namespace

std::string sales_text_list(const Grid& grid) {
  // The header gives the grid's full size, but only non-empty cells get a line, so an empty cell
  // and a missing line read back the same.
  std::string out =
      std::to_string(grid.col_count()) + "," + std::to_string(grid.row_count()) + "\r\n";
  for (int r = 0; r < grid.row_count(); ++r)
    for (int c = 0; c < grid.col_count(); ++c) {
      const std::string& v = grid.cell(c, r);
      if (v.empty()) continue;
      out += std::to_string(c) + "," + std::to_string(r) + "," + with_breaks_written(v) + "\r\n";
    }
  return out;
}

namespace {
// The next line of a text with CR LF, LF or CR line ends; false at the end.
bool next_line(std::string_view text, std::size_t& at, std::string_view& line) {
  // A CR LF pair ends one line, so "a\r\rb" gives an empty line between "a" and "b"; a text ending
  // in a line end yields no extra empty line.
  if (at >= text.size()) return false;
  std::size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(at, end - at);
  at = end;
  if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
  if (at < text.size()) ++at;
  return true;
}

struct CellLine {
  int col = -1, row = -1;
  std::string_view text;
};

// "col,row,text" inside the given size; col -1 for any other line.
CellLine cell_line(std::string_view line, int cols, int rows) {
  // Everything after the second comma is the text, commas included; a column or row that is not a
  // small number, or lies outside cols by rows, marks the line as no cell.
  CellLine cell;
  const auto c1 = line.find(',');
  if (c1 == std::string_view::npos) return cell;
  const auto c2 = line.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return cell;
  const int c = small_number(line.substr(0, c1));
  const int r = small_number(line.substr(c1 + 1, c2 - c1 - 1));
  if (c < 0 || r < 0 || c >= cols || r >= rows) return cell;
  return {c, r, line.substr(c2 + 1)};
}
}  // namespace

bool read_sales_text_list(std::string_view text, Grid& out) {
  std::size_t at = 0;
  std::string_view first;
  if (!next_line(text, at, first) || first.empty()) return false;
  const auto comma = first.find(',');
  if (comma == std::string_view::npos) return false;
  const int declared_cols = small_number(first.substr(0, comma));
  const int declared_rows = small_number(first.substr(comma + 1));
  if (declared_cols < 1 || declared_rows < 1) return false;
  // A declared width above sales_file_max_cols only drops the cells beyond that column.
  const int limit_cols = std::min(declared_cols, sales_file_max_cols);
  // The grid is sized by the cells the file holds, never by its declared size or its line
  // count.
  const std::size_t body = at;
  // The first pass counts the usable cells, which bounds the grid below.
  std::size_t cells = 0;
  std::string_view line;
  while (next_line(text, at, line))
    if (const CellLine c = cell_line(line, limit_cols, declared_rows);
        c.col >= 0 && !c.text.empty())
      ++cells;
  // The second pass takes the extent from the highest column and row that hold text, at least 1 by
  // 1.
  int cols = 1, rows = 1;
  for (at = body; next_line(text, at, line);) {
    const CellLine c = cell_line(line, limit_cols, declared_rows);
    if (c.col < 0 || c.text.empty()) continue;
    cols = std::max(cols, c.col + 1);
    rows = std::max(rows, c.row + 1);
  }
  // A file far sparser than any list gets no more rows than its cells could fill.
  const std::size_t most = sales_file_cells_per_line * cells + sales_file_min_cells;
  if (static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows) > most)
    rows = static_cast<int>(most / static_cast<std::size_t>(cols));
  Grid g(cols, rows);
  for (at = body; next_line(text, at, line);) {
    // This pass checks against the final, possibly capped size, so a cell past the cap, like the
    // one in the example above, is dropped.
    const CellLine c = cell_line(line, cols, rows);
    if (c.col < 0 || c.text.empty()) continue;
    std::string v = with_breaks_read(c.text);
    // A value that began with "<BR>" loses that first line end, its CR and then its LF.
    if (!v.empty() && v[0] == '\r') v.erase(0, 1);
    if (!v.empty() && v[0] == '\n') v.erase(0, 1);
    g.set_cell(c.col, c.row, std::move(v));
  }
  out = std::move(g);
  return true;
}

std::string worksheet_prologue() {
  // Built once on the first call; each call returns a copy.
  static const std::string p = build_prologue();
  return p;
}

std::string sales_worksheet(const Grid& grid, const std::vector<int>& pixel_widths) {
  std::string out = worksheet_prologue();
  const int cols = grid.col_count(), rows = grid.row_count();
  for (int c = 0; c < cols; ++c) {
    // A missing or non-positive width falls back to 100 pixels; the record takes pixels times 40,
    // capped at 0xFFFF, so 100 pixels gives 4000.
    int w =
        c < static_cast<int>(pixel_widths.size()) ? pixel_widths[static_cast<std::size_t>(c)] : 100;
    if (w <= 0) w = 100;
    record(out, 0x007D,
           u16(c) + u16(c) + u16(std::min(w * 40, 0xFFFF)) + u16(15) + u16(0) + u16(0));
  }
  // DIMENSIONS and the first ROW: the used area, so other readers size the sheet right.
  record(out, 0x0200,
         u16(0) + u16(std::min(rows, 0xFFFF)) + u16(0) + u16(std::min(cols, 0xFF)) + u16(0));
  std::string row;
  put16(row, 0);
  put16(row, 0);
  put16(row, std::min(cols, 0xFF));
  put16(row, 255);
  put16(row, 0);
  put16(row, 0);
  put32(row, 0x000F0100);
  record(out, 0x0208, row);
  // Every cell gets a LABEL, empty ones too, all with XF 21; rows past 0xFFFF and columns past
  // 0xFF are left out.
  for (int r = 0; r < rows && r <= 0xFFFF; ++r)
    for (int c = 0; c < cols && c <= 0xFF; ++c) {
      std::string text = grid.cell(c, r);
      if (text.size() > worksheet_max_text) text.resize(worksheet_max_text);
      record(out, 0x0204,
             u16(r) + u16(c) + u16(21) + u16(static_cast<unsigned>(text.size())) + text);
    }
  out += trailer();
  return out;
}

bool read_sales_worksheet(std::string_view bytes, Grid& out) {
  // A file no longer than the prologue, DIMENSIONS and ROW (14 + 20 = 34 bytes) and the trailer
  // cannot hold a single LABEL.
  if (bytes.size() <= worksheet_fixed_size) return false;
  Reader in{bytes, worksheet_prologue_size};
  unsigned type = 0;
  // After the prologue, each COLINFO leaves a 2-byte length and a 12-byte body after its type; the
  // first other type read is taken as DIMENSIONS.
  while (true) {
    if (!in.get16(type)) return false;
    if (type != 0x007D) break;
    if (!in.skip(2 + 12)) return false;
  }
  // The rest of DIMENSIONS (length 2, body 10) and the whole ROW record (type, length, body 16)
  // make 12 + 20 = 32 bytes.
  if (!in.skip(32)) return false;
  // Every cell record takes at least 12 bytes, which bounds the rows a file can name.
  const int max_rows = static_cast<int>(bytes.size() / 12) + 1;
  Grid g(worksheet_read_cols, 1);
  // The record's length field is read but not used; the text length n decides how far to move.
  while (in.get16(type) && type == 0x0204) {
    unsigned length, r, c, xf_index, n;
    if (!in.get16(length) || !in.get16(r) || !in.get16(c) || !in.get16(xf_index) || !in.get16(n))
      break;
    if (!in.has(n)) break;
    std::string text(bytes.substr(in.at, n));
    in.at += n;
    // A cell outside the read columns or past max_rows is skipped only after its text is consumed,
    // so the next record still lines up.
    if (static_cast<int>(c) >= worksheet_read_cols || static_cast<int>(r) >= max_rows) continue;
    if (static_cast<int>(r) >= g.row_count()) g.set_row_count(static_cast<int>(r) + 1);
    g.set_cell(static_cast<int>(c), static_cast<int>(r), std::move(text));
  }
  // Reaching the trailer or a cut record ends reading, still returning true with the cells
  // gathered so far.
  out = std::move(g);
  return true;
}

namespace {
// The whole file when it holds at most `limit` bytes; a larger one is not read.
bool read_file_at_most(const std::string& path, std::size_t limit, std::string& bytes) {
  // Opened at the end so tellg gives the size before anything is read; an oversized file is
  // refused before any buffer is allocated.
  std::ifstream in(path_to_os(path), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<std::uintmax_t>(size) > limit) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(bytes.data(), size);
  // A short read counts as failure.
  return in.gcount() == size;
}
}  // namespace

bool read_sales_file(const std::string& file_name, Grid& out) {
  if (file_name.size() < 4) return false;
  // The extension is compared in lower case, so ".XLS" reads as a worksheet; names shorter than
  // four characters were refused above.
  const std::string ext = lower_cp1252(file_name.substr(file_name.size() - 4));
  std::string bytes;
  if (ext != ".xls" && ext != ".vks" && ext != ".vko") return false;
  if (!read_file_at_most(file_name, sales_file_max_bytes, bytes)) return false;
  if (ext == ".xls") return read_sales_worksheet(bytes, out);
  return read_sales_text_list(bytes, out);
}
