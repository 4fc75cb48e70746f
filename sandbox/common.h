/*
 * Inline helpers shared by the sandbox's route files, plus declarations of the document builders
 * they share. Handlers build a Json or an HTML string and hand it to send_json, send_errors or
 * send_html, which set both the status and the content type. JSON goes through marketplace_json so
 * that non-ASCII text is escaped the marketplace's way, and pages go through page, which escapes
 * the title. The remaining helpers lower-case ASCII, convert UTF-8 to Latin-1, format money and
 * read a cookie.
 */
#pragma once
// Helpers the route files of the sandbox share: answers, pages and the documents the
// marketplace writes.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <string>

#include "server.h"

namespace tuvora_sandbox {
using Json = nlohmann::ordered_json;
inline const char* const session_cookie = "TUVORASESSID";

// Only ASCII A to Z change; bytes of other letters stay as they are.
inline std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The marketplace's JSON: letters of the Latin-1 range as raw UTF-8, every character
// beyond it (the euro sign, other alphabets) as a \u escape, astral ones as surrogate
// pairs. Outside strings the text is ASCII, so only string contents change.
inline std::string marketplace_json(const Json& j) {
  const std::string raw = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(raw.size() + raw.size() / 8);
  auto escape = [&out](unsigned unit) {
    char buf[16];
    // Only the low 16 bits are printed, in lower-case hex, because each call writes a single
    // UTF-16 unit.
    std::snprintf(buf, sizeof buf, "\\u%04x", unit & 0xFFFFu);
    out += buf;
  };
  for (size_t i = 0; i < raw.size();) {
    const auto c = static_cast<unsigned char>(raw[i]);
    size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // A multi-byte sequence cut off by the end of the text is copied byte by byte without
    // decoding.
    if (len == 1 || i + len > raw.size()) {
      out += raw[i++];
      continue;
    }
    unsigned cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(raw[i + k]) & 0x3F);
    if (cp <= 0xFF) {
      out.append(raw, i, len);
    } else if (cp <= 0xFFFF) {
      escape(cp);
    } else {
      // Example: U+1F600 minus 0x10000 is 0xF600. Its top ten bits, 0x3D, give D83D, and its low
      // ten bits, 0x200, give DE00.
      escape(0xD800 + ((cp - 0x10000) >> 10));
      escape(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
    i += len;
  }
  return out;
}

inline void send_json(httplib::Response& res, const Json& j, int status = 200) {
  res.status = status;
  res.set_content(marketplace_json(j), "application/json; charset=utf-8");
}

inline void send_errors(httplib::Response& res, int status, const std::string& code,
                        const std::string& message) {
  Json e;
  // The error document is always an array holding one code-and-message entry.
  e["errors"] = Json::array({Json{{"code", code}, {"message", message}}});
  send_json(res, e, status);
}

// Single quotes pass through unchanged, so the result fits text and double-quoted attributes.
inline std::string html_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A two-byte character above 0xFF, and any three- or four-byte one such as "€", becomes one '?'. A
// lead byte with nothing after it, or a stray byte, also becomes '?' and moves on by one byte.
inline std::string utf8_to_latin1(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += s[i++];
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      unsigned cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      out += cp < 256 ? static_cast<char>(cp) : '?';
      i += 2;
    } else {
      size_t len = (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
      out += '?';
      i += len;
    }
  }
  return out;
}

// Always exactly two decimals: 12.5 prints as "12.50".
inline std::string money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}
inline std::string page(const std::string& title, bool signed_in, const std::string& www,
                        const std::string& content, const std::string& head = "") {
  std::string nav = signed_in ? "<a href=\"" + www + "omasivu\">Oma sivu</a> | <a href=\"" + www +
                                    "kirjaudu-ulos\">Kirjaudu ulos</a>"
                              : "<a href=\"" + www + "kirjaudu\">Kirjaudu sis\u00e4\u00e4n</a>";
  // The title is escaped, but head and content are inserted as given, so callers must escape their
  // own text.
  return "<!DOCTYPE html>\n<html lang=\"fi\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         html_escape(title) + " - Tuvora</title>\n" + head + "</head>\n<body>\n<header>" + nav +
         "</header>\n<main>\n" + content + "\n</main>\n</body>\n</html>\n";
}

inline void send_html(httplib::Response& res, const std::string& html, int status = 200) {
  res.status = status;
  res.set_content(html, "text/html; charset=utf-8");
}

// Example: for "a=1; TUVORASESSID=xyz" and that name, the result is "xyz". Parts are split on ';'
// and have their leading spaces trimmed, and the first prefix match wins. A missing cookie gives
// an empty string, the same as an empty value.
inline std::string cookie_value(const httplib::Request& req, const std::string& name) {
  const std::string all = req.get_header_value("Cookie");
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(';', at);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(at, end - at);
    part.erase(0, part.find_first_not_of(' '));
    if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
    at = end + 1;
  }
  return {};
}

Json link(const std::string& rel, const std::string& href);
Json user_document(const Store& s, const User& u, const std::string& api);
Json item_summary(const Store& s, const Item& i, const std::string& api);
Json item_document(const Store& s, const Item& i, const std::string& api,
                   const std::string& pictures);
void send_item_document(httplib::Response& res, const Item& item, const Json& document);
const std::map<int, std::string>& categories();

}  // namespace tuvora_sandbox
