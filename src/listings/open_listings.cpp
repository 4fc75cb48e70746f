/*
 * Cuts joined sales pages, from the marketplace API or from the website's own sales list, into one
 * piece per listing, reads grid cells from each piece, and serves the open listings grid with sort
 * keys, an in-place sort, a totals line and an export table. The two chunk walks find a
 * per-listing marker, pass over `offset mod page_size` pieces and take up to `count` more.
 * read_api_object and read_website_fragment then turn one piece into OpenCells. open_sort_key
 * feeds jarjesta9, while totals_text and export_table read the finished grid. The helpers in the
 * anonymous namespace and decode_entities do the text work these share.
 */
#include "listings/open_listings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "editor/tform2.h"
#include "net/json.h"
#include "pictures/marketplace_pictures.h"
#include "util/helpers.h"
#include "util/text.h"

// The order follows the ocol enum, and the ocol::Count array size makes a missing or extra header
// a compile error.
const std::array<const char*, ocol::Count> open_headers = {
    "Nro",      "Kohde",   "Url",     "Kohteen nimi", "kpl", "Osasto",   "Sulkeutuu", "Hinta nyt",
    "Ostaheti", "Huutoja", "Huutaja", "Kuvia",        "AU",  "Katsottu", "Valitse",   "Tila"};
// The Url and Katsottu columns start hidden (-1).
const std::array<int, ocol::Count> open_widths = {30, 60, -1, 260, 20, 50, 65, 48,
                                                  46, 42, 42, 32,  20, -1, 35, 55};

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns an empty view instead of letting substr throw when `from` is at or past the end, and a
// shorter view when the text ends early. open_sort_key depends on this for short cells.
std::string_view part(std::string_view text, std::size_t from, std::size_t n) {
  return from < text.size() ? text.substr(from, n) : std::string_view();
}

// Replaces the first `what` (letter case ignored; `what` in lower case) by `with`.
std::string replace_first_ignore_case(const std::string& text, std::string_view what,
                                      std::string_view with) {
  // The position found in the lowered copy is used on the original text, so this counts on
  // lower_cp1252 keeping every byte at its place.
  const std::size_t at = lower_cp1252(text).find(what);
  if (at == std::string::npos) return text;
  std::string out = text;
  out.replace(at, what.size(), with);
  return out;
}

