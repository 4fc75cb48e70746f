/*
 * Turns a grid into the cell-list text: a "cols,rows" line, then one CR LF-ended line for each
 * non-empty cell in row order. SimplSaveToFile saves that text through write_file_atomic.
 */
#include "queue/list_files.h"

#include "util/files.h"

namespace {
// A CR LF pair counts as one break and gives a single "<RV>", not two; a lone CR or a lone LF
// gives its own marker.
std::string escape_breaks(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\r' && i + 1 < line.size() && line[i + 1] == '\n') {
      out += "<RV>";
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += "<RV>";
    } else {
      out += c;
    }
  }
  return out;
}
}  // namespace

std::string cell_list_text(const Grid& grid) {
  std::string out = std::to_string(grid.col_count()) + "," + std::to_string(grid.row_count()) + "\r\n";
  for (int r = 0; r < grid.row_count(); ++r)
    for (int c = 0; c < grid.col_count(); ++c) {
      const std::string& text = grid.cell(c, r);
      if (text.empty()) continue;
      out += escape_breaks(std::to_string(c) + "," + std::to_string(r) + "," + text);
      out += "\r\n";
    }
  return out;
}

bool SimplSaveToFile(const Grid& grid, const std::string& file_name) {
  return write_file_atomic(file_name, cell_list_text(grid));
}
