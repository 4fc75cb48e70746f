/*
 * Converts between the program's Windows-1252 texts and the UTF-8 that the description editor page
 * and preview use. It builds file addresses, JavaScript literals and the preview page with its
 * filled placeholders, and it prepares the text handed to the editor and the text read back.
 * next_code_point is the shared decoder. An invalid sequence gives one raw byte, so each loop that
 * uses it moves forward. high_table is built once through cp1252_to_utf8, so from_editor can turn
 * those code points back into single bytes.
 */
#include "html/description_html.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "util/text.h"

namespace {
// Decodes one UTF-8 character at `i`; an invalid sequence is taken as one Latin-1 byte.
unsigned next_code_point(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = 0;
  unsigned cp = 0;
  if (b < 0x80) {
    ++i;
    return b;
  }
  // The lead byte sets how many continuation bytes follow and keeps its payload bits. For example,
  // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    cp = b & 0x07;
  } else {
    ++i;
    return b;
  }
  // All continuation bytes must lie inside the string. Otherwise the lead byte alone is returned.
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return b;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      ++i;
      return b;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// Code points of the Windows-1252 bytes 0x80..0x9F.
const std::array<unsigned, 32>& high_table() {
  // The table is built once, on the first call.
  static const std::array<unsigned, 32> table = [] {
    std::array<unsigned, 32> t{};
    for (unsigned b = 0x80; b < 0xA0; ++b) {
      const std::string one(1, static_cast<char>(b));
      const std::string u = cp1252_to_utf8(one);
      std::size_t i = 0;
      t[b - 0x80] = next_code_point(u, i);
    }
    return t;
  }();
  return table;
}

bool is_unreserved(unsigned char c) {
  // '/' is kept as it is so the path separators survive. A space becomes "%20".
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

void append_hex4(std::string& out, unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", v & 0xFFFF);
  out += buf;
}
}  // namespace

std::string file_url(std::string_view path) {
  const std::string bytes = cp1252_to_utf8(path);
  std::string out = "file://";
  if (bytes.empty() || bytes[0] != '/') out += '/';
  static const char hex[] = "0123456789ABCDEF";
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string js_string(std::string_view text) {
  const std::string u = cp1252_to_utf8(text);
  std::string out = "\"";
  for (std::size_t i = 0; i < u.size();) {
    const unsigned cp = next_code_point(u, i);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // "<" too, so the literal can never close a script element it may land in.
        if (cp < 0x20 || cp >= 0x7F || cp == '<')
          append_hex4(out, cp);
        else
          out += static_cast<char>(cp);
    }
  }
  out += '"';
  return out;
}

std::string editor_text(std::string_view description) {
  std::string d(description);
  const std::string lower = lower_cp1252(d);
  // The test ignores letter case. One of these tags anywhere makes the whole text count as HTML.
  const bool html =
      lower.find("<p") != std::string::npos || lower.find("br>") != std::string::npos ||
      lower.find("<br") != std::string::npos || lower.find("<div") != std::string::npos;
  std::string out;
  out.reserve(d.size() + 64);
  for (char c : d) {
    if (c == '\n') continue;
    // "a\r\nb" becomes "a<br>b" as plain text and "a b" as HTML. The line feed is always dropped.
    if (c == '\r')
      out += html ? " " : "<br>";
    else
      out += c;
  }
  return out;
}

std::string from_editor(std::string_view utf8) {
  const auto& high = high_table();
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const unsigned cp = next_code_point(utf8, i);
    // The editor gives the soft hyphen back as a character; the program's texts hold it as
    // "&shy;", which also marks a bulk addition.
    if (cp == 0xAD && i - start > 1) {
      out += "&shy;";
      continue;
    }
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      // An invalid byte decodes as itself; a Latin-1 letter as its one byte.
      out += static_cast<char>(i - start == 1 ? static_cast<unsigned char>(utf8[start]) : cp);
      continue;
    }
    // A code point from the 0x80..0x9F row is written back as its one byte, so U+20AC becomes
    // 0x80.
    auto it = std::find(high.begin(), high.end(), cp);
    if (it != high.end() && i - start > 1) {
      out += static_cast<char>(0x80 + (it - high.begin()));
    } else if (i - start == 1) {
      out += utf8[start];
    } else {
      // Anything with no single-byte form becomes a character reference, so U+0101 becomes
      // "&#257;".
      out += "&#" + std::to_string(cp) + ";";
    }
  }
  return out;
}

