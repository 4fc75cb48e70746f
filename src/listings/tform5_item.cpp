// One closed listing's document into its grid row, and its pictures into the pictures
// folder.
#include "app/app.h"
#include "app/tform7.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "listings/closed_listings.h"
#include "listings/tform5.h"
#include "pictures/marketplace_pictures.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/helpers.h"

namespace {
std::string bit(bool b) { return b ? "1" : "0"; }
}  // namespace

// Parses the listing document and fills grid row r from it, picture names included. It returns
// true only when closing_cells accepts the list and closing times; on false the Aukioloaika and
// Sulkeutunut cells are left as they were. business_user holds when usertype's second or any later
// item is chosen.
bool TForm5::fill_row(int r, const std::string& id, const std::string& document) {
  App& a = app();
  ItemDocumentContext context;
  context.categories = &a.form2().osastolista.lines;
  context.business_user = a.form7().usertype.item_index >= 1;
  ParsedListing p;
  PictureLists pictures;
  pilko_kohde_json(document, context, p, pictures);

  // put writes column c of row r only, so every cell below goes to the same row.
  auto put = [&](int c, std::string text) { sg.set_cell(c, r, std::move(text)); };
  put(col::Imageurl, pictures.merge_url());
  put(col::Imageid, pictures.merge_id());
  // A picture's file is named after its address, so a file found later is that picture.
  for (std::size_t n = 0; n < 5; ++n)
    pictures.image[n] = pictures.url[n].empty()
                            ? "vki" + id + "_" + std::to_string(n + 1) + ".jpg"
                            : file_name_of(listing_picture_file(a, id, pictures.url[n]));
  // merge_image runs after the loop, so the Image cell holds the names just derived. A slot with
  // no address gets a name built from the listing number and slot, e.g. id 123 in slot 2 gives
  // "vki123_2.jpg".
  put(col::Image, pictures.merge_image());
  put(col::Title, p.title);
  put(col::Osasto, p.category_name);
  put(col::OsastonId, p.category_id);
  put(col::Paikkakunta, p.location);
  put(col::Postinumero, p.postal_code);
  // Tila below stays empty when republish_remaining is "0" or empty; otherwise it gets "AU " plus
  // that text, e.g. "3" gives "AU 3". The times check further down may clear it again.
  put(col::Kunto, std::to_string(p.condition));
  put(col::Tila, p.republish_remaining == "0" || p.republish_remaining.empty()
                     ? std::string()
                     : "AU " + p.republish_remaining);
  put(col::Kpl, p.quantity);
  put(col::Kulut, p.delivery_price);
  put(col::Minimifb, p.minimum_feedback);
  put(col::Toimitusehdot, p.delivery_terms);
  put(col::Maksuehdot, p.payment_terms);
  put(col::Kuvaus, p.description);
  put(col::Alv, p.vat);

  bool ok = false;
  // When times.ok is false, the Tila written above stands and the function returns false.
  const ClosingCells times = closing_cells(p.list_time, p.closing_time);
  if (times.ok) {
    // Listings closed before the marketplace's rules changed lack what relisting needs now.
    static const DateTime rules_changed = encode_datetime({2015, 11, 18, 14, 13, 0, 0});
    // For a listing closed at or before that moment, Tila is cleared in three cases: it has no
    // postal code and is not abroad, it uses sale method 1, or its condition is 0. A later closing
    // keeps any "AU" text.
    if (times.closing <= rules_changed &&
        ((p.postal_code.empty() && !p.abroad) || p.sale_method == 1 || p.condition == 0))
      put(col::Tila, "");
    put(col::Aukioloaika, times.open_days);
    put(col::Sulkeutunut, times.closed);
    ok = true;
  }
  // Sale method 0 gives style "1" with no buy-now price. Method 1 gives "2" with all three prices.
  // Any other value gives "3" with only a buy-now price. The price columns a style doesn't use are
  // written empty, so nothing stale is left in them.
  switch (p.sale_method) {
    case 0:
      put(col::Tyyli, "1");
      put(col::Lahtohinta, p.starting_price);
      put(col::Korotus, p.minimum_increase);
      put(col::OstaHeti, "");
      break;
    case 1:
      put(col::Tyyli, "2");
      put(col::Lahtohinta, p.starting_price);
      put(col::Korotus, p.minimum_increase);
      put(col::OstaHeti, p.buy_now_price);
      break;
    default:
      put(col::Tyyli, "3");
      put(col::Lahtohinta, "");
      put(col::Korotus, "");
      put(col::OstaHeti, p.buy_now_price);
      break;
  }
  // Six flag characters: payment slots 0, 2 and 5 come from the document and the others are always
  // "0", so slots 0 and 5 set give "100001". The delivery line builds five characters the same way
  // from slots 0 and 2.
  put(col::Maksutavat, bit(p.payment[0]) + "0" + bit(p.payment[2]) + "0" + "0" + bit(p.payment[5]));
  put(col::Toimitustavat, bit(p.delivery[0]) + "0" + bit(p.delivery[2]) + "0" + "0");
  put(col::Useauth, bit(p.identification_required));
  put(col::Hintaehdotus, bit(p.offers_allowed));
  put(col::Ulkomaat, bit(p.abroad));
  return ok;
}

