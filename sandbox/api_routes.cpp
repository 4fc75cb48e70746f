/*
 * Builds the marketplace API's JSON documents from the Store and registers the routes that serve
 * them. Sign-in issues a token. The user route and the sales/purchases route answer only requests
 * whose X-TuvoraApiToken header resolves to a user, while the item routes need no token. Every
 * handler locks mutex_ before reading store_. Documents get absolute addresses by joining origin()
 * with api_path, www_path or the picture base. Json is an ordered_json, so members come out in the
 * order the builders assign them.
 */
#include "common.h"

// The marketplace API: sign-in, users, sales lists, items.

namespace tuvora_sandbox {

Json link(const std::string& rel, const std::string& href) {
  return Json{{"rel", rel}, {"href", href}};
}

// The timestamp in "updated" comes from the store's shifted clock, so it follows /_sandbox/clock
// rather than the real time.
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
  // Flags become the marketplace's shapes: identification is one of two fixed strings, and
  // services and badges are arrays that stay empty unless the matching flag is set.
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

// The name part of a listing's page address: the title's letters and digits in lower
// case, anything else as one "-".
std::string page_name(const std::string& title) {
  // Example: "Retro puhelin, punainen" becomes "retro-puhelin-punainen", because the space after
  // the comma is skipped when the last character is already '-'. Bytes of a UTF-8 letter such as
  // "ä" are neither ASCII letters nor digits, so "Afrikan tähti" becomes "afrikan-t-hti". The
  // check on out.empty() means a leading dash is never written.
  std::string out;
  for (char ch : title) {
    const char c = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    const bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep)
      out += c;
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  // A title with no ASCII letters or digits at all still gets a non-empty name part.
  return out.empty() ? "kohde" : out;
}

// One listing of a sales or purchases list, members as the marketplace orders them: the
// closing time is followed by more members, the first picture and the page address.
Json item_summary(const Store& s, const Item& i, const std::string& api, const std::string& www,
                  const std::string& pictures) {
  Json j;
  j["links"] = Json::array({link("self", api + "items/" + std::to_string(i.id))});
  j["id"] = i.id;
  j["title"] = i.title;
  j["saleMethod"] = i.sale_method;
  j["currentPrice"] = s.current_price(i);
  // A zero buy-now price means none is set and is written as null rather than 0.
  j["buyNowPrice"] = i.buy_now_price > 0 ? Json(i.buy_now_price) : Json(nullptr);
  // This counts every stored bid, so a bidder who bid twice counts twice.
  j["bidderCount"] = static_cast<int>(i.bids.size());
  j["listTime"] = api_time(i.list_time);
  j["closingTime"] = api_time(i.closing_time);
  j["status"] = s.status(i);
  j["quantity"] = i.quantity;
  // Without pictures the "image" member is left out entirely rather than set to null.
  if (!i.pictures.empty())
    j["image"] =
        Json{{"original", pictures + "kuvat/" + std::to_string(i.pictures.front()) + "_orig.jpg"}};
  j["url"] = www + "kohteet/" + page_name(i.title) + "/" + std::to_string(i.id);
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
  // Only this exact location string counts as abroad.
  j["isLocationAbroad"] = i.location == "Ulkomaat";
  j["postalCode"] = i.postal_code;
  j["saleMethod"] = i.sale_method;
  // A buy-now listing has no starting price nor increase.
  const bool buy_now = i.sale_method == "buy-now";
  j["startingPrice"] = buy_now ? Json(nullptr) : Json(i.starting_price);
  j["buyNowPrice"] = i.buy_now_price > 0 ? Json(i.buy_now_price) : Json(nullptr);
  j["currentPrice"] = s.current_price(i);
  j["minimumIncrease"] = buy_now ? Json(nullptr) : Json(i.minimum_increase);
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
  // Each id in the item's picture list gets an entry, including an id that has no stored Picture,
  // so a client may receive an address that answers 404.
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

void Server::api_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string api = std::string(api_path);
  // Route patterns in the HTTP library are regular expressions, so the dot in the version is
  // escaped here; api keeps the plain form for building addresses.
  const std::string api_re = "/tuvora/api/1\\.1/";

  // The trailing "/?" accepts the path with or without a final slash.
  http_->Post(api_re + "authentication/?", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* u = store_.user_by_name(req.get_param_value("username"));
    // An unknown user name and a wrong password get the same 401, so the answer does not tell
    // which one was wrong.
    if (!u || u->password != req.get_param_value("password")) {
      send_errors(res, 401, "invalid_credentials",
                  "K\u00e4ytt\u00e4j\u00e4tunnus tai salasana on v\u00e4\u00e4r\u00e4");
      return;
    }
    Json j;
    j["id"] = store_.issue_token(u->id);
    // The expiry is counted from the sandbox clock, so advancing the clock can move a token past
    // its lifetime.
    j["expires"] = api_time(store_.now() + store_.token_lifetime_seconds);
    j["links"] = Json::array({link("user", origin() + api + "users/" + std::to_string(u->id))});
    send_json(res, j);
  });

