// Fuzz target: the item document reader, as the editor and the listing windows feed it
// (escapes decoded first), and the picture address rule on what it finds.
#include "editor/item_document.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/category_list.h"
#include "net/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> categories = load_category_list();
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  ParsedListing listing;
  PictureLists pictures;
  pilko_kohde_json(json_unescape_cp1252(raw), {&categories, true}, listing, pictures);
  pilko_kohde_json(raw, {&categories, false}, listing, pictures);
  for (const std::string& address : pictures.url)
    item_picture_address_allowed(address, "https://kuvat.tuvora.fi/",
                                 "https://rest.tuvora.fi/1.1/");
  return 0;
}
