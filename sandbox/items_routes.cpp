/*
 * Creates listings from the seller's API form, publishes or closes them, and lists every listing
 * for scripts. POST items runs read_form over a fresh unpublished Item and answers 400 with the
 * code of the first check that fails. PUT items/{id} either marks an open or waiting listing
 * closed early, or publishes an unpublished listing whose closing time is still ahead.
 * categories() reads the category file once, and both read_form and the website pages check ids
 * against it. Every route holds mutex_ while it uses store_.
 */
#include <fstream>
#include <set>

#include "common.h"

// The marketplace API's listing creation and publishing: POST items makes an unpublished
// listing from the seller's form, PUT items/{id} with status=published puts it on sale.

namespace tuvora_sandbox {
// Category ids and names of the marketplace's list ("c" lines); empty when the list
// cannot be read, and then any positive id is taken.
const std::map<int, std::string>& categories() {
  // The initialiser runs once, on the first call, so later changes to the file are not seen.
  static const std::map<int, std::string> known = [] {
    std::map<int, std::string> m;
#ifdef TUVORA_SANDBOX_CATEGORIES
    // If the file cannot be opened the loop reads nothing and the map stays empty.
    std::ifstream in(TUVORA_SANDBOX_CATEGORIES);
    std::string line;
    while (std::getline(in, line)) {
      // Drops a trailing CR so CRLF lines parse like LF lines.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const auto eq = line.find('=');
      // A line must be at least three characters, start with 'c' and contain '='; for example
      // "c175=Digikamerat" gives id 175 and name "Digikamerat".
      if (line.size() < 3 || line[0] != 'c' || eq == std::string::npos) continue;
      try {
        // A non-numeric id makes stoi throw and the line is skipped; a repeated id keeps the last
        // name read.
        m[std::stoi(line.substr(1, eq - 1))] = line.substr(eq + 1);
      } catch (...) {
      }
    }
#endif
    return m;
  }();
  return known;
}

namespace {
constexpr Time day = 86400;

// Returns nothing for a missing, empty or partly numeric value; "12.5" gives 12.5, but "12,5"
// gives nothing because strtod stops at the comma.
std::optional<double> number(const httplib::Request& req, const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  const std::string v = req.get_param_value(name);
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  // The empty test is needed because strtod on "" returns 0 with end at the terminator, which
  // would otherwise pass as zero.
  if (v.empty() || *end != '\0') return std::nullopt;
  return d;
}

// Every value of a repeated parameter such as "paymentMethods[]", in request order; a missing name
// gives an empty vector.
std::vector<std::string> values(const httplib::Request& req, const char* name) {
  std::vector<std::string> out;
  for (size_t k = 0; k < req.get_param_value_count(name); ++k)
    out.push_back(req.get_param_value(name, k));
  return out;
}

// The listing of a create form, or the refusal's code and message.
struct Refusal {
  // code is the error code of the 400 answer and message the text sent with it.
  std::string code, message;
};

// Fills i from the form and returns the first refusal met, or nothing when the form passes. On
// refusal i is left partly filled and the caller discards it. Checks run in a fixed order, so a
// form with two faults is refused for the earlier one.
std::optional<Refusal> read_form(const httplib::Request& req, const User& seller, Item& i) {
  i.title = req.get_param_value("title");
  if (i.title.empty()) return Refusal{"title_missing", "Otsikko puuttuu"};
  i.sale_method = req.get_param_value("saleMethod");
  // "hybrid" is tested first so it gets its own code rather than sale_method_invalid.
  if (i.sale_method == "hybrid")
    return Refusal{"sale_method_not_available",
                   "Kauppatapa \"Tarjoa tai osta heti\" ei ole k\u00e4ytett\u00e4viss\u00e4"};
  if (i.sale_method != "auction" && i.sale_method != "buy-now")
    return Refusal{"sale_method_invalid", "Kauppatapa puuttuu"};
  const bool auction = i.sale_method == "auction";
  const auto category = number(req, "categoryId");
  const auto& known = categories();
  // The id must be positive and, when the list was read, known; with an empty list any positive id
  // passes. A fractional id such as 175.7 is looked up and stored as 175.
  if (!category || *category <= 0 || (!known.empty() && !known.count(static_cast<int>(*category))))
    return Refusal{"category_invalid", "Osastoa ei ole"};
  i.category_id = static_cast<int>(*category);
  if (auto k = known.find(i.category_id); k != known.end()) i.category_name = k->second;
  if (auction) {
    const auto start = number(req, "startingPrice");
    if (!start || *start < 0)
      return Refusal{"starting_price_invalid", "L\u00e4ht\u00f6hinta puuttuu"};
    i.starting_price = *start;
    // A missing minimumIncrease means 1; a value given below 0.01, including 0, is refused.
    i.minimum_increase = number(req, "minimumIncrease").value_or(1);
    if (i.minimum_increase < 0.01)
      return Refusal{"minimum_increase_invalid", "Minimikorotus on liian pieni"};
  } else {
    const auto price = number(req, "buyNowPrice");
    if (!price || *price < 0.01)
      return Refusal{"buy_now_price_invalid", "Osta heti -hinta puuttuu"};
    i.buy_now_price = *price;
  }
  const auto quantity = number(req, "quantity");
  if (!quantity || *quantity < 1)
    return Refusal{"quantity_invalid", "Kappalem\u00e4\u00e4r\u00e4 puuttuu"};
  // The value is truncated, so 2.9 becomes 2.
  i.quantity = static_cast<int>(*quantity);
  // More than one piece is allowed only for a buy-now listing of a Tuvoraplus seller.
  if (i.quantity > 1 && (auction || !seller.tuvoraplus))
    return Refusal{"quantity_not_allowed", "Useamman kappaleen myynti kuuluu Tuvoraplus-palveluun"};
  const auto list_time = parse_api_time(req.get_param_value("listTime"));
  const auto closing_time = parse_api_time(req.get_param_value("closingTime"));
  if (!list_time || !closing_time) return Refusal{"time_invalid", "Aika puuttuu"};
  i.list_time = *list_time;
  i.closing_time = *closing_time;
  // The duration in days: a closing time exactly two days after the list time gives 2.0. It must
  // be at least 0.1 day and at most 14 days, or 120 for a plus seller's buy-now listing. The 1e-9
  // margins let exact bounds through despite rounding. A closing time before the list time gives a
  // negative value and is refused.
  const double days = static_cast<double>(i.closing_time - i.list_time) / day;
  const double longest = !auction && seller.tuvoraplus ? 120 : 14;
  if (days < 0.1 - 1e-9 || days > longest + 1e-9)
    return Refusal{"duration_invalid", "Aukioloaika ei ole sallituissa rajoissa"};
  // Only "1" means abroad; the postal code is then stored as sent, without checks.
  const bool abroad = req.get_param_value("isLocationAbroad") == "1";
  i.postal_code = req.get_param_value("postalCode");
  if (abroad) {
    i.location = "Ulkomaat";
  } else if (i.postal_code.size() != 5 || i.postal_code == "00000" ||
             i.postal_code.find_first_not_of("0123456789") != std::string::npos) {
    // A home listing needs exactly five digits, and not 00000.
    return Refusal{"postal_code_invalid", "Postinumero puuttuu"};
  }
  static const std::set<std::string> conditions{"new", "like-new", "good", "acceptable", "weak"};
  i.condition = req.get_param_value("condition");
  // An empty condition is allowed and stored empty.
  if (!i.condition.empty() && !conditions.count(i.condition))
    return Refusal{"condition_invalid", "Kuntoluokitus on virheellinen"};
  i.description = req.get_param_value("description");
  i.delivery_price = number(req, "deliveryPrice").value_or(0);
  i.delivery_terms = req.get_param_value("deliveryTerms");
  i.payment_terms = req.get_param_value("paymentTerms");
  i.payment_methods = values(req, "paymentMethods[]");
  i.delivery_methods = values(req, "deliveryMethods[]");
  // Set only when the field is sent; otherwise the Item's default stays.
  if (auto fb = number(req, "minimumFeedback")) i.minimum_feedback = static_cast<int>(*fb);
  i.identification_required = req.get_param_value("identificationRequired") == "1";
  i.offers_allowed = req.get_param_value("offersAllowed") == "1";
  i.vat = static_cast<int>(number(req, "vat").value_or(0));
  i.marginal_tax = req.get_param_value("marginalTax") == "1";
  // Relisting is granted five times only when the seller is a plus member and sent "1"; otherwise
  // it is 0.
  i.republish_remaining = req.get_param_value("republish") == "1" && seller.tuvoraplus ? 5 : 0;
  return std::nullopt;
}
}  // namespace

void Server::items_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string api = std::string(api_path);
  const std::string api_re = "/tuvora/api/1\\.1/";

