#include "server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace tuvora_sandbox {
namespace {
using Json = nlohmann::ordered_json;
const char* const session_cookie = "TUVORASESSID";

thread_local std::optional<Fault> current_fault;
// The log entry of the request this worker thread serves; its body is read after routing.
thread_local std::uint64_t current_entry = 0;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Realistic API answers: UTF-8 with every non-ASCII character as a \u escape.
void send_json(httplib::Response& res, const Json& j, int status = 200) {
  res.status = status;
  res.set_content(j.dump(-1, ' ', true), "application/json; charset=utf-8");
}

void send_errors(httplib::Response& res, int status, const std::string& code,
                 const std::string& message) {
  Json e;
  e["errors"] = Json::array({Json{{"code", code}, {"message", message}}});
  send_json(res, e, status);
}

std::string html_escape(const std::string& s) {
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

std::string utf8_to_latin1(const std::string& s) {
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

std::string money(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}
}  // namespace

std::string LoggedRequest::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return {};
}

bool LoggedRequest::has_header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (lower(k) == lower(name)) return true;
  return false;
}

Server::Server() : http_(std::make_unique<httplib::Server>()) { routes(); }

Server::~Server() { stop(); }

std::string Server::origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::pair<std::string, std::string>> Server::deployment() const {
  const std::string o = origin();
  return {{"VORKALO_API_BASE", o + api_path},
          {"VORKALO_WWW_BASE", o + www_path},
          {"VORKALO_MAKER_BASE", o + maker_path},
          {"VORKALO_AIJAA_BASE", o + aijaa_path},
          {"VORKALO_IMGUR_BASE", o + imgur_path},
          {"VORKALO_IMGUR_PAGE_BASE", o + imgur_page_path},
          {"VORKALO_IMGUR_IMAGE_BASE", o + imgur_image_path},
          {"VORKALO_TUVORAKUVA_BASE", o + tuvorakuva_path},
          {"VORKALO_OPEN_ROUTE", "api"}};
}

int Server::start(int port) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }
  port_ = port == 0 ? http_->bind_to_any_port("127.0.0.1")
                    : (http_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ <= 0) {
    port_ = 0;
    return 0;
  }
  thread_ = std::thread([this] { http_->listen_after_bind(); });
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void Server::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopping_cv_.notify_all();
  if (thread_.joinable()) {
    http_->stop();
    thread_.join();
  }
}

void Server::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  store_.reset();
  faults_.clear();
  log_.clear();
  files_.clear();
}

bool Server::seed(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (name == "demo") {
    seed_demo(store_);
    return true;
  }
  if (name == "empty") {
    store_.reset();
    return true;
  }
  return false;
}

void Server::add_fault(const Fault& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.push_back(f);
}

void Server::clear_faults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

std::vector<LoggedRequest> Server::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void Server::clear_requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

void Server::put_file(const std::string& path, const std::string& bytes,
                      const std::string& content_type) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[path] = {bytes, content_type};
}

