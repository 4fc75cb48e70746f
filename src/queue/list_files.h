#pragma once
// Queue list files: the cell-list format of ".vki" and ".vkl" files.
#include <string>

#include "util/grid.h"

// Writes every non-empty cell as "col,row,text" after the line "cols,rows"; CR LF, LF and
// CR inside a cell become "<RV>". Written to a temporary name and renamed over the file.
bool SimplSaveToFile(const Grid& grid, const std::string& file_name);
// The cell-list text of a grid, as SimplSaveToFile writes it.
std::string cell_list_text(const Grid& grid);
