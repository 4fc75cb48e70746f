#pragma once
// The string grid: text cells addressed as (column, row) like the desktop string grid,
// with row 0 as the header row, column widths (-1 = hidden), the current cell and the
// in-place edit switch. Views show it; window models own the rules.
#include <string>
#include <vector>

class Grid {
 public:
  Grid(int col_count = 5, int row_count = 5);

  int col_count() const { return cols_; }
  int row_count() const { return static_cast<int>(rows_.size()); }
  void set_col_count(int n);
  // Growing adds empty rows at the end; shrinking drops the last rows.
  void set_row_count(int n);

  // Cells outside the grid read as empty text; writes outside it are ignored.
  const std::string& cell(int col, int row) const;
  void set_cell(int col, int row, std::string text);

  std::vector<std::string>& row(int r) { return rows_.at(static_cast<std::size_t>(r)); }
  const std::vector<std::string>& row(int r) const { return rows_.at(static_cast<std::size_t>(r)); }
  // Moves row `from` to position `to`, shifting the rows between (a drag in the view).
  void move_row(int from, int to);
  // Exchanges two whole rows.
  void swap_rows(int a, int b);
  // Removes the rows whose entry in `drop` is true, moving the others up in one pass.
  void erase_rows(const std::vector<bool>& drop);

  int col_width(int col) const;
  void set_col_width(int col, int width);
  bool col_hidden(int col) const { return col_width(col) < 0; }

  int current_col = 1;
  int current_row = 1;
  int fixed_rows = 1;
  int fixed_cols = 1;
  bool editing = false;  // in-place editing switched on for the current cell
  bool visible = true;
  bool enabled = true;

  // Count changes of shape (rows, columns) and of column widths, so views know what to redo.
  unsigned shape_revision() const { return shape_revision_; }
  unsigned widths_revision() const { return widths_revision_; }

 private:
  int cols_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<int> widths_;
  unsigned shape_revision_ = 0;
  unsigned widths_revision_ = 0;
};

// How a window model wants one cell drawn; the views paint exactly this.
struct CellStyle {
  std::string text;
  unsigned background = 0xFFFFFF;  // 0x00BBGGRR
  unsigned font_color = 0x000000;
  bool bold = false;
};