void Server::routes() {
  using httplib::Request;
  using httplib::Response;
  http_->set_keep_alive_max_count(1000);
  // Headers and body go out in two writes; without this a reused connection waits for
  // the client's delayed acknowledgement (about 40 ms) before the body.
  http_->set_tcp_nodelay(true);
  http_->set_pre_routing_handler([this](const Request& req, Response& res) {
    current_fault.reset();
    current_entry = 0;
    if (req.path.rfind("/_sandbox/", 0) == 0) return httplib::Server::HandlerResponse::Unhandled;
    std::unique_lock<std::mutex> lock(mutex_);
    LoggedRequest r;
    r.method = req.method;
    r.path = req.path;
    const size_t q = req.target.find('?');
    if (q != std::string::npos) r.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    r.seq = ++log_seq_;
    current_entry = r.seq;
    log_.push_back(std::move(r));
    for (Fault& f : faults_) {
      if (f.times == 0) continue;
      if (!f.method.empty() && f.method != req.method) continue;
      if (req.path.rfind(f.path_prefix, 0) != 0) continue;
      if (!f.query_contains.empty() && req.target.find(f.query_contains) == std::string::npos)
        continue;
      if (f.times > 0) --f.times;
      current_fault = f;
      break;
    }
    if (current_fault && current_fault->delay_ms > 0)
      stopping_cv_.wait_for(lock, std::chrono::milliseconds(current_fault->delay_ms),
                            [this] { return stopping_; });
    // A status fault answers in place of the route: what the route would do does not happen.
    if (current_fault && current_fault->status) {
      if (req.path.rfind(api_path, 0) == 0) {
        send_errors(res, current_fault->status, "sandbox_fault", "Palvelussa on h\u00e4iri\u00f6");
      } else {
        res.status = current_fault->status;
        res.set_content("<html><body><h1>Palvelussa on h\u00e4iri\u00f6</h1></body></html>",
                        "text/html; charset=utf-8");
      }
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  http_->set_post_routing_handler([this](const Request& req, Response& res) {
    if (current_entry) {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto r = log_.rbegin(); r != log_.rend(); ++r)
        if (r->seq == current_entry) {
          r->body = req.body;
          for (const auto& [name, part] : req.files)
            r->parts.push_back({name, part.filename, part.content_type, part.content});
          break;
        }
      current_entry = 0;
    }
    if (!current_fault) return;
    const Fault f = *current_fault;
    current_fault.reset();
    if (f.non_utf8) {
      res.body = utf8_to_latin1(res.body);
      res.headers.erase("Content-Length");  // set_content fixed the UTF-8 length
      res.set_header("Content-Length", std::to_string(res.body.size()));
    }
    if (f.truncate) {
      const std::string body = res.body;
      const std::string type = res.get_header_value("Content-Type");
      res.body.clear();
      res.headers.erase("Content-Length");
      res.set_header("Content-Length", std::to_string(body.size()));
      res.set_content_provider(body.size(), type,
                               [body](size_t offset, size_t, httplib::DataSink& sink) {
                                 const size_t half = body.size() / 2;
                                 if (offset < half) {
                                   sink.write(body.data() + offset, half - offset);
                                   return true;
                                 }
                                 return false;  // cut: the connection closes mid-body
                               });
    }
  });
  api_routes();
  www_routes();
  admin_routes();
  // Pictures of the marketplace's picture host.
  http_->Get(std::string(tuvorakuva_path) + R"(kuvat/(\d+)_orig\.jpg)",
             [this](const Request& req, Response& res) {
               std::lock_guard<std::mutex> lock(mutex_);
               auto p = store_.pictures.find(std::stoll(req.matches[1]));
               if (p == store_.pictures.end()) {
                 res.status = 404;
                 return;
               }
               res.set_content(p->second.bytes, p->second.content_type);
             });
  // Files put by put_file, on any path no other route serves.
  http_->Get(".*", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto f = files_.find(req.path);
    if (f == files_.end()) {
      res.status = 404;
      res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
      return;
    }
    res.set_content(f->second.first, f->second.second);
  });
  // Other posts are answered 404, after their bodies were read into the request log.
  auto not_found = [](const Request&, Response& res) {
    res.status = 404;
    res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
  };
  http_->Post(".*", not_found);
  http_->Put(".*", not_found);
}

// ---------------------------------------------------------------- API

namespace {
Json link(const std::string& rel, const std::string& href) {
  return Json{{"rel", rel}, {"href", href}};
}

Json user_document(const Store& s, const User& u, const std::string& api) {
  Json j;
  j["links"] = Json::array({link("self", api + "users/" + std::to_string(u.id))});
  j["id"] = u.id;
  j["username"] = u.username;
  j["fullname"] = u.fullname;
  j["email"] = u.email;
  j["street"] = u.street;
  j["zip"] = u.zip;
  j["town"] = u.town;
  j["mobile"] = u.mobile;
  j["accountType"] = u.account_type;
  j["identification"] = u.authenticated ? "authenticated" : "none";
  Json services = Json::array();
  if (u.tuvoraplus) services.push_back("tuvoraplus");
  j["services"] = services;
  Json badges = Json::array();
  if (u.powerseller) badges.push_back("powerseller-gold");
  j["badges"] = badges;
  j["feedback"] = Json{{"score", u.feedback_score}};
  j["updated"] = api_time(s.now());
  return j;
}

Json item_summary(const Store& s, const Item& i, const std::string& api) {
  Json j;
  j["links"] = Json::array({link("self", api + "items/" + std::to_string(i.id))});
  j["id"] = i.id;
  j["title"] = i.title;
  j["status"] = s.status(i);
  j["saleMethod"] = i.sale_method;
  j["currentPrice"] = s.current_price(i);
  j["bidderCount"] = static_cast<int>(i.bids.size());
  j["listTime"] = api_time(i.list_time);
  j["closingTime"] = api_time(i.closing_time);
  return j;
}

Json item_document(const Store& s, const Item& i, const std::string& api,
                   const std::string& pictures) {
  const std::string self = api + "items/" + std::to_string(i.id);
  Json j;
  j["links"] = Json::array({link("self", self)});
  j["id"] = i.id;
  j["title"] = i.title;
  j["seller"] =
      Json{{"links", Json::array({link("self", api + "users/" + std::to_string(i.seller_id))})}};
  j["category"] = Json{{"id", i.category_id}, {"name", i.category_name}};
  j["location"] = i.location;
  j["isLocationAbroad"] = i.location == "Ulkomaat";
  j["postalCode"] = i.postal_code;
  j["saleMethod"] = i.sale_method;
  j["startingPrice"] = i.starting_price;
  j["buyNowPrice"] = i.buy_now_price > 0 ? Json(i.buy_now_price) : Json(nullptr);
  j["currentPrice"] = s.current_price(i);
  j["minimumIncrease"] = i.minimum_increase;
  j["deliveryPrice"] = i.delivery_price;
  j["quantity"] = i.quantity;
  j["minimumFeedback"] = i.minimum_feedback;
  j["deliveryTerms"] = i.delivery_terms;
  j["paymentTerms"] = i.payment_terms;
  j["paymentMethods"] = i.payment_methods;
  j["deliveryMethods"] = i.delivery_methods;
  j["condition"] = i.condition;
  j["vat"] = i.vat;
  j["marginalTax"] = i.marginal_tax;
  j["identificationRequired"] = i.identification_required;
  j["offersAllowed"] = i.offers_allowed;
  j["listTime"] = api_time(i.list_time);
  j["closingTime"] = api_time(i.closing_time);
  j["status"] = s.status(i);
  j["bidderCount"] = static_cast<int>(i.bids.size());
  j["views"] = i.views;
  j["republishRemainingCount"] = i.republish_remaining;
  Json images = Json::array();
  for (Id p : i.pictures) {
    const std::string id = std::to_string(p);
    images.push_back(Json{{"links", Json::array({link("self", self + "/images/" + id)})},
                          {"id", p},
                          {"original", pictures + "kuvat/" + id + "_orig.jpg"}});
  }
  j["images"] = images;
  j["description"] = i.description;
  return j;
}
}  // namespace

void Server::api_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string api = std::string(api_path);
  const std::string api_re = "/tuvora/api/1\\.1/";

  http_->Post(api_re + "authentication/?", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* u = store_.user_by_name(req.get_param_value("username"));
    if (!u || u->password != req.get_param_value("password")) {
      send_errors(res, 401, "invalid_credentials",
                  "K\u00e4ytt\u00e4j\u00e4tunnus tai salasana on v\u00e4\u00e4r\u00e4");
      return;
    }
    Json j;
    j["id"] = store_.issue_token(u->id);
    j["expires"] = api_time(store_.now() + store_.token_lifetime_seconds);
    j["links"] = Json::array({link("user", origin() + api + "users/" + std::to_string(u->id))});
    send_json(res, j);
  });

  auto authorised = [this](const Request& req, Response& res) -> const User* {
    const User* u = store_.user_by_token(req.get_header_value("X-TuvoraApiToken"));
    if (!u) send_errors(res, 401, "unauthorized", "Virheellinen tai vanhentunut token");
    return u;
  };

  http_->Get(api_re + R"(users/(\d+))", [this, api, authorised](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!authorised(req, res)) return;
    auto u = store_.users.find(std::stoll(req.matches[1]));
    if (u == store_.users.end())
      return send_errors(res, 404, "not_found", "K\u00e4ytt\u00e4j\u00e4\u00e4 ei l\u00f6ydy");
    send_json(res, user_document(store_, u->second, origin() + api));
  });

  http_->Get(api_re + R"(users/(\d+)/(sales|purchases))", [this, api, authorised](
                                                              const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* me = authorised(req, res);
    if (!me) return;
    const Id user = std::stoll(req.matches[1]);
    if (user != me->id) return send_errors(res, 403, "forbidden", "Ei oikeutta");
    const bool sales = req.matches[2] == "sales";
    const std::string status = req.get_param_value("status");
    const std::string sold = req.get_param_value("sold");
    const bool won = req.get_param_value("won") == "1";
    const bool republished = req.get_param_value("republished") == "1";
    std::vector<const Item*> found;
    for (const auto& [id, i] : store_.items) {
      if (!i.published) continue;
      if (sales && i.seller_id != user) continue;
      if (!sales) {
        const bool bought = std::any_of(i.purchases.begin(), i.purchases.end(),
                                        [&](const Purchase& p) { return p.buyer_id == user; });
        if (!bought && (won || !i.bids.empty())) continue;
        if (!bought && std::none_of(i.bids.begin(), i.bids.end(),
                                    [&](const Bid& b) { return b.bidder_id == user; }))
          continue;
      }
      if (!status.empty() && store_.status(i) != status) continue;
      if (sold == "1" && i.purchases.empty()) continue;
      if (sold == "0" && !i.purchases.empty()) continue;
      if (republished && !i.republished) continue;
      found.push_back(&i);
    }
    const std::string sort = req.get_param_value("sort");
    if (sort == "bidders")
      std::stable_sort(found.begin(), found.end(), [](const Item* a, const Item* b) {
        return a->bids.size() > b->bids.size();
      });
    else
      std::stable_sort(found.begin(), found.end(), [](const Item* a, const Item* b) {
        return a->closing_time < b->closing_time;
      });
    int limit = 50, page = 1;
    try {
      if (req.has_param("limit"))
        limit = std::clamp(std::stoi(req.get_param_value("limit")), 1, 500);
      if (req.has_param("page")) page = std::max(1, std::stoi(req.get_param_value("page")));
    } catch (...) {
      return send_errors(res, 400, "bad_request", "Virheellinen sivutus");
    }
    Json j;
    const std::string self = origin() + req.target;
    j["links"] = Json::array({link("self", self)});
    Json items = Json::array();
    for (size_t k = static_cast<size_t>(page - 1) * limit;
         k < found.size() && k < static_cast<size_t>(page) * limit; ++k)
      items.push_back(item_summary(store_, *found[k], origin() + api));
    j["items"] = items;
    j["paging"] = Json{{"page", page}, {"limit", limit}, {"total", static_cast<int>(found.size())}};
    send_json(res, j);
  });

  http_->Get(api_re + R"(items/(\d+))", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto i = store_.items.find(std::stoll(req.matches[1]));
    if (i == store_.items.end())
      return send_errors(res, 404, "not_found", "Kohdetta ei l\u00f6ydy");
    ++i->second.views;
    send_json(res, item_document(store_, i->second, origin() + api, origin() + tuvorakuva_path));
  });

  http_->Get(api_re + R"(items/(\d+)/bids)", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto i = store_.items.find(std::stoll(req.matches[1]));
    if (i == store_.items.end())
      return send_errors(res, 404, "not_found", "Kohdetta ei l\u00f6ydy");
    Json items = Json::array();
    for (auto b = i->second.bids.rbegin(); b != i->second.bids.rend(); ++b) {
      auto u = store_.users.find(b->bidder_id);
      items.push_back(Json{{"amount", b->amount},
                           {"bidder", u == store_.users.end() ? "" : u->second.username},
                           {"time", api_time(b->time)}});
    }
    send_json(res,
              Json{{"links", Json::array({link("self", origin() + req.path)})}, {"items", items}});
  });

  http_->Get(api_re + R"(items/(\d+)/purchases)", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto i = store_.items.find(std::stoll(req.matches[1]));
    if (i == store_.items.end())
      return send_errors(res, 404, "not_found", "Kohdetta ei l\u00f6ydy");
    Json items = Json::array();
    for (const Purchase& p : i->second.purchases)
      items.push_back(Json{{"links", Json::array({link("buyer", origin() + api + "users/" +
                                                                    std::to_string(p.buyer_id))})},
                           {"quantity", p.quantity},
                           {"price", p.price},
                           {"time", api_time(p.time)}});
    send_json(res, Json{{"items", items}});
  });
}

