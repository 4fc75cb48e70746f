#pragma once
// Routines of the open listings window that need no window: the walks over fetched sales
// pages (API and website), the cells read from one listing's piece of a page, the page
// address of a listing, the edit id of an edit page, the order keys, the totals and the
// export table.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "util/grid.h"

// Columns of the open listings grid.
namespace ocol {
enum : int {
  Nro,
  Kohde,
  Url,
  Title,
  Kpl,
  Osasto,
  Sulkeutuu,
  HintaNyt,
  OstaHeti,
  Huutoja,
  Huutaja,
  Kuvia,
  AU,
  Katsottu,
  Valitse,
  Tila,
  Count
};
}  // namespace ocol

// Header texts and start widths of the grid's columns (-1 = hidden).
extern const std::array<const char*, ocol::Count> open_headers;
extern const std::array<int, ocol::Count> open_widths;

// One listing's piece of a fetched page and its listing number.
struct ListingChunk {
  std::string id;
  std::string text;
};

// The listings of joined API sales pages (raw answers, escapes not yet decoded), in page
// order: from position `offset mod page_size` of the first page on, at most `count` of them.
// Each piece is cut from the raw text and then decoded, so a title cannot fake the start of
// another listing. Pieces whose number is not a valid listing number are passed over.
std::vector<ListingChunk> api_listing_chunks(std::string_view pages, int offset, int count,
                                             int page_size = 50);

// The same for the joined pages of the website's own sales list.
std::vector<ListingChunk> website_listing_chunks(std::string_view pages, int offset, int count,
                                                 int page_size = 50);

// The cells one piece of a page gives (empty texts where the piece names nothing).
struct OpenCells {
  std::string title, quantity, closing, price, buy_now, bids, pictures;
};

// A listing object of an API sales page (escapes decoded). The quantity stays empty.
OpenCells read_api_object(std::string_view chunk);
// A listing block of the website's sales page. `year` is the current year; the closing
// dates of the years 2022..year lose their year.
OpenCells read_website_fragment(std::string_view chunk, const std::string& id, int year);

// A price of the website ("1 234,50 &euro;" between the first strong tags) as "1234.50".
std::string website_price(std::string_view text);
// The closing time of the website's block: "12.3 klo 14:00", "2h 30min".
std::string website_closing_text(std::string_view text, int year);

// "dd.mm hh:nn" of a marketplace time ("2024-03-12T14:00:00+0200"); empty when too short.
std::string api_closing_cell(std::string_view api_time);
// The edit form's closing date ("2024-03-12") and time ("14:00") of a marketplace time;
// false unless the text has the shape YYYY-MM-DDTHH:MM.
bool edit_end_date(std::string_view api_time, std::string& date, std::string& time);

// The address of a listing's website page: the page address found in the piece when it
// ends in this listing's number, else www_base + "kohteet/" + id. A change is sent to this
// address, so it never names another listing.
std::string listing_page_address(const std::string& www_base, std::string_view chunk,
                                 const std::string& id);
// The number at the end of a listing page address ("" when there is none).
std::string page_address_number(std::string_view address);

// The edit id of an edit page: the digits of the form action ".../muokkaa-ilmoitusta/E/kuvaus",
// from a page that names the edited listing; empty otherwise.
std::string edit_id_of_page(std::string_view page, const std::string& listing);

// The key a cell sorts by in a column of the open listings grid.
std::string open_sort_key(const std::string& cell, int column);
// Sorts the data rows by the column (exchange sort; column 0 stays; nothing for fewer than
// two data rows).
void jarjesta9(Grid& grid, int column, bool ascending);

// "3kpl yht. 25.5€" over the rows whose current price has a ".".
std::string totals_text(const Grid& grid);

// The columns of the grid whose chooser flag is set, in the grid's order, the header row
// included; the number column gets the row numbers the grid shows.
Grid export_table(const Grid& grid, const std::array<bool, ocol::Count>& selected);

// Common entities of a page's text decoded (&amp; &lt; &gt; &quot; &#39; &#NNN;).
std::string decode_entities(std::string_view text);
