// The website pages of the open listings window: the own sales list walked and each block
// read, the edit pages' id, the category change answer. Never a crash, whatever the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "listings/open_listings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string page(reinterpret_cast<const char*>(data), size);
  for (int offset : {0, 1, 49, 50})
    for (int count : {1, 3, 9999})
      for (const ListingChunk& c : website_listing_chunks(page, offset, count)) {
        read_website_fragment(c.text, c.id, 2024);
        listing_page_address("https://www.tuvora.test/", c.text, c.id);
      }
  read_website_fragment(page, "", 2030);
  read_website_fragment(page, "5", 2023);
  website_closing_text(page, 2026);
  website_price(page);
  decode_entities(page);
  page_address_number(page);
  edit_id_of_page(page, "50000011");
  edit_id_of_page(page, page.substr(0, 9));
  return 0;
}