// ---------------------------------------------------------------- website

namespace {
std::string page(const std::string& title, bool signed_in, const std::string& www,
                 const std::string& content, const std::string& head = "") {
  std::string nav = signed_in ? "<a href=\"" + www + "omasivu\">Oma sivu</a> | <a href=\"" + www +
                                    "kirjaudu-ulos\">Kirjaudu ulos</a>"
                              : "<a href=\"" + www + "kirjaudu\">Kirjaudu sis\u00e4\u00e4n</a>";
  return "<!DOCTYPE html>\n<html lang=\"fi\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         html_escape(title) + " - Tuvora</title>\n" + head + "</head>\n<body>\n<header>" + nav +
         "</header>\n<main>\n" + content + "\n</main>\n</body>\n</html>\n";
}

void send_html(httplib::Response& res, const std::string& html, int status = 200) {
  res.status = status;
  res.set_content(html, "text/html; charset=utf-8");
}

std::string cookie_value(const httplib::Request& req, const std::string& name) {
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
}  // namespace

void Server::www_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string www = www_path;

  // The session of the request's cookie; a new one (with its cookie) when there is none.
  auto session = [this](const Request& req, Response& res) -> WebSession& {
    std::string id = cookie_value(req, session_cookie);
    if (id.empty() || !store_.sessions.count(id)) {
      id = store_.new_secret(26);
      store_.sessions[id] = WebSession{};
      res.set_header("Set-Cookie", std::string(session_cookie) + "=" + id + "; Path=/; HttpOnly");
    }
    return store_.sessions[id];
  };

