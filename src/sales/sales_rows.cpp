/*
 * Row-level helpers for the deal rows of a master Grid: prices parsed into cents and formatted
 * back, contact texts split into capitalised fields, closing-date texts turned into keys for
 * filtering and sorting, and HTML label sheets. fill_view copies the rows that passes_filter
 * accepts into a view, recording each row's master index, while sort_sales_rows reorders the
 * master in place. The label pages share one HTML start, break and end, and buyer labels take
 * their lines from contact_fields.
 */
#include "sales/sales_rows.h"

#include <algorithm>
#include <numeric>

#include "util/helpers.h"
#include "util/text.h"

using namespace sales;

// Takes the text up to the first '/', drops spaces and tabs and lowers it, so "AB 12/x" and "ab12"
// give the same key.
std::string buyer_key(std::string_view tunnus) {
  std::string out;
  for (char c : tunnus) {
    if (c == '/') break;
    if (c != ' ' && c != '\t') out += c;
  }
  return lower_cp1252(out);
}

// A single space counts as unset, as an empty cell does.
bool mark_set(std::string_view mark) { return !mark.empty() && mark != " "; }

// Only digits with an optional '.' and more digits are accepted; anything else, a comma decimal
// included, or no digit at all gives 0. The third decimal rounds half up and later ones are
// ignored: "12.345" gives 1200 + 30 + 4 + 1 = 1235, ".5" gives 50. A whole part past 100000000000
// also gives 0, keeping whole * 100 inside int64.
std::int64_t cents_of(std::string_view price) {
  std::size_t i = 0;
  std::int64_t whole = 0;
  bool digits = false;
  while (i < price.size() && price[i] >= '0' && price[i] <= '9') {
    if (whole > 100000000000LL) return 0;
    whole = whole * 10 + (price[i] - '0');
    ++i;
    digits = true;
  }
  int fraction[3] = {0, 0, 0};
  if (i < price.size() && price[i] == '.') {
    ++i;
    for (int k = 0; i < price.size() && price[i] >= '0' && price[i] <= '9'; ++i, ++k) {
      if (k < 3) fraction[k] = price[i] - '0';
      digits = true;
    }
  }
  if (!digits || i != price.size()) return 0;
  return whole * 100 + fraction[0] * 10 + fraction[1] + (fraction[2] >= 5 ? 1 : 0);
}

std::string cents_text(std::int64_t cents) {
  const bool negative = cents < 0;
  std::string s = std::to_string(negative ? -cents : cents);
  // Padding to three digits leaves one whole digit: 5 gives "0.05", -123 gives "-1.23".
  if (s.size() < 3) s = std::string(3 - s.size(), '0') + s;
  s = s.substr(0, s.size() - 2) + "." + s.substr(s.size() - 2);
  return negative ? "-" + s : s;
}

