/*
 * Builds item documents in the marketplace's JSON layout, decodes their escapes with
 * json_unescape_cp1252, and reads them through pilko_kohde_json into a ParsedListing and a
 * PictureLists. Variants are made by putting extra members right after the opening brace of the
 * base document. The tests check field conversion, which values are kept from a listing read
 * earlier, quotes and links inside the description, and which picture addresses
 * item_picture_address_allowed accepts.
 */
#include "editor/item_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/category_list.h"
#include "net/json.h"

namespace {

// An item document in the marketplace's layout, before its escapes are decoded.
std::string document(const std::string& changes_before_images = "",
                     const std::string& description = "Hyv\\u00e4 kunto") {
  return R"({"links":[{"rel":"self","href":"https://rest.tuvora.fi/1.1/items/12345678"}],)"
         R"("id":12345678,"title":"Py\u00f6r\u00e4 28\" musta",)"
         R"("category":{"id":1074,"name":"Navigaattorit"},"location":"Tampere",)"
         R"("isLocationAbroad":false,"postalCode":"33100","saleMethod":"hybrid",)"
         R"("startingPrice":10.5,"buyNowPrice":25,"currentPrice":12,"minimumIncrease":0.5,)"
         R"("deliveryPrice":6.9,"quantity":1,"minimumFeedback":-32768,)"
         R"("deliveryTerms":"Postitus\r\nkahdessa p\u00e4iv\u00e4ss\u00e4",)"
         R"("paymentTerms":"Tilisiirto","paymentMethods":["credit-transfer","cash"],)"
         R"("deliveryMethods":["shipment","pickup"],"condition":"like-new","vat":24,)"
         R"("marginalTax":false,"identificationRequired":true,"offersAllowed":false,)"
         R"("listTime":"2024-01-01T12:00:00+0200","closingTime":"2024-01-08T12:00:00+0200",)"
         R"("status":"open","bidderCount":2,"views":5,"republishRemainingCount":3,)" +
         changes_before_images +
         R"("images":[{"links":[{"rel":"self","href":"https://rest.tuvora.fi/1.1/items/12345678/images/901"}],)"
         R"("id":901,"original":"https://kuvat.tuvora.fi/kuvat/901_orig.jpg"},)"
         R"({"links":[{"rel":"self","href":"https://rest.tuvora.fi/1.1/items/12345678/images/902"}],)"
         R"("id":902,"original":"https://kuvat.tuvora.fi/kuvat/902_orig.jpg"}],)"
         R"("description":")" +
         description + R"("})";
}

struct Read {
  ParsedListing listing;
  PictureLists pictures;
};
// The category list is loaded once for all calls. Starting the listing from `before` lets a test
// check which fields a document leaves unchanged.
Read read(const std::string& raw, bool business = false, ParsedListing before = {}) {
  static const std::vector<std::string> categories = load_category_list();
  Read r;
  r.listing = before;
  // The second argument pairs the category list, used to name the category id, with whether the
  // seller is a business.
  pilko_kohde_json(json_unescape_cp1252(raw), {&categories, business}, r.listing, r.pictures);
  return r;
}

TEST(ItemDocument, ReadsEveryField) {
  const Read r = read(document());
  const ParsedListing& p = r.listing;
  EXPECT_EQ(p.title, "Py\xf6r\xe4 28\" musta");
  EXPECT_EQ(p.category_id, "1074");
  EXPECT_EQ(p.category_name, "Navigaattorit");
  EXPECT_EQ(p.location, "Tampere");
  EXPECT_FALSE(p.abroad);
  // Prices come out with two decimals: 10.5 gives "10.50" and 25 gives "25.00".
  EXPECT_EQ(p.starting_price, "10.50");
  EXPECT_EQ(p.buy_now_price, "25.00");
  EXPECT_EQ(p.current_price, "12.00");
  EXPECT_EQ(p.minimum_increase, "0.50");
  EXPECT_EQ(p.delivery_price, "6.90");
  EXPECT_EQ(p.quantity, "1");
  EXPECT_EQ(p.minimum_feedback, "");  // -32768: none asked
  EXPECT_EQ(p.delivery_terms, "Postitus\r\nkahdessa p\xe4iv\xe4ss\xe4");
  EXPECT_EQ(p.description, "Hyv\xe4 kunto");
  // "hybrid" gives sale method 1 and "like-new" gives condition 2; "buy-now" gives 2 and an
  // unknown condition gives 0 (see the cases below).
  EXPECT_EQ(p.sale_method, 1);
  EXPECT_EQ(p.condition, 2);
  EXPECT_EQ(p.vat, "24");
  EXPECT_FALSE(p.marginal_tax);
  EXPECT_TRUE(p.identification_required);
  EXPECT_FALSE(p.offers_allowed);
  // The days between listTime and closingTime: from 2024-01-01T12:00 to 2024-01-08T12:00 is 7.
  EXPECT_EQ(p.open_days, "7");
  EXPECT_EQ(p.bidder_count, "2");
  // republishRemainingCount 3 allows republishing; 0 does not.
  EXPECT_TRUE(p.can_republish);
  // "credit-transfer" sets payment index 0 and "cash" index 2; "shipment" sets delivery index 0
  // and "pickup" index 2.
  EXPECT_EQ(p.payment, (std::array<bool, 6>{true, false, true, false, false, false}));
  EXPECT_EQ(p.delivery, (std::array<bool, 5>{true, false, true, false, false}));
  EXPECT_EQ(
      r.pictures.merge_url(),
      "https://kuvat.tuvora.fi/kuvat/901_orig.jpg;https://kuvat.tuvora.fi/kuvat/902_orig.jpg");
  // Both lists join their entries with ';' in document order.
  EXPECT_EQ(r.pictures.merge_id(), "901;902");
}