  auto login_page = [this, www](WebSession& s, const std::string& notice) {
    s.login_token = store_.new_secret(40);
    const std::string head = "<script>\nvar loginForm = {'handle':'login', 'token':'" +
                             s.login_token + "', 'remember':false};\n</script>\n";
    return page("Kirjaudu", false, www,
                notice + "<form method=\"post\" action=\"" + www +
                    "kirjaudu\">\n"
                    "<input type=\"hidden\" name=\"handle\" value=\"login\">\n"
                    "<input type=\"hidden\" name=\"token\" value=\"" +
                    s.login_token +
                    "\">\n"
                    "<label>K\u00e4ytt\u00e4j\u00e4tunnus <input name=\"userid\"></label>\n"
                    "<label>Salasana <input type=\"password\" name=\"password\"></label>\n"
                    "<button type=\"submit\">Kirjaudu</button>\n</form>",
                head);
  };

  auto home = [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const WebSession& s = session(req, res);
    send_html(res, page("Etusivu", s.user_id != 0, www,
                        "<h1>Tervetuloa Tuvoraan</h1>\n<p>Osta ja myy helposti.</p>"));
  };
  http_->Get("/tuvora/www/?", home);
  http_->Get("/tuvora/www/fi/?", home);

  http_->Get("/tuvora/www/kirjaudu",
             [this, www, session, login_page](const Request& req, Response& res) {
               std::lock_guard<std::mutex> lock(mutex_);
               WebSession& s = session(req, res);
               if (s.user_id != 0)
                 return send_html(res, page("Kirjaudu", true, www, "<p>Olet jo kirjautunut.</p>"));
               send_html(res, login_page(s, ""));
             });

