/*
 * Text and number work for closed listings. It pulls listing ids from marketplace pages and reads
 * a visitor count from a listing page. It builds open-time and closing cells from API times, and
 * computes price steps and changed prices in whole cents. It adds or removes a sale word in a
 * title, and checks that a cached document is one whole JSON object. The functions share no state.
 */
#include "listings/closed_listings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "util/datetime.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// lower_key must already be lower case. Only ASCII letters are folded, and at must not pass the
// text's end.
bool ascii_equal_ignore_case(std::string_view text, std::size_t at, std::string_view lower_key) {
  if (text.size() - at < lower_key.size()) return false;
  for (std::size_t k = 0; k < lower_key.size(); ++k) {
    char c = text[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_key[k]) return false;
  }
  return true;
}

// Every `lower_key` (letter case ignored) replaced by `with`, in one pass.
std::string replace_ignore_case(std::string_view text, std::string_view lower_key,
                                std::string_view with) {
  std::string out;
  out.reserve(text.size());
  // A matched span is skipped whole, so the replacement text is never scanned again.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == lower_key[0] && ascii_equal_ignore_case(text, i, lower_key)) {
      out += with;
      i += lower_key.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}
}  // namespace

std::vector<std::string> closed_listing_ids(std::string_view pages, int offset, int count,
                                            int page_size) {
  std::vector<std::string> ids;
  if (page_size < 1 || offset < 0 || count < 1) return ids;
  // Each listing object of every page then begins with the marker, the first one too.
  const std::string text = replace_ignore_case(pages, "\"items\":[", "\"items\":,");
  static constexpr std::string_view marker = ",{\"links\":";
  const std::string_view all(text);
  // skip is the place within the first page: offset 45 with page_size 20 skips the first 5
  // objects, and then count objects are taken.
  int skip = offset % page_size;
  int remaining = count;
  std::size_t at = all.find(marker);
  while (at != std::string_view::npos && remaining > 0) {
    const std::size_t start = at + marker.size();
    const std::size_t next = all.find(marker, start);
    // The last chunk runs to the end but one character.
    std::string_view chunk =
        next != std::string_view::npos
            ? all.substr(start, next - start)
            : all.substr(start, all.size() - start > 0 ? all.size() - start - 1 : 0);
    // An object without "/items/", or whose id fails validitemid, still uses up one of count, so
    // fewer ids than count can come back.
    if (skip <= 0 && chunk.find("/items/") != std::string_view::npos) {
      std::string id = palauta_api_itemid(chunk);
      if (validitemid(id)) ids.push_back(std::move(id));
    }
    if (skip <= 0) --remaining;
    --skip;
    at = next;
  }
  return ids;
}

std::string visitor_count_of_page(std::string_view page) {
  // Once "kerran" is "1" and quotes and line breaks are gone, the label, the strong tag and the
  // number lie close together.
  std::string text = replace_ignore_case(page, "kerran", "1");
  std::erase_if(
      text, [](char c) { return c == '"' || c == '\'' || c == '\r' || c == '\n' || c == '\t'; });
  text = lower_cp1252(text);
  auto at = text.find("katselukerrat");
  if (at == std::string::npos) at = text.find("katsottu");
  if (at == std::string::npos) return {};
  at = text.find("strong", at);
  if (at == std::string::npos) return {};
  // Digits are taken from the 14 characters starting at "strong": "strong>123</st" gives "123". A
  // page without either label gives the empty text.
  std::string digits;
  for (char c : std::string_view(text).substr(at, 14))
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

ClosingCells closing_cells(std::string_view list_time, std::string_view closing_time) {
  ClosingCells out;
  DateTime listed = 0, closing = 0;
  if (!read_api_time(list_time, listed) || !read_api_time(closing_time, closing)) return out;
  char buf[40];
  // Whole seconds apart: the date-time's own rounding noise stays out of the text.
  const double seconds = std::nearbyint((closing - listed) * 86400);
  std::snprintf(buf, sizeof buf, "%.15g", seconds / 86400);
  out.open_days = buf;
  // read_api_time checked the positions, so the cuts are inside the text.
  out.closed =
      std::string(closing_time.substr(8, 2)) + "." + std::string(closing_time.substr(5, 2)) + " " +
      std::string(closing_time.substr(11, 2)) + ":" + std::string(closing_time.substr(14, 2));
  out.closing = closing;
  out.ok = true;
  return out;
}

// Each band's upper bound belongs to the next band: 49.99 gives 1, and 50 gives 2.
double default_minimikorotus(double p) {
  if (p < 1) return 0.05;
  if (p < 5) return 0.5;
  if (p < 50) return 1;
  if (p < 100) return 2;
  if (p < 500) return 5;
  if (p < 1000) return 10;
  if (p < 2500) return 20;
  if (p < 5000) return 50;
  if (p < 10000) return 100;
  return 500;
}

double changed_price(double q, double percent, int sign, double min_change, double max_change) {
  // Whole cents, halves to even (the default rounding mode).
  double r = std::nearbyint((100 - percent * sign) * q) / 100;
  // A negative max_change or min_change turns that bound off. With max_change 1.5, the 18 above
  // becomes 18.5. The minimum is applied afterwards and wins, unless it would put the price at
  // zero or below.
  if (max_change >= 0 && sign * (q - r) > max_change) r = q - sign * max_change;
  if (min_change >= 0 && min_change > sign * (q - r) && q - sign * min_change > 0)
    r = q - sign * min_change;
  // Prices stay in cents: no binary noise such as 18.900000000000002.
  return std::nearbyint(r * 100) / 100;
}

std::string price_text(double value) {
  char buf[64];
  // to_chars gives the shortest text that reads back to the same double, whatever the locale: 18.5
  // gives "18.5".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return {};
  return std::string(buf, end);
}

bool add_sale_word(std::string& title, const std::string& word, std::size_t max_length) {
  // A word already in the title counts as added, and case matters here. If appending would exceed
  // max_length, the title stays unchanged and the result is false.
  if (title.find(word) != std::string::npos) return true;
  std::string result = title;
  if (!result.empty() && result.back() != ' ') result += ' ';
  result += word;
  if (result.size() > max_length) return false;
  title = std::move(result);
  return true;
}

void remove_sale_word(std::string& title, const std::string& word) {
  const std::string lower = lower_cp1252(title);
  // Matching uses lowered copies, so case is ignored. Only the last occurrence, with the space
  // before it, is erased from title at the position found in the copy.
  const auto at = lower.rfind(" " + lower_cp1252(word));
  if (at != std::string::npos) title.erase(at, word.size() + 1);
}

bool usable_cached_document(std::string_view text) {
  // Both texts must appear before the structure check runs; "category" may be in any letter case.
  if (text.find("/1.1") == std::string_view::npos) return false;
  if (lower_cp1252(text).find("category") == std::string::npos) return false;
  // One whole JSON object: a torn write or a foreign file fails here.
  std::size_t b = 0, e = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  if (b == e || text[b] != '{' || text[e - 1] != '}') return false;
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = b; i < e; ++i) {
    const char c = text[i];
    if (in_string) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (--depth < 0) return false;
      // Depth back at zero before the last character means a second value follows, as in "{}{}".
      if (depth == 0 && i + 1 != e) return false;
    }
  }
  return depth == 0 && !in_string;
}
