#pragma once
// The sandbox marketplace's in-memory store: users, listings with their pictures, bids and
// purchases, feedback requests, API tokens and website sessions, and a clock that can be
// moved. Texts are UTF-8, as on the wire. Not thread-safe: the server locks around it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tuvora_sandbox {

using Id = std::int64_t;
using Time = std::int64_t;  // seconds since 1970-01-01 UTC

struct User {
  Id id = 0;
  std::string username;
  std::string password;
  std::string email;
  std::string fullname;
  std::string street;
  std::string zip;
  std::string town;
  std::string mobile;
  std::string account_type = "private";  // "private", "company" or "shop"
  bool authenticated = false;            // identity verified
  bool tuvoraplus = false;               // the paid seller service
  bool powerseller = false;
  int feedback_score = 0;
};

struct Picture {
  Id id = 0;
  Id item_id = 0;
  std::string bytes;
  std::string content_type = "image/jpeg";
};

struct Bid {
  Id bidder_id = 0;
  double amount = 0;
  Time time = 0;
};

struct Purchase {
  Id buyer_id = 0;
  int quantity = 1;
  double price = 0;
  Time time = 0;
};

struct Item {
  Id id = 0;
  Id seller_id = 0;
  std::string title;
  std::string description;
  int category_id = 0;
  std::string category_name;
  std::string sale_method = "auction";  // "auction", "hybrid", "buy-now"
  double starting_price = 0;
  double buy_now_price = 0;
  double minimum_increase = 0;
  double delivery_price = 0;
  int quantity = 1;
  int minimum_feedback = -32768;
  std::string delivery_terms;
  std::string payment_terms;
  std::string location;
  std::string postal_code;
  std::string condition = "good";
  std::vector<std::string> payment_methods{"credit-transfer"};
  std::vector<std::string> delivery_methods{"shipment"};
  int vat = 0;
  bool marginal_tax = false;
  bool identification_required = false;
  bool offers_allowed = false;
  bool published = true;  // false: created but not yet published (draft)
  bool closed_early = false;
  Time list_time = 0;
  Time closing_time = 0;
  std::vector<Id> pictures;
  std::vector<Bid> bids;
  std::vector<Purchase> purchases;
  int views = 0;
  int republish_remaining = 0;  // automatic relistings left
  bool republished = false;     // this listing is a relisting
  bool quotes_as_unicode_escapes = false;  // its document writes quotes as \u0022
};

struct FeedbackRequest {
  Id id = 0;
  Id item_id = 0;
  Id seller_id = 0;
  Id buyer_id = 0;
  bool given = false;
  std::string grade;
  std::string text;
};

// A website edit of a listing in progress: its listing, its editor and the first step.
struct EditDraft {
  Id item_id = 0;
  Id user_id = 0;
  bool described = false;  // the first step was accepted
  std::string title, description, zipcode;
  bool foreign = false;
  int classification = 0;
  int category_id = 0;
};

struct ApiToken {
  Id user_id = 0;
  Time created = 0;
};

struct WebSession {
  Id user_id = 0;           // 0: not signed in
  std::string login_token;  // the token of the last sign-in form shown
};

class Store {
 public:
  std::map<Id, User> users;
  std::map<Id, Item> items;
  std::map<Id, Picture> pictures;
  std::map<Id, FeedbackRequest> feedback_requests;
  std::map<std::string, ApiToken> api_tokens;
  std::map<std::string, WebSession> sessions;  // by cookie value
  std::map<std::string, EditDraft> edits;      // website edits by edit id
  Time clock_offset = 0;                       // moved clock: seconds added to real time
  int token_lifetime_seconds = 3600;
  // The website's feedback request list: 'A' check box before the listing link, 'B' the
  // link before the selection button.
  char feedback_layout = 'A';

  void reset();
  Time now() const;

  Id next_user_id();
  Id next_item_id();
  Id next_picture_id();
  User& add_user(User user);  // id given by the store when 0
  Item& add_item(Item item);

  const User* user_by_name(const std::string& username) const;
  const User* user_by_token(const std::string& token) const;
  std::string issue_token(Id user_id);
  std::string new_secret(int hex_digits);

  // "waiting", "open" or "closed" by the clock; "draft" before publishing.
  std::string status(const Item& item) const;
  double current_price(const Item& item) const;

 private:
  Id last_user_ = 1000000;
  Id last_item_ = 50000000;
  Id last_picture_ = 900000;
  std::uint64_t secret_state_ = 0x9e3779b97f4a7c15ull;
};

// "2024-01-31T12:00:00+0200": the marketplace's time layout (Finnish winter offset).
std::string api_time(Time t);
std::optional<Time> parse_api_time(const std::string& text);

// The demo data: seller "demo" (password "demo") with closed unsold, open, waiting and
// sold listings and their buyers. Clears the store first.
void seed_demo(Store& store);
// Listings of every kind the item document reader meets (item_seed.cpp).
void seed_item_documents(Store& store);
// The sold and bought deals of the demo seller beyond seed_demo's (sales_seed.cpp).
void seed_sales_demo(Store& store);
// Seller "demo" with `count` sold items and their buyers, for benchmarks.
void seed_sales_bench(Store& store, int count);

// The demo's closed unsold listings with pictures (one address answering 404) and an
// automatic relisting; part of the demo data.
void seed_closed(Store& store, Id seller);
// The demo data and `closed_count` more closed unsold listings of the demo seller.
void seed_bulk(Store& store, int closed_count);
// A small JPEG that decodes (64 x 48), in one of three colours by variant.
std::string sample_jpeg(int variant);

}  // namespace tuvora_sandbox
