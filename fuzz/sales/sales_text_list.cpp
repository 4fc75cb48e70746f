// Fuzz target: the text list reader of sold and bought deals. Its grid stays within the
// bounds the file's lines allow, and what it wrote reads back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sales/sales_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Grid g(1, 1);
  if (!read_sales_text_list(text, g)) return 0;
  if (g.col_count() > sales_file_max_cols) std::abort();
  if (static_cast<std::size_t>(g.row_count()) >
      std::max<std::size_t>(size + 2, sales_file_min_row_bound))
    std::abort();
  Grid again(1, 1);
  if (!read_sales_text_list(sales_text_list(g), again)) std::abort();
  return 0;
}
