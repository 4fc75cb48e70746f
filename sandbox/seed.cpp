/*
 * Fills a freshly reset store with a demo marketplace for one authenticated seller named demo and
 * two buyers. Every time is set relative to one reading of the store's clock, so each listing
 * keeps its intended state (closed, open, waiting to open, sold) whenever the seed runs. Listings
 * get their ids from add_item and are then changed in place through the returned reference.
 * Pictures and feedback requests point back at those ids. seed_closed, seed_item_documents and
 * seed_sales_demo then add their own data on top of what is built here.
 */
#include <tuple>

#include "store.h"

namespace tuvora_sandbox {
namespace {
// Time counts seconds, so one day is 86400 and offsets such as 3 * day are plain second counts.
constexpr Time day = 86400;

// Fills in the fixed terms, place and delivery every demo listing shares. The id keeps the Item
// default, which add_item replaces with the next counter value when it is 0.
Item listing(Id seller, const char* title, int category, const char* category_name, double start,
             Time list_time, Time closing_time) {
  Item i;
  i.seller_id = seller;
  i.title = title;
  i.description = std::string("<p>") + title + "</p><p>Kunto hyv\u00e4, katso kuvat.</p>";
  i.category_id = category;
  i.category_name = category_name;
  i.starting_price = start;
  i.minimum_increase = 0.5;
  i.delivery_price = 6.9;
  i.delivery_terms = "Postitus kahden arkip\u00e4iv\u00e4n kuluessa maksusta.";
  i.payment_terms = "Tilisiirto 7 p\u00e4iv\u00e4n kuluessa.";
  i.location = "Tampere";
  i.postal_code = "33100";
  i.delivery_methods = {"shipment", "pickup"};
  i.list_time = list_time;
  i.closing_time = closing_time;
  return i;
}

// Needs an item already added, since it copies item.id. The picture id comes from the store's own
// counter and also selects which sample bytes are made.
void add_picture(Store& s, Item& item) {
  Picture p;
  p.id = s.next_picture_id();
  p.item_id = item.id;
  p.bytes = sample_jpeg(static_cast<int>(p.id));
  s.pictures[p.id] = p;
  item.pictures.push_back(p.id);
}
}  // namespace

void seed_demo(Store& s) {
  // Resetting first restarts every id counter and drops earlier data, so seeding twice gives the
  // same ids.
  s.reset();
  // Read once, so that all the relative times below share one reference point.
  const Time now = s.now();
  User demo;
  demo.username = "demo";
  demo.password = "demo";
  demo.email = "demo@example.invalid";
  demo.fullname = "Demo Myyj\u00e4";
  demo.street = "Kauppakatu 1";
  demo.zip = "33100";
  demo.town = "Tampere";
  demo.mobile = "0401234567";
  demo.authenticated = true;
  demo.feedback_score = 42;
  const Id seller = s.add_user(demo).id;

  // Buyers are not authenticated and each gets a password equal to its username.
  auto buyer = [&](const char* name, const char* full, const char* street, const char* zip,
                   const char* town) {
    User u;
    u.username = name;
    u.password = name;
    u.email = std::string(name) + "@example.invalid";
    u.fullname = full;
    u.street = street;
    u.zip = zip;
    u.town = town;
    u.mobile = "0501112233";
    return s.add_user(u).id;
  };
  const Id b1 =
      buyer("ostaja1", "Matti Meik\u00e4l\u00e4inen", "Rantatie 5 B 12", "00100", "Helsinki");
  const Id b2 = buyer("\u00e4ij\u00e4", "\u00c5sa \u00d6hman", "Kirkkokatu 3", "90100", "Oulu");

  // Closed, unsold; in categories of the marketplace's list, so that they can be relisted.
  for (auto [title, cat, name, price] :
       {std::tuple{"Vanha p\u00f6yt\u00e4lamppu", 1065, "Valaisimet", 5.0},
        std::tuple{"Lasten kumisaappaat koko 28", 439, "Lasten keng\u00e4t", 3.0},
        std::tuple{"Kirja: Suomen linnut", 688, "Luontokirjat", 2.5}}) {
    // Listed 10 days ago and closed 3 days ago, so status() gives closed because now is past
    // closing_time.
    Item& i = s.add_item(listing(seller, title, cat, name, price, now - 10 * day, now - 3 * day));
    add_picture(s, i);
    i.views = 17;
  }
  seed_closed(s, seller);
  // Open, one with bids.
  {
    // Open from 2 days ago to 5 days ahead. The bids are listed low to high, so current_price
    // returns 60, the last one.
    Item& i = s.add_item(listing(seller, "Polkupy\u00f6r\u00e4 28\" \u2013 huollettu", 4101,
                                 "Polkupy\u00f6r\u00e4t", 50, now - 2 * day, now + 5 * day));
    i.bids = {{b1, 55, now - day}, {b2, 60, now - 3600}};
    add_picture(s, i);
    add_picture(s, i);
  }
  {
    Item& i = s.add_item(
        listing(seller, "Kahvikuppi 6 kpl", 1302, "Astiat", 10, now - day, now + 6 * day));
    // Only buy-now returns buy_now_price in current_price, so this hybrid listing shows its
    // starting price of 10 until someone bids.
    i.sale_method = "hybrid";
    i.buy_now_price = 25;
  }
  {
    Item& i = s.add_item(
        listing(seller, "Talvitakki koko M", 2105, "Takit", 0, now - day, now + 3 * day));
    i.sale_method = "buy-now";
    i.buy_now_price = 35;
    i.republished = true;
    i.republish_remaining = 4;
  }
  // Waiting to open.
  s.add_item(listing(seller, "Lumilapio", 5301, "Puutarha", 4, now + day, now + 8 * day));
  // Sold.
  {
    // Closed 2 days ago. The one purchase matches the winning bid: quantity 1 at 12.5.
    Item& i =
        s.add_item(listing(seller, "Matkaradio", 6102, "Radiot", 8, now - 9 * day, now - 2 * day));
    i.bids = {{b1, 12.5, now - 3 * day}};
    i.purchases = {{b1, 1, 12.5, now - 2 * day}};
    add_picture(s, i);
    FeedbackRequest f;
    // feedback_requests is keyed by this fixed id, so reusing the id would overwrite the earlier
    // entry.
    f.id = 7000001;
    f.item_id = i.id;
    f.seller_id = seller;
    f.buyer_id = b1;
    s.feedback_requests[f.id] = f;
  }
  {
    Item& i = s.add_item(
        listing(seller, "Villasukat 3 paria", 2302, "Sukat", 6, now - 8 * day, now - day));
    i.sale_method = "buy-now";
    i.buy_now_price = 15;
    // Three on offer and two bought by b2, which leaves one unsold.
    i.quantity = 3;
    i.purchases = {{b2, 2, 15, now - 2 * day}};
    FeedbackRequest f;
    f.id = 7000002;
    f.item_id = i.id;
    f.seller_id = seller;
    f.buyer_id = b2;
    s.feedback_requests[f.id] = f;
  }
  // Something the demo seller bought.
  {
    // Here b2 is the seller and the demo user is the buyer.
    Item& i = s.add_item(listing(b2, "Sieniopas", 3105, "Kirjat", 3, now - 6 * day, now - day));
    i.purchases = {{seller, 1, 4, now - day}};
  }
  // Runs after every item exists so the documents can cover all of them.
  seed_item_documents(s);
  seed_sales_demo(s);
}

}  // namespace tuvora_sandbox
