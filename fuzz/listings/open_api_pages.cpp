// The API sales pages of the open listings window: walked, each listing object read, the
// cells sorted and totalled as the grid does. Never a crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "listings/open_listings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string pages(reinterpret_cast<const char*>(data), size);
  Grid grid(ocol::Count, 1);
  for (int offset : {0, 1, 50})
    for (int count : {1, 2, 9999})
      for (const ListingChunk& c : api_listing_chunks(pages, offset, count)) {
        const OpenCells cells = read_api_object(c.text);
        if (offset != 0 || count != 9999 || grid.row_count() > 200) continue;
        const int r = grid.row_count();
        grid.set_row_count(r + 1);
        grid.set_cell(ocol::Kohde, r, c.id);
        grid.set_cell(ocol::Title, r, cells.title);
        grid.set_cell(ocol::Sulkeutuu, r, cells.closing);
        grid.set_cell(ocol::HintaNyt, r, cells.price);
        grid.set_cell(ocol::Huutoja, r, cells.bids);
        grid.set_cell(ocol::Kpl, r, cells.bids);
      }
  for (int column : {ocol::Sulkeutuu, ocol::HintaNyt, ocol::Huutoja, ocol::Title})
    jarjesta9(grid, column, column % 2 == 0);
  totals_text(grid);
  read_api_object(pages);
  api_closing_cell(pages);
  std::string date, time;
  edit_end_date(pages, date, time);
  return 0;
}