std::size_t inline_page_address_size(std::string_view utf8) {
  // The prefix is 29 characters. "a b" therefore gives 29 + 1 + 3 + 1 = 34.
  std::size_t size = std::string_view("data:text/html;charset=UTF-8,").size();
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    size += plain ? 1 : 3;
  }
  return size;
}

std::string preview_template() {
  const std::string q = "\"";
  std::vector<std::string> l = {
      "<HTML>",
      "<BODY>",
      "<H1>title</H1>",
      "<TABLE WIDTH=600 BORDER=0 CELLPADDING=4 CELLSPACING=3>",
      "<TR VALIGN=" + q + "CENTER" + q + ">",
      " <TD WIDTH=300 ALIGN=" + q + "CENTER" + q + "><P>imagefile1</P>",
      " </TD>",
      " <TD WIDTH=300>",
      "  <P><BR></P>",
      "  <P>&nbsp;&nbsp;Hinta nyt startprice</P>",
      "  <P>&nbsp;&nbsp;Minimikorotus increase</P>",
      "  <P>&nbsp;&nbsp;Ostaheti buynowprice</P>",
      "  <P>&nbsp;&nbsp;Myynniss\xe4 quantity kpl</P>",
      " </TD>",
      "</TR>",
      "</TABLE>",
      "<P>",
      "<TABLE WIDTH=260 BORDER=1 CELLPADDING=4 CELLSPACING=3>",
      "<TR VALIGN=" + q + "CENTER" + q + ">",
  };
  // The four thumbnails imagefile2..imagefile5 share one table row.
  for (int n = 2; n <= 5; ++n)
    l.push_back(" <TD width=" + q + "60" + q + " height=" + q + "60" + q + " ALIGN=" + q +
                "CENTER" + q + ">imagefile" + std::to_string(n) + "</TD>");
  for (const char* s :
       {"</TR>", "</TABLE>", "</P>", "<hr>", "<H2>Kuvaus</H2>", "<P>description</P>", "<P>",
        "<TABLE WIDTH=700 BORDER=0 CELLPADDING=4 CELLSPACING=3>", "<TR VALIGN=TOP>",
        " <TD width=200><FONT SIZE=2>Kuntoluokitus</FONT></TD>",
        " <TD width=500>classification</TD>", "</TR>", "</TABLE>"})
    l.emplace_back(s);
  l.push_back("<H2 CLASS=" + q + "western" + q + ">Maksaminen ja toimitus</H2>");
  l.emplace_back("<TABLE WIDTH=700 BORDER=0 CELLPADDING=4 CELLSPACING=3>");
  const std::pair<const char*, const char*> rows[] = {{"Maksutapa", "buystyle"},
                                                      {"Toimitustapa", "deliverystyle"},
                                                      {"Toimituskulut Suomeen", "deliveryprice"},
                                                      {"Tuotteen sijainti", "location"},
                                                      {"Toimitusehdot", "deliveryterms"},
                                                      {"Maksuehdot", "paymentterms"}};
  for (const auto& [label, placeholder] : rows) {
    l.emplace_back("<TR VALIGN=TOP>");
    l.push_back(std::string(" <TD width=200><FONT SIZE=2>") + label + "</FONT></TD>");
    l.push_back(std::string(" <TD width=500>") + placeholder + "</TD>");
    l.emplace_back("</TR>");
  }
  for (const char* s : {"</TABLE></P>", "<BR><BR><BR>", "</BODY>", "</HTML>"}) l.emplace_back(s);
  std::string out;
  for (std::size_t i = 0; i < l.size(); ++i) {
    // Lines are joined by CR LF with nothing after the last one.
    if (i) out += "\r\n";
    out += l[i];
  }
  return out;
}

std::string fill_placeholders(std::string_view page,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  struct Hit {
    std::size_t pos, length;
    const std::string* value;
  };
  std::vector<Hit> hits;
  for (const auto& [name, value] : values) {
    // An empty name would match at position 0, so it is skipped.
    if (name.empty()) continue;
    const std::size_t p = page.find(name);
    if (p == std::string_view::npos) continue;
    hits.push_back({p, name.size(), &value});
  }
  // Sorting by position lets one pass from left to right copy the page around each hit.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.pos < b.pos; });
  std::string out;
  std::size_t at = 0;
  for (const Hit& h : hits) {
    // If both "startprice" and "price" are given, "price" is first found inside "startprice" and
    // is dropped here.
    if (h.pos < at) continue;  // overlaps a name already replaced
    out.append(page.substr(at, h.pos - at));
    out += *h.value;
    at = h.pos + h.length;
  }
  out.append(page.substr(at));
  return out;
}
