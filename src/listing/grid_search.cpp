/*
 * Case-insensitive search down one grid column. SearchState keeps the lowered word and the row of
 * the last hit, so search_next goes on below that hit.
 */
#include "listing/grid_search.h"

#include "app/services.h"
#include "util/text.h"

void Etsi_tekstia(Dialogs& dialogs, Grid& grid, int from_row, int column, SearchState& state) {
  if (from_row == 0) {
    std::string word;
    if (!dialogs.input("Etsi..", "Anna hakusana?", word) || word.empty()) return;
    state.word = lower_cp1252(word);
    state.row = 0;
  }
  if (state.word.empty()) return;
  // The search starts below from_row, so row 0, the header, is never searched.
  for (int r = from_row + 1; r < grid.row_count(); ++r) {
    if (lower_cp1252(grid.cell(column, r)).find(state.word) != std::string::npos) {
      grid.current_row = r;
      grid.current_col = column;
      state.row = r;
      return;
    }
  }
  dialogs.show_message("Ei l\xf6ytynyt!");
}

void search_next(Dialogs& dialogs, Grid& grid, int column, SearchState& state) {
  Etsi_tekstia(dialogs, grid, state.word.empty() ? 0 : state.row, column, state);
}
