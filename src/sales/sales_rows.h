#pragma once
// The routines of the sold and bought deals that work on texts and grids alone: the
// counterpart key, money in cents, the contact text, the filter, the sort, and the
// messages and labels built from them. Texts are Windows-1252.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/grid.h"

namespace sales {
// Columns of the master grid; the view has the same and `master_row` after them.
enum Col : int {
  Nro = 0,
  Kohde = 1,
  Nimi = 2,
  Sulkeutunut = 3,
  Hinta = 4,
  Muut = 5,
  Maksettu = 6,
  Lahetetty = 7,
  Ostaja = 8,
  Tunnus = 9,
  master_row = 10,
  Count = 10,
};
}  // namespace sales

// "Tunnus" without blanks and tabs, lower-cased, cut before its first "/".
std::string buyer_key(std::string_view tunnus);
// A paid or sent mark that counts as set (not empty, not one blank).
bool mark_set(std::string_view mark);

// A price text ("12.5", "12.50", "3", ".5") in cents, rounded half up from the third
// decimal; 0 for text that is not a price.
std::int64_t cents_of(std::string_view price);
// Cents as euros with two decimals: 1250 -> "12.50", 5 -> "0.05".
std::string cents_text(std::int64_t cents);
// The shortest decimal form: 1330 -> "13.3", 1300 -> "13", 1305 -> "13.05".
std::string cents_shortest(std::int64_t cents);

// First letter of every word upper case, double blanks made single; the last two
// characters (the final line break) are left as they are.
std::string capitalize_contact(std::string_view text);

// The fields of a contact text (full name, e-mail, street, postal code and town, mobile,
// one per line), taken by position so an empty field keeps the others in place. Name,
// street and town are capitalised; the e-mail stays as written.
struct ContactFields {
  std::string name, email, street, town, mobile;
};
ContactFields contact_fields(std::string_view contact);
// The lines of the address (name, street, postal code and town), empty ones left out.
std::vector<std::string> address_lines(const ContactFields& f);
// The contact as the window's read-only memo shows it: the non-empty fields.
std::string contact_memo_text(std::string_view contact);

// The date key yyyymmdd of a closing text "dd.mm.yyyy hh:nn:ss"; -1 when the text is not
// longer than 10 characters or its date parts are not numbers.
int closing_date_key(std::string_view closing);

// Filter of the view: the show choice (0..3) and the closing date range.
struct SalesFilter {
  int show = 0;
  int from = 0;  // yyyymmdd
  int to = 99991231;
};
bool passes_filter(const Grid& master, int row, const SalesFilter& f);
// Fills the view (11 columns) with the master rows that pass, in master order.
void fill_view(const Grid& master, Grid& view, const SalesFilter& f);

// Sorts the master's data rows by a column as the window's sort choices do. Rows with an
// empty key (or a price that is not a number) stay where they are and the rows between
// them are sorted among themselves; equal keys keep their order.
void sort_sales_rows(Grid& master, int column, bool ascending);

// Replaces the message placeholders in one pass, letter case ignored: a placeholder
// inside a replaced text stays as it is.
struct MessageValues {
  std::string pk, tn, lm, ko, os, kn, sum, total;
};
std::string fill_message(std::string_view templ, const MessageValues& v);

// The label pages.
// The page of a label sheet: the labels spread evenly across the page, each row of
// labels row_height_mm high whatever its text holds, their text from the top left of each
// label and clipped to it. Each printed page is a table of its own that ends in a page
// break, so every page holds the same whole rows at the same places.
std::string label_page_start(int row_height_mm);
// Ends one page's table and starts the next page's.
std::string label_page_break();
std::string label_page_end();
// One label per contact text, three to a table row, eight rows to a page.
std::string buyer_labels_html(const std::vector<std::string>& contacts);
// 15 rows of 7 labels with the lines of the own address.
std::string sender_labels_html(const std::vector<std::string>& own_address_lines);
