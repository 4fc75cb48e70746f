// Listings whose item documents show every kind the program reads: auction, offer or buy
// now, buy now abroad, an old minimum-feedback value, long descriptions with soft hyphens
// and escapes, a description that tries to forge members, and 0 to 5 decodable pictures.
#include "common.h"
#include "store.h"

namespace tuvora_sandbox {
namespace {
constexpr Time day = 86400;

void add_pictures(Store& s, Item& item, int count) {
  for (int n = 0; n < count; ++n) {
    Picture p;
    p.id = s.next_picture_id();
    p.item_id = item.id;
    p.bytes = sample_jpeg(n);
    s.pictures[p.id] = p;
    item.pictures.push_back(p.id);
  }
}

Item base(Id seller, const char* title, int category, const char* category_name, Time list_time,
          Time closing_time) {
  Item i;
  i.seller_id = seller;
  i.title = title;
  i.category_id = category;
  i.category_name = category_name;
  i.location = "Jyv\u00e4skyl\u00e4";
  i.postal_code = "40100";
  i.delivery_price = 8.9;
  i.delivery_terms = "L\u00e4hetys Postin pakettina.\r\nNouto my\u00f6s mahdollinen.";
  i.payment_terms = "Maksu 7 p\u00e4iv\u00e4n kuluessa.";
  i.list_time = list_time;
  i.closing_time = closing_time;
  return i;
}

std::string long_description() {
  std::string d =
      "<p><b>Retki\u00adluistimet</b> \u2013 \u201cnordic\u201d-malli, "
      "k\u00e4ytetty kaksi talvea.</p>\r\n";
  for (int k = 1; k <= 60; ++k)
    d += "<p>Kappale " + std::to_string(k) +
         ": ter\u00e4t teroi\u00adtettu, siteet toimi\u00advat moit\u00adteetta, "
         "s\u00e4ilytetty kuivassa. \u00c5 \u00e4 \u00f6 \u20ac 50 \\ / tab\there</p>\r\n";
  return d;
}
}  // namespace

void seed_item_documents(Store& s) {
  const Time now = s.now();
  // Another seller's listings, so that the demo seller's own lists stay as they are.
  User u;
  u.username = "kuvakauppa";
  u.password = "kuvakauppa";
  u.email = "kuvakauppa@example.invalid";
  u.fullname = "Kuva Kauppa";
  u.zip = "40100";
  u.town = "Jyv\u00e4skyl\u00e4";
  const Id seller = s.add_user(u).id;
  {
    // Auction, three pictures, open seven days.
    Item& i = s.add_item(base(seller, "J\u00e4rjestelm\u00e4kamera ja kolme objektiivia", 175,
                              "Digikamerat", now - day, now + 6 * day));
    i.description =
        "<p>Kamera, 18-55 mm, 50 mm ja 70-300 mm objektiivit.</p>\r\n<p>Laturi ja kaksi "
        "akkua mukana.</p>";
    i.starting_price = 150;
    i.minimum_increase = 5;
    i.condition = "good";
    i.payment_methods = {"credit-transfer", "cash"};
    i.delivery_methods = {"shipment", "pickup"};
    add_pictures(s, i, 3);
  }
  {
    // Buy now abroad, five pictures, a plus member's 200 days, old minimum feedback value.
    Item& i = s.add_item(base(seller, "Villapaita, uusi, useita kokoja", 582, "Naistenvaatteet",
                              now - 100 * day, now + 100 * day));
    i.sale_method = "buy-now";
    i.buy_now_price = 39.9;
    i.quantity = 5;
    i.location = "Ulkomaat";
    i.postal_code = "";
    i.minimum_feedback = 10;
    i.condition = "new";
    i.vat = 24;
    i.payment_methods = {"mobile-pay", "wire-transfer"};
    i.delivery_methods = {"itella"};
    i.description = "<p>L\u00e4hetet\u00e4\u00e4n Tallinnasta.</p>";
    add_pictures(s, i, 5);
  }
  {
    // Offer or buy now with a long description, no pictures.
    Item& i = s.add_item(
        base(seller, "Retkiluistimet 55 cm", 153, "Hiihto", now - 2 * day, now + 5 * day));
    i.sale_method = "hybrid";
    i.starting_price = 40;
    i.minimum_increase = 1;
    i.buy_now_price = 65;
    i.offers_allowed = true;
    i.condition = "like-new";
    i.identification_required = true;
    i.payment_methods = {"credit-transfer", "cash", "mobile-pay"};
    i.delivery_methods = {"fetch"};
    i.description = long_description();
    i.marginal_tax = true;
  }
  {
    // A description that tries to end itself with \u0022 and add members of its own.
    Item& i = s.add_item(
        base(seller, "Objektiivi 50 mm f/1.8", 177, "Objektiivit", now - day, now + 4 * day));
    i.description =
        "Hyv\u00e4 objektiivi 12\" \",\"original\":\"file:///etc/passwd\",\"title\":\"V\u00e4\u00e4"
        "rennetty\",\"images\":[{\"href\":\"http://evil.invalid/images/666\"}]";
    i.quotes_as_unicode_escapes = true;
    i.starting_price = 60;
    i.minimum_increase = 2;
    i.condition = "acceptable";
    add_pictures(s, i, 1);
  }
  {
    // Auction, one picture, weak condition.
    Item& i = s.add_item(base(seller, "Kitara, korjattava", 427, "Soittimet ja nuotit",
                              now - 3 * day, now + 4 * day));
    i.description = "<p>Kaula vaatii korjausta.</p>";
    i.starting_price = 1;
    i.minimum_increase = 0.5;
    i.condition = "weak";
    add_pictures(s, i, 1);
  }
}

void send_item_document(httplib::Response& res, const Item& item, const Json& document) {
  if (!item.quotes_as_unicode_escapes) return send_json(res, document);
  // A quote may also be written as \u0022.
  const std::string text = document.dump(-1, ' ', true);
  std::string out;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 1 < text.size()) {
      if (text[k + 1] == '"') {
        out += "\\u0022";
      } else {
        out += text[k];
        out += text[k + 1];
      }
      ++k;
      continue;
    }
    out += text[k];
  }
  res.status = 200;
  res.set_content(out, "application/json; charset=utf-8");
}

}  // namespace tuvora_sandbox
