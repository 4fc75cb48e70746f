#pragma once
// Routines of the closed listings window that need no window: the walk over fetched sales
// pages, the visitor count of a listing page, the closing-time cells of an item document,
// the default minimum increase and the price change of one price.
#include <string>
#include <string_view>
#include <vector>

// The listing numbers of the joined, unescaped sales pages, in page order: the listings
// from position `offset mod page_size` of the first page on, at most `count` of them.
// A listing whose number is not a valid listing number is passed over (still counted).
std::vector<std::string> closed_listing_ids(std::string_view pages, int offset, int count,
                                            int page_size = 50);

// The visitor count of a listing page ("katselukerrat" or "katsottu" and the digits of
// the 14 characters from the following "strong"), or the empty text.
std::string visitor_count_of_page(std::string_view page);

// Cells of a closed listing from the "listTime" and "closingTime" texts of its document.
struct ClosingCells {
  bool ok = false;
  std::string open_days;  // days open, shortest decimal text ("7", "6.5")
  std::string closed;     // "dd.mm hh:nn"
  double closing = 0;     // the closing time as a date-time
};
ClosingCells closing_cells(std::string_view list_time, std::string_view closing_time);

// Default minimum increase for a starting price.
double default_minimikorotus(double price);

// A price changed by `percent` (sign +1 lowers, -1 raises), limited by the largest change
// `max_change` and the smallest change `min_change` (negative = no limit).
double changed_price(double price, double percent, int sign, double min_change, double max_change);
// A price as the shortest decimal text with "." ("9.5", "12", "17.91").
std::string price_text(double value);

// The sale word added to or removed from a title; false when adding would make the title
// longer than `max_length` (the title stays as it was).
bool add_sale_word(std::string& title, const std::string& word, std::size_t max_length = 60);
void remove_sale_word(std::string& title, const std::string& word);

// True when a text read from the listing cache is a whole item document of ours.
bool usable_cached_document(std::string_view text);
