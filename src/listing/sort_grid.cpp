/*
 * Sorts a grid's data rows by one column. Each row gets a text key: numbers padded to a fixed
 * width, closing times prefixed by how many months back they lie, and other text lowercased. The
 * keys are ordered byte by byte and the rows are copied back in that order. sort_choice turns a
 * main-window sort item into the column and direction.
 */
#include "listing/sort_grid.h"

#include <utility>
#include <vector>

#include "listing/listing_row.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
bool is_number_column(int c) {
  return c == col::OstaHeti || c == col::Lahtohinta || c == col::Kulut || c == col::Katsottu ||
         c == col::Kunto || c == col::Kpl;
}

// 1.5 -> 00001.50, "" -> 00000.00: fixed-width text that sorts like the number.
std::string number_key(std::string s) {
  auto dot = s.find('.');
  if (dot == std::string::npos)
    s += ".00";
  else if (s.size() - dot - 1 == 1)
    s += "0";
  if (!s.empty() && s[0] == '.') s = "0" + s;
  while (s.size() >= 4 && s.size() <= 7) s = "0" + s;
  return s;
}
}  // namespace

std::string sort_key(const std::string& cell, int column, int marketplace_month) {
  if (column == col::Sulkeutunut) {
    // dd.mm hh:nn: months after the marketplace's current one count as last year's.
    int m = kokonaisluvuksi(copyfrom(cell, 4).substr(0, 2));
    // d counts months back from the marketplace month, wrapping over the year. With month 3, a
    // cell of month 11 gives d = 4 and prefix 95, while month 3 gives 99, so newer closings get
    // larger prefixes.
    int d = marketplace_month - m;
    if (d < 0) d += 12;
    auto part = [&](std::size_t from, std::size_t n) {
      return from < cell.size() ? cell.substr(from, n) : std::string();
    };
    return std::to_string(99 - d) + part(0, 2) + part(6, 2) + part(9, 2);
  }
  if (is_number_column(column)) return number_key(cell);
  return lower_cp1252(cell);
}

void SortGrid(Grid& grid, int column, bool ascending, int marketplace_month) {
  const int first = 1, last = grid.row_count() - 1;
  if (last - first + 1 < 2) return;
  std::vector<std::pair<std::string, int>> keys;  // key, original row
  for (int r = first; r <= last; ++r)
    keys.emplace_back(sort_key(grid.cell(column, r), column, marketplace_month), r);
  // Exchange sort, as the program always sorted: equal keys keep no particular order,
  // and users know the result.
  auto less = [](const std::string& a, const std::string& b) {
    // Bytes compare as unsigned, so cp1252 letters above 127 sort after ASCII ones.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  };
  const std::size_t n = keys.size();
  // After each pass over j, position i holds the smallest remaining key when ascending, or the
  // largest when descending.
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      bool swap =
          ascending ? less(keys[j].first, keys[i].first) : less(keys[i].first, keys[j].first);
      if (swap) std::swap(keys[i], keys[j]);
    }
  // Rows are copied out first, because writing sorted rows in place would overwrite rows not yet
  // read.
  std::vector<std::vector<std::string>> rows;
  rows.reserve(n);
  for (const auto& k : keys) rows.push_back(grid.row(k.second));
  for (std::size_t i = 0; i < n; ++i) {
    auto& target = grid.row(first + static_cast<int>(i));
    for (int c = 1; c < grid.col_count(); ++c)
      target[static_cast<std::size_t>(c)] = rows[i][static_cast<std::size_t>(c)];
  }
}

SortChoice sort_choice(int item) {
  static const int columns[] = {col::Osasto, col::Title, col::Lahtohinta, col::OstaHeti, col::Kpl};
  if (item < 1 || item > 10) return {};
  // Items 1-10 pair up per column, and odd items are ascending: item 4 gives Title descending. Any
  // other item gives column -1.
  return {columns[(item - 1) / 2], (item - 1) % 2 == 0};
}
