/*
 * Converts between the program's texts and numbers, prices, colours, URL-encoded form bodies and
 * HTML, pulls marketplace item ids out of addresses, and finds stored picture files on disk.
 * Nearly every routine is a free function that reads its input and returns a new result. Only
 * FormFields keeps state: two parallel vectors that kentatadd fills and body reads.
 * Case-insensitive matching goes through lower_cp1252, which maps byte for byte, so positions
 * found in a lower-cased copy index the original text.
 */
#include "util/helpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

#include "util/platform.h"
#include "util/files.h"
#include "util/grid.h"
#include "util/text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The search resumes after the inserted text, so a replacement that contains `from` is not matched
// again: replacing "a" with "aa" in "aa" gives "aaaa". An empty `from` would match at every
// position, so it is refused.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// Replace-all that ignores ASCII and Windows-1252 letter case in the searched text.
void replace_all_ignore_case(std::string& text, std::string_view from, std::string_view to) {
  // Only the searched copy and the needle are lower-cased. The pieces copied to `out` come from
  // the original, so unmatched text keeps its case. A new string is built because indexes into
  // `lower` would drift after each replacement of a different length.
  if (from.empty()) return;
  const std::string needle = lower_cp1252(from);
  std::string out;
  const std::string lower = lower_cp1252(text);
  std::size_t start = 0, pos;
  while ((pos = lower.find(needle, start)) != std::string::npos) {
    out.append(text, start, pos - start);
    out += to;
    start = pos + needle.size();
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

// Only the first comma becomes a point, so "1,5" reads as 1.5 but "1,000,5" turns into "1.000,5"
// and still fails to parse.
void replace_first_comma(std::string& text) {
  const auto p = text.find(',');
  if (p != std::string::npos) text[p] = '.';
}

// Both letter cases are accepted; -1 marks anything that is not a hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Accepts leading spaces, one sign and decimal digits only. Trailing blanks or any other character
// give -1, which is also what "-1" itself returns.
int kokonaisluvuksi(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return -1;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
    // The running value may reach INT_MAX + 1 so that "-2147483648" converts; the same magnitude
    // without a minus is rejected after the loop. Stopping here keeps long digit strings from
    // overflowing long long.
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return -1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(value);
}

// Returns -1 for any text that is not a number, which cannot be told apart from a real -1.
double desimaaliluvuksi(std::string_view text) {
  std::string s(text);
  replace_first_comma(s);
  // Accept blanks around the number, a sign, digits with one ".", and an exponent, as
  // the desktop conversion does; from_chars then reads it without any locale.
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  std::string_view n(s.data() + b, e - b);
  // The sign is taken off by hand because std::from_chars accepts no leading "+"; the value is
  // negated at the end.
  bool negative = false;
  if (!n.empty() && (n[0] == '+' || n[0] == '-')) {
    negative = n[0] == '-';
    n.remove_prefix(1);
  }
  std::size_t i = 0, digits = 0;
  while (i < n.size() && is_digit(n[i])) ++i, ++digits;
  if (i < n.size() && n[i] == '.') {
    ++i;
    while (i < n.size() && is_digit(n[i])) ++i, ++digits;
  }
  // At least one digit is needed on either side of the point: ".5" and "5." pass, while "." and ""
  // give -1.
  if (digits == 0) return -1;
  if (i < n.size() && (n[i] == 'e' || n[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n.size() && (n[j] == '+' || n[j] == '-')) ++j;
    const std::size_t exp_start = j;
    while (j < n.size() && is_digit(n[j])) ++j;
    if (j == exp_start) return -1;
    i = j;
  }
  // Anything left after the number, such as "1.5x" or an inner blank, fails.
  if (i != n.size()) return -1;
  double value = 0;
  const auto r = std::from_chars(n.data(), n.data() + n.size(), value);
  // An out-of-range value such as "1e999" also ends here with -1.
  if (r.ec != std::errc() || r.ptr != n.data() + n.size()) return -1;
  return negative ? -value : value;
}

// Only the exact text "1" is true; "true" and " 1" are false.
bool stringtoboolean(std::string_view text) { return text == "1"; }

// Puts a zero before a text that starts with the point: ".5" becomes "0.5". A sign before the
// point is left as it is.
std::string korjaapiste(std::string_view text) {
  if (!text.empty() && text[0] == '.') return "0" + std::string(text);
  return std::string(text);
}

// Every point becomes a comma, then a leading comma gets a zero: ".5" becomes "0,5".
std::string pistepilkuksi(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c == '.') c = ',';
  if (!s.empty() && s[0] == ',') s.insert(0, "0");
  return s;
}

// Works on the decimal digits as text rather than on a double. For example, "2.1100000000000003"
// keeps the exact digits "21100000000000003" with `point` 1. An exponent only moves `point`:
// "1e-7" gives digits "1" and point -6.
std::string price_from_number(std::string_view text) {
  const std::string unchanged(text);
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  std::string digits;
  int point = 0;  // digits before the decimal point
  for (; i < text.size() && is_digit(text[i]); ++i, ++point) digits += text[i];
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && is_digit(text[i]); ++i) digits += text[i];
  if (digits.empty()) return unchanged;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool down = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    int exponent = 0;
    const std::size_t from = i;
    // No price has a thousand digits: a longer exponent is no price.
    for (; i < text.size() && is_digit(text[i]) && exponent <= 1000; ++i)
      exponent = exponent * 10 + (text[i] - '0');
    if (i == from || exponent > 1000) return unchanged;
    point += down ? -exponent : exponent;
  }
  if (i != text.size()) return unchanged;
  // The price in cents as digits, then rounded by the first digit left out.
  const int kept = point + 2;
  // The first point + 2 digits form the cents, with zeros where digits run out. "15" has point 2,
  // so cents is "1500". "2.11…03" has kept 3, so cents is "211", and the next digit '0' does not
  // round up. A negative kept leaves cents empty.
  std::string cents;
  for (int k = 0; k < kept; ++k)
    cents += k < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(k)] : '0';
  const bool up = kept >= 0 && kept < static_cast<int>(digits.size()) &&
                  digits[static_cast<std::size_t>(kept)] >= '5';
  // The carry runs left over nines. "0.995" has digits "0995" and cents "099", and the next digit
  // is '5', so cents becomes "100". When every digit is a nine, a digit is added: "9.995" gives
  // "1000".
  if (up) {
    int k = static_cast<int>(cents.size()) - 1;
    for (; k >= 0 && cents[static_cast<std::size_t>(k)] == '9'; --k)
      cents[static_cast<std::size_t>(k)] = '0';
    if (k >= 0)
      ++cents[static_cast<std::size_t>(k)];
    else
      cents.insert(0, "1");
  }
  // Leading zeros are dropped, then padding back to three digits gives at least "0.xx". A value
  // that rounds to nothing, such as "-0.001", comes out as "0.00" without a sign.
  cents.erase(0, std::min(cents.find_first_not_of('0'), cents.size()));
  const bool zero = cents.empty();
  if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');
  cents.insert(cents.size() - 2, ".");
  return (negative && !zero ? "-" : "") + cents;
}