// Parses the document only for its picture addresses. It starts an ahead fetch for each non-empty
// address that item_picture_address_allowed accepts against the deployment bases, and the grid is
// not touched. Unlike fill_row, business_user keeps its default here.
void TForm5::pictures_ahead(const std::string& id, const std::string& document) {
  App& a = app();
  ItemDocumentContext context;
  context.categories = &a.form2().osastolista.lines;
  ParsedListing p;
  PictureLists pictures;
  pilko_kohde_json(document, context, p, pictures);
  for (const std::string& url : pictures.url)
    if (!url.empty() &&
        item_picture_address_allowed(url, a.deployment().tuvorakuva_base, a.deployment().api_base))
      fetch_listing_picture_ahead(a, id, url);
}

// Fetches the row's pictures that are not yet in the pictures folder and writes the resulting
// names back to the Image cell. It then sets or removes the "Kuva virhe!" mark in Tila depending
// on whether any slot failed. An invalid id returns at once.
void TForm5::fetch_missing_pictures(int row, const std::string& id) {
  App& a = app();
  if (!validitemid(id)) return;
  PictureLists p;
  // Both cells are split into five slots, and slot n-1 pairs an address with its file name.
  p.split_url(sg.cell(col::Imageurl, row));
  p.split_image(sg.cell(col::Image, row));
  const std::string folder = a.data_folder + "ilmoitustenkuvat";
  bool failed = false;
  for (int n = 1; n <= 5; ++n) {
    // Stopped: the row keeps what it had, nothing is marked failed.
    if (a.stop_flag) return;
    const std::string& url = p.url[static_cast<std::size_t>(n - 1)];
    if (url.empty()) continue;
    const std::string name = file_name_of(listing_picture_file(a, id, url));
    // A file already in the folder counts as fetched, and its name goes into the slot without a
    // request.
    if (!palautakuvatiedosto(folder, name, a.data_folder).empty()) {
      p.image[static_cast<std::size_t>(n - 1)] = name;
      continue;
    }
    std::string file;
    // A disallowed address, a failed fetch or an empty file path marks the row failed, but the
    // loop goes on to the other slots. The failed slot keeps whatever name the Image cell had.
    if (!item_picture_address_allowed(url, a.deployment().tuvorakuva_base,
                                      a.deployment().api_base) ||
        !fetch_listing_picture(a, id, url, file) || file.empty()) {
      failed = true;
      continue;
    }
    p.image[static_cast<std::size_t>(n - 1)] = name;
  }
  if (a.stop_flag) return;
  // The row is looked up again: the requests let other handlers run.
  const int r = row_of(id);
  // If the row has been removed meanwhile, nothing is written.
  if (r < 1) return;
  sg.set_cell(col::Image, r, p.merge_image());
  // Only an empty Tila or the mark itself is changed, so other states such as "AU 3" are not
  // overwritten.
  const std::string& tila = sg.cell(col::Tila, r);
  // A listing whose pictures could not all be fetched is not relisted without them
  // unnoticed.
  if (failed && tila.empty())
    sg.set_cell(col::Tila, r, "Kuva virhe!");
  else if (!failed && tila == "Kuva virhe!")
    sg.set_cell(col::Tila, r, "");
}
