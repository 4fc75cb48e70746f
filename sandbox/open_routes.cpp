/*
 * Serves the website pages where a signed-in seller sees and changes open listings. Each route
 * resolves the seller from the session cookie through signed_in, and redirects to the sign-in page
 * when there is none. The sales list filters, sorts and pages the seller's listings, and formats
 * prices and closing times the site's way. Editing takes three calls in order. initialize stores
 * an EditDraft under a new edit id, and kuvaus fills in its description part and marks it
 * described. kauppatapa checks the sale part, and only then writes the whole draft to the listing
 * and erases it. Category change writes straight to the listing.
 */
#include <algorithm>
#include <cmath>
#include <ctime>

#include "common.h"

// The website's pages for a seller's open listings: the own sales lists, the category
// change of a listing and the two-step edit pages.

namespace tuvora_sandbox {
namespace {
// Page n shows entries (n-1)*50 to n*50-1 of the sorted list.
constexpr int listings_per_page = 50;

// Lowercases the title, keeps a–z and 0–9, and turns each run of other bytes into a single hyphen;
// for example "Kitara, korjattava" becomes "kitara-korjattava".
std::string slug(const std::string& title) {
  std::string out;
  for (char c : lower(title)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
    else if (!out.empty() && out.back() != '-')
      out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  // A title with no kept characters gives "kohde".
  return out.empty() ? "kohde" : out;
}

// The website's price: "1 234,50", whole euros without decimals ("15").
std::string site_price(double v) {
  // Rounds to whole cents first, so 39.9 becomes 3990 and 15 becomes 1500.
  const long long cents = std::llround(v * 100);
  std::string whole = std::to_string(cents / 100);
  // Inserts a space before each group of three digits from the right, so "1234" becomes "1 234".
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(at, " ");
  // 1500 cents gives "15"; 3990 cents gives "39,90".
  if (cents % 100 == 0) return whole;
  char decimals[8];
  std::snprintf(decimals, sizeof decimals, ",%02lld", cents % 100);
  return whole + decimals;
}

// The closing time as the list shows it: "2 h 30 min" within a day, else "12.3.2024 klo 14:00"
// (the marketplace's local time, as its API times).
std::string site_closing(Time closing, Time now) {
  // A closing time within the next 24 hours is shown as time left; for example 9000 s left gives
  // "2 h 30 min". A past time, or one a day or more ahead, is shown as a date.
  const Time left = closing - now;
  if (left > 0 && left < 86400)
    return std::to_string(left / 3600) + " h " + std::to_string(left % 3600 / 60) + " min";
  // Adds a fixed two hours and formats the result as UTC, so the date shown is always UTC+2, with
  // no summer time.
  const std::time_t local = static_cast<std::time_t>(closing + 2 * 3600);
  std::tm tm{};
  gmtime_r(&local, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d.%d.%d klo %02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
  return buf;
}

// The site's forms post multipart/form-data, so fields are read from req.files; a missing field
// reads as empty.
std::string field(const httplib::Request& req, const std::string& name) {
  auto f = req.files.find(name);
  return f == req.files.end() ? std::string() : f->second.content;
}

// All values of a repeated field, in the order the request's multimap keeps them.
std::vector<std::string> fields(const httplib::Request& req, const std::string& name) {
  std::vector<std::string> out;
  auto [b, e] = req.files.equal_range(name);
  for (auto f = b; f != e; ++f) out.push_back(f->second.content);
  return out;
}

// A number with "," or "." as the decimal separator.
std::optional<double> site_number(std::string v) {
  // Replacing ',' with '.' lets "12,50" parse as 12.5; empty input, trailing text, infinities and
  // NaN give nothing.
  std::replace(v.begin(), v.end(), ',', '.');
  if (v.empty()) return std::nullopt;
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  if (*end != '\0' || !std::isfinite(d)) return std::nullopt;
  return d;
}

// The empty string does not count as digits only.
bool digits_only(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The minimum raise for a starting price, used when an edited auction has no increase of its own;
// 40 gives 1 and 150 gives 5.
double default_increase(double p) {
  if (p < 1) return 0.05;
  if (p < 5) return 0.5;
  if (p < 50) return 1;
  if (p < 100) return 2;
  if (p < 500) return 5;
  return 10;
}

// Indexed by the edit form's classification digit; entry 0 is empty, and kauppatapa skips it so
// the condition stays as it was.
const char* const condition_names[] = {"", "new", "like-new", "good", "acceptable", "weak"};

// Both helpers HTML-escape the text and wrap it in the page's notice or error paragraph.
std::string notice(const std::string& text) {
  return "<p class=\"notice\">" + html_escape(text) + "</p>";
}
std::string refusal(const std::string& text) {
  return "<p class=\"error\">" + html_escape(text) + "</p>";
}
}  // namespace

void Server::open_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string www = www_path;

  // Looks up the session named by the cookie and then its user. An empty cookie, an unknown
  // session, or a session whose user is gone all give nullptr. The pointer points into
  // store_.users and is used only while mutex_ is held.
  auto signed_in = [this](const Request& req) -> const User* {
    const std::string id = cookie_value(req, session_cookie);
    auto s = store_.sessions.find(id);
    if (id.empty() || s == store_.sessions.end()) return nullptr;
    auto u = store_.users.find(s->second.user_id);
    return u == store_.users.end() ? nullptr : &u->second;
  };

  // The seller's own sales: open, relisted or waiting listings, by closing time.
  http_->Get(R"(/tuvora/www/omasivu/myynnit/(open|republished|waiting)/closingtime/(\d+))",
             [this, www, signed_in](const Request& req, Response& res) {
               std::lock_guard<std::mutex> lock(mutex_);
               const User* me = signed_in(req);
               if (!me) return res.set_redirect(origin() + www + "kirjaudu");
               // "waiting" lists waiting listings. "open" and "republished" list open ones, and
               // "republished" keeps only those marked republished.
               const std::string list = req.matches[1];
               // Page 0, or a value atoi cannot read, is treated as page 1.
               const int page_no = std::max(1, std::atoi(req.matches[2].str().c_str()));
               std::vector<const Item*> found;
               for (const auto& [id, i] : store_.items) {
                 if (i.seller_id != me->id) continue;
                 const std::string status = store_.status(i);
                 if (list == "waiting" ? status != "waiting" : status != "open") continue;
                 if (list == "republished" && !i.republished) continue;
                 found.push_back(&i);
               }
               // stable_sort keeps listings with equal closing times in the order the store
               // iterated them.
               std::stable_sort(found.begin(), found.end(), [](const Item* a, const Item* b) {
                 return a->closing_time < b->closing_time;
               });
               // Thumbnails use picture_base() only when it starts with https:; otherwise a fixed
               // https host is written instead.
               const std::string pictures = picture_base().rfind("https:", 0) == 0
                                                ? picture_base()
                                                : std::string("https://kuvat.tuvora.invalid/");
               const Time now = store_.now();
               std::string content = "<h1>Myynnit</h1>\n<div class=\"sales\">\n";
               // For page 2, first is 50 and the rows are entries 50 to 99; a page past the end
               // has no rows.
               const std::size_t first = static_cast<std::size_t>(page_no - 1) * listings_per_page;
               for (std::size_t k = first; k < found.size() && k < first + listings_per_page; ++k) {
                 const Item& i = *found[k];
                 const std::string address =
                     origin() + www + "kohteet/" + slug(i.title) + "/" + std::to_string(i.id);
                 std::string block = "<div class=\"row-fluid item\">\n<div class=\"span2\">";
                 block += "<a href=\"" + address + "\">";
                 // Only the first picture is shown, as <id>_orig.jpg under that base.
                 if (!i.pictures.empty())
                   block += "<img src=\"" + pictures + "kuvat/" + std::to_string(i.pictures[0]) +
                            "_orig.jpg\" alt=\"\">";
                 block += "</a></div>\n<div class=\"span5\"><a href=\"" + address + "\">" +
                          html_escape(i.title) + "</a>";
                 if (i.quantity > 1) block += " (" + std::to_string(i.quantity) + " kpl)";
                 // "huutaja" for exactly one bid, "huutajaa" for any other count, including zero.
                 block += "</div>\n<div class=\"span2\"><strong>" +
                          site_price(store_.current_price(i)) + " &euro;</strong><br><small>" +
                          std::to_string(i.bids.size()) +
                          (i.bids.size() == 1 ? " huutaja" : " huutajaa") + "</small></div>\n";
                 // The buy-now column appears only when a buy-now price is set.
                 if (i.buy_now_price > 0)
                   block += "<div class=\"span2\">Osta heti <strong>" +
                            site_price(i.buy_now_price) + " &euro;</strong></div>\n";
                 block += "<div class=\"span1\"><span class=\"closingtime\">" +
                          site_closing(i.closing_time, now) + "</span><span class=\"status\">" +
                          (store_.status(i) == "waiting" ? "Odottaa" : "Avoin") +
                          "</span></div>\n</div>\n";
                 content += block;
               }
               content += "</div>\n";
               // Shown when the page has no rows, whether the seller has no listings or the page
               // lies beyond them.
               if (found.size() <= first) content += "<p>Ei kohteita.</p>\n";
               content += "<div class=\"paging\">Sivu " + std::to_string(page_no) + "</div>";
               send_html(res, page("Myynnit", true, www, content));
             });

  // The category change of a listing, from its page address (with or without the name part).
  auto change_category = [this, www, signed_in](const Request& req, Response& res, Id item_id,
                                                const std::string& category) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* me = signed_in(req);
    if (!me) return res.set_redirect(origin() + www + "kirjaudu");
    auto found = store_.items.find(item_id);
    const auto& known = categories();
    // The path allows letters (\w+), and any id that is not all digits, or is nine or more digits
    // long, is read as 0 and refused. This also keeps stoi from overflowing.
    const int cid = digits_only(category) && category.size() < 9 ? std::stoi(category) : 0;
    auto name = known.find(cid);
    std::string failure;
    // The checks run in order: the listing exists and is the seller's, it is open or waiting, and
    // the category is positive and known when the list was read. Another seller's listing reads as
    // not found.
    if (found == store_.items.end() || found->second.seller_id != me->id)
      failure = "Kohdetta ei l\u00f6ydy.";
    else if (const std::string s = store_.status(found->second); s != "open" && s != "waiting")
      failure = "Kohde ei ole avoinna.";
    else if (cid <= 0 || (!known.empty() && name == known.end()))
      failure = "Osastoa ei ole.";
    if (!failure.empty())
      return send_html(res, page("Osaston vaihto", true, www,
                                 refusal("Osaston vaihto ep\u00e4onnistui. " + failure)));
    Item& i = found->second;
    i.category_id = cid;
    // With an empty category list the id changes but the stored name stays the old one.
    if (name != known.end()) i.category_name = name->second;
    send_html(res,
              page("Osaston vaihto", true, www, notice("Osasto vaihdettu: " + i.category_name)));
  };
  // Two addresses reach the same handler: one with a name part, which is not compared with the
  // title, and one without. Ids are limited to 15 digits so stoll cannot overflow.
  http_->Get(R"(/tuvora/www/kohteet/([^/]+)/(\d{1,15})/changecategory/categoryId/(\w+))",
             [change_category](const Request& req, Response& res) {
               change_category(req, res, std::stoll(req.matches[2]), req.matches[3]);
             });
  http_->Get(R"(/tuvora/www/kohteet/(\d{1,15})/changecategory/categoryId/(\w+))",
             [change_category](const Request& req, Response& res) {
               change_category(req, res, std::stoll(req.matches[1]), req.matches[2]);
             });

  // Editing: "initialize" opens an edit of the listing under an edit id of its own.
  http_->Get(R"(/tuvora/www/muokkaa-ilmoitusta/(\d{1,15})/initialize)", [this, www, signed_in](
                                                                            const Request& req,
                                                                            Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* me = signed_in(req);
    if (!me) return res.set_redirect(origin() + www + "kirjaudu");
    const Id id = std::stoll(req.matches[1]);
    auto found = store_.items.find(id);
    if (found == store_.items.end() || found->second.seller_id != me->id)
      return send_html(res, page("Muokkaa", true, www, refusal("Kohdetta ei l\u00f6ydy.")));
    const Item& i = found->second;
    const std::string s = store_.status(i);
    if (s != "open" && s != "waiting")
      return send_html(res, page("Muokkaa", true, www, refusal("Kohde ei ole avoinna.")));
    // Listings with bids cannot be edited; kauppatapa checks again, because bids may arrive
    // between the steps.
    if (!i.bids.empty())
      return send_html(res, page("Muokkaa", true, www,
                                 refusal("Kohdetta ei voi muokata, koska siin\u00e4 "
                                         "on huutoja.")));
    // Nine-digit edit ids, one more than the last one given.
    const std::string edit = std::to_string(
        store_.edits.empty() ? 700000001 : std::stoll(store_.edits.rbegin()->first) + 1);
    // The edit id above is the largest key plus one; since rbegin orders keys as strings, this
    // matches numeric order only while every key has nine digits.
    EditDraft d;
    d.item_id = id;
    d.user_id = me->id;
    store_.edits[edit] = d;
    send_html(res, page("Muokkaa ilmoitusta", true, www,
                        "<h1>Muokkaa ilmoitusta</h1>\n<p>Kohde " + std::to_string(id) + ": " +
                            html_escape(i.title) +
                            "</p>\n<form method=\"post\" "
                            "enctype=\"multipart/form-data\" action=\"" +
                            www + "muokkaa-ilmoitusta/" + edit +
                            "/kuvaus\">\n<input name=\"title\" value=\"" + html_escape(i.title) +
                            "\">\n<button name=\"continue\" "
                            "value=\"Jatka\">Jatka</button>\n</form>"));
  });

  // The first step: title, description, condition, location, category.
  http_->Post(R"(/tuvora/www/muokkaa-ilmoitusta/(\d{1,15})/kuvaus)", [this, www, signed_in](
                                                                         const Request& req,
                                                                         Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* me = signed_in(req);
    if (!me) return res.set_redirect(origin() + www + "kirjaudu");
    // The edit id comes from the path; a draft that belongs to another user reads as not found.
    auto d = store_.edits.find(req.matches[1]);
    if (d == store_.edits.end() || d->second.user_id != me->id)
      return send_html(res, page("Muokkaa", true, www, refusal("Muokkausta ei l\u00f6ydy.")));
    EditDraft& e = d->second;
    const std::string title = field(req, "title");
    const std::string classification = field(req, "classification");
    const bool foreign = field(req, "foreign") == "1";
    const std::string zipcode = field(req, "zipcode");
    const std::string category = field(req, "categoryId");
    const auto& known = categories();
    std::string failure;
    // The first failing check is shown. The title is 1 to 120 bytes. The classification is one
    // digit from 0 to 5, and indexing it is safe because digits_only already refused the empty
    // string. A zip code is needed only for a home listing. stoi on the category runs only after
    // the digit and eight-character tests, so it cannot throw.
    if (title.empty() || title.size() > 120)
      failure = "Otsikko puuttuu.";
    else if (!digits_only(classification) || classification.size() > 1 || classification[0] > '5')
      failure = "Kuntoluokitus on virheellinen.";
    else if (!foreign && (zipcode.size() != 5 || !digits_only(zipcode)))
      failure = "Postinumero puuttuu.";
    // A listing may keep a category the list no longer has.
    else if (!digits_only(category) || category.size() > 8 ||
             (!known.empty() && !known.count(std::stoi(category)) &&
              !(store_.items.count(e.item_id) &&
                store_.items.at(e.item_id).category_id == std::stoi(category))))
      failure = "Osastoa ei ole.";
    else if (field(req, "continue") != "Jatka")
      failure = "Lomake on vajaa.";
    // On failure the draft is untouched, so the step can be posted again.
    if (!failure.empty())
      return send_html(
          res, page("Muokkaa", true, www, refusal("Tallentaminen ep\u00e4onnistui. " + failure)));
    e.title = title;
    e.description = field(req, "description");
    // The digit is stored as a number from 0 to 5.
    e.classification = classification[0] - '0';
    e.foreign = foreign;
    // A foreign listing keeps no zip code.
    e.zipcode = foreign ? std::string() : zipcode;
    e.category_id = std::stoi(category);
    // Marks the draft so that kauppatapa accepts it.
    e.described = true;
    send_html(res, page("Muokkaa ilmoitusta", true, www,
                        "<h1>Kauppatapa</h1>\n<form method=\"post\" "
                        "enctype=\"multipart/form-data\" action=\"" +
                            www + "muokkaa-ilmoitusta/" + std::string(req.matches[1]) +
                            "/kauppatapa\">\n<button name=\"preview\" "
                            "value=\"Tallenna\">Tallenna</button>\n</form>"));
  });

  // The second step: sale method, prices, terms and methods; the closing time stays. The
  // whole edit is saved here, or nothing is.
  http_->Post(R"(/tuvora/www/muokkaa-ilmoitusta/(\d{1,15})/kauppatapa)", [this, www, signed_in](
                                                                             const Request& req,
                                                                             Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    const User* me = signed_in(req);
    if (!me) return res.set_redirect(origin() + www + "kirjaudu");
    auto d = store_.edits.find(req.matches[1]);
    // A draft that has not passed kuvaus is refused as not found.
    if (d == store_.edits.end() || d->second.user_id != me->id || !d->second.described)
      return send_html(res, page("Muokkaa", true, www, refusal("Muokkausta ei l\u00f6ydy.")));
    // A copy of the draft, because the draft itself is erased at the end of a successful save.
    const EditDraft e = d->second;
    auto found = store_.items.find(e.item_id);
    // fail only writes the refusal page; every refusal returns before any field of the listing is
    // written, so the listing and the draft stay unchanged.
    auto fail = [&](const std::string& why) {
      send_html(res, page("Muokkaa", true, www,
                          refusal("Ilmoituksen tallentaminen ep\u00e4onnistui. " + why)));
    };
    if (found == store_.items.end()) return fail("Kohdetta ei l\u00f6ydy.");
    Item& i = found->second;
    // Bids and status are checked again, because they may have changed since initialize.
    if (!i.bids.empty()) return fail("Kohteessa on huutoja.");
    const std::string s = store_.status(i);
    if (s != "open" && s != "waiting") return fail("Kohde ei ole avoinna.");
    const std::string style = field(req, "sellstyle");
    if (style != "1" && style != "2" && style != "3") return fail("Kauppatapa puuttuu.");
    // Style 1 is auction only, 3 is buy now only, and 2 is both: auction is true for 1 and 2,
    // buy_now for 2 and 3.
    const bool auction = style != "3", buy_now = style != "1";
    const auto start = site_number(field(req, "startprice"));
    const auto price = site_number(field(req, "price"));
    const auto increase = site_number(field(req, "increase"));
    if (auction && (!start || *start < 0)) return fail("L\u00e4ht\u00f6hinta puuttuu.");
    if (buy_now && (!price || *price < 0.01)) return fail("Osta heti -hinta puuttuu.");
    // An increase field that is sent but unreadable or below 0.01 is refused; leaving it out is
    // allowed and handled when saving.
    if (auction && req.files.count("increase") && (!increase || *increase < 0.01))
      return fail("Minimikorotus on liian pieni.");
    const std::string quantity = field(req, "quantity");
    // Quantity must be 1 to 4 digits and not "0", so at most 9999 and stoi cannot overflow; "0001"
    // passes as 1.
    if (!digits_only(quantity) || quantity.size() > 4 || quantity == "0")
      return fail("Kappalem\u00e4\u00e4r\u00e4 puuttuu.");
    const User& seller = store_.users[i.seller_id];
    // More than one piece is allowed only for a plus seller's buy-now listing; style 2 counts as
    // an auction here.
    if (std::stoi(quantity) > 1 && (auction || !seller.tuvoraplus))
      return fail("Useamman kappaleen myynti kuuluu Tuvoraplus-palveluun.");
    // The form carries the closing time as the listing has it; it is not changed here.
    const std::string closing = api_time(i.closing_time);
    // The form must send back the date as the first ten characters of api_time's text and the time
    // as the five characters after index 10; any other value refuses the whole edit.
    if (field(req, "end_date") != closing.substr(0, 10) ||
        field(req, "end_time") != closing.substr(11, 5))
      return fail("Sulkeutumisaikaa ei voi muuttaa.");
    const auto delivery_price = site_number(field(req, "delivery_price"));
    // An empty delivery price is allowed and saved as 0; a price that is sent must parse and not
    // be negative.
    if (!field(req, "delivery_price").empty() && (!delivery_price || *delivery_price < 0))
      return fail("Toimituskulut ovat virheelliset.");
    // The submit button's value is checked last, after every field.
    if (field(req, "preview") != "Tallenna") return fail("Lomake on vajaa.");

    // Nothing below can fail, so either the whole edit is written or, above, none of it was.
    const auto& known = categories();
    i.title = e.title;
    i.description = e.description;
    // Classification 0 leaves the condition as it was; 1 to 5 map through condition_names, so 3
    // gives "good".
    if (e.classification > 0) i.condition = condition_names[e.classification];
    if (e.foreign) {
      i.location = "Ulkomaat";
      i.postal_code.clear();
    } else {
      // Moving a listing home replaces "Ulkomaat" with "Suomi"; any other location name stays.
      if (i.location == "Ulkomaat") i.location = "Suomi";
      i.postal_code = e.zipcode;
    }
    i.category_id = e.category_id;
    if (auto k = known.find(e.category_id); k != known.end()) i.category_name = k->second;
    i.sale_method = style == "1" ? "auction" : style == "2" ? "hybrid" : "buy-now";
    // A buy-now listing's starting price is reset to 0.
    i.starting_price = auction ? *start : 0;
    // The increase is the sent value when given; otherwise the listing's own value if at least
    // 0.01; otherwise the default for the starting price, so 150 gives 5. A buy-now listing gets
    // 0.
    if (auction && increase)
      i.minimum_increase = *increase;
    else if (auction && i.minimum_increase < 0.01)
      i.minimum_increase = default_increase(*start);
    else if (!auction)
      i.minimum_increase = 0;
    i.buy_now_price = buy_now ? *price : 0;
    i.quantity = std::stoi(quantity);
    i.offers_allowed = field(req, "allow_offers") == "1";
    // Fields left out of the form keep the listing's values; a VAT that is sent is rounded, so
    // 23.6 gives 24, and an unreadable one is ignored.
    if (req.files.count("vat")) {
      const auto vat = site_number(field(req, "vat"));
      if (vat) i.vat = static_cast<int>(std::lround(*vat));
    }
    if (req.files.count("marginal_tax")) i.marginal_tax = field(req, "marginal_tax") == "1";
    i.delivery_methods.clear();
    for (const std::string& m : fields(req, "delivery_methods[]"))
      i.delivery_methods.push_back(m == "1" ? "shipment" : m == "2" ? "pickup" : m);
    i.payment_methods.clear();
    for (const std::string& m : fields(req, "payment_methods[]"))
      i.payment_methods.push_back(m == "1"   ? "credit-transfer"
                                  : m == "2" ? "cash"
                                  : m == "3" ? "mobile-pay"
                                             : m);
    i.delivery_price = delivery_price.value_or(0);
    i.delivery_terms = field(req, "delivery_terms");
    i.payment_terms = field(req, "payment_terms");
    if (req.files.count("identification_required"))
      i.identification_required = field(req, "identification_required") == "1";
    if (req.files.count("feedback_required")) {
      const auto fb = site_number(field(req, "minimum_feedback"));
      // With the checkbox field present, "1" together with a readable minimum sets the limit;
      // anything else stores -32768.
      i.minimum_feedback =
          field(req, "feedback_required") == "1" && fb ? static_cast<int>(*fb) : -32768;
    }
    // Only an explicit "0" turns relisting off; this form cannot turn it on.
    if (req.files.count("republish") && field(req, "republish") == "0") i.republish_remaining = 0;
    // The draft is erased only after a successful save, so its edit id cannot be used again.
    store_.edits.erase(d);
    send_html(res, page("Muokkaa ilmoitusta", true, www,
                        notice("Ilmoituksen tallentaminen onnistui.") + "\n<p><a href=\"" + www +
                            "kohteet/" + std::to_string(i.id) + "\">Kohteen sivulle</a></p>"));
  });
}

}  // namespace tuvora_sandbox