  http_->Post(
      "/tuvora/www/kirjaudu", [this, www, session, login_page](const Request& req, Response& res) {
        std::lock_guard<std::mutex> lock(mutex_);
        WebSession& s = session(req, res);
        const User* u = store_.user_by_name(req.get_param_value("userid"));
        const bool token_ok =
            !s.login_token.empty() && lower(req.get_param_value("token")) == lower(s.login_token);
        if (req.get_param_value("handle") != "login" || !token_ok || !u ||
            u->password != req.get_param_value("password")) {
          return send_html(
              res, login_page(s, "<p class=\"error\">Kirjautuminen ep\u00e4onnistui.</p>\n"));
        }
        s.user_id = u->id;
        s.login_token.clear();
        std::string back = req.get_param_value("returnTo");
        if (back.rfind(origin() + "/", 0) != 0) back = origin() + www;
        res.set_redirect(back);
      });

  http_->Get("/tuvora/www/kirjaudu-ulos", [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    session(req, res).user_id = 0;
    res.set_redirect(origin() + www);
  });

  http_->Get("/tuvora/www/omasivu/?", [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const WebSession& s = session(req, res);
    auto u = store_.users.find(s.user_id);
    if (u == store_.users.end()) return res.set_redirect(origin() + www + "kirjaudu");
    send_html(res, page("Oma sivu", true, www,
                        "<h1>Oma sivu</h1>\n<p>" + html_escape(u->second.fullname) + " (" +
                            html_escape(u->second.username) + ")</p>"));
  });

