/*
 * Converts text between Windows-1252 and UTF-8, carries file-system paths of any bytes through
 * Windows-1252 texts by a reversible escape, and maps letter case byte for byte. high_table is
 * shared: cp1252_to_utf8 reads it forward, and cp1252_byte_of searches it backward. decode_utf8
 * and append_utf8 are the decoder and encoder under the converters. A text from path_from_os must
 * go back through path_to_os to reach the disk. The case mappers keep length and byte positions,
 * which callers rely on when searching a lower-cased copy.
 */
#include "util/text.h"

#include <algorithm>
#include <cstdint>

namespace {

// Code points of Windows-1252 bytes 0x80-0x9F. The five unassigned bytes keep the C1
// control of the same value so that every byte survives a round trip.
constexpr char32_t high_table[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Writes cp as one to four UTF-8 bytes; 0xE9 becomes 0xC3 0xA9. The callers pass only values below
// 0x110000 that are not surrogates.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one well-formed UTF-8 sequence at text[i]; returns its length, 0 when the bytes
// there are not a well-formed sequence (overlong forms and surrogates included).
std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& cp) {
  // `i` must be below text.size(), because the first byte is read without a check.
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The `min` check rejects overlong forms: C0 80 would decode to 0, which is below 0x80, so 0 is
  // returned.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Bytes below 0x80 and from 0xA0 to 0xFF are the same number in both encodings. The 32 others are
// found by a linear search of high_table, so a C1 control kept there maps back to its own byte. -1
// means there is no Windows-1252 byte.
int cp1252_byte_of(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int k = 0; k < 32; ++k)
    if (high_table[k] == cp) return 0x80 + k;
  return -1;
}

unsigned char lower_byte(unsigned char c) {
  // Only letters move. 0xD7 is excluded from the 0xC0–0xDE range, and each byte maps to one byte,
  // so lower_cp1252 keeps the input's length.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  switch (c) {
    case 0x8A:  // S caron
    case 0x8C:  // OE
    case 0x8E:  // Z caron
      return c + 0x10;
    case 0x9F:  // Y diaeresis
      return 0xFF;
    default:
      return c;
  }
}

unsigned char upper_byte(unsigned char c) {
  // The reverse of lower_byte: 0xF7 is excluded the same way, and 0xFF goes back to 0x9F.
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  switch (c) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
      return c - 0x10;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

}  // namespace

std::string cp1252_to_utf8(std::string_view text) {
  std::string out;
  // Reserves a little extra because each byte from 0x80 grows to two or three bytes.
  out.reserve(text.size() + text.size() / 8);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out += ch;
    else if (c < 0xA0)
      append_utf8(out, high_table[c - 0x80]);
    else
      append_utf8(out, c);
  }
  return out;
}

std::string utf8_to_cp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, i, cp);
    if (len == 0) {  // not UTF-8 here: keep the byte as Latin-1
      out += text[i];
      ++i;
      continue;
    }
    const int b = cp1252_byte_of(cp);
    // A character with no Windows-1252 byte becomes '?', so this direction loses text that the
    // path functions keep.
    out += b < 0 ? '?' : static_cast<char>(b);
    i += len;
  }
  return out;
}

namespace {
// Two of the bytes that high_table leaves unassigned serve as escape markers in path texts.
constexpr char kCharEscape = '\x81';
constexpr char kByteEscape = '\x8D';

void append_hex(std::string& out, unsigned value, int digits) {
  static const char hex[] = "0123456789ABCDEF";
  // Most significant digit first, in upper case and always exactly `digits` digits: 0x2F with 2
  // digits gives "2F".
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

// The value of `digits` hex digits at text[i], or -1.
long hex_at(std::string_view text, std::size_t i, std::size_t digits) {
  if (i + digits > text.size()) return -1;
  long v = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const char c = text[i + k];
    // Only upper-case hex is read, the form append_hex writes, so "2f" is rejected.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}
}  // namespace

// For example, a lone byte 0xFF, which is not UTF-8, becomes 0x8D followed by "FF". A character
// outside Windows-1252 with code point 0x4E2D becomes 0x81 followed by "004E2D".
std::string path_from_os(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(bytes, i, cp);
    if (len == 0) {
      out += kByteEscape;
      append_hex(out, static_cast<unsigned char>(bytes[i]), 2);
      ++i;
      continue;
    }
    const int b = cp1252_byte_of(cp);
    // The escape bytes themselves are escaped, so every 0x81 and 0x8D starts an escape.
    if (b < 0 || b == 0x81 || b == 0x8D) {
      out += kCharEscape;
      append_hex(out, static_cast<unsigned>(cp), 6);
    } else {
      out += static_cast<char>(b);
    }
    i += len;
  }
  return out;
}

std::string path_to_os(std::string_view path) {
  // Most texts are plain ASCII, which reads the same in both encodings.
  if (std::all_of(path.begin(), path.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::string(path);
  std::string out;
  out.reserve(path.size() + path.size() / 8);
  std::size_t i = 0;
  while (i < path.size()) {
    // An escape whose digits do not read back, or that names a surrogate or a value past 0x10FFFF,
    // is not taken as one. The marker byte then falls through and is converted like any other
    // byte.
    if (path[i] == kCharEscape) {
      const long cp = hex_at(path, i + 1, 6);
      if (cp >= 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
        append_utf8(out, static_cast<char32_t>(cp));
        i += 7;
        continue;
      }
    } else if (path[i] == kByteEscape) {
      const long b = hex_at(path, i + 1, 2);
      if (b >= 0) {
        out += static_cast<char>(b);
        i += 3;
        continue;
      }
    }
    // Plain bytes are converted one at a time, each giving one to three UTF-8 bytes.
    out += cp1252_to_utf8(path.substr(i, 1));
    ++i;
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string lower_cp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(lower_byte(static_cast<unsigned char>(c)));
  return out;
}

std::string upper_cp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(upper_byte(static_cast<unsigned char>(c)));
  return out;
}

// Each CR, LF or CR LF pair ends one line. "a\r\nb\n" gives "a" and "b", and "\n\n" gives two
// empty lines. Text after the last line end is added only if it is non-empty.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  if (open) lines.push_back(std::move(cur));
  return lines;
}

// `part` is matched as it is against the lower-cased copy, so an upper-case letter in it never
// matches. Cut positions carry over to `text` because lowering keeps every byte in place.
std::string remove_ignore_case(const std::string& text, const std::string& part) {
  std::string out;
  const std::string lower = lower_cp1252(text);
  std::size_t start = 0, pos;
  while ((pos = lower.find(part, start)) != std::string::npos) {
    out.append(text, start, pos - start);
    start = pos + part.size();
  }
  out.append(text, start, std::string::npos);
  return out;
}
