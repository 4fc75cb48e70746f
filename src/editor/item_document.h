#pragma once
// The marketplace's item document read into the fields the editor and the listing grids
// use. The document is read as every answer is: the first occurrence of each member name,
// cut to its delimiter, after the escapes were decoded (json_unescape_cp1252).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing_row.h"

struct ParsedListing {
  std::string title;
  std::string category_id;
  std::string category_name;
  std::string location;
  bool abroad = false;
  std::string starting_price;
  std::string postal_code;
  std::string buy_now_price;
  std::string current_price;
  std::string quantity;
  std::string minimum_increase;
  std::string delivery_price;
  std::string minimum_feedback;
  std::string delivery_terms;
  std::string payment_terms;
  std::string description;
  std::string list_time;
  std::string closing_time;
  std::string status;
  std::string bidder_count;
  std::string republish_remaining;
  bool can_republish = false;
  std::string vat;
  bool marginal_tax = false;
  bool identification_required = false;
  bool offers_allowed = true;
  int sale_method = 0;  // 0 auction, 1 offer or buy now, 2 buy now
  int condition = 0;    // index of the condition list
  std::string open_days;
  std::array<bool, 6> payment{};   // Buystyle1..6
  std::array<bool, 5> delivery{};  // Deliverystyle1..5
};

// What the reader needs besides the document.
struct ItemDocumentContext {
  const std::vector<std::string>* categories = nullptr;  // the built-in category list
  bool business_user = false;                            // account kind "Yritys" or "Kauppa"
};

// Reads a decoded item document into `listing` and the picture slots: `pictures.url` gets
// the "original" addresses, `pictures.id` the ids after "/images/", in document order.
// A sale method or a time it cannot read leaves the previous sale_method or open_days.
void pilko_kohde_json(std::string_view document, const ItemDocumentContext& context,
                      ParsedListing& listing, PictureLists& pictures);

// Days between the two marketplace times (YYYY-MM-DDTHH:MM:SS, any suffix ignored), at most
// 120, as decimal text; false when either time is not a valid date and time.
bool open_days_between(const std::string& list_time, const std::string& closing_time,
                       std::string& days);

// True when a picture address of an item document may be downloaded: https from the
// marketplace's own hosts (the picture host or its domain); http only when the picture host
// itself is on loopback, as test deployments are.
bool item_picture_address_allowed(const std::string& address, const std::string& picture_base,
                                  const std::string& api_base);
