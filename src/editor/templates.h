#pragma once
// Listing templates: ".ilm" files in the template folder, one "Key:value" line per field,
// Windows-1252 with CR LF line ends. Descriptions and terms keep their line breaks as
// "<RV>".
#include <array>
#include <string>
#include <string_view>
#include <vector>

struct ListingTemplate {
  std::string quantity;
  std::string sellstyle;  // "1" auction, "2" offer or buy now, "3" buy now
  std::string title;
  std::string category;
  std::string opendays;
  std::string description;  // with CR LF line breaks
  std::string zipcode;
  std::string minfbvalue;
  std::string startprice;
  std::string price;
  std::string increase;
  std::string deliveryprice;
  std::string deliveryterms;
  std::string paymentterms;
  std::string classification;  // condition index as text
  std::array<bool, 6> buystyle{};
  std::array<bool, 5> deliverystyle{};
  bool useauth = false;
  bool hintaehdotus = true;
  bool ulkomaat = false;
  std::string image;
  std::string alv;  // cut before its first "/" when read
  bool marginaltax = false;
};

inline constexpr const char* template_extension = ".ilm";
inline constexpr const char* template_folder_name = "ilmoituspohjat";

// The 32 lines of a template, each ended by CR LF.
std::string write_template(const ListingTemplate& t);
// Reads a template file's text (CR LF, LF or CR line ends). Missing keys stay empty (the
// boxes unchecked, price offers allowed); a later line of the same key wins.
ListingTemplate read_template(std::string_view text);

// "<RV>" for every CR, LF dropped; and back to CR LF.
std::string encode_template_text(std::string_view text);
std::string decode_template_text(std::string_view text);

// The sale method index 0..2 of a "Sellstyle:" value; 0 for anything else.
int template_sellstyle_index(std::string_view value);
// The condition index of a "Classification:" value; -1 when it is no index of the list.
int template_condition_index(std::string_view value, int item_count);

// True for a file name ending in ".ilm", letter case ignored.
bool is_template_file_name(std::string_view name);
// The name as listed: the file name without its final ".ilm".
std::string template_display_name(std::string_view file_name);
// The file name for a name typed into the save dialog: ".ilm" appended unless it already
// ends with it.
std::string template_save_name(std::string_view chosen);
// Proposed name of the save dialog: the category name + ".ilm" with "/" and ":" made "_".
std::string template_proposed_name(std::string_view category_name);

// The template files of a folder (names only), sorted by name without regard to case.
std::vector<std::string> list_template_files(const std::string& folder);
// The file of a listed name (letter case of the name and the extension ignored, an exact
// match preferred); empty when there is none.
std::string find_template_file(const std::string& folder, std::string_view name);
