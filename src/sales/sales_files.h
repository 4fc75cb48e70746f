#pragma once
// The list files of sold and bought deals: the text list (".vks" sold, ".vko" bought) and
// the old worksheet format (BIFF4 ".xls"). Both hold the master grid with its header row.
#include <string>
#include <string_view>
#include <vector>

#include "util/grid.h"

// Limits of what a reader takes from a file: no size in a file is taken on trust.
inline constexpr int sales_file_max_cols = 64;
inline constexpr int worksheet_read_cols = 20;
// A list file larger than this is refused (a list of 10,000 deals takes about 3 MB).
inline constexpr std::size_t sales_file_max_bytes = 16u << 20;
// A text list's grid holds at most this many cells per line with a cell, plus a few: a
// small file cannot ask for a large grid.
inline constexpr std::size_t sales_file_cells_per_line = 4;
inline constexpr std::size_t sales_file_min_cells = 4096;

// "cols,rows" and then "col,row,text" for every non-empty cell; line breaks in a cell are
// written as "<BR>".
std::string sales_text_list(const Grid& grid);
// Reads a text list into `out`, sized by the cells the file holds. False (and `out`
// untouched) when the first line is empty or not two numbers. Lines that are not
// "col,row,text" inside that size are skipped.
bool read_sales_text_list(std::string_view text, Grid& out);

// The worksheet bytes of a grid; `pixel_widths` gives each column's width in pixels.
std::string sales_worksheet(const Grid& grid, const std::vector<int>& pixel_widths);
// Fixed parts of the worksheet, exposed for the format tests.
std::string worksheet_prologue();
inline constexpr std::size_t worksheet_prologue_size = 1709;
inline constexpr std::size_t worksheet_fixed_size = 1709 + 34 + 89;
// Longest cell text a LABEL record carries (the format's record limit); longer texts are cut.
inline constexpr std::size_t worksheet_max_text = 2072;
// Reads the cells of a worksheet written by sales_worksheet into `out` (20 columns).
// False when the file is too short to hold any cell.
bool read_sales_worksheet(std::string_view bytes, Grid& out);

// Reads a list file by its last four characters: ".xls" as a worksheet, ".vks"/".vko" as a
// text list; any other name reads nothing (false).
bool read_sales_file(const std::string& file_name, Grid& out);