TEST(ItemDocument, MemberVariants) {
  struct Case {
    std::string extra;  // members written before the real ones win (first occurrence)
    std::function<bool(const ParsedListing&)> holds;
    const char* what;
  } cases[] = {
      {R"("location":"Ulkomaat","isLocationAbroad":false,)",
       [](const ParsedListing& p) { return p.abroad; }, "Ulkomaat is abroad"},
      {R"("minimumFeedback":5,)", [](const ParsedListing& p) { return p.minimum_feedback == "5"; },
       "a real minimum feedback stays"},
      {R"("buyNowPrice":0,"minimumIncrease":null,)",
       [](const ParsedListing& p) { return p.buy_now_price.empty() && p.minimum_increase.empty(); },
       "zero and null prices are empty"},
      {R"("saleMethod":"buy-now",)", [](const ParsedListing& p) { return p.sale_method == 2; },
       "buy-now"},
      {R"("condition":"broken",)", [](const ParsedListing& p) { return p.condition == 0; },
       "unknown condition"},
      {R"("vat":null,)", [](const ParsedListing& p) { return p.vat == "0" && !p.marginal_tax; },
       "no vat for a private seller"},
      {R"("offersAllowed":true,)", [](const ParsedListing& p) { return p.offers_allowed; },
       "offers allowed"},
      {R"("paymentMethods":["mobile-pay","wire-transfer"],"deliveryMethods":["fetch"],)",
       [](const ParsedListing& p) {
         // The two payment names set indices 0 and 5, and "fetch" sets delivery index 2, the same
         // index as "pickup".
         return p.payment == std::array<bool, 6>{true, false, false, false, false, true} &&
                p.delivery == std::array<bool, 5>{false, false, true, false, false};
       },
       "methods"},
      {R"("paymentMethods":["cashback"],)", [](const ParsedListing& p) { return !p.payment[2]; },
       "cash only as a whole word in quotes"},
      {R"("closingTime":"2024-07-19T12:00:00",)",
       [](const ParsedListing& p) { return p.open_days == "120"; }, "200 days gives 120"},
      {R"("closingTime":"2024-01-01T18:00:00",)",
       [](const ParsedListing& p) { return p.open_days == "0.25"; }, "fractional days"},
      {R"("republishRemainingCount":0,)", [](const ParsedListing& p) { return !p.can_republish; },
       "no relistings left"},
      {R"("category":{"id":1074},)", [](const ParsedListing& p) { return p.category_id.empty(); },
       "category id without a comma after it"},
      {R"("category":{"id":99999,"name":"x"},)",
       [](const ParsedListing& p) { return p.category_id == "99999" && p.category_name.empty(); },
       "unknown category"},
  };
  for (const Case& c : cases) {
    // substr(1) drops the base document's opening brace, so the extra members become the first
    // members of the object.
    const std::string doc = "{" + c.extra + document().substr(1);
    EXPECT_TRUE(c.holds(read(doc).listing)) << c.what;
  }
}

// A "vat" of 0 means marginal tax only for a business seller; for a private seller the same
// document gives none.
TEST(ItemDocument, BusinessSellerWithoutVatHasMarginalTax) {
  const std::string doc = R"({"vat":0,)" + document().substr(1);
  EXPECT_TRUE(read(doc, true).listing.marginal_tax);
  EXPECT_FALSE(read(doc, false).listing.marginal_tax);
}

