/*
 * Handles JSON by text search rather than parsing. JsonUnescape turns escapes into UTF-16 units.
 * wide_to_cp1252 folds those units back to bytes through a table built once from cp1252_to_utf8.
 * jsonparse and avaajson cut substrings between a key and a delimiter. An escaped quote becomes
 * json_escaped_quote during unescaping so that later quote searches skip it, and avaajson turns it
 * back.
 */
#include "net/json.h"

#include <array>

#include "util/helpers.h"
#include "util/text.h"

namespace {
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The Unicode characters of the Windows-1252 bytes 0x80-0x9F.
const std::array<char16_t, 32>& high_table() {
  // Built once on first use. It decodes the 2- and 3-byte UTF-8 forms by hand, so byte 0x80 (E2 82
  // AC) gives 0x20AC; any other length leaves 0.
  static const std::array<char16_t, 32> table = [] {
    std::array<char16_t, 32> t{};
    for (int b = 0x80; b < 0xA0; ++b) {
      std::string u = cp1252_to_utf8(std::string(1, static_cast<char>(b)));
      char32_t cp = 0;
      // The masks strip the sign bits that a signed char brings when it is promoted.
      if (u.size() == 2)
        cp = ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
      else if (u.size() == 3)
        cp = ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
      t[b - 0x80] = static_cast<char16_t>(cp);
    }
    return t;
  }();
  return table;
}
}  // namespace

std::u16string JsonUnescape(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    // A backslash at the very end is copied as a plain character.
    if (c == '\\' && i + 1 < n) {
      const char d = text[i + 1];
      switch (d) {
        case '\\':
        case '/':
          out += static_cast<char16_t>(d);
          i += 2;
          continue;
        case '"':
          out += static_cast<char16_t>(json_escaped_quote);
          i += 2;
          continue;
        case 'r':
          out += u'\r';
          i += 2;
          continue;
        case 'n':
          out += u'\n';
          i += 2;
          continue;
        case 't':
          out += u'\t';
          i += 2;
          continue;
        case 'u':
          if (i + 6 <= n) {
            int value = 0;
            bool valid = true;
            for (size_t k = i + 2; k < i + 6; ++k) {
              int h = hex_value(text[k]);
              if (h < 0) {
                valid = false;
                break;
              }
              value = value * 16 + h;
            }
            if (valid) {
              // A quote written as \u0022 must not end a value either.
              out += value == '"' ? static_cast<char16_t>(json_escaped_quote)
                                  : static_cast<char16_t>(value);
              i += 6;
              continue;
            }
          }
          break;
        default:
          break;
      }
      // For an unknown escape such as \b the backslash is kept, and the next character is handled
      // on the next pass.
      out += u'\\';
      ++i;
      continue;
    }
    // Bytes are widened as unsigned, so 0xE4 stays U+00E4; multi-byte UTF-8 input becomes one unit
    // per byte.
    out += static_cast<char16_t>(static_cast<unsigned char>(c));
    ++i;
  }
  return out;
}

std::string wide_to_cp1252(std::u16string_view text) {
  const auto& high = high_table();
  std::string out;
  out.reserve(text.size());
  for (char16_t u : text) {
    if (u < 0x100) {
      out += static_cast<char>(u);
      continue;
    }
    char byte = '?';
    // A linear search over the 32 entries; U+20AC, for example, gives 0x80.
    for (int k = 0; k < 32; ++k)
      if (high[k] == u) byte = static_cast<char>(0x80 + k);
    out += byte;
  }
  return out;
}

std::string json_unescape_cp1252(std::string_view text) {
  return wide_to_cp1252(JsonUnescape(text));
}

std::string jsonparse(std::string_view text, std::string_view start_key,
                      std::string_view end_delimiter) {
  // The offset found in the lower-cased copy is applied to the original text, and the cut keeps
  // the original case: with key "\"id\":" and delimiter ",", {"Id":7, gives 7.
  const std::string lower = lower_cp1252(text);
  const size_t at = lower.find(start_key);
  if (at == std::string::npos) return {};
  const std::string_view rest = text.substr(at + start_key.size());
  const size_t end = lower_cp1252(rest).find(end_delimiter);
  if (end == std::string::npos) return {};
  return std::string(rest.substr(0, end));
}

std::string avaajson(std::string_view text, std::string_view member) {
  // The member name matches case-sensitively, and its first occurrence is used.
  const std::string key = "\"" + std::string(member) + "\":";
  const size_t at = text.find(key);
  if (at == std::string_view::npos) return {};
  std::string_view rest = text.substr(at + key.size());
  if (rest.empty()) return {};
  char delimiter = ',';
  // For '{' the cut ends at the first '}', so a nested object stops at its inner closing brace.
  switch (rest.front()) {
    case '{':
      delimiter = '}';
      break;
    case '"':
      delimiter = '"';
      break;
    case '[':
      delimiter = ']';
      break;
    default:
      break;
  }
  if (delimiter != ',') rest.remove_prefix(1);
  size_t end = rest.find(delimiter);
  // This covers the last member of an object: in "price":12.5} no comma is found, so the cut gives
  // 12.5.
  if (end == std::string_view::npos) end = rest.find('}');
  if (end == std::string_view::npos) return {};
  std::string result(rest.substr(0, end));
  // A quoted "null" is also dropped, since its quotes are already stripped.
  if (result == "null") return {};
  // For these two members, values such as "0" or "0.00" that are not above zero give the empty
  // text.
  if ((member == "minimumIncrease" || member == "buyNowPrice") && !(desimaaliluvuksi(result) > 0))
    return {};
  for (char& c : result)
    if (c == json_escaped_quote) c = '"';
  return result;
}

std::string lue_api_virhe(std::string_view answer) {
  // An answer that mentions "errors" in any letter case is handed to suodatamerkit with the quote
  // and bracket characters.
  if (lower_cp1252(answer).find("errors") != std::string::npos)
    return suodatamerkit(answer, "\"{}[]");
  return "Tyhj\xe4";
}
