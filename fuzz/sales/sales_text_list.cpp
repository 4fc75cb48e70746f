// Fuzz target: the text list reader of sold and bought deals. Its grid holds no more cells
// than the file's cell lines allow (a line takes at least four bytes), and what it wrote
// reads back.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sales/sales_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Grid g(1, 1);
  if (!read_sales_text_list(text, g)) return 0;
  if (g.col_count() > sales_file_max_cols) std::abort();
  const std::size_t cells =
      static_cast<std::size_t>(g.col_count()) * static_cast<std::size_t>(g.row_count());
  if (cells > sales_file_cells_per_line * (size / 4 + 1) + sales_file_min_cells) std::abort();
  Grid again(1, 1);
  if (!read_sales_text_list(sales_text_list(g), again)) std::abort();
  return 0;
}