// Every `lower_key` (letter case ignored) replaced by `with`.
std::string replace_all_ignore_case(std::string_view text, std::string_view lower_key,
                                    std::string_view with) {
  const std::string lower = lower_cp1252(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // Matching is left to right and without overlap. Near the end, compare sees a shorter tail and
    // never matches. For example, "ITEMS" and "items" both become `with`.
    if (lower.compare(i, lower_key.size(), lower_key) == 0) {
      out += with;
      i += lower_key.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

// The text after `key` up to `end`; empty when either is missing. Escaped quotes of the
// decoded answer are quotes again.
std::string value_between(std::string_view text, std::string_view key, std::string_view end) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + key.size();
  const std::size_t to = text.find(end, from);
  if (to == std::string_view::npos) return {};
  std::string value(text.substr(from, to - from));
  std::replace(value.begin(), value.end(), json_escaped_quote, '"');
  return value;
}

// A price member of the API: two decimals when it is a number above 0, else empty.
std::string api_price(std::string_view chunk, std::string_view key) {
  // The value ends at the next member (`,"`). A value that desimaaliluvuksi reads as 0 or less
  // gives an empty cell, so a missing or zero price shows nothing.
  const std::string v = value_between(chunk, key, ",\"");
  if (desimaaliluvuksi(v) <= 0) return {};
  return price_from_number(v);
}

// Builds a fixed-width key so that text order equals number order. The value gets two decimals and
// a leading "0" before a bare ".", then is padded to 8 characters. For example, "9.5" becomes
// "9.50" and then "00009.50", "12" becomes "00012.00", and "" becomes "0.00" and then "00000.00".
// Text of 8 or more characters is left unchanged.
std::string number_key(std::string s) {
  const auto dot = s.find('.');
  if (dot == std::string::npos)
    s += ".00";
  else if (s.size() - dot - 1 == 1)
    s += "0";
  if (!s.empty() && s[0] == '.') s = "0" + s;
  while (s.size() >= 4 && s.size() <= 7) s = "0" + s;
  return s;
}

// The number of a website block's own listing link ("/kohteet/<title>/<n>"); a title that
// writes "itemid=" or another address later in the block does not count.
std::string own_link_number(std::string_view block) {
  // Only the first "/kohteet/" of the block is used. The link stops at a quote, space, ">", "?",
  // "&" or "#".
  const std::size_t at = block.find("/kohteet/");
  if (at == std::string_view::npos) return {};
  const std::size_t end = block.find_first_of("\"'> ?&#", at);
  // When no stop character follows, npos as the length takes the rest of the block. For example,
  // "/kohteet/lamppu/123456\"" gives "123456".
  return page_address_number(block.substr(at, end == std::string_view::npos ? end : end - at));
}
}  // namespace

std::vector<ListingChunk> api_listing_chunks(std::string_view pages, int offset, int count,
                                             int page_size) {
  std::vector<ListingChunk> out;
  // A page_size below 1 is refused before it can be used in `%`.
  if (page_size < 1 || offset < 0 || count < 1) return out;
  // Each listing object of every page then begins with the marker, the first one too.
  const std::string text = replace_all_ignore_case(pages, "\"items\":[", "\"items\":,");
  static constexpr std::string_view marker = ",{\"links\":";
  const std::string_view all(text);
  // Only the offset within one page is skipped. For example, offset 120 with page_size 50 passes
  // over the first 20 pieces of the joined text.
  int skip = offset % page_size;
  int remaining = count;
  std::size_t at = all.find(marker);
  while (at != std::string_view::npos && remaining > 0) {
    const std::size_t start = at + marker.size();
    const std::size_t next = all.find(marker, start);
    // The last piece runs to the end but one character.
    const std::size_t end = next != std::string_view::npos ? next
                            : all.size() > start           ? all.size() - 1
                                                           : start;
    // Every piece lowers `skip`, and every piece after the skipped ones lowers `remaining`. A
    // piece without "/items/" or with an invalid number still uses up one of `count`, so fewer
    // than `count` pieces can come back.
    if (skip <= 0) {
      std::string chunk = json_unescape_cp1252(all.substr(start, end - start));
      if (chunk.find("/items/") != std::string::npos) {
        std::string id = palauta_api_itemid(chunk);
        if (validitemid(id)) out.push_back({std::move(id), std::move(chunk)});
      }
      --remaining;
    }
    --skip;
    at = next;
  }
  return out;
}

std::vector<ListingChunk> website_listing_chunks(std::string_view pages, int offset, int count,
                                                 int page_size) {
  std::vector<ListingChunk> out;
  if (page_size < 1 || offset < 0 || count < 1) return out;
  static constexpr std::string_view marker = "class=\"row-fluid item\"";
  // Markers are searched in a lowered copy, but each piece is copied from `pages` at the same
  // offsets, so the piece keeps its letter case.
  const std::string lower = lower_cp1252(pages);
  int skip = offset % page_size;
  int remaining = count;
  std::size_t at = lower.find(marker);
  while (at != std::string::npos && remaining > 0) {
    const std::size_t start = at + marker.size();
    const std::size_t next = lower.find(marker, start);
    // The last block of a page ends at its paging, not in the next page's header.
    std::size_t end = std::min(next, lower.find("\"paging\"", start));
    if (end == std::string::npos) end = lower.find("<hr />", start);
    if (end == std::string::npos) end = lower.size() > start ? lower.size() - 1 : start;
    if (skip <= 0) {
      const std::string_view lower_chunk = std::string_view(lower).substr(start, end - start);
      if (lower_chunk.find("/kohteet/") != std::string_view::npos) {
        // The number is read from the lowered piece. Digits are the same in either case.
        std::string id = own_link_number(lower_chunk);
        if (validitemid(id))
          out.push_back({std::move(id), std::string(pages.substr(start, end - start))});
      }
      --remaining;
    }
    --skip;
    at = next;
  }
  return out;
}

OpenCells read_api_object(std::string_view chunk) {
  OpenCells c;
  // Any ".jpg" anywhere in the object counts as a picture. A missing bidderCount member reads as
  // "0" bids, not as an empty cell.
  c.pictures = lower_cp1252(chunk).find(".jpg") != std::string::npos ? "1" : "";
  c.title = value_between(chunk, "\"title\":\"", "\",\"");
  c.bids = chunk.find("\"bidderCount\":") == std::string_view::npos
               ? "0"
               : value_between(chunk, "\"bidderCount\":", ",\"");
  c.price = api_price(chunk, "\"currentPrice\":");
  c.buy_now = api_price(chunk, "\"buyNowPrice\":");
  // A closing time shorter than 16 characters gives an empty cell through api_closing_cell.
  c.closing = api_closing_cell(value_between(chunk, "\"closingTime\":\"", "\",\""));
  return c;
}

std::string website_price(std::string_view text) {
  const std::string lower = lower_cp1252(text);
  const std::size_t open = lower.find("<strong>");
  const std::size_t close = lower.find("</strong>");
  // Only the first <strong> and first </strong> are used. A closing tag that comes before the
  // opening one gives an empty price.
  if (open == std::string::npos || close == std::string::npos || close < open + 8) return {};
  std::string s(text.substr(open + 8, close - open - 8));
  s = replace_first_ignore_case(s, "&euro;", "");
  if (const auto comma = s.find(','); comma != std::string::npos) s[comma] = '.';
  // ".00" is added only when the text starts with a digit, and before spaces are removed. For
  // example, "12 &euro;" becomes "12 ", then "12 .00", then "12.00", and "1 234,50 &euro;" ends as
  // "1234.50".
  if (!s.empty() && s.find('.') == std::string::npos && is_digit(s[0])) s += ".00";
  std::erase(s, ' ');
  return s;
}

std::string website_closing_text(std::string_view text, int year) {
  std::string t(text);
  // Removing both quote kinds lets the key "closingtime>" match `class="closingTime">` and
  // `class='closingTime'>` alike.
  std::erase_if(t, [](char c) { return c == '"' || c == '\''; });
  const std::string lower = lower_cp1252(t);
  static constexpr std::string_view key = "closingtime>";
  const std::size_t at = lower.find(key);
  if (at == std::string::npos) return {};
  std::string s = t.substr(at + key.size());
  if (const std::size_t st = lower_cp1252(s).find("status>"); st != std::string::npos)
    s.erase(st + 7);
  // The first ".YYYY" of each year from 2022 to `year` is removed. For example, "12.3.2024 klo
  // 14:00" with year 2024 becomes "12.3 klo 14:00". A `year` below 2022 removes nothing.
  for (int y = 2022; y <= year; ++y) {
    const std::string dot_year = "." + std::to_string(y);
    if (const std::size_t p = s.find(dot_year); p != std::string::npos) s.erase(p, dot_year.size());
  }
  // Only the first " h", " min" and " s" are joined, so "2 h 30 min" becomes "2h 30min".
  s = replace_first_ignore_case(s, " h", "h");
  s = replace_first_ignore_case(s, " min", "min");
  s = replace_first_ignore_case(s, " s", "s");
  return StripHTML(s);
}

OpenCells read_website_fragment(std::string_view chunk, const std::string& id, int year) {
  OpenCells c;
  const std::string lower_chunk = lower_cp1252(chunk);
  // A picture counts only when the block has both ".jpg" and "https:".
  c.pictures = lower_chunk.find(".jpg") != std::string::npos &&
                       lower_chunk.find("https:") != std::string::npos
                   ? "1"
                   : "";
  std::string all(chunk);
  // Line breaks and tabs are removed so that the fixed offsets and tag searches below work on one
  // line.
  std::erase_if(all, [](char ch) { return ch == '\n' || ch == '\r' || ch == '\t'; });
  // Reading starts at the first mention of the listing number. An empty or absent number reads the
  // whole block.
  const std::size_t first = id.empty() ? std::string::npos : all.find(id);
  const std::string t = first == std::string::npos ? all : all.substr(first);
  const std::string lower = lower_cp1252(t);

  // The picture link names the number first; the title follows its second mention.
  if (const std::size_t gt = t.find('>'); gt != std::string::npos) {
    std::string title = t.substr(gt + 1);
    if (const std::size_t again = id.empty() ? std::string::npos : title.find(id);
        again != std::string::npos) {
      const std::size_t gt2 = title.find('>', again);
      // When the number is mentioned again with no ">" after it, the title stays empty.
      title = gt2 == std::string::npos ? std::string() : title.substr(gt2 + 1);
    }
    if (const std::size_t lt = title.find('<'); lt != std::string::npos) title.erase(lt);
    c.title = decode_entities(title);
  }

  c.bids = "0";
  // The two characters starting three before the last "huutaja" hold the bid count. For example,
  // ">5 huutajaa" gives ">5", then "5", and "12 huutajaa" gives "12". Anything not above 0 leaves
  // "0".
  if (const std::size_t h = lower.rfind("huutaja"); h != std::string::npos && h >= 3) {
    std::string n = t.substr(h - 3, 2);
    std::erase_if(n, [](char ch) { return ch == '>' || ch == ' '; });
    if (kokonaisluvuksi(n) > 0) c.bids = n;
  }

  c.price = website_price(t);
  if (const std::size_t b = lower.find("osta heti"); b != std::string::npos)
    c.buy_now = website_price(std::string_view(t).substr(b));
  c.closing = website_closing_text(t, year);

  c.quantity = "1";
  // The quantity is taken from the five characters before " kpl)", after a "(" when one is there.
  // For example, "(3 kpl)" gives "3". Without " kpl)" the quantity is "1".
  if (const std::size_t k = lower.find(" kpl)"); k != std::string::npos) {
    const std::size_t from = k >= 5 ? k - 5 : 0;
    std::string q = t.substr(from, k - from);
    if (const std::size_t paren = q.find('('); paren != std::string::npos) q.erase(0, paren + 1);
    std::erase(q, ' ');
    c.quantity = q;
  }
  return c;
}

std::string api_closing_cell(std::string_view t) {
  // Only the length is checked, not the shape. For example, "2024-03-12T14:00:00+0200" gives
  // "12.03 14:00".
  if (t.size() < 16) return {};
  return std::string(t.substr(8, 2)) + "." + std::string(t.substr(5, 2)) + " " +
         std::string(t.substr(11, 5));
}

bool edit_end_date(std::string_view t, std::string& date, std::string& time) {
  static constexpr std::string_view shape = "dddd-dd-ddTdd:dd";
  if (t.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !is_digit(t[i]) : t[i] != shape[i]) return false;
  // The century is always written as "20", followed by the two year digits at 2..3. For example,
  // "2024-03-12T14:00" gives "2024-03-12" and "14:00".
  date = "20" + std::string(t.substr(2, 2)) + "-" + std::string(t.substr(5, 2)) + "-" +
         std::string(t.substr(8, 2));
  time = std::string(t.substr(11, 5));
  return true;
}

std::string page_address_number(std::string_view address) {
  std::size_t e = address.size();
  while (e > 0 && address[e - 1] == '/') --e;
  std::size_t b = e;
  while (b > 0 && is_digit(address[b - 1])) --b;
  // At least one digit is required, right after a "/". So "/kohteet/x/123/" gives "123", while
  // "abc123" and "123" give "".
  if (b == e || b == 0 || address[b - 1] != '/') return {};
  return std::string(address.substr(b, e - b));
}

std::string listing_page_address(const std::string& www_base, std::string_view chunk,
                                 const std::string& id) {
  const std::string scraped = palautakokourl(www_base, std::string(chunk));
  if (!id.empty() && page_address_number(scraped) == id) return scraped;
  return www_base + "kohteet/" + id;
}

std::string edit_id_of_page(std::string_view page, const std::string& listing) {
  // A page that does not mention the listing number gives no id, whatever forms it holds.
  if (listing.empty() || page.find(listing) == std::string_view::npos) return {};
  // The first step's form: a title on the page may name any address, but not an attribute.
  static constexpr std::string_view action = "action=\"", key = "/muokkaa-ilmoitusta/",
                                    step = "/kuvaus";
  const std::string lower = lower_cp1252(page);
  for (std::size_t at = lower.find(action); at != std::string::npos;
       at = lower.find(action, at + 1)) {
    // Attribute starts are found in the lowered page, but the value is read from the original page
    // up to its closing quote, so the key and "/kuvaus" must match in their written case.
    const std::size_t from = at + action.size(), end = page.find('"', from);
    if (end == std::string_view::npos) break;
    const std::string_view value = page.substr(from, end - from);
    const std::size_t k = value.rfind(key);
    if (k == std::string_view::npos || value.size() < step.size() ||
        value.substr(value.size() - step.size()) != step)
      continue;
    const std::string_view id =
        value.substr(k + key.size(), value.size() - step.size() - k - key.size());
    // The id must be 1 to 18 digits. For example, action="/x/muokkaa-ilmoitusta/987/kuvaus" gives
    // "987".
    if (!id.empty() && id.size() <= 18 &&
        id.find_first_not_of("0123456789") == std::string_view::npos)
      return std::string(id);
  }
  return {};
}

std::string open_sort_key(const std::string& cell, int column) {
  if (column == ocol::Sulkeutuu) {
    // "dd.mm hh:nn": month, day, hour, minute.
    const std::string_view c(cell);
    // The key is month, day, hour, minute. For example, "12.03 14:00" gives "03121400". A short
    // cell gives a shorter key instead of throwing.
    return std::string(part(c, 3, 2)) + std::string(part(c, 0, 2)) + std::string(part(c, 6, 2)) +
           std::string(part(c, 9, 2));
  }
  if (column == ocol::HintaNyt || column == ocol::Katsottu) return number_key(cell);
  std::string key = lower_cp1252(cell);
  // A one-character bid count gets a leading "0" so that "7" sorts before "12".
  if (column == ocol::Huutoja && key.size() == 1) key = "0" + key;
  return key;
}

void jarjesta9(Grid& grid, int column, bool ascending) {
  // Row 0 is the header, so only rows 1 to row_count-1 are sorted.
  const int first = 1, last = grid.row_count() - 1;
  if (last - first + 1 < 2) return;
  std::vector<std::pair<std::string, int>> keys;
  for (int r = first; r <= last; ++r)
    keys.emplace_back(open_sort_key(grid.cell(column, r), column), r);
  auto less = [](const std::string& a, const std::string& b) {
    // Bytes are compared as unsigned, so bytes of 0x80 and above sort after ASCII.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  // Exchange sort, as the other grids of the program sort.
  const std::size_t n = keys.size();
  // Each position i takes any later key that should come before it. Equal keys are never swapped.
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (ascending ? less(keys[j].first, keys[i].first) : less(keys[i].first, keys[j].first))
        std::swap(keys[i], keys[j]);
  std::vector<std::vector<std::string>> rows;
  rows.reserve(n);
  // All rows are copied before any is written, because writing row first+i would overwrite a row
  // not yet read.
  for (const auto& k : keys) rows.push_back(grid.row(k.second));
  for (std::size_t i = 0; i < n; ++i) {
    auto& target = grid.row(first + static_cast<int>(i));
    // Column 0 is not copied, so the numbers stay with their positions.
    for (int c = 1; c < grid.col_count(); ++c)
      target[static_cast<std::size_t>(c)] = rows[i][static_cast<std::size_t>(c)];
  }
}

std::string totals_text(const Grid& grid) {
  long long count = 0;
  double sum = 0;  // cents; exact for any real list
  for (int r = 1; r < grid.row_count(); ++r) {
    const std::string& price = grid.cell(ocol::HintaNyt, r);
    const std::size_t dot = price.find('.');
    // A listing closed early is no longer an open one.
    if (dot == std::string::npos || grid.cell(ocol::Tila, r) == "Suljettu") continue;
    int q = kokonaisluvuksi(grid.cell(ocol::Kpl, r));
    // A negative quantity counts as one, and 0 counts as none.
    if (q < 0) q = 1;
    // The integer part is joined with at most two characters after the dot. For example, "12.50"
    // gives 1250 cents.
    const std::string digits = price.substr(0, dot) + price.substr(dot + 1, 2);
    long long cents = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cents);
    // Text that is not all digits, or more than 10^11 cents, is passed over instead of counted.
    if (ec != std::errc() || end != digits.data() + digits.size() || cents < 0 ||
        cents > 100000000000LL)
      continue;
    count += q;
    sum += static_cast<double>(cents) * q;
  }
  char buf[64];
  // to_chars writes the shortest text, so 2550 cents gives "25.5". When the buffer is too small,
  // the amount becomes "0".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, sum / 100);
  std::string amount = ec == std::errc() ? std::string(buf, end) : std::string("0");
  if (const auto comma = amount.find(','); comma != std::string::npos) amount[comma] = '.';
  return std::to_string(count) + "kpl yht. " + amount + "\x80";
}

Grid export_table(const Grid& grid, const std::array<bool, ocol::Count>& selected) {
  std::vector<int> columns;
  // A column is taken only when it is both chosen and present in the grid.
  for (int c = 0; c < ocol::Count && c < grid.col_count(); ++c)
    if (selected[static_cast<std::size_t>(c)]) columns.push_back(c);
  Grid out(static_cast<int>(columns.size()), grid.row_count());
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const int c = columns[k];
    for (int r = 0; r < grid.row_count(); ++r) {
      std::string text = grid.cell(c, r);
      // Data rows get their row index in the number column, or nothing when the title is empty.
      // The header row is copied as it stands.
      if (c == ocol::Nro && r > 0)
        text = grid.cell(ocol::Title, r).empty() ? std::string() : std::to_string(r);
      out.set_cell(static_cast<int>(k), r, std::move(text));
    }
  }
  return out;
}

