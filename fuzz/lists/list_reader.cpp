// Fuzz target: the queue list readers (cell list and CSV), and the writers on what they
// read. A cell list the reader takes must read back to the same cells once written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "listing/list_files.h"
#include "listing/listing_row.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Grid cells(col::Count, 2);
  setup_listing_grid(cells);
  std::string error;
  if (load_cell_list(cells, text, error)) {
    const std::string written = cell_list_text(cells);
    Grid again(col::Count, 2);
    setup_listing_grid(again);
    if (!load_cell_list(again, written, error)) std::abort();
    if (again.row_count() != cells.row_count() || cell_list_text(again) != written) std::abort();
    CreateHTML(cells);
  }

  Grid rows(col::Count, 2);
  setup_listing_grid(rows);
  bool book_import = false;
  load_csv(rows, text, book_import);
  csv_text(rows);
  CreateHTML(rows);
  return 0;
}
