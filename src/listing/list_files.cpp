/*
 * Reads and writes listing grids as cell lists and CSV, and writes them as an HTML table. A cell
 * list starts with "cols,rows", then holds one "col,row,text" line per non-empty cell, with line
 * breaks written as <RV>. CSV text is split into records, and semicolon lists and book catalogue
 * exports are converted. Both loaders match each file column to the grid column with the same
 * header after header_alias, converting Alv and Tila values, and for CSV also payment, delivery
 * and condition values. prepare_opened_rows then fills in defaults, postal codes and picture
 * paths.
 */
#include "listing/list_files.h"

#include <map>
#include <utility>
#include <vector>

#include "listing/listing_row.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {

// A cell list may declare more rows than any queue has; beyond this it is not ours, and
// taking the count at its word would only exhaust memory.
constexpr int max_list_rows = 100000;

// A CR LF pair becomes one <RV>, and a lone CR or LF one each: "a\r\nb\nc" gives "a<RV>b<RV>c".
// Loading turns every <RV> back into CR LF.
std::string escape_breaks(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
      out += "<RV>";
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += "<RV>";
    } else {
      out += c;
    }
  }
  return out;
}

// The search continues after the inserted text, so a replacement that contains from is not
// replaced again.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// Lines ended by CR LF, LF or CR; a final line end adds no empty line.
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Elsewhere kokonaisluvuksi's -1 is read as not a number, so the text "-1" itself is accepted
// separately.
bool is_integer(const std::string& text) { return kokonaisluvuksi(text) != -1 || text == "-1"; }

// Matches row 0 exactly and case-sensitively; the first matching column wins, and -1 means none.
int find_header(const Grid& grid, const std::string& header) {
  for (int c = 0; c < grid.col_count(); ++c)
    if (grid.cell(c, 0) == header) return c;
  return -1;
}

// "Alv" may carry the margin-tax flag after a "/": "24/1".
void put_alv(Grid& grid, int col, int row, std::string value) {
  const auto slash = value.find('/');
  if (slash != std::string::npos) {
    // Only a '1' right after the slash sets the margin-tax column, and only if the grid has one.
    // The slash and what follows are dropped either way: "24/1" stores "24" plus a "1", while
    // "24/0" stores only "24".
    if (slash + 1 < value.size() && value[slash + 1] == '1') {
      const int margin = find_header(grid, listing_headers[col::Marginaalivero]);
      if (margin >= 0) grid.set_cell(margin, row, "1");
    }
    value.erase(slash);
  }
  grid.set_cell(col, row, std::move(value));
}

// Ragged rows of text: the temporary grid of the CSV reader. A record may have any number
// of fields, so rows are not padded to the widest one.
struct RaggedGrid {
  std::vector<std::vector<std::string>> rows;
  std::size_t width = 0;
  // Reading past the rows, or past the end of a short row, gives an empty string.
  const std::string& get(std::size_t c, std::size_t r) const {
    static const std::string none;
    return r < rows.size() && c < rows[r].size() ? rows[r][c] : none;
  }
  // Writing past the last row is ignored, and a short row grows to reach the column; width is not
  // updated here, the CSV reader keeps it.
  void set(std::size_t c, std::size_t r, std::string text) {
    if (r >= rows.size()) return;
    if (c >= rows[r].size()) rows[r].resize(c + 1);
    rows[r][c] = std::move(text);
  }
};

// NUL is not a blank; split_fields cuts the record at the first NUL instead.
bool is_blank(char c) { return c >= 1 && c <= 32; }

