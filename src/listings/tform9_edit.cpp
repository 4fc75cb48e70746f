// Bulk changes to open listings and the save of the listing editor's fields through the
// website's edit pages.
#include <charconv>
#include <cmath>

#include "app/app.h"
#include "app/tform7.h"
#include "bulk/bulk_fields.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "listing/listing_row.h"
#include "listings/closed_listings.h"
#include "listings/open_listings.h"
#include "listings/tform9.h"
#include "net/http.h"
#include "queue/tform1.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Fixed notation with two decimals and a '.' separator, independent of locale: 12.5 gives "12.50".
// When the text does not fit in 64 characters, which only huge values need, the result is empty.
std::string two_decimals(double value) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string flag(bool b) { return b ? "1" : "0"; }

// Only spaces are stripped, at both ends; a text of spaces alone gives an empty string.
std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Cents of a price text; an empty one is no price (0), one that cannot be read -1.
long long cents(const std::string& text) {
  // An empty price and "0" both give 0, so they compare equal. A read value of 12.5 rounds to
  // 1250.
  if (text.empty()) return 0;
  const double v = desimaaliluvuksi(text);
  return v < 0 ? -1 : std::llround(v * 100);
}

// The first field sent that the listing read back does not show; empty when all do.
std::string field_not_saved(const ParsedListing& p, const TForm2& e, int style) {
  // Checked in a fixed order, and only the first mismatch is named. Prices are compared in cents,
  // and only for the methods whose prices the sale step sends: the starting price for 0 and 1,
  // buy-now for 1 and 2.
  if (trimmed(p.title) != trimmed(e.Title.text)) return "title";
  if (p.sale_method != style) return "sellstyle";
  if ((style == 0 || style == 1) && cents(p.starting_price) != cents(e.Startprice.text))
    return "startprice";
  if ((style == 1 || style == 2) && cents(p.buy_now_price) != cents(e.price.text)) return "price";
  if (cents(p.delivery_price) != cents(e.Deliveryprice.text)) return "delivery_price";
  // An abroad listing is checked only for its abroad flag; any other listing must show exactly the
  // postal code sent.
  if (e.islocationabroad.checked ? !p.abroad : p.postal_code != e.zipcode.text) return "zipcode";
  if (p.category_id != e.category.text) return "categoryId";
  return {};
}

// The marketplace's "saved" page: "onnistui", but not "epäonnistui".
bool says_saved(const std::string& answer) {
  const std::string lower = lower_cp1252(answer);
  static constexpr std::string_view word = "onnistui";
  // Each occurrence is tried in turn, and one that starts the text (at < 3) counts. A page with
  // only "epäonnistui" gives false, while a page that also holds a plain "onnistui" gives true.
  for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1))
    if (at < 3 || lower.compare(at - 3, 3, "ep\xe4") != 0) return true;
  return false;
}
}  // namespace

// ---- bulk edit ----

void TForm9::muokkaa_avoimia(const BulkFields& fields) {
  if (busy) return;
  App& a = app();
  // Re-enabled first, before the busy check and every other early return.
  enabled = true;
  const int n = valittujakohteita(sg9, ocol::Valitse);
  // Nothing is marked: it returns without a message.
  if (n == 0) return;
  if (a.dialogs().message("Muutetaan tietoja " + std::to_string(n) + " kohteeseen",
                          DialogButtons::OkCancel) != DialogResult::Ok)
    return;
  begin_busy("Muutetaan tietoja ", n);
  if (!kirjaudu()) {
    end_busy();
    a.form1().login_failure();
    return;
  }
  // Each marked listing is loaded into the listing editor, changed there and saved from its
  // fields, so an unsaved listing there must be given up first.
  if (!editor_may_be_replaced()) {
    end_busy();
    return;
  }
  TForm2& e = a.form2();
  row_loop("Muutetaan tietoja ", "OK", [&](const std::string& id) {
    edited_listing = id;
    // Listings with bids are not edited.
    const std::string& bids = sg9.cell(ocol::Huutoja, row_of(id));
    if (!validitemid(id) || !(bids.empty() || bids == "0")) return false;
    if (e.haekohde(id, true).empty()) return false;
    // The fresh document decides: a count above 0 skips the listing, even when the grid showed
    // none.
    if (kokonaisluvuksi(e.parsed_listing.bidder_count) > 0) return false;
    edited_closing = e.parsed_listing.closing_time;
    edited_republish = e.parsed_listing.can_republish;
    // On false the editor keeps the other field changes, but nothing is sent for this listing.
    if (!siirra_ryhmamuokkaus(fields)) {
      a.virhelogi("Kohteen " + id + " kauppatapaa ei voitu muuttaa: hinta puuttuu");
      return false;
    }
    // Lets a stop press between the load and the save take effect before anything is sent.
    a.pump().run();
    if (a.stop_flag || !tallenna_muokattu_api(id)) return false;
    // Fills the row from the saved fields; row_loop then sets "OK" and clears the mark.
    if (const int at = row_of(id); at > 0) show_saved_listing(at);
    return true;
  });
}