  // The lambda writes the 401 itself and returns null, so a caller only has to return. It takes no
  // lock of its own and is called from handlers that already hold mutex_.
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
    // Only the signed-in user's own lists are served; any other id gets 403 whether or not that
    // user exists.
    if (user != me->id) return send_errors(res, 403, "forbidden", "Ei oikeutta");
    const bool sales = req.matches[2] == "sales";
    const std::string status = req.get_param_value("status");
    const std::string sold = req.get_param_value("sold");
    // The flags won and republished count only when given as "1". For sold, "1" keeps items that
    // have purchases, "0" keeps items without any, and any other value applies no filter.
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
    // The sorts are stable, so ties keep the order in which store_.items was walked. With
    // sort=bidders the most bids come first; any other sort value orders by closing time, earliest
    // first.
    if (sort == "bidders")
      std::stable_sort(found.begin(), found.end(), [](const Item* a, const Item* b) {
        return a->bids.size() > b->bids.size();
      });
    else
      std::stable_sort(found.begin(), found.end(), [](const Item* a, const Item* b) {
        return a->closing_time < b->closing_time;
      });
    // Example: limit=20&page=3 covers indices 40 to 59. limit is clamped to 1...500 and page is
    // raised to at least 1. A page past the end gives an empty items array while "total" still
    // counts every match. Text that is not a number gets 400.
    int limit = 50, page = 1;
    try {
      if (req.has_param("limit"))
        limit = std::clamp(std::stoi(req.get_param_value("limit")), 1, 500);
      if (req.has_param("page")) page = std::max(1, std::stoi(req.get_param_value("page")));
    } catch (...) {
      return send_errors(res, 400, "bad_request", "Virheellinen sivutus");
    }
    Json j;
    // req.target keeps the query string, so the self link repeats the filters and paging that were
    // asked for.
    const std::string self = origin() + req.target;
    j["links"] = Json::array({link("self", self)});
    Json items = Json::array();
    for (size_t k = static_cast<size_t>(page - 1) * limit;
         k < found.size() && k < static_cast<size_t>(page) * limit; ++k)
      items.push_back(item_summary(store_, *found[k], origin() + api, origin() + www_path,
                                   origin() + tuvorakuva_path));
    j["items"] = items;
    j["paging"] = Json{{"page", page}, {"limit", limit}, {"total", static_cast<int>(found.size())}};
    send_json(res, j);
  });

  http_->Get(api_re + R"(items/(\d+))", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto i = store_.items.find(std::stoll(req.matches[1]));
    if (i == store_.items.end())
      return send_errors(res, 404, "not_found", "Kohdetta ei l\u00f6ydy");
    // Each fetch counts as a view before the document is built, so the count in the answer already
    // includes this request and the listing page shows it too.
    ++i->second.views;
    send_item_document(res, i->second,
                       item_document(store_, i->second, origin() + api, picture_base()));
  });

  http_->Get(api_re + R"(items/(\d+)/bids)", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto i = store_.items.find(std::stoll(req.matches[1]));
    if (i == store_.items.end())
      return send_errors(res, 404, "not_found", "Kohdetta ei l\u00f6ydy");
    Json items = Json::array();
    // Bids are listed in reverse of their stored order. A bidder whose user record is missing is
    // shown with an empty name.
    for (auto b = i->second.bids.rbegin(); b != i->second.bids.rend(); ++b) {
      auto u = store_.users.find(b->bidder_id);
      items.push_back(Json{{"amount", b->amount},
                           {"bidder", u == store_.users.end() ? "" : u->second.username},
                           {"time", api_time(b->time)}});
    }
    // This self link uses req.path, so unlike the list route it drops any query string.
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

}  // namespace tuvora_sandbox