// The comma-text rules: quoted fields with doubled quotes, unquoted ones ended by "," or
// any character up to the blank; a NUL ends the text as it ends a C string.
std::vector<std::string> split_fields(std::string_view record) {
  // Example: the record  "a ""b""", c d,  gives the fields a "b", c, d and a final empty one. A
  // blank ends an unquoted field, and a comma at the very end adds an empty field. A quoted field
  // without a closing quote takes the rest of the record.
  if (auto nul = record.find('\0'); nul != std::string_view::npos) record = record.substr(0, nul);
  std::vector<std::string> fields;
  std::size_t p = 0;
  const std::size_t n = record.size();
  while (p < n && is_blank(record[p])) ++p;
  while (p < n) {
    std::string field;
    if (record[p] == '"') {
      ++p;
      while (p < n) {
        if (record[p] == '"') {
          if (p + 1 < n && record[p + 1] == '"') {
            field += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field += record[p++];
      }
    } else {
      const std::size_t start = p;
      while (p<n&& static_cast<unsigned char>(record[p])> ' ' && record[p] != ',') ++p;
      field.assign(record.substr(start, p - start));
    }
    fields.push_back(std::move(field));
    while (p < n && is_blank(record[p])) ++p;
    if (p < n && record[p] == ',') {
      if (p + 1 == n) fields.emplace_back();
      do ++p;
      while (p < n && is_blank(record[p]));
    }
  }
  return fields;
}

// An integer passes unchanged. Otherwise six flags are set from keywords in any case: "Tilisiirto
// tai kateinen" gives "101000".
std::string payment_flags(const std::string& value) {
  if (is_integer(value)) return value;
  const std::string lower = lower_cp1252(value);
  std::string flags = "000000";
  if (contains(lower, "tilisiirto")) flags[0] = '1';
  if (contains(lower, "k\xe4teinen") || contains(lower, "kateinen")) flags[2] = '1';
  if (contains(lower, "mobile pay")) flags[5] = '1';
  return flags;
}

// Same rule with five flags: "Posti tai nouto" gives "10100".
std::string delivery_flags(const std::string& value) {
  if (is_integer(value)) return value;
  const std::string lower = lower_cp1252(value);
  std::string flags = "00000";
  if (contains(lower, "posti") || contains(lower, "toimitus")) flags[0] = '1';
  if (contains(lower, "nouto")) flags[2] = '1';
  return flags;
}

// Later matches override earlier ones, so "Kuin uusi" gives "2" although it also contains "uusi".
// Text matching no keyword is kept as it is.
std::string condition_code(const std::string& value) {
  const std::string lower = lower_cp1252(value);
  std::string out = value;
  if (contains(lower, "uusi")) out = "1";
  if (contains(lower, "kuin uusi")) out = "2";
  if (contains(lower, "hyva") || contains(lower, "hyv\xe4")) out = "3";
  if (contains(lower, "tyydyttava") || contains(lower, "tyydytt\xe4v\xe4")) out = "4";
  if (contains(lower, "heikko")) out = "5";
  return out;
}

// The book catalogue's columns turned into listing columns, with the book's facts put in
// front of the description.
void convert_book_rows(RaggedGrid& t) {
  // Header cells are renamed in place first, so the value rules below see the listing names in
  // lower case; for example, "hinta" is then handled as "osta heti".
  static const std::pair<const char*, const char*> renames[] = {
      {"kuvatieto", "Image"},     {"nimi", "Kohteen nimi"}, {"hinta", "Osta heti"},
      {"muuta", "Kuvaus"},        {"kunto", "Kunto"},       {"maara", "Kpl"},
      {"suositus", "Alv"},        {"y_id", "Maksutavat"},   {"t_id", "Toimitustavat"},
      {"ynimi", "Toimitusehdot"}, {"hylly", "Osaston ID"},  {"pvm", "Osasto"}};
  for (std::size_t c = 0; c < t.width; ++c) {
    const std::string lower = lower_cp1252(t.get(c, 0));
    for (const auto& [from, to] : renames)
      if (lower == from) t.set(c, 0, to);
  }
  static const std::pair<const char*, const char*> labelled[] = {
      {"tekija", "Tekij\xe4:"}, {"kustantaja", "Kustantaja:"},
      {"isbn", "ISBN:"},        {"painovuosi", "Painovuosi:"},
      {"painos", "Painos:"},    {"sivum", "Sivum\xe4\xe4r\xe4:"},
      {"kieli", "Kieli:"}};
  static const std::pair<const char*, const char*> fixed[] = {
      {"alv", "10"},
      {"maksutavat", "Tilisiirto"},
      {"toimitusehdot", "Ostaja maksaa postikulut"},
      {"toimitustavat", "Posti"},
      {"osaston id", "684"},
      {"osasto", "Muut tietokirjat"}};
  // prefix collects each row's labelled facts. Columns are walked left to right, so only fact
  // columns to the left of the description column reach it.
  std::vector<std::string> prefix(t.rows.size());
  for (std::size_t c = 0; c < t.width; ++c) {
    const std::string header = lower_cp1252(t.get(c, 0));
    for (std::size_t r = 1; r < t.rows.size(); ++r) {
      std::string v = t.get(c, r);
      if (header == "osta heti") {
        auto p = v.find(',');
        if (p == std::string::npos) p = v.find('.');
        // A price keeps two digits after its first comma or point: "12,500" becomes "12,50", and
        // "12,5" stays as it is.
        if (p != std::string::npos && p + 3 < v.size()) t.set(c, r, v.substr(0, p + 3));
        continue;
      }
      if (header == "kunto") {
        // Every k or K is removed before condition_code reads the value in load_csv.
        std::erase_if(v, [](char ch) { return ch == 'k' || ch == 'K'; });
        t.set(c, r, v);
        continue;
      }
      if (header == "kuvaus") {
        t.set(c, r, prefix[r] + v);
        continue;
      }
      if (header == "sidonta") {
        if (!v.empty()) prefix[r] += v + "<br> ";
        continue;
      }
      // Fixed columns get the same value on every data row, whatever the catalogue held.
      for (const auto& [name, value] : fixed)
        if (header == name) t.set(c, r, value);
      // Each non-empty fact adds its label, the value and "<br> " to the row's prefix.
      for (const auto& [name, label] : labelled)
        if (header == name && !v.empty()) prefix[r] += std::string(label) + v + "<br> ";
    }
  }
}

// Returns the last four characters in lower case, so ".CSV" becomes ".csv"; names shorter than
// four characters give an empty string.
std::string lower_ext(const std::string& file_name) {
  return file_name.size() >= 4 ? lower_cp1252(file_name.substr(file_name.size() - 4)) : "";
}

}  // namespace

// The match is case-insensitive; a header with no alias comes back unchanged, in its own case.
std::string header_alias(const std::string& header) {
  static const std::pair<const char*, const char*> aliases[] = {
      {"myyntierien m\xe4\xe4r\xe4", "Kpl"},
      {"kuntoluokitus", "Kunto"},
      {"toimitus kulut", "Kulut"},
      {"toimitus", "Kulut"},
      {"ilmoita", "Valitse"},
      {"minimikorotus", "Korotus"},
      {"kauppatapa", "Tyyli"}};
  const std::string lower = lower_cp1252(header);
  for (const auto& [from, to] : aliases)
    if (lower == from) return to;
  return header;
}

// Only these states survive loading; any other Tila value is cleared.
bool is_kept_state(const std::string& tila) {
  // "AU 3": the marketplace still relists it; the count stays with the protection.
  if (tila.rfind("AU ", 0) == 0) return true;
  for (const char* s : {"OK", "AU", "Virhe!", "Osasto virhe!", "Kuva virhe!", "Lukuvirhe"})
    if (tila == s) return true;
  return false;
}

// Example: a 12-column, 3-row grid whose only text is "a\nb" at column 1, row 2 gives "12,3" and
// then "1,2,a<RV>b", each line ended by CR LF.
std::string cell_list_text(const Grid& grid) {
  std::string out =
      std::to_string(grid.col_count()) + "," + std::to_string(grid.row_count()) + "\r\n";
  for (int r = 0; r < grid.row_count(); ++r)
    for (int c = 0; c < grid.col_count(); ++c) {
      const std::string& text = grid.cell(c, r);
      if (text.empty()) continue;
      out += escape_breaks(std::to_string(c) + "," + std::to_string(r) + "," + text);
      out += "\r\n";
    }
  return out;
}

bool SimplSaveToFile(const Grid& grid, const std::string& file_name) {
  return write_file_atomic(file_name, cell_list_text(grid));
}

bool load_cell_list(Grid& grid, std::string_view text, std::string& error) {
  const std::vector<std::string> lines = split_lines(text);
  // Every early false reports wrong_type_text; the error is cleared only once all lines have
  // passed.
  error = wrong_type_text;
  if (lines.empty()) return false;
  const std::string& first = lines[0];
  const auto comma = first.find(',');
  // The comma must be the third character, so the column count has exactly two digits. "12,3"
  // gives 12 columns and 3 rows, "9,3" is rejected, and so is any count under 10.
  if (comma != 2) return false;
  const int cols = kokonaisluvuksi(first.substr(0, 2));
  const int rows = kokonaisluvuksi(first.substr(3));
  if (cols < 10 || rows < 0 || rows > max_list_rows) return false;

  // Every line is checked before anything is copied, so a damaged file leaves the grid as
  // it was.
  std::map<std::pair<int, int>, std::string> cells;  // (col, row) -> text
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;  // a blank line, e.g. one an editor added at the end
    const auto c1 = line.find(',');
    if (c1 == std::string::npos) return false;
    const auto c2 = line.find(',', c1 + 1);
    // The row number runs to the second comma, or to the line end when there is none; in that case
    // the cell is empty.
    const int c = kokonaisluvuksi(line.substr(0, c1));
    const int r = kokonaisluvuksi(
        line.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1));
    // A coordinate that is not a number rejects the whole file, while a number outside the
    // declared size only skips its line. For a repeated coordinate, the last text is kept.
    if (c == -1 || r == -1) return false;
    if (c < 0 || r < 0 || c >= cols || r >= rows) continue;  // outside the declared size
    std::string cell = c2 == std::string::npos ? std::string() : line.substr(c2 + 1);
    replace_all(cell, "<RV>", "\r\n");
    cells[{c, r}] = std::move(cell);
  }
  error.clear();

  auto at = [&cells](int c, int r) -> std::string {
    auto it = cells.find({c, r});
    return it == cells.end() ? std::string() : it->second;
  };
  // The grid gets at least two rows, the header and one data row, even when the list declares
  // fewer.
  grid.set_row_count(std::max(rows, 2));
  for (int c = 0; c < cols; ++c) {
    // Headers are matched exactly after aliasing, unlike load_csv, which compares them in lower
    // case. A header found in several grid columns fills each of them.
    const std::string header = header_alias(at(c, 0));
    if (header.empty()) continue;
    for (int t = 0; t < grid.col_count(); ++t) {
      if (grid.cell(t, 0) != header) continue;
      for (int r = 1; r < rows; ++r) {
        std::string v = at(c, r);
        if (header == "Alv")
          put_alv(grid, t, r, std::move(v));
        else if (header == "Tila")
          grid.set_cell(t, r, is_kept_state(v) ? v : std::string());
        else
          grid.set_cell(t, r, std::move(v));
      }
    }
  }
  return true;
}