// Each field group changes only when its flag is set, and the rest keep the values just loaded.
// Only the sale-method change can return false.
bool TForm9::siirra_ryhmamuokkaus(const BulkFields& f) {
  TForm2& e = app().form2();
  if (f.lkk) e.description.set_text(tee_lisays_2(e.description.text(), f.lisays_kuvaukseen));
  if (f.mtt) {
    CheckBox* boxes[] = {&e.Deliverystyle1, &e.Deliverystyle2, &e.Deliverystyle3, &e.Deliverystyle4,
                         &e.Deliverystyle5};
    for (std::size_t i = 0; i < 5; ++i) boxes[i]->checked = f.deliverystyle[i];
  }
  if (f.mte) e.deliveryterms.set_text(f.toimitusehdot);
  if (f.mme) e.paymentterms.set_text(f.maksuehdot);
  if (f.mmt) {
    CheckBox* boxes[] = {&e.Buystyle1, &e.Buystyle2, &e.Buystyle3,
                         &e.Buystyle4, &e.Buystyle5, &e.Buystyle6};
    for (std::size_t i = 0; i < 6; ++i) boxes[i]->checked = f.buystyle[i];
  }
  if (f.mtk) {
    std::string price = f.toimituskulut;
    // Only the first comma becomes a point: "4,90" becomes "4.90".
    if (const auto comma = price.find(','); comma != std::string::npos) price[comma] = '.';
    e.Deliveryprice.text = price;
  }
  if (f.mpr) e.Minfbvalue.text = f.palauteraja;
  if (f.mmv) e.marginaltax.checked = f.marginaalivero;
  if (f.mvt) e.Useauth.checked = f.tunnistautuminen;
  if (f.she) e.hintaehdotus.checked = f.hintaehdotukset;
  if (f.mal) e.alv.text = f.alvp;
  if (f.mao) e.Opendays.text = f.aukiolo;
  if (f.mpn) {
    // The text "null", in any case, marks a location abroad: the postal code is cleared and the
    // abroad box checked.
    const bool abroad = lower_cp1252(f.postinumero) == "null";
    e.zipcode.text = abroad ? std::string() : f.postinumero;
    e.islocationabroad.checked = abroad;
  }
  // The stored value is one below the chooser's index.
  if (f.mkl) e.Classification.item_index = f.kuntoluokitus + 1;
  bool ok = true;
  // A kauppatapa of 1 means buy-now; any other value means auction.
  if (f.mkt) ok = f.kauppatapa == 1 ? ostahetiksi() : huutokaupaksi();
  if (f.mov) {
    e.category.text = f.osastoid;
    e.categorytext.text = f.osasto;
  }
  return ok;
}

