/*
 * Stores the cells as one vector per row, each resized to the column count, with a width per
 * column defaulting to 64 and negative counts clamped to 0. Changing the row or column count, or
 * dropping rows, bumps the shape revision, and width changes bump the widths revision; moving or
 * swapping rows bumps neither.
 */
#include "util/grid.h"

#include <algorithm>
#include <utility>

namespace {
const std::string empty_text;
}

Grid::Grid(int col_count, int row_count)
    : cols_(std::max(col_count, 0)),
      rows_(static_cast<std::size_t>(std::max(row_count, 0)),
            std::vector<std::string>(static_cast<std::size_t>(cols_))),
      widths_(static_cast<std::size_t>(cols_), 64) {}

void Grid::set_col_count(int n) {
  n = std::max(n, 0);
  cols_ = n;
  for (auto& r : rows_) r.resize(static_cast<std::size_t>(n));
  widths_.resize(static_cast<std::size_t>(n), 64);
  ++shape_revision_;
  ++widths_revision_;
}

void Grid::set_row_count(int n) {
  rows_.resize(static_cast<std::size_t>(std::max(n, 0)),
               std::vector<std::string>(static_cast<std::size_t>(cols_)));
  // The current row is pulled back to the last row, or 0 when none are left: shrinking 5 rows with
  // current row 4 to 3 rows makes it 2.
  if (current_row >= row_count()) current_row = std::max(row_count() - 1, 0);
  ++shape_revision_;
}

const std::string& Grid::cell(int col, int row) const {
  // Out-of-range reads return a reference to a string that lives for the whole program.
  if (col < 0 || row < 0 || col >= cols_ || row >= row_count()) return empty_text;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void Grid::set_cell(int col, int row, std::string text) {
  if (col < 0 || row < 0 || col >= cols_ || row >= row_count()) return;
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

void Grid::move_row(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= row_count() || to >= row_count()) return;
  auto first = rows_.begin();
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}

void Grid::erase_rows(const std::vector<bool>& drop) {
  std::size_t kept = 0;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    // Rows beyond the end of drop are kept, and kept rows stay in order.
    if (r < drop.size() && drop[r]) continue;
    if (kept != r) rows_[kept] = std::move(rows_[r]);
    ++kept;
  }
  if (kept == rows_.size()) return;
  rows_.resize(kept);
  if (current_row >= row_count()) current_row = std::max(row_count() - 1, 0);
  ++shape_revision_;
}

void Grid::swap_rows(int a, int b) {
  if (a < 0 || b < 0 || a >= row_count() || b >= row_count()) return;
  std::swap(rows_[static_cast<std::size_t>(a)], rows_[static_cast<std::size_t>(b)]);
}

int Grid::col_width(int col) const {
  if (col < 0 || col >= cols_) return 0;
  return widths_[static_cast<std::size_t>(col)];
}

void Grid::set_col_width(int col, int width) {
  if (col < 0 || col >= cols_) return;
  widths_[static_cast<std::size_t>(col)] = width;
  ++widths_revision_;
}