// `from` is 1-based and anything below 1 counts as 1: copyfrom("abc", 2) is "bc". A start past the
// end gives an empty text.
std::string copyfrom(std::string_view text, int from) {
  if (from < 1) from = 1;
  if (static_cast<std::size_t>(from) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(from) - 1));
}

// The 1-based position of the last match, or 0 when there is none or the pattern is empty:
// ansiposrev("a", "aba") is 3.
int ansiposrev(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return 0;
  const auto p = text.rfind(pattern);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Drops every byte of `text` that occurs anywhere in `characters`.
std::string suodatamerkit(std::string_view text, std::string_view characters) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (characters.find(c) == std::string_view::npos) out += c;
  return out;
}

// Only CR, LF, space and tab count as blank; an empty text counts as empty too.
bool is_empty(std::string_view text) {
  return text.find_first_not_of("\r\n \t") == std::string_view::npos;
}

// Each pass cuts from the first "<" through the first ">". The loop ends as soon as a ">" comes
// before the first "<", so nothing is cut from "a>b<c>".
std::string StripHTML(std::string_view text) {
  std::string s(text);
  for (;;) {
    const auto lt = s.find('<');
    const auto gt = s.find('>');
    if (lt == std::string::npos || gt == std::string::npos || lt > gt) break;
    s.erase(lt, gt - lt + 1);
  }
  // Entity names match in any letter case, "&AMP;" included.
  replace_all_ignore_case(s, "&amp;", "&");
  replace_all_ignore_case(s, "&euro;", "e");
  return s;
}