std::string cents_shortest(std::int64_t cents) {
  std::string s = cents_text(cents);
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string capitalize_contact(std::string_view text) {
  std::string s(text);
  // Capitalises the first character and each one after a space or LF, one byte at a time; the i +
  // 2 bound leaves the last two characters alone, which capital works around by appending CR LF.
  for (std::size_t i = 0; i + 2 < s.size(); ++i)
    if (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\n') s[i] = upper_cp1252(s.substr(i, 1))[0];
  std::size_t p;
  while ((p = s.find("  ")) != std::string::npos) s.erase(p, 1);
  return s;
}

namespace {
// The lines of a text split at CR LF (or a lone LF or CR); an empty line is kept.
std::vector<std::string> raw_lines(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A last line without an ending is kept only when not empty, so a text ending in CR LF gives no
  // extra empty line.
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string trimmed(const std::string& s) {
  // Only spaces are trimmed, not tabs.
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Capitalised as the contact text is, for one field.
std::string capital(const std::string& field) {
  // The appended CR LF takes the two characters that capitalize_contact leaves alone, so the
  // field's own last characters are capitalised too; resize then removes it.
  std::string s = capitalize_contact(field + "\r\n");
  s.resize(s.size() - 2);
  return trimmed(s);
}
}  // namespace

ContactFields contact_fields(std::string_view contact) {
  const std::vector<std::string> lines = raw_lines(contact);
  auto at = [&](std::size_t i) { return i < lines.size() ? lines[i] : std::string(); };
  ContactFields f;
  // First line the name, then email, street, town and mobile; a missing line gives an empty field,
  // and email and mobile keep their case.
  f.name = capital(at(0));
  f.email = trimmed(at(1));
  f.street = capital(at(2));
  f.town = capital(at(3));
  f.mobile = trimmed(at(4));
  return f;
}

std::vector<std::string> address_lines(const ContactFields& f) {
  std::vector<std::string> out;
  for (const std::string* s : {&f.name, &f.street, &f.town})
    if (!s->empty()) out.push_back(*s);
  return out;
}

std::string contact_memo_text(std::string_view contact) {
  const ContactFields f = contact_fields(contact);
  std::string out;
  for (const std::string* s : {&f.name, &f.email, &f.street, &f.town, &f.mobile})
    if (s->size() >= 2) out += *s + "\r\n";
  return out;
}

int closing_date_key(std::string_view closing) {
  // Expects "dd.mm.yyyy" and at least one more character, with the separators unchecked; a
  // non-digit in any date position gives -1. The key year * 10000 + month * 100 + day compares in
  // calendar order.
  if (closing.size() <= 10) return -1;
  auto number = [&](std::size_t from, std::size_t n) {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (closing[i] < '0' || closing[i] > '9') return -1;
      v = v * 10 + (closing[i] - '0');
    }
    return v;
  };
  const int d = number(0, 2), m = number(3, 2), y = number(6, 4);
  if (d < 0 || m < 0 || y < 0) return -1;
  return y * 10000 + m * 100 + d;
}

bool passes_filter(const Grid& master, int row, const SalesFilter& f) {
  const bool paid = mark_set(master.cell(Maksettu, row));
  const bool sent = mark_set(master.cell(Lahetetty, row));
  // show 1 hides paid rows, 2 hides sent rows, 3 keeps only rows paid and not yet sent, and any
  // other value keeps all.
  switch (f.show) {
    case 1:
      if (paid) return false;
      break;
    case 2:
      if (sent) return false;
      break;
    case 3:
      if (!paid || sent) return false;
      break;
    default:
      break;
  }
  const int key = closing_date_key(master.cell(Sulkeutunut, row));
  // A row with an unreadable closing date never passes; from and to are inclusive keys.
  return key >= 0 && f.from <= key && key <= f.to;
}

void fill_view(const Grid& master, Grid& view, const SalesFilter& f) {
  std::vector<int> rows;
  // Row 0 of the master is its header and is never copied.
  for (int r = 1; r < master.row_count(); ++r)
    if (passes_filter(master, r, f)) rows.push_back(r);
  view.set_row_count(1);
  // The view always has its header and at least one body row, left empty when no row passes.
  view.set_row_count(std::max(static_cast<int>(rows.size()) + 1, 2));
  int v = 1;
  for (int r : rows) {
    for (int c = 0; c < sales::Count; ++c) view.set_cell(c, v, master.cell(c, r));
    // Each view row records, as decimal text, the master row it came from.
    view.set_cell(sales::master_row, v, std::to_string(r));
    ++v;
  }
}

namespace {
std::string closing_sort_key(const std::string& t) {
  if (t.empty()) return {};
  // Two-digit year, month, day, hour, minute, second.
  std::string k;
  // Reorders "dd.mm.yyyy hh:mm:ss" into two-digit year, month, day and time, so keys sort by time
  // within one century; parts past a short text are left out.
  for (auto [from, n] : {std::pair{8, 2}, std::pair{3, 2}, std::pair{0, 2}, std::pair{11, 2},
                         std::pair{14, 2}, std::pair{17, 2}}) {
    const std::size_t f = static_cast<std::size_t>(from);
    k += f < t.size() ? t.substr(f, static_cast<std::size_t>(n)) : std::string();
  }
  return k;
}
}  // namespace

void sort_sales_rows(Grid& master, int column, bool ascending) {
  const int n = master.row_count();
  // Fewer than two body rows need no sort.
  if (n < 3) return;
  struct Key {
    bool barrier = false;
    std::int64_t number = 0;
    std::string text;
  };
  std::vector<Key> keys(static_cast<std::size_t>(n));
  for (int r = 1; r < n; ++r) {
    Key& k = keys[static_cast<std::size_t>(r)];
    const std::string& cell = master.cell(column, r);
    if (column == Hinta) {
      // Empty prices, and prices desimaaliluvuksi gives a negative value for, are barriers, as
      // empty keys are in other columns; barriers never move and each run between them is sorted
      // on its own.
      k.barrier = cell.empty() || desimaaliluvuksi(cell) < 0;
      k.number = cents_of(cell);
    } else {
      k.text = column == Sulkeutunut ? closing_sort_key(cell) : lower_cp1252(cell);
      k.barrier = k.text.empty();
    }
  }
  auto less = [&](int a, int b) {
    const Key &x = keys[static_cast<std::size_t>(a)], &y = keys[static_cast<std::size_t>(b)];
    if (column == Hinta) return ascending ? x.number < y.number : x.number > y.number;
    return ascending ? x.text < y.text : x.text > y.text;
  };
  std::vector<std::vector<std::string>> moved;
  int start = 1;
  while (start < n) {
    if (keys[static_cast<std::size_t>(start)].barrier) {
      ++start;
      continue;
    }
    int end = start;
    while (end < n && !keys[static_cast<std::size_t>(end)].barrier) ++end;
    std::vector<int> order(static_cast<std::size_t>(end - start));
    std::iota(order.begin(), order.end(), start);
    // stable_sort keeps rows with equal keys in their present order.
    std::stable_sort(order.begin(), order.end(), less);
    moved.clear();
    // The run's rows are copied out first because the loop below overwrites the rows the sorted
    // order reads from.
    for (int r : order) moved.push_back(master.row(r));
    for (int i = start; i < end; ++i) {
      std::vector<std::string>& row = master.row(i);
      const std::vector<std::string>& from = moved[static_cast<std::size_t>(i - start)];
      // Column 0 stays with its position.
      for (std::size_t c = 1; c < row.size() && c < from.size(); ++c) row[c] = from[c];
    }
    start = end;
  }
}

std::string fill_message(std::string_view templ, const MessageValues& v) {
  const std::pair<const char*, const std::string*> table[] = {
      {"%pk%", &v.pk},   {"%tn%", &v.tn},       {"%lm%", &v.lm},
      {"%ko%", &v.ko},   {"%os%", &v.os},       {"%kn%", &v.kn},
      {"%sum%", &v.sum}, {"%total%", &v.total}, {"%yht%", &v.total}};
  // Placeholders match in any case through the lowered copy, tried at each '%' in table order;
  // "%total%" and "%yht%" both give total. An unknown '%' is copied as is, and inserted values are
  // not scanned again.
  const std::string lower = lower_cp1252(templ);
  std::string out;
  std::size_t i = 0;
  while (i < templ.size()) {
    bool replaced = false;
    if (templ[i] == '%')
      for (const auto& [name, value] : table) {
        const std::string_view key(name);
        if (lower.compare(i, key.size(), key) == 0) {
          out += *value;
          i += key.size();
          replaced = true;
          break;
        }
      }
    if (!replaced) out += templ[i++];
  }
  return out;
}

std::string label_page_start(int row_height_mm) {
  // A cell grows with its text, so the height and the clipping are on the label's own block;
  // collapsed borders leave no spacing to add up down the page.
  const std::string height = std::to_string(row_height_mm) + "mm";
  // Each TABLE breaks the page after it, except the last, so a page break is a new table and no
  // blank page follows the end.
  return "<HTML>\r\n<HEAD>\r\n<META HTTP-EQUIV=\"CONTENT-TYPE\" CONTENT=\"text/html; "
         "charset=windows-1252\">\r\n<TITLE></TITLE>\r\n"
         "<STYLE>@page{size:A4;margin:10mm}"
         "BODY{margin:0}"
         "TABLE{width:100%;table-layout:fixed;border-collapse:collapse;"
         "break-after:page;page-break-after:always}"
         "TABLE:last-of-type{break-after:auto;page-break-after:auto}"
         "TR{break-inside:avoid;page-break-inside:avoid}"
         "TD{vertical-align:top;padding:0}"
         "P{margin:0;padding:1mm 3mm;box-sizing:border-box;height:" +
         height +
         ";overflow:hidden;overflow-wrap:anywhere}</STYLE>\r\n"
         "</HEAD>\r\n<BODY>\r\n"
         "<TABLE BORDER=0 CELLPADDING=2 CELLSPACING=2>\r\n";
}

std::string label_page_break() {
  return "</TABLE>\r\n<TABLE BORDER=0 CELLPADDING=2 CELLSPACING=2>\r\n";
}

std::string label_page_end() { return "</TABLE>\r\n</BODY>\r\n</HTML>\r\n"; }

std::string buyer_labels_html(const std::vector<std::string>& contacts) {
  // Three across and eight down: the common A4 sheet of 70 x 37 mm labels, in the 277 mm
  // between the page's margins with room to spare for a printer's wider ones.
  const int per_page = 3 * 8;
  // Labels fill rows of three, with 33 mm blocks; every 24th label closes the table, which starts
  // a new page.
  std::string out = label_page_start(33);
  int k = 0;
  for (const std::string& contact : contacts) {
    std::string text;
    for (const std::string& line : address_lines(contact_fields(contact)))
      text += html_escape(line) + "<BR>";
    if (k > 0 && k % per_page == 0) out += label_page_break();
    if (k % 3 == 0) out += "<TR>\r\n";
    out += "<TD><P ALIGN=\"LEFT\" style=\"font-size:22px\">" + text + "</P></TD>\r\n";
    if (k % 3 == 2) out += "</TR>\r\n";
    ++k;
  }
  return out + label_page_end();
}

std::string sender_labels_html(const std::vector<std::string>& own_address_lines) {
  // The own address label is built once, skipping empty lines, then repeated 15 rows by 7: 105
  // labels of 17 mm.
  std::string label = "<TD><P ALIGN=\"LEFT\" style=\"font-size:10px\">";
  for (const std::string& line : own_address_lines)
    if (!line.empty()) label += html_escape(line) + "<BR>";
  label += "</P></TD>\r\n";
  // Fifteen rows fill the page's 277 mm between its margins, with room to spare.
  std::string out = label_page_start(17);
  for (int r = 0; r < 15; ++r) {
    out += "<TR>\r\n";
    for (int c = 0; c < 7; ++c) out += label;
    out += "</TR>\r\n";
  }
  return out + label_page_end();
}