TEST(ItemDocument, UnreadableValuesKeepThePreviousOnes) {
  ParsedListing before;
  before.sale_method = 2;
  before.open_days = "5";
  // "lottery" is no known sale method and February 30 is no real date, so neither value can be
  // read and the fields keep what `before` held.
  const std::string doc =
      R"({"saleMethod":"lottery","listTime":"2024-02-30T12:00:00",)" + document().substr(1);
  const ParsedListing p = read(doc, false, before).listing;
  EXPECT_EQ(p.sale_method, 2);
  EXPECT_EQ(p.open_days, "5");
}

TEST(ItemDocument, SoftHyphensBecomeEntities) {
  // The escaped soft hyphen becomes the text "&shy;", while the escaped umlaut decodes to its
  // single byte.
  EXPECT_EQ(read(document("", "py\\u00adsyv\\u00e4")).listing.description, "py&shy;syv\xe4");
}

// A description may hold quotes written as \u0022 or \"; neither may end the text member or
// put a member of its own into the document.
TEST(ItemDocument, DescriptionCannotForgeMembers) {
  // Both spellings of a quote are tried; the description then holds what looks like "title",
  // "original" and "href" members, none of which may be read as members of the document.
  for (const std::string q : {"\\u0022", "\\\""}) {
    const std::string forged = "x" + q + ",\\u0022title\\u0022:" + q + "Forged" + q + "," + q +
                               "original" + q + ":" + q + "file:///etc/passwd" + q + "," + q +
                               "href" + q + ":" + q + "/images/666" + q;
    // The description comes first here, as a marketplace may write it.
    const std::string doc = R"({"description":")" + forged + R"(",)" + document().substr(1);
    const Read r = read(doc);
    EXPECT_EQ(r.listing.title, "Py\xf6r\xe4 28\" musta") << q;
    EXPECT_EQ(
        r.pictures.merge_url(),
        "https://kuvat.tuvora.fi/kuvat/901_orig.jpg;https://kuvat.tuvora.fi/kuvat/902_orig.jpg")
        << q;
    EXPECT_EQ(r.pictures.merge_id(), "901;902") << q;
    // The escaped quote stays part of the description, decoded to a plain quote right after the
    // "x".
    EXPECT_EQ(r.listing.description.substr(0, 2), "x\"") << q;
  }
}

TEST(ItemDocument, DescriptionLinksToImagesAreNoPictureIds) {
  // The path "/images/" inside the description's img link must not add a picture id; only the
  // document's two images count.
  const Read r = read(document("", "<img src=\\\"https://x.invalid/images/a.jpg\\\">"));
  EXPECT_EQ(r.pictures.merge_id(), "901;902");
}

// An address is allowed only when it fits the base: https, a host of the marketplace's domain with
// no port and no user part before '@', and no spaces. The local base allows only its own host,
// port and path.
TEST(ItemDocument, PictureAddressRule) {
  const std::string real = "https://kuvat.tuvora.fi/";
  const std::string api = "https://rest.tuvora.fi/1.1/";
  const std::string local = "http://127.0.0.1:8080/tuvorakuva/";
  struct Case {
    const char *address, *base;
    bool allowed;
  } cases[] = {
      {"https://kuvat.tuvora.fi/kuvat/1_orig.jpg", real.c_str(), true},
      {"https://images.tuvora.fi/1.jpg", real.c_str(), true},
      {"http://kuvat.tuvora.fi/kuvat/1_orig.jpg", real.c_str(), false},
      {"https://evil.example/1.jpg", real.c_str(), false},
      {"https://eviltuvora.fi/1.jpg", real.c_str(), false},
      {"https://kuvat.tuvora.fi@evil.example/1.jpg", real.c_str(), false},
      {"https://kuvat.tuvora.fi:8443/1.jpg", real.c_str(), false},
      {"file:///home/u/.ssh/id_rsa", real.c_str(), false},
      {"ftp://kuvat.tuvora.fi/1.jpg", real.c_str(), false},
      {"https://kuvat.tuvora.fi/a b.jpg", real.c_str(), false},
      {"http://127.0.0.1:8080/tuvorakuva/kuvat/1_orig.jpg", local.c_str(), true},
      {"http://127.0.0.1:9999/tuvorakuva/kuvat/1_orig.jpg", local.c_str(), false},
      {"http://127.0.0.1:8080/x.jpg", real.c_str(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(item_picture_address_allowed(c.address, c.base, api), c.allowed) << c.address;
}

}  // namespace