  http_->Post(api_re + "items/?", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* seller = store_.user_by_token(req.get_header_value("X-TuvoraApiToken"));
    if (!seller) return send_errors(res, 401, "unauthorized", "Virheellinen tai vanhentunut token");
    Item item;
    item.seller_id = seller->id;
    // Listings start unpublished; the PUT route with status=published puts them on sale.
    item.published = false;
    item.delivery_methods.clear();
    item.payment_methods.clear();
    if (auto refusal = read_form(req, *seller, item))
      return send_errors(res, 400, refusal->code, refusal->message);
    // add_item gives the listing its id; the returned reference is used only to build the answer.
    const Item& made = store_.add_item(std::move(item));
    Json j;
    j["links"] = Json::array({link("self", origin() + api + "items/" + std::to_string(made.id))});
    j["id"] = made.id;
    j["status"] = store_.status(made);
    send_json(res, j, 201);
  });

  // The closing branch is tested before the publish branch, so status=closed works whether or not
  // the listing was published, as long as its status is open or waiting.
  http_->Put(api_re + R"(items/(\d+))", [this, api](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* me = store_.user_by_token(req.get_header_value("X-TuvoraApiToken"));
    if (!me) return send_errors(res, 401, "unauthorized", "Virheellinen tai vanhentunut token");
    auto found = store_.items.find(std::stoll(req.matches[1]));
    if (found == store_.items.end())
      return send_errors(res, 404, "not_found", "Kohdetta ei l\u00f6ydy");
    Item& i = found->second;
    if (i.seller_id != me->id) return send_errors(res, 403, "forbidden", "Ei oikeutta");
    if (req.get_param_value("status") == "closed") {
      // The seller ends an open or waiting listing early.
      const std::string now = store_.status(i);
      if (now != "open" && now != "waiting")
        return send_errors(res, 409, "not_open", "Kohde ei ole avoinna");
      // Only the flag is set; what status the listing shows afterwards follows from how
      // store_.status reads closed_early.
      i.closed_early = true;
      return send_json(res, item_document(store_, i, origin() + api, picture_base()));
    }
    if (req.get_param_value("status") != "published")
      return send_errors(res, 400, "status_invalid", "Tuntematon tila");
    // A second publish answers 409.
    if (i.published) return send_errors(res, 409, "already_published", "Kohde on jo julkaistu");
    const Time now = store_.now();
    // A listing whose closing time passed after it was created can no longer be published.
    if (i.closing_time <= now)
      return send_errors(res, 400, "duration_invalid", "Kohde olisi jo sulkeutunut");
    i.published = true;
    // Publishing builds picture addresses from the local origin and tuvorakuva_path rather than
    // picture_base(), unlike the closing answer above.
    send_json(res, item_document(store_, i, origin() + api, origin() + tuvorakuva_path));
  });

  // Every listing, one line each, for scripts that check what a run left behind.
  http_->Get("/_sandbox/items", [this](const Request&, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string body = "[";
    for (const auto& [id, i] : store_.items) {
      Json j{{"id", id},
             {"seller", i.seller_id},
             {"title", i.title},
             {"status", store_.status(i)},
             {"pictures", i.pictures.size()},
             {"listTime", api_time(i.list_time)},
             {"closingTime", api_time(i.closing_time)}};
      // A comma is written only between objects; body is just "[" until the first object is added.
      body += (body.size() > 1 ? ",\n" : "\n") + j.dump(-1, ' ', true);
    }
    // An empty store gives "[\n]\n".
    res.set_content(body + "\n]\n", "application/json; charset=utf-8");
  });
}

}  // namespace tuvora_sandbox