std::string decode_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // Entity names are short: a long run of "&" costs no search to the end of the text.
    std::size_t semi = text.substr(i, 10).find(';');
    if (semi != std::string_view::npos) semi += i;
    if (semi == std::string_view::npos || semi - i > 8) {
      out += text[i++];
      continue;
    }
    const std::string name = lower_cp1252(text.substr(i + 1, semi - i - 1));
    std::string with;
    if (name == "amp")
      with = "&";
    else if (name == "lt")
      with = "<";
    else if (name == "gt")
      with = ">";
    else if (name == "quot")
      with = "\"";
    else if (name == "apos")
      with = "'";
    else if (name == "euro")
      with = "\x80";
    else if (name.size() > 1 && name[0] == '#') {
      unsigned code = 0;
      // The name is lowered, so "&#X41;" is read as hex just like "&#x41;".
      const bool hex = name[1] == 'x';
      const char* b = name.data() + (hex ? 2 : 1);
      const auto [end, ec] = std::from_chars(b, name.data() + name.size(), code, hex ? 16 : 10);
      // The code is written as UTF-8 and converted. For example, "&#228;" becomes one byte. Codes
      // of 0x10000 or more give nothing, so the entity stays as written.
      if (ec == std::errc() && end == name.data() + name.size() && code > 0) {
        // Letters outside Windows-1252 stay as they were written.
        const std::string letter = utf8_to_cp1252(
            code < 0x80      ? std::string(1, static_cast<char>(code))
            : code < 0x800   ? std::string{static_cast<char>(0xC0 | (code >> 6)),
                                         static_cast<char>(0x80 | (code & 0x3F))}
            : code < 0x10000 ? std::string{static_cast<char>(0xE0 | (code >> 12)),
                                           static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                                           static_cast<char>(0x80 | (code & 0x3F))}
                             : std::string());
        // A conversion result of "?" is refused, so "&#63;" also stays as written.
        if (letter.size() == 1 && letter != "?") with = letter;
      }
    }
    // Unknown names, and numbers that cannot be read, keep the "&" and continue after it.
    if (with.empty()) {
      out += text[i++];
      continue;
    }
    out += with;
    i = semi + 1;
  }
  return out;
}
