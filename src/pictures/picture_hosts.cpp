/*
 * Reads the answers of several picture hosts and builds description HTML from them. Addresses are
 * accepted only when address_origin and address_on_origin match them to an expected origin or
 * host, and names only when valid_picture_name passes them. Every piece is then written anew with
 * html_escape on its attributes, and join_pieces puts the pieces together by tag mode. All case
 * folding is ASCII only.
 */
#include "pictures/picture_hosts.h"

#include <algorithm>

#include "util/helpers.h"

namespace {
std::string lower(std::string_view s) {
  // Only A..Z change and the length is kept, so an offset found in the lowered text indexes the
  // original.
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool address_char(char c) {
  // Quotes, angle brackets, spaces, '#' and control bytes are left out, so an address holding any
  // of them is refused.
  return alnum(c) || std::string_view("-._~/%?=&+,;:@").find(c) != std::string_view::npos;
}

// The host of an origin, without the port.
std::string host_of(std::string_view origin) {
  const auto start = origin.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view host = origin.substr(start + 3);
  if (const auto colon = host.rfind(':'); colon != std::string_view::npos)
    host = host.substr(0, colon);
  return std::string(host);
}

// The value of an attribute inside a tag written with or without quotes.
std::string attribute_value(std::string_view tag, std::string_view name) {
  const std::string low = lower(tag);
  std::size_t at = 0;
  while ((at = low.find(name, at)) != std::string::npos) {
    // The name must begin the tag or follow a space or '<', so "data-href" does not match "href".
    const bool starts = at == 0 || low[at - 1] == ' ' || low[at - 1] == '<';
    std::size_t i = at + name.size();
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (!starts || i >= tag.size() || tag[i] != '=') {
      at += name.size();
      continue;
    }
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    char quote = 0;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) quote = tag[i++];
    std::size_t end = i;
    // A quoted value runs to the matching quote, or to the end when it is missing; an unquoted one
    // stops at a space or '>'. The value keeps its original case.
    while (end < tag.size() && tag[end] != quote && (quote || (tag[end] != ' ' && tag[end] != '>')))
      ++end;
    return std::string(tag.substr(i, end - i));
  }
  return {};
}
}  // namespace

std::string address_origin(std::string_view url) {
  const std::string low = lower(url);
  std::size_t scheme_end = 0;
  if (low.starts_with("http://"))
    scheme_end = 7;
  else if (low.starts_with("https://"))
    scheme_end = 8;
  else
    return {};
  // The authority ends at the first '/' after the scheme, or at the end of the text.
  const std::size_t end = std::min(low.find('/', scheme_end), low.size());
  const std::string authority = low.substr(scheme_end, end - scheme_end);
  if (authority.empty()) return {};
  // Characters such as '@', '?' or '#' in the authority refuse the whole address.
  for (char c : authority)
    if (!alnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']') return {};
  return low.substr(0, end);
}

bool address_on_origin(std::string_view url, std::string_view origin) {
  const std::string own = address_origin(url);
  if (own.empty() || own != lower(origin)) return false;
  // The rest of the address keeps its original case; an empty rest passes.
  return std::all_of(url.begin() + static_cast<std::ptrdiff_t>(own.size()), url.end(),
                     address_char);
}

bool valid_picture_name(std::string_view name, bool folders) {
  // At least one character must come before ".jpg", and at most 200 in all.
  if (name.size() <= 4 || name.size() > 200 || lower(name.substr(name.size() - 4)) != ".jpg")
    return false;
  auto plain = [](std::string_view segment) {
    return !segment.empty() && segment != "." && segment != ".." &&
           std::all_of(segment.begin(), segment.end(),
                       [](char c) { return alnum(c) || c == '.' || c == '_' || c == '-'; });
  };
  if (!folders) return plain(name);
  for (std::size_t from = 0;;) {
    const std::size_t slash = name.find('/', from);
    // Without a further slash, npos takes the rest of the name; a leading "/" gives an empty first
    // segment and fails.
    if (!plain(name.substr(from, slash == std::string_view::npos ? slash : slash - from)))
      return false;
    if (slash == std::string_view::npos) return true;
    from = slash + 1;
  }
}

