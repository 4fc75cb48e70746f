#pragma once
// Queue list files: the cell-list format of ".vki" and ".vkl" files, CSV in both
// directions with the import rules of foreign files, and the HTML table page.
#include <functional>
#include <string>
#include <string_view>

#include "util/grid.h"

// The refusal of a file that is not a list of ours.
inline constexpr const char* wrong_type_text = "Tiedosto on v\xe4\xe4r\xe4n tyyppinen!";

// Writes every non-empty cell as "col,row,text" after the line "cols,rows"; CR LF, LF and
// CR inside a cell become "<RV>". Written to a temporary name and renamed over the file.
bool SimplSaveToFile(const Grid& grid, const std::string& file_name);
// The cell-list text of a grid, as SimplSaveToFile writes it.
std::string cell_list_text(const Grid& grid);

// Reads a cell list into the columns of `grid` whose headers match the file's. A file
// whose first line or any cell line is not as written by the program is refused as a
// whole: false, `error` gets the message to show, and the grid is left untouched.
bool SimplLoadFromFile(Grid& grid, const std::string& file_name, std::string& error);
bool load_cell_list(Grid& grid, std::string_view text, std::string& error);

// CSV: one line per grid row, the header row first.
bool SaveToCSV(const Grid& grid, const std::string& file_name);
std::string csv_text(const Grid& grid);
// Reads a CSV file (comma or semicolon separated, UTF-8 letters repaired) into the columns
// whose headers match, ignoring letter case. `book_import` tells whether the file was a
// book catalogue. False when the file cannot be read or ends inside a quoted field (the
// grid is then left as it was).
bool csvLoadFromFile(Grid& grid, const std::string& file_name, bool& book_import);
bool load_csv(Grid& grid, std::string_view text, bool& book_import);

// The HTML table page of a grid (Windows-1252, CR LF).
std::string CreateHTML(const Grid& grid);

// Reads a list file by its extension: ".csv" in any letter case with the CSV reader,
// anything else with the cell-list reader.
bool load_list_file(Grid& grid, const std::string& file_name, bool& book_import,
                    std::string& error);

// Returns the text typed into the postal-code question ("" on Cancel).
using PostalCodeQuestion = std::function<std::string()>;

// The steps opening a list applies to every data row of a listing grid: pictures resolved
// to existing files, the book import's postal code, and the defaults of "Tyyli", "Kpl"
// and "Aukioloaika". A picture found nowhere else is looked for in the "ilmoitustenkuvat"
// folder beside the "kohdelistat" folder the list file lies in.
void prepare_opened_rows(Grid& grid, const std::string& data_folder, bool book_import,
                         const PostalCodeQuestion& ask_postal_code,
                         const std::string& list_file = {});

// The header a file column is matched by (the alias table of foreign files).
std::string header_alias(const std::string& header);
// The states a row keeps when a list is read; any other "Tila" text is emptied.
bool is_kept_state(const std::string& tila);