bool TForm9::ostahetiksi() {
  TForm2& e = app().form2();
  const int style = e.Sellstyle.item_index;
  if (style == 2) return true;
  // An auction (style 0) always gets its buy-now price from start + increase, as does any listing
  // whose price is empty. Start 10 and increase 1 give "11.00". A style-1 listing that has a price
  // keeps it.
  if (e.price.text.empty() || style == 0) {
    const double start = desimaaliluvuksi(e.Startprice.text);
    const double increase = desimaaliluvuksi(e.Increase.text);
    // A price that cannot be read leaves the listing as it is.
    if (start < 0 || increase < 0 || start + increase <= 0) return false;
    e.price.text = two_decimals(start + increase);
  }
  e.Sellstyle.item_index = 2;
  // A buy-now listing carries no starting price or increase; tallenna_muokattu_api also clears
  // them for style 2.
  e.Startprice.text.clear();
  e.Increase.text.clear();
  return true;
}

bool TForm9::huutokaupaksi() {
  TForm2& e = app().form2();
  // A listing that is already an auction is left unchanged.
  if (e.Sellstyle.item_index == 0) return true;
  const double start = desimaaliluvuksi(e.Startprice.text);
  const double increase = desimaaliluvuksi(e.Increase.text);
  const double price = desimaaliluvuksi(e.price.text);
  // A starting price and an increase the listing has already stay; an increase of nothing
  // (a buy-now listing's) is no increase.
  if (!(start > -1 && increase > 0)) {
    // Without a usable start and increase, both come from the buy-now price. m1 is the minimum
    // increase for the price, and m2 the minimum increase for price - m1. The start becomes price
    // - m2 and the increase m2, and the buy-now price is then cleared.
    if (price <= 0) return false;
    const double m1 = default_minimikorotus(price);
    const double m2 = default_minimikorotus(price - m1);
    // A start of exactly 0 is allowed; only a negative one stops the change.
    if (price - m2 < 0) return false;
    e.Startprice.text = two_decimals(price - m2);
    e.Increase.text = two_decimals(m2);
  }
  e.price.text.clear();
  e.Sellstyle.item_index = 0;
  return true;
}

// ---- the website's edit pages ----