std::vector<std::string> read_aijaa_answer(std::string_view answer, std::string_view origin,
                                           std::string_view host, bool new_window) {
  const std::string low = lower(answer);
  const std::string wanted_host = lower(host);
  auto on_host = [&](const std::string& url) {
    if (address_on_origin(url, origin)) return true;
    const std::string own = address_origin(url);
    if (own.empty() || wanted_host.empty()) return false;
    const std::string h = host_of(own);
    // The dot keeps a host that merely ends in the same letters from counting as a sub-host.
    const bool named = h == wanted_host || h.ends_with("." + wanted_host);
    return named && address_on_origin(url, own);
  };
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while ((at = low.find("value='<a", at)) != std::string::npos) {
    // Offset 7 skips "value='", so the link starts at its '<' and runs to the next single quote.
    const std::size_t start = at + 7;
    const std::size_t end = low.find('\'', start);
    if (end == std::string::npos) break;
    const std::string_view link = answer.substr(start, end - start);
    at = end + 1;
    const std::string href = attribute_value(link, "href");
    const std::size_t img = lower(link).find("<img");
    const std::string src =
        img == std::string::npos ? std::string() : attribute_value(link.substr(img), "src");
    // Both addresses must pass; a link without an image has an empty src and is skipped.
    if (!on_host(href) || !on_host(src)) continue;
    std::string piece = "<a href=\"" + html_escape(href) + "\"" +
                        (new_window ? " target=\"_blank\"" : "") + "><img src=\"" +
                        html_escape(src) + "\"></a>";
    // Duplicates are kept once, in the order they first appear.
    if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
      pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::string read_imgur_hash(std::string_view answer) {
  std::size_t at = 0;
  // The quote before the name keeps members such as "deletehash" from matching.
  while ((at = answer.find("\"hash\"", at)) != std::string_view::npos) {
    std::size_t i = at + 6;
    at = i;
    while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t')) ++i;
    if (i >= answer.size() || answer[i] != ':') continue;
    ++i;
    while (i < answer.size() && (answer[i] == ' ' || answer[i] == '\t')) ++i;
    if (i >= answer.size() || answer[i] != '"') continue;
    const std::size_t end = answer.find('"', i + 1);
    if (end == std::string_view::npos) return {};
    const std::string_view hash = answer.substr(i + 1, end - i - 1);
    // The first matching member decides: a bad value gives empty rather than searching on.
    if (hash.empty() || hash.size() > 64 || !std::all_of(hash.begin(), hash.end(), alnum))
      return {};
    return std::string(hash);
  }
  return {};
}

std::string imgur_piece(const std::string& page_base, const std::string& image_base,
                        const std::string& hash, bool small) {
  const std::string image = html_escape(image_base + hash + ".jpg");
  if (!small) return "<img src=\"" + image + "\">";
  return "<a href=\"" + html_escape(page_base + hash) + "\"><img src=\"" + image +
         "\" width=\"150\"></a>";
}

std::vector<std::string> read_jpg_names(std::string_view answer, int* rejected, bool folders) {
  std::vector<std::string> names;
  int bad = 0;
  const std::string low = lower(answer);
  std::size_t from = 0;
  std::size_t at = 0;
  while ((at = low.find(".jpg", from)) != std::string::npos) {
    // Each part runs from the end of the previous ".jpg" to the next, so "a.jpg\nb.JPG x" gives
    // "a.jpg" and "b.JPG"; text after the last ".jpg" is neither kept nor counted.
    std::string_view name = answer.substr(from, at + 4 - from);
    from = at + 4;
    // Servers separate the names with line breaks or spaces; they are not part of them.
    while (!name.empty() &&
           std::string_view(" \t\r\n").find(name.front()) != std::string_view::npos)
      name.remove_prefix(1);
    if (valid_picture_name(name, folders))
      names.emplace_back(name);
    else
      ++bad;
  }
  if (rejected) *rejected = bad;
  return names;
}

std::string tuvorakuva_piece(const std::string& base, const std::string& name,
                             const std::string& display_name, bool small, bool new_window) {
  return "<a href=\"" + html_escape(base + "kuva/" + name) + "\" rel=\"nofollow\"" +
         (new_window ? " target=\"_blank\"" : "") + "><img alt=\"" + html_escape(display_name) +
         "\" src=\"" + html_escape((small ? base + "t/" : base) + name) + "\" /></a>";
}

std::string own_server_piece(const std::string& base, const std::string& name, bool new_window) {
  std::string thumbnail = name;
  const std::size_t at = lower(thumbnail).find(".jpg");
  // The first ".jpg" in any case becomes "p.jpg": "o1.JPG" gives the thumbnail "o1p.jpg".
  if (at != std::string::npos) thumbnail.replace(at, 4, "p.jpg");
  return "<a href=\"" + html_escape(base + name) + "\"" + (new_window ? " target=\"_blank\"" : "") +
         "><img src=\"" + html_escape(base + thumbnail) + "\"></a>";
}

std::string join_pieces(const std::vector<std::string>& pieces, int tag_mode, int break_every) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (tag_mode == 0)
      out += "<P>" + pieces[i] + "</P>";
    else if (tag_mode == 1)
      out += pieces[i] + "<BR>";
    else
      out += pieces[i];
    // Example: mode 2 with break_every 3 and seven pieces adds "<BR>" after the third and sixth.
    // Modes other than 0 and 1 add no wrapping, and only mode 2 adds breaks.
    if (tag_mode == 2 && break_every > 0 && (i + 1) % static_cast<std::size_t>(break_every) == 0)
      out += "<BR>";
  }
  return out;
}