  http_->Post("/tuvora/www/haku", [this, www, session](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const WebSession& s = session(req, res);
    const std::string name = req.get_param_value("seller");
    const User* u = name.empty() ? nullptr : store_.user_by_name(name);
    std::string content = "<h1>Hakutulokset</h1>\n";
    if (!u) {
      content += "<p>Haulla ei l\u00f6ytynyt kohteita.</p>";
    } else {
      const std::string nro = std::to_string(u->id);
      content += "<p>Myyj\u00e4n <a href=\"" + www + "haku/sellernro/" + nro + "\">" +
                 html_escape(u->username) + "</a> kohteet:</p>\n<ul>\n";
      for (const auto& [id, i] : store_.items)
        if (i.seller_id == u->id && store_.status(i) == "open")
          content += "<li><a href=\"" + www + "kohteet/" + std::to_string(id) + "\">" +
                     html_escape(i.title) + "</a> " + money(store_.current_price(i)) +
                     " &euro;</li>\n";
      content += "</ul>";
    }
    send_html(res, page("Haku", s.user_id != 0, www, content));
  });
}

// ---------------------------------------------------------------- admin

void Server::admin_routes() {
  using httplib::Request;
  using httplib::Response;
  http_->Post("/_sandbox/reset", [this](const Request&, Response& res) {
    reset();
    send_json(res, Json{{"ok", true}});
  });
  http_->Post("/_sandbox/seed", [this](const Request& req, Response& res) {
    const std::string name = req.has_param("name") ? req.get_param_value("name") : "demo";
    if (!seed(name)) return send_errors(res, 400, "unknown_seed", name);
    send_json(res, Json{{"ok", true}, {"seed", name}});
  });
  http_->Get("/_sandbox/clock", [this](const Request&, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    send_json(res, Json{{"now", api_time(store_.now())}, {"offset", store_.clock_offset}});
  });
  // advance=SECONDS moves the clock; set=YYYY-MM-DDTHH:MM:SS puts it at that time.
  http_->Post("/_sandbox/clock", [this](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    try {
      if (req.has_param("advance"))
        store_.clock_offset += std::stoll(req.get_param_value("advance"));
      if (req.has_param("set")) {
        auto t = parse_api_time(req.get_param_value("set"));
        if (!t) throw std::invalid_argument("set");
        store_.clock_offset += *t - store_.now();
      }
    } catch (...) {
      return send_errors(res, 400, "bad_request", "advance=SECONDS or set=YYYY-MM-DDTHH:MM:SS");
    }
    send_json(res, Json{{"now", api_time(store_.now())}, {"offset", store_.clock_offset}});
  });
  // Body: {"path": "/tuvora/api/1.1/users/", "method": "GET", "delay_ms": 0, "status": 0,
  //        "truncate": false, "non_utf8": false, "times": -1}
  http_->Post("/_sandbox/faults", [this](const Request& req, Response& res) {
    Fault f;
    try {
      const auto j = nlohmann::json::parse(req.body);
      f.path_prefix = j.at("path").get<std::string>();
      f.query_contains = j.value("query", "");
      f.method = j.value("method", "");
      f.delay_ms = j.value("delay_ms", 0);
      f.status = j.value("status", 0);
      f.truncate = j.value("truncate", false);
      f.non_utf8 = j.value("non_utf8", false);
      f.times = j.value("times", -1);
    } catch (const std::exception& e) {
      return send_errors(res, 400, "bad_request", e.what());
    }
    add_fault(f);
    send_json(res, Json{{"ok", true}});
  });
  http_->Delete("/_sandbox/faults", [this](const Request&, Response& res) {
    clear_faults();
    send_json(res, Json{{"ok", true}});
  });
  // PUT /_sandbox/files?path=/maker/versio.txt with the bytes as the body.
  http_->Put("/_sandbox/files", [this](const Request& req, Response& res) {
    const std::string path = req.get_param_value("path");
    if (path.empty() || path[0] != '/') return send_errors(res, 400, "bad_request", "path=/...");
    const std::string type = req.has_header("Content-Type") ? req.get_header_value("Content-Type")
                                                            : "application/octet-stream";
    put_file(path, req.body, type);
    send_json(res, Json{{"ok", true}});
  });
  http_->Get("/_sandbox/requests", [this](const Request&, Response& res) {
    Json list = Json::array();
    for (const LoggedRequest& r : requests()) {
      Json headers = Json::object();
      for (const auto& [k, v] : r.headers) headers[k] = v;
      list.push_back(Json{{"method", r.method},
                          {"path", r.path},
                          {"query", r.query},
                          {"headers", headers},
                          {"body", r.body}});
    }
    send_json(res, list);
  });
  http_->Delete("/_sandbox/requests", [this](const Request&, Response& res) {
    clear_requests();
    send_json(res, Json{{"ok", true}});
  });
}

}  // namespace tuvora_sandbox