bool TForm9::tallenna_muokattu_api(const std::string& listing) {
  // The save runs in order. The initialize page gives the edit id, the description step posts the
  // first form, and the sale step posts the second. A read-back then compares the listing with
  // what was sent. Each step depends on the one before, and any failure returns false.
  App& a = app();
  TForm2& e = a.form2();
  if (!validitemid(listing)) return false;
  const int style = e.Sellstyle.item_index;
  // Fields that do not belong to the method are cleared, so they are neither sent nor compared
  // afterwards.
  if (style == 0) e.price.text.clear();
  if (style == 2) {
    e.Startprice.text.clear();
    e.Increase.text.clear();
  }
  // The closing time goes back unchanged; without it the form cannot be sent.
  std::string end_date, end_time;
  if (!edit_end_date(edited_closing, end_date, end_time)) {
    a.virhelogi("Kohteen " + listing + " sulkeutumisaikaa ei voitu lukea");
    return false;
  }
  const std::string www = a.deployment().www_base;
  const std::string page = xmlhttpget(a, www + "muokkaa-ilmoitusta/" + listing + "/initialize",
                                      {"Content-Type"}, {"text/xml"}, 30000);
  // Kept in the member edit_id; an empty result ends the save.
  edit_id = edit_id_of_page(page, listing);
  if (edit_id.empty()) {
    // Nothing is logged when a stop cut the request short.
    if (!a.stop_flag) a.virhelogi("Kohteen " + listing + " muokkaussivua ei saatu");
    return false;
  }

  const std::string description_page = www + "muokkaa-ilmoitusta/" + edit_id + "/kuvaus";
  FormFields f;
  f.kentatadd("title", e.Title.text);
  f.kentatadd("description", koodaamerkit(e.description.text()));
  // A chooser with nothing chosen (-1) sends 0.
  f.kentatadd("classification", std::to_string(std::max(0, e.Classification.item_index)));
  if (e.islocationabroad.checked) {
    // An abroad listing sends no zipcode field.
    f.kentatadd("foreign", "1");
  } else {
    f.kentatadd("zipcode", e.zipcode.text);
    f.kentatadd("foreign", "0");
  }
  f.kentatadd("categoryId", e.category.text);
  f.kentatadd("continue", "Jatka");
  // Sent as a multipart form with an empty "image" part.
  const std::string first =
      UploadHttpPost(a, description_page, description_page, f.kentat, f.arvot, {"image"}, {""});
  const std::string sale_page = www + "muokkaa-ilmoitusta/" + edit_id + "/kauppatapa";
  // The next step's form follows an accepted first step.
  if (first.find("/muokkaa-ilmoitusta/" + edit_id + "/kauppatapa") == std::string::npos) {
    if (!a.stop_flag) a.virhelogi("Kohteen " + listing + " kuvauksen tallennus ep\xe4onnistui");
    return false;
  }

  // Without the plus setting, no increase is sent, quantity is always "1", and the republish,
  // identification and feedback fields are left out.
  const bool plus = a.form7().tuvoraplus.checked;
  f.clear();
  // The website's sale methods count from 1: index 0 is sent as "1".
  f.kentatadd("sellstyle", std::to_string(style + 1));
  if (style == 0 || style == 1) {
    f.kentatadd("startprice", pistepilkuksi(e.Startprice.text));
    if (plus) f.kentatadd("increase", pistepilkuksi(e.Increase.text));
  }
  if (style == 1 || style == 2) f.kentatadd("price", pistepilkuksi(e.price.text));
  f.kentatadd("quantity", plus ? e.Quantity.text : "1");
  f.kentatadd("is_maksuputki", "0");
  // Offers are never allowed for an auction (style 0).
  f.kentatadd("allow_offers", flag(e.hintaehdotus.checked && style != 0));
  if (a.form7().usertype.item_index > 0) {
    // Only for a usertype index above 0; an empty VAT text sends "24".
    f.kentatadd("vat", e.alv.text.empty() ? "24" : pistepilkuksi(e.alv.text));
    f.kentatadd("marginal_tax", flag(e.marginaltax.checked));
  }
  // Only delivery boxes 1 and 3 and payment boxes 1, 3 and 6 are sent, as codes 1, 2 and 3 in
  // order.
  if (e.Deliverystyle1.checked) f.kentatadd("delivery_methods[]", "1");
  if (e.Deliverystyle3.checked) f.kentatadd("delivery_methods[]", "2");
  f.kentatadd("delivery_price", pistepilkuksi(e.Deliveryprice.text));
  f.kentatadd("delivery_terms", e.deliveryterms.text());
  if (e.Buystyle1.checked) f.kentatadd("payment_methods[]", "1");
  if (e.Buystyle3.checked) f.kentatadd("payment_methods[]", "2");
  if (e.Buystyle6.checked) f.kentatadd("payment_methods[]", "3");
  f.kentatadd("payment_terms", e.paymentterms.text());
  f.kentatadd("end_date", end_date);
  f.kentatadd("end_time", end_time);
  if (plus) {
    f.kentatadd("republish", flag(edited_republish));
    f.kentatadd("identification_required", flag(e.Useauth.checked));
    const bool feedback = !e.Minfbvalue.text.empty();
    f.kentatadd("feedback_required", flag(feedback));
    // feedback_required is 1 only when a minimum is given, and the minimum then goes with it.
    f.kentatadd("minimum_feedback", feedback ? e.Minfbvalue.text : "");
  }
  f.kentatadd("preview", "Tallenna");
  const std::string second = UploadHttpPost(a, sale_page, sale_page, f.kentat, f.arvot, {}, {});
  if (!says_saved(second)) {
    if (!a.stop_flag) a.virhelogi("Kohteen " + listing + " tallennus ep\xe4onnistui");
    return false;
  }
  // The listing read back confirms it; when it cannot be read, the marketplace's word holds.
  std::string document;
  if (read_back(listing, document)) {
    ParsedListing p;
    PictureLists pictures;
    pilko_kohde_json(document, {}, p, pictures);
    // Logs the first field the read-back does not show, and the save counts as failed.
    if (const std::string field = field_not_saved(p, e, style); !field.empty()) {
      a.virhelogi("Kohteen " + listing + " muutos ei n\xe4y kohteessa (" + field + ")");
      return false;
    }
  }
  return true;
}
