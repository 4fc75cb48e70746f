#include "net/paged_fetch.h"

#include "net/http.h"
#include "net/session.h"
#include "net/signin.h"
#include "net/transport.h"

namespace {
std::string replace_first(std::string text, std::string_view what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// `"items": [ ]`: a page with an empty list, blanks allowed.
bool empty_item_list(std::string_view page) {
  constexpr std::string_view key = "\"items\":";
  const size_t at = page.find(key);
  if (at == std::string_view::npos) return false;
  const size_t open = page.find_first_not_of(" \t\r\n", at + key.size());
  if (open == std::string_view::npos || page[open] != '[') return false;
  const size_t close = page.find_first_not_of(" \t\r\n", open + 1);
  return close != std::string_view::npos && page[close] == ']';
}

// Items on an API page: each begins with its links, as the page itself does.
int items_on_page(std::string_view page) {
  int n = -1;
  for (size_t at = page.find("{\"links\":"); at != std::string_view::npos;
       at = page.find("{\"links\":", at + 1))
    ++n;
  return n;
}
}  // namespace

PageRange page_range(int s, int c, int o) {
  PageRange r;
  if (s <= 0) return r;  // no pages rather than a division by zero
  r.first = o / s + 1;
  r.last = (c + o) / s + ((c + o) % s != 0 ? 1 : 0);
  return r;
}

std::string haesivuja(NetSession& app, std::string_view user_name, std::string_view password,
                      const std::string& address_template, const std::string& marker, int page_size,
                      int count, int offset, const PageProgress& page_read) {
  std::string without_quotes, single_quotes;
  for (char c : marker) {
    if (c != '"') without_quotes += c;
    single_quotes += c == '"' ? '\'' : c;
  }
  std::string result;
  const PageRange range = page_range(page_size, count, offset);
  auto address_of = [&](int p) {
    return replace_first(replace_first(address_template, "sivujenkoko", std::to_string(page_size)),
                         "sivuindeksi", std::to_string(p));
  };
  const bool api = contains(address_template, "/sales") || contains(address_template, "/purchases");
  // One page asked for; a page of the same walk the caller reads later goes on its way now.
  auto get = [&](int p, bool ahead) {
    const std::string address = address_of(p);
    const TextList names =
        api ? TextList{"Content-Type", "X-TuvoraApiToken"} : TextList{"Content-Type"};
    const TextList values = api ? TextList{"text/xml", app.api_token} : TextList{"text/xml"};
    if (ahead) {
      xmlhttpget_ahead(app, address, names, values, 30000);
      return std::string();
    }
    return xmlhttpget(app, address, names, values, 30000);
  };
  bool full = false;  // the last page held a whole page of items
  for (int p = range.first; p <= range.last; ++p) {
    if (api && !check_api_token(app, user_name, password)) break;
    // After a full API page the next ones go on their way together; a seller with a few
    // listings asking for thousands gets no page read in vain.
    if (full && app.xmlhttp)
      for (int q = p + 1; q < p + app.xmlhttp->window() && q <= range.last; ++q) get(q, true);
    const std::string page = get(p, false);
    if (!contains(page, marker) && !contains(page, without_quotes) &&
        !contains(page, single_quotes))
      break;
    result += page;
    // An API page past the last item still has its (empty) list: nothing follows it.
    if (empty_item_list(page)) break;
    full = api && items_on_page(page) >= page_size;
    if (page_read) page_read(p - range.first + 1, range.last - range.first + 1);
  }
  if (app.xmlhttp) app.xmlhttp->cancel_reads_ahead();
  return result;
}

std::string tunnuksestaid(NetSession& app, const std::string& user_name_encoded) {
  const std::string answer = http_send(
      app, "POST", app.deployment().www_base + "haku", {"Content-Type"},
      {"application/x-www-form-urlencoded"}, 20000,
      "areabase=&price_min=&price_max=&seller_type=C&bidder=&wordsfrom=&status=N&addtime=0&"
      "closingtime=0&words=&seller=" +
          user_name_encoded);
  const std::string key = "/haku/sellernro/";
  const size_t at = answer.find(key);
  if (at == std::string::npos) return {};
  std::string id;
  for (size_t i = at + key.size(); i < answer.size() && id.size() < 8; ++i) {
    if (answer[i] < '0' || answer[i] > '9') break;
    id += answer[i];
  }
  return id;
}
