#pragma once
// The sort of listing grids (queue and closed listings share the column numbers).
#include <string>

#include "util/grid.h"

// The key a cell sorts by in the given column. `marketplace_month` is the month of the
// marketplace clock at sign-in (1-12), used for the closing-time column.
std::string sort_key(const std::string& cell, int column, int marketplace_month);
// Sorts the data rows by the column; column 0 stays in place. Nothing happens with fewer
// than two data rows.
void SortGrid(Grid& grid, int column, bool ascending, int marketplace_month);

// Sort items of the main window's `jarjestys` list: the column and direction of item i.
struct SortChoice {
  int column = -1;  // -1: "Ei mitään"
  bool ascending = true;
};
SortChoice sort_choice(int item);