// Each listed byte becomes its named HTML entity. Every other byte is copied unchanged, ASCII
// markup characters included.
std::string koodaamerkit(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (static_cast<unsigned char>(c)) {
      case 0xE4:
        out += "&auml;";
        break;
      case 0xC4:
        out += "&Auml;";
        break;
      case 0xF6:
        out += "&ouml;";
        break;
      case 0xD6:
        out += "&Ouml;";
        break;
      case 0xE5:
        out += "&aring;";
        break;
      case 0xC5:
        out += "&Aring;";
        break;
      case 0x80:
        out += "&euro;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Each two-byte sequence is replaced by one byte, then every remaining 0xC2 byte is dropped, so
// the result is shorter whenever anything matched.
std::string korjaaaakkoset(std::string_view text) {
  std::string s(text);
  replace_all(s, "\xC3\xA4", "\xE4");
  replace_all(s, "\xC3\x84", "\xC4");
  replace_all(s, "\xC3\xB6", "\xF6");
  replace_all(s, "\xC3\x96", "\xD6");
  replace_all(s, "\xC3\x85", "\xC5");
  replace_all(s, "\xC3\xA5", "\xE5");
  std::erase(s, '\xC2');
  return s;
}

// Letters, digits and the bytes in `kept` pass unchanged, and a space becomes "+". Every other
// byte becomes "%" and two upper-case hex digits: "a b/c" gives "a+b%2Fc". The byte is read
// unsigned, so bytes from 0x80 up index `hex` correctly.
std::string HTTPEncode(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  static constexpr std::string_view kept = "!$'()*-.@_";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_digit(ch) ||
        kept.find(ch) != std::string_view::npos) {
      out += ch;
    } else if (ch == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

// Two draws below 20000 are written one after the other, so the result has 2 to 10 digits.
std::string nocache(Random& random) {
  const int first = random.next(20000);
  const int second = random.next(20000);
  return std::to_string(first) + std::to_string(second);
}

// The low byte is red: 0x00332211 gives "#112233". The buffer holds "#", six digits and the
// terminator.
std::string ColorToHtml1(std::uint32_t colour) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return buf;
}

// Accepts exactly "#" and six hex digits in either case, and puts red in the low byte: "#112233"
// gives 0x00332211. `colour` is assigned only on success, so it is left unchanged whenever false
// is returned.
bool HtmlToColor(std::string_view text, std::uint32_t& colour) {
  if (text.size() != 7 || text[0] != '#') return false;
  std::uint32_t channel[3];
  for (int k = 0; k < 3; ++k) {
    const int hi = hex_value(text[1 + 2 * k]);
    const int lo = hex_value(text[2 + 2 * k]);
    if (hi < 0 || lo < 0) return false;
    channel[k] = static_cast<std::uint32_t>(hi * 16 + lo);
  }
  colour = channel[0] | (channel[1] << 8) | (channel[2] << 16);
  return true;
}

void FormFields::clear() {
  kentat.clear();
  arvot.clear();
}

// Keeps the two vectors the same length, one value per name. The value becomes UTF-8 here, before
// body() percent-encodes it.
void FormFields::kentatadd(std::string_view name, std::string_view value_cp1252) {
  kentat.emplace_back(name);
  arvot.push_back(cp1252_to_utf8(value_cp1252));
}

// A name with no value at its index is written as "name=" with nothing after it.
std::string FormFields::body() const {
  std::string out;
  for (std::size_t i = 0; i < kentat.size(); ++i) {
    if (i) out += '&';
    out += kentat[i];
    out += '=';
    if (i < arvot.size()) out += HTTPEncode(arvot[i]);
  }
  return out;
}

// True only for a text of 8 or more decimal digits and nothing else.
bool validitemid(std::string_view text) {
  if (text.size() < 8) return false;
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

// Returns the digits right after "/items/" (7 characters). The result is empty when a non-digit
// follows the marker or when the marker is missing.
std::string palauta_api_itemid(std::string_view text) {
  const auto p = text.find("/items/");
  if (p == std::string_view::npos) return {};
  std::size_t i = p + 7, e = i;
  while (e < text.size() && is_digit(text[e])) ++e;
  return std::string(text.substr(i, e - i));
}

// The first marker found, in this order of checking, decides, even if another appears earlier in
// the text; 7, 9 and 14 are the markers' lengths.
std::string palautaitemid(std::string_view text) {
  // Lower-casing keeps every byte in place, so positions found in the lower-cased text
  // index the original.
  const std::string lower = lower_cp1252(text);
  std::string rest;
  if (auto p = lower.find("itemid="); p != std::string::npos) {
    rest = text.substr(p + 7);
  } else if (p = lower.find("/kohteet/"); p != std::string::npos) {
    rest = text.substr(p + 9);
    const auto slash = rest.find('/');  // skip the title part of the address
    if (slash != std::string::npos) rest.erase(0, slash + 1);
  } else if (p = lower.find("item/index/id/"); p != std::string::npos) {
    rest = text.substr(p + 14);
  } else {
    return {};
  }
  // The cuts are made in turn, so the result ends before the earliest of the four bytes.
  for (char stop : {'&', '"', '>', '?'}) {
    const auto q = rest.find(stop);
    if (q != std::string::npos) rest.erase(q);
  }
  return rest;
}

std::string palautakuvatiedosto(std::string_view folder, std::string_view name,
                                std::string_view data_folder) {
  // Names of two bytes or fewer are refused, which also makes reading path[0] below safe.
  if (name.size() <= 2) return {};
  std::string path(name);
  // A name without a drive or a root is relative to the pictures folder.
  if (path.find(':') == std::string::npos && path[0] != '/')
    path = std::string(folder) + "/" + path;
  if (file_exists(path)) return path;

  // Written on another drive: try the same path on the pictures folder's drive.
  const auto folder_colon = folder.find(':');
  const auto name_colon = path.find(':');
  if (folder_colon != std::string_view::npos && name_colon != std::string::npos) {
    const std::string folder_drive(folder.substr(0, folder_colon + 1));
    const std::string name_drive = path.substr(0, name_colon + 1);
    if (folder_drive != name_drive) {
      std::string swapped = path;
      // The drive is found in lower-cased copies, so case differences in the drive letter do not
      // matter. Only its first occurrence is swapped.
      const auto at = lower_cp1252(swapped).find(lower_cp1252(name_drive));
      if (at != std::string::npos) swapped.replace(at, name_drive.size(), folder_drive);
      if (file_exists(swapped)) return swapped;
    }
  }

  // Names written on Windows use "\": look the bare file name up in the pictures folder.
  const auto sep = path.find_last_of("/\\");
  // Both separators count, so "C:\kuvat\a.jpg" is looked for as "a.jpg" under data_folder plus
  // "ilmoitustenkuvat/".
  if (sep != std::string::npos) {
    const std::string candidate =
        std::string(data_folder) + "ilmoitustenkuvat/" + path.substr(sep + 1);
    if (file_exists(candidate)) return candidate;
  }
  return {};
}

// Columns of width 0 or less are skipped entirely, without the extra 1.
int grid_content_width(const Grid& grid) {
  int sum = 0;
  for (int c = 0; c < grid.col_count(); ++c)
    if (grid.col_width(c) > 0) sum += grid.col_width(c) + 1;
  return sum;
}

// Each input byte is looked at once, so the entities produced are never escaped again.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
