#pragma once
// Title search in listing grids, shared by the main, closed-listings and open-listings windows.
#include <string>

#include "util/grid.h"

class Dialogs;

struct SearchState {
  std::string word;  // lower case; empty until the first search
  int row = 0;       // row of the last hit
};

// Etsi_tekstia: with `from_row` 0 asks for the word first ("Etsi..", "Anna hakusana?"); an
// empty answer or Cancel does nothing. Then finds the first row after `from_row` whose
// lower-case cell in `column` contains the word; a hit becomes the current cell and is
// remembered, otherwise "Ei löytynyt!" is shown and the current cell stays.
void Etsi_tekstia(Dialogs& dialogs, Grid& grid, int from_row, int column, SearchState& state);
// "Etsi seuraava..": on from the last hit, or a new search when no word is remembered.
void search_next(Dialogs& dialogs, Grid& grid, int column, SearchState& state);
