/*
 * Seeds closed listings into a Store and serves a listing's website page. closed_item supplies the
 * fixed terms, place and prices that both seeds share. add_pictures attaches stored sample
 * pictures to an item that is already in the store. seed_closed adds four hand-made closed
 * listings for one seller, and seed_bulk runs the demo seed and then generates any number of
 * closed ones. Every time is relative to s.now(), so a seed made after shifting the sandbox clock
 * shifts with it.
 */
#include <tuple>

#include "common.h"

// Closed listings: the website page of a listing with its visitor count, the demo's
// closed unsold listings with pictures and automatic relistings, and the bulk seed.

namespace tuvora_sandbox {
namespace {
constexpr Time day = 86400;

// For "buy-now" the start argument is ignored, and both starting price and minimum increase become
// 0. The title goes into the HTML description unescaped.
Item closed_item(Id seller, const std::string& title, int category, const char* category_name,
                 const char* sale_method, double start, double buy_now, Time list_time,
                 Time closing_time) {
  Item i;
  i.seller_id = seller;
  i.title = title;
  i.description = "<p>" + title + "</p><p>Hyv\u00e4ss\u00e4 kunnossa, katso kuvat.</p>";
  i.category_id = category;
  i.category_name = category_name;
  i.sale_method = sale_method;
  i.starting_price = std::string(sale_method) == "buy-now" ? 0 : start;
  i.buy_now_price = buy_now;
  i.minimum_increase = std::string(sale_method) == "buy-now" ? 0 : 0.5;
  i.delivery_price = 5.9;
  i.delivery_terms = "L\u00e4hetys maksusta kahden arkip\u00e4iv\u00e4n kuluessa.";
  i.payment_terms = "Tilisiirto viikon kuluessa.";
  i.location = "Turku";
  i.postal_code = "20100";
  i.payment_methods = {"credit-transfer", "mobile-pay"};
  i.delivery_methods = {"shipment", "pickup"};
  i.list_time = list_time;
  i.closing_time = closing_time;
  return i;
}

// The item must already hold its id from add_item, since each Picture records item.id. Its bytes
// come from sample_jpeg, keyed by the new picture id.
void add_pictures(Store& s, Item& item, int n) {
  for (int k = 0; k < n; ++k) {
    Picture p;
    p.id = s.next_picture_id();
    p.item_id = item.id;
    p.bytes = sample_jpeg(static_cast<int>(p.id));
    s.pictures[p.id] = p;
    item.pictures.push_back(p.id);
  }
}
}  // namespace

void seed_closed(Store& s, Id seller) {
  const Time now = s.now();
  {
    // Every closing time here lies before now, so all four listings are already closed when
    // seeded.
    Item& i = s.add_item(closed_item(seller, "Retro puhelin, punainen", 606, "Lankapuhelimet",
                                     "auction", 12, 0, now - 12 * day, now - 5 * day));
    i.republish_remaining = 3;
    add_pictures(s, i, 2);
    i.views = 41;
  }
  {
    Item& i = s.add_item(closed_item(seller, "Lautapeli Afrikan t\u00e4hti", 443, "Lautapelit",
                                     "auction", 8, 0, now - 12 * day, now - 5 * day + 3600));
    add_pictures(s, i, 5);
    i.views = 1;
  }
  {
    Item& i = s.add_item(closed_item(seller, "Nahkasalkku ruskea", 931, "K\u00e4silaukut", "hybrid", 20, 45,
                                     now - 9 * day, now - 4 * day));
    i.condition = "like-new";
    i.views = 9;
  }
  {
    // The second picture's file is gone from the picture host: its address answers 404.
    Item& i = s.add_item(closed_item(seller, "Filmikamera 35 mm", 176, "Filmikamerat", "buy-now", 0,
                                     39.9, now - 8 * day, now - 1 * day));
    add_pictures(s, i, 1);
    // The id is taken from the same counter as stored pictures, but no Picture is stored under it.
    i.pictures.push_back(s.next_picture_id());
    i.views = 23;
  }
}

void seed_bulk(Store& s, int closed_count) {
  seed_demo(s);
  const User* demo = s.user_by_name("demo");
  // Without a "demo" user after seed_demo, no bulk listings are added.
  if (!demo) return;
  const Id seller = demo->id;
  const Time now = s.now();
  static const char* const things[] = {"Kirja", "Levy",    "Lamppu",     "Muki",     "Takki",
                                       "Kello", "Juliste", "Pelikortit", "Maljakko", "Radio"};
  static const std::tuple<int, const char*> categories[] = {
      {346, "Muut kirjat"}, {362, "Radiot"}, {1065, "Valaisimet"}, {633, "Kahvikupit"}, {654, "Miesten takit"}};
  static const char* const methods[] = {"auction", "hybrid", "buy-now"};
  for (int k = 0; k < closed_count; ++k) {
    // Category, method and thing cycle every 5, 3 and 10 items. Example: k=4 gives "Takki nro 5"
    // in the fifth category as hybrid. Its start is 1 + 148/2 = 75, its buy-now price is 75*2+5 =
    // 155, and it closes at now - 86400 - 31676.
    const auto [category, name] = categories[k % 5];
    const char* method = methods[k % 3];
    // (k*37 % 200) runs from 0 to 199, so the start price stays between 1 and 100.5 in half-euro
    // steps.
    const double start = 1 + (k * 37 % 200) / 2.0;
    const double buy_now = std::string(method) == "auction" ? 0 : start * 2 + 5;
    // Closing falls between one day and 61 days before now, and each listing is listed seven days
    // before it closes.
    const Time closing = now - day - (k * 7919 % (60 * day));
    Item& i = s.add_item(
        closed_item(seller, std::string(things[k % 10]) + " nro " + std::to_string(k + 1), category,
                    name, method, start, buy_now, closing - 7 * day, closing));
    // Only every fourth listing (k = 0, 4, 8, ...) gets a picture.
    if (k % 4 == 0) add_pictures(s, i, 1);
    i.views = k % 97;
  }
}

void Server::closed_routes() {
  using httplib::Request;
  using httplib::Response;
  const std::string www = std::string(www_path);
  // The listing page, read for its visitor count ("Katselukerrat" and a number, or
  // "Katsottu kerran").
  http_->Get("/tuvora/www/kohteet/(\\d+)(/.*)?", [this, www](const Request& req, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto i = store_.items.find(std::stoll(req.matches[1]));
    if (i == store_.items.end())
      return send_html(
          res,
          page("Kohdetta ei l\u00f6ydy", false, origin() + www, "<h1>Kohdetta ei l\u00f6ydy</h1>"),
          404);
    const Item& item = i->second;
    // Exactly one view uses its own markup with single quotes. Any other count, zero included,
    // uses the numbered form, so views 23 prints 23 inside the strong element.
    const std::string count = item.views == 1
                                  ? "<span class='views'>Katsottu <strong>kerran</strong></span>"
                                  : "<span class=\"views\">Katselukerrat:\n\t<strong>" +
                                        std::to_string(item.views) + "</strong></span>";
    // The title is escaped, but the description is inserted as stored HTML.
    send_html(res, page(item.title, false, origin() + www,
                        "<h1>" + html_escape(item.title) + "</h1>\n<p class=\"price\">" +
                            money(store_.current_price(item)) + " &euro;</p>\n<p>" + count +
                            "</p>\n<div class=\"description\">" + item.description + "</div>"));
  });
}

}  // namespace tuvora_sandbox
