#include "net/paged_fetch.h"

#include "net/http.h"
#include "net/session.h"
#include "net/signin.h"

namespace {
std::string replace_first(std::string text, std::string_view what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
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
  for (int p = range.first; p <= range.last; ++p) {
    const std::string address =
        replace_first(replace_first(address_template, "sivujenkoko", std::to_string(page_size)),
                      "sivuindeksi", std::to_string(p));
    std::string page;
    if (contains(address, "/sales") || contains(address, "/purchases")) {
      if (!check_api_token(app, user_name, password)) break;
      page = xmlhttpget(app, address, {"Content-Type", "X-TuvoraApiToken"},
                        {"text/xml", app.api_token}, 30000);
    } else {
      page = xmlhttpget(app, address, {"Content-Type"}, {"text/xml"}, 30000);
    }
    if (!contains(page, marker) && !contains(page, without_quotes) &&
        !contains(page, single_quotes))
      break;
    result += page;
    if (page_read) page_read(p - range.first + 1, range.last - range.first + 1);
  }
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
