// Fetched sales pages, item documents, cached files and listing pages of the closed
// listings window: walking, reading and checking never crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/item_document.h"
#include "listings/closed_listings.h"
#include "net/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  const std::string text = json_unescape_cp1252(raw);
  for (int offset : {0, 1, 49, 50, 77})
    for (int count : {1, 3, 50, 9999}) closed_listing_ids(text, offset, count);
  ItemDocumentContext context;
  ParsedListing listing;
  PictureLists pictures;
  pilko_kohde_json(text, context, listing, pictures);
  closing_cells(listing.list_time, listing.closing_time);
  closing_cells(text, text);
  visitor_count_of_page(raw);
  usable_cached_document(raw);
  return 0;
}
