// Fuzz target: the worksheet reader. The cells it reads, written again, read back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sales/sales_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Grid g(1, 1);
  if (!read_sales_worksheet(bytes, g)) return 0;
  if (g.col_count() != worksheet_read_cols || g.row_count() > static_cast<int>(size / 12) + 1)
    std::abort();
  Grid again(1, 1);
  if (!read_sales_worksheet(sales_worksheet(g, {}), again)) std::abort();
  for (int r = 0; r < g.row_count(); ++r)
    for (int c = 0; c < g.col_count(); ++c)
      if (again.cell(c, r) != g.cell(c, r).substr(0, worksheet_max_text)) std::abort();
  return 0;
}
