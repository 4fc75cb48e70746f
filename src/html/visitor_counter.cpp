/*
 * Builds the counter picture's src reference from the settings. It then either appends a new
 * counter to a description or rewrites the reference of the counter already there. The address is
 * checked first; a bad one returns the description unchanged with BadAddress.
 */
#include "html/visitor_counter.h"

#include "html/description_html.h"
#include "util/helpers.h"
#include "util/text.h"

bool valid_counter_address(const std::string& address) {
  const std::string lower = lower_cp1252(address);
  std::size_t host = 0;
  if (lower.rfind("http://", 0) == 0)
    host = 7;
  else if (lower.rfind("https://", 0) == 0)
    host = 8;
  else
    return false;
  // The host must start right after the scheme. Bytes up to space, and DEL, anywhere reject the
  // address; bytes above 0x7F pass.
  if (host >= address.size() || address[host] == '/' || address[host] == '?') return false;
  for (char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  return true;
}

std::string counter_reference(const CounterSettings& s) {
  std::string colour = ColorToHtml1(s.colour);
  if (!colour.empty() && colour[0] == '#') colour.erase(0, 1);
  return "src=\"" + html_escape(s.serveri) + "?nro=" + s.number +
         "&tyyppi=" + std::to_string(s.style) + "&vari=" + colour + "\">";
}

CounterResult lisaa_kavijalaskuri(const std::string& description, const CounterSettings& s) {
  CounterResult result{description, CounterOutcome::BadAddress};
  if (!valid_counter_address(s.serveri)) return result;
  const std::string r = counter_reference(s);
  const std::string lower = lower_cp1252(description);
  const std::size_t f = lower.find("laskuri.php?nro");
  if (f == std::string::npos) {
    std::string p = "<img " + r;
    bool names_maker = false;
    for (const std::string& host : s.maker_hosts)
      if (!host.empty() && description.find(host) != std::string::npos) names_maker = true;
    if (!names_maker)
      p = "<a href=\"" + html_escape(s.product_page) + "\" target=\"_blank\">" + p + "</a>";
    result.description = description + "<P>" + p + "</P>";
    result.outcome = CounterOutcome::Added;
    return result;
  }
  // Only the address inside the counter's own tag is replaced: the src=" must stand in the
  // same tag as the counter address, and the tag must close.
  result.outcome = CounterOutcome::NotFound;
  const std::size_t s_pos = lower.rfind("src=\"", f);
  if (s_pos == std::string::npos) return result;
  if (lower.find_first_of("<>", s_pos) < f) return result;
  const std::size_t g = description.find('>', f);
  if (g == std::string::npos) return result;
  result.description = description.substr(0, s_pos) + r + description.substr(g + 1);
  result.outcome = CounterOutcome::Renewed;
  return result;
}