bool SimplLoadFromFile(Grid& grid, const std::string& file_name, std::string& error) {
  std::string text;
  if (!read_file(file_name, text)) {
    error = "Tiedostoa ei voitu lukea!";
    return false;
  }
  return load_cell_list(grid, text, error);
}

// Fields containing a comma, a quote or any byte from 1 to 32 are quoted, with inner quotes
// doubled: say "hi" becomes "say ""hi""". Every row, the header included, ends in CR LF.
std::string csv_text(const Grid& grid) {
  std::string out;
  for (int r = 0; r < grid.row_count(); ++r) {
    for (int c = 0; c < grid.col_count(); ++c) {
      if (c) out += ',';
      const std::string& v = grid.cell(c, r);
      bool quote = false;
      for (char ch : v)
        if (ch == ',' || ch == '"' || is_blank(ch)) quote = true;
      if (!quote) {
        out += v;
        continue;
      }
      out += '"';
      for (char ch : v) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

bool SaveToCSV(const Grid& grid, const std::string& file_name) {
  return write_file_atomic(file_name, csv_text(grid));
}

bool load_csv(Grid& grid, std::string_view text, bool& book_import) {
  const std::vector<std::string> lines = split_lines(korjaaaakkoset(text));
  book_import = false;
  // Both formats are decided from the first line alone. A book export names "sivum" and "sidonta";
  // a semicolon list has ";" between quoted fields.
  bool semicolons = false;
  if (!lines.empty()) {
    const std::string first = lower_cp1252(lines[0]);
    book_import = contains(first, "sivum") && contains(first, "sidonta");
    semicolons = contains(first, "\";\"");
  }

  RaggedGrid t;
  std::string buffer;
  std::size_t quotes = 0;  // in the buffer; each line is counted once as it comes
  for (const std::string& line : lines) {
    const std::size_t joined = buffer.size();
    buffer += line;  // a line break inside a quoted field is lost
    if (semicolons) {
      // Only the new line and the two characters before it can hold a new separator.
      std::size_t pos = joined >= 2 ? joined - 2 : 0;
      while ((pos = buffer.find("\";\"", pos)) != std::string::npos) {
        buffer[pos + 1] = ',';
        pos += 3;
      }
      // A trailing semicolon after the last field is dropped; otherwise split_fields would read it
      // as one more field.
      if (!buffer.empty() && buffer.back() == ';') buffer.pop_back();
    }
    quotes += static_cast<std::size_t>(std::count(line.begin(), line.end(), '"'));
    // An odd quote count means a quoted field is still open, so the next line joins the same
    // record. Doubled quotes add two and keep the count even. For example, a line holding "a and a
    // next line holding b",c form one record with the fields ab and c.
    if (quotes % 2) continue;
    t.rows.push_back(split_fields(buffer));
    t.width = std::max(t.width, t.rows.back().size());
    buffer.clear();
    quotes = 0;
  }
  // The file ends inside a quoted field: not a list this program can read.
  if (!buffer.empty()) return false;

  // This is reached only when every record closed, so the early return above leaves the grid
  // untouched. The grid gets one row per record, header included, and at least two.
  grid.set_row_count(std::max<int>(static_cast<int>(t.rows.size()), 2));
  if (book_import) convert_book_rows(t);
  // Aliasing runs after the book conversion, so renamed catalogue headers are aliased too.
  for (std::size_t c = 0; c < t.width; ++c) t.set(c, 0, header_alias(t.get(c, 0)));

  for (std::size_t c = 0; c < t.width; ++c) {
    const std::string header = lower_cp1252(t.get(c, 0));
    if (header.empty()) continue;
    for (int target = 0; target < grid.col_count(); ++target) {
      // Headers are compared in lower case, so "KPL" in the file fills the grid's "Kpl" column.
      if (lower_cp1252(grid.cell(target, 0)) != header) continue;
      for (std::size_t r = 1; r < t.rows.size(); ++r) {
        const int row = static_cast<int>(r);
        std::string v = t.get(c, r);
        if (header == "alv")
          put_alv(grid, target, row, std::move(v));
        else if (header == "tila")
          grid.set_cell(target, row, is_kept_state(v) ? v : std::string());
        else if (header == "maksutavat")
          grid.set_cell(target, row, payment_flags(v));
        else if (header == "toimitustavat")
          grid.set_cell(target, row, delivery_flags(v));
        else if (header == "kunto")
          grid.set_cell(target, row, condition_code(v));
        else
          grid.set_cell(target, row, std::move(v));
      }
    }
  }
  return true;
}

bool csvLoadFromFile(Grid& grid, const std::string& file_name, bool& book_import) {
  std::string text;
  book_import = false;
  if (!read_file(file_name, text)) return false;
  return load_csv(grid, text, book_import);
}

bool load_list_file(Grid& grid, const std::string& file_name, bool& book_import,
                    std::string& error) {
  book_import = false;
  error.clear();
  // Only a ".csv" ending, in any case, is read as CSV; every other file is taken as a cell list. A
  // CSV that fails to parse reports wrong_type_text.
  if (lower_ext(file_name) == ".csv") {
    std::string text;
    if (!read_file(file_name, text)) {
      error = "Tiedostoa ei voitu lukea!";
      return false;
    }
    if (load_csv(grid, text, book_import)) return true;
    error = wrong_type_text;
    return false;
  }
  return SimplLoadFromFile(grid, file_name, error);
}

std::string CreateHTML(const Grid& grid) {
  std::string out =
      "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; "
      "charset=windows-1252\">\r\n<TITLE></TITLE>\r\n</HEAD>\r\n<BODY>\r\n"
      "<TABLE BORDER=1 CELLPADDING=1 CELLSPACING=0>\r\n";
  // When the first header is "Nro", each data row shows its row number in that column, "1." for
  // row 1, in place of the cell text.
  const bool numbered = grid.cell(0, 0) == "Nro";
  for (int r = 0; r < grid.row_count(); ++r) {
    out += "<TR>\r\n";
    for (int c = 0; c < grid.col_count(); ++c) {
      if (c == 0 && r > 0 && numbered) {
        out += "<TD><P ALIGN=LEFT>" + std::to_string(r) + ".</P></TD>\r\n";
        continue;
      }
      const std::string& v = grid.cell(c, r);
      // An empty cell, or one holding a single space, is written as <BR>.
      out += "<TD><P ALIGN=LEFT>" + (v.empty() || v == " " ? std::string("<BR>") : v) +
             "</P></TD>\r\n";
    }
    out += "</TR>\r\n";
  }
  out += "</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
  return out;
}

// The pictures folder of the data folder a list file lies in: "ilmoitustenkuvat" beside
// its "kohdelistat" folder; empty when the list lies elsewhere.
static std::string pictures_beside(const std::string& list_file) {
  // The separator at the end of the folder is taken off to get the folder's own name: a list in
  // ".../data/kohdelistat/" leads to ".../data/ilmoitustenkuvat/".
  std::string folder = folder_of(list_file);
  if (folder.empty()) return {};
  folder.pop_back();
  if (lower_cp1252(file_name_of(folder)) != "kohdelistat") return {};
  return folder_of(folder) + "ilmoitustenkuvat/";
}

void prepare_opened_rows(Grid& grid, const std::string& data_folder, bool book_import,
                         const PostalCodeQuestion& ask_postal_code, const std::string& list_file) {
  const std::string pictures = data_folder + "ilmoitustenkuvat";
  // A list carried to another disk with its pictures finds them there.
  const std::string carried = pictures_beside(list_file);
  // "00000" marks the question as not yet asked; it is asked at the first book row with no postal
  // code. An answer that is not five characters forming a number is stored as empty, and the
  // question is not asked again. An answer of "00000" brings the question back on the next such
  // row.
  std::string postal_code = "00000";  // not asked yet
  for (int r = 1; r < grid.row_count(); ++r) {
    if (book_import && grid.cell(col::Postinumero, r).empty()) {
      if (postal_code == "00000") {
        std::string answer = ask_postal_code ? ask_postal_code() : std::string();
        if (answer.size() != 5 || kokonaisluvuksi(answer) < 0) answer.clear();
        postal_code = answer;
      }
      grid.set_cell(col::Postinumero, r, postal_code);
    }

    PictureSlots slots = split_slots(grid.cell(col::Image, r));
    for (std::string& slot : slots) {
      if (slot.empty()) continue;
      // A picture not found under the data folder is looked for by file name in the folder beside
      // the list; a picture found in neither place empties its slot.
      std::string found = palautakuvatiedosto(pictures, slot, data_folder);
      if (found.empty() && !carried.empty() && file_exists(carried + file_name_of(slot)))
        found = carried + file_name_of(slot);
      slot = found;
    }
    grid.set_cell(col::Image, r, merge_slots(slots));

    // An empty Tyyli is derived from the row: "1" with no buy-now price, "3" with one, and "2"
    // when a raise is also set.
    if (grid.cell(col::Tyyli, r).empty()) {
      std::string style = "1";
      if (!grid.cell(col::OstaHeti, r).empty()) style = "3";
      if (!grid.cell(col::OstaHeti, r).empty() && !grid.cell(col::Korotus, r).empty()) style = "2";
      grid.set_cell(col::Tyyli, r, style);
    }
    if (grid.cell(col::Kpl, r).empty()) grid.set_cell(col::Kpl, r, "1");
    if (grid.cell(col::Aukioloaika, r).empty()) grid.set_cell(col::Aukioloaika, r, "7");
  }
}
