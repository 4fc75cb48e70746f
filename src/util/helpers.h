#pragma once
// The small text, number and HTML routines that every window uses. All texts are
// Windows-1252; positions are 1-based as in the routines' callers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Random;

// Numbers: -1 for any text that is not a number.
int kokonaisluvuksi(std::string_view text);
double desimaaliluvuksi(std::string_view text);
bool stringtoboolean(std::string_view text);
std::string korjaapiste(std::string_view text);
std::string pistepilkuksi(std::string_view text);
// A number as the marketplace writes it ("2.1100000000000003", "1e-7", "15") with the two
// decimals and the point the program writes, rounded half away from zero on its digits.
// Text that is not such a number comes back as it is.
std::string price_from_number(std::string_view text);

// Text.
std::string copyfrom(std::string_view text, int from);
int ansiposrev(std::string_view pattern, std::string_view text);
std::string suodatamerkit(std::string_view text, std::string_view characters);
bool is_empty(std::string_view text);
std::string StripHTML(std::string_view text);
std::string koodaamerkit(std::string_view text);
std::string korjaaaakkoset(std::string_view text);
std::string HTTPEncode(std::string_view text);
std::string nocache(Random& random);

// Colours (0x00BBGGRR). HtmlToColor returns false for a text that is not "#RRGGBB".
std::string ColorToHtml1(std::uint32_t colour);
bool HtmlToColor(std::string_view text, std::uint32_t& colour);

// The form field list that request bodies are built from. Values are kept UTF-8.
struct FormFields {
  std::vector<std::string> kentat;
  std::vector<std::string> arvot;
  void clear();
  void kentatadd(std::string_view name, std::string_view value_cp1252);
  // name=HTTPEncode(value) joined with "&"; names go out unencoded.
  std::string body() const;
};

// Marketplace ids.
bool validitemid(std::string_view text);
std::string palauta_api_itemid(std::string_view text);
std::string palautaitemid(std::string_view text);

// The file of a stored picture name: `folder` is the pictures folder (no final
// separator), `data_folder` ends with one. Names written on Windows (backslashes,
// drive letters) resolve to the pictures folder. Empty when no file is found.
std::string palautakuvatiedosto(std::string_view folder, std::string_view name,
                                std::string_view data_folder);

// Sum of (width + 1) over the columns wider than 0: the grid needs a horizontal scroll
// bar when its client width is less than this.
class Grid;
int grid_content_width(const Grid& grid);

// Outside text put into HTML, as element text or an attribute value: & < > " ' escaped.
std::string html_escape(std::string_view text);
