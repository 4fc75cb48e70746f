/*
 * Fills a Store with sales data for the feedback pages. seed_sales_demo adds to an existing store:
 * a buyer with no street or e-mail, two sold items, and three open feedback requests. It does
 * nothing unless users demo and ostaja1 exist. seed_sales_bench clears the store, then adds a
 * seller, 200 buyers and count sold items, each with one purchase and no feedback request.
 */
#include <string>

#include "store.h"

// Sold and bought deals with buyers' contact data, and a large sales seed.

namespace tuvora_sandbox {
namespace {
constexpr Time day = 86400;

Id find_user(const Store& s, const char* name) {
  const User* u = s.user_by_name(name);
  // Returns 0 for an unknown name; seed_sales_demo treats 0 as absent.
  return u ? u->id : 0;
}

// Leaves id unset. Callers pass request the Item& returned by add_item, whose id request reads.
// Listing starts 7 days before closing.
Item sold_item(Id seller, const std::string& title, double price, Time closing) {
  Item i;
  i.seller_id = seller;
  i.title = title;
  i.description = "<p>" + title + "</p>";
  i.category_id = 3105;
  i.category_name = "Kirjat";
  i.sale_method = "buy-now";
  i.buy_now_price = price;
  i.delivery_price = 4.5;
  i.location = "Tampere";
  i.postal_code = "33100";
  i.list_time = closing - 7 * day;
  i.closing_time = closing;
  return i;
}

void request(Store& s, Id id, const Item& i, Id buyer) {
  FeedbackRequest f;
  f.id = id;
  f.item_id = i.id;
  f.seller_id = i.seller_id;
  f.buyer_id = buyer;
  s.feedback_requests[f.id] = f;
}
}  // namespace

void seed_sales_demo(Store& s) {
  const Time now = s.now();
  const Id seller = find_user(s, "demo");
  const Id b1 = find_user(s, "ostaja1");
  if (!seller || !b1) return;
  // A buyer who gave neither street nor e-mail.
  User u;
  u.username = "liisa_v";
  u.password = "liisa_v";
  u.fullname = "liisa virtanen";
  u.zip = "20100";
  u.town = "Turku";
  u.mobile = "0449876543";
  const Id b3 = s.add_user(u).id;

  // One item bought by two buyers.
  Item stamps = sold_item(seller, "Postimerkkikansio \"Suomi 1970\" & muuta", 8, now - 4 * day);
  stamps.quantity = 5;
  Item& a = s.add_item(stamps);
  // b3's purchase is stamped 3600 seconds after b1's.
  a.purchases = {{b1, 2, 8, now - 4 * day}, {b3, 1, 8, now - 4 * day + 3600}};
  request(s, 7000003, a, b1);
  request(s, 7000004, a, b3);
  Item& b = s.add_item(
      sold_item(seller, "Kahvimylly (k\u00e4sik\u00e4ytt\u00f6inen)", 9.9, now - 5 * day));
  b.purchases = {{b3, 1, 9.9, now - 5 * day}};
  request(s, 7000005, b, b3);
}

void seed_sales_bench(Store& s, int count) {
  s.reset();
  const Time now = s.now();
  User demo;
  demo.username = "demo";
  demo.password = "demo";
  demo.email = "demo@example.invalid";
  demo.fullname = "Demo Myyj\u00e4";
  const Id seller = s.add_user(demo).id;
  std::vector<Id> buyers;
  for (int k = 0; k < 200; ++k) {
    User u;
    u.username = "ostaja" + std::to_string(k);
    u.password = u.username;
    u.email = u.username + "@example.invalid";
    u.fullname = "Ostaja Numero " + std::to_string(k);
    u.street = "Katu " + std::to_string(k);
    u.zip = "00100";
    u.town = "Helsinki";
    u.mobile = "050" + std::to_string(1000000 + k);
    buyers.push_back(s.add_user(u).id);
  }
  for (int k = 0; k < count; ++k) {
    // Prices range from 1.00 to 90.99; for k = 3, 111 % 9000 gives 2.11.
    const double price = 1 + (k * 37 % 9000) / 100.0;
    Item& i = s.add_item(
        sold_item(seller, "Myyty kohde " + std::to_string(k), price, now - day - k * 600));
    // Buyers repeat every 200 items.
    i.purchases = {{buyers[static_cast<std::size_t>(k % 200)], 1, price, i.closing_time}};
  }
}

}  // namespace tuvora_sandbox
