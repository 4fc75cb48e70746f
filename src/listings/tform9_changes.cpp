// Changes to open listings: closing the marked ones, moving them to another category and
// editing one in the listing editor.
#include "app/app.h"
#include "app/fetch_failure.h"
#include "bulk/tform11.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "editor/tform3.h"
#include "listing/listing_row.h"
#include "listings/open_listings.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "net/http.h"
#include "net/json.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Shown when a command that works on marked rows finds no row with an "x" in the Valitse column.
const char* const nothing_marked = "Yht\xe4\xe4n kohdetta ei ole valittu..";
const char* const has_bids = "Kohdetta ei voi muokata, jos siin\xe4 on huutoja!";

// Text comparison only, with no parsing: an empty count and "0" let an edit go on, while any other
// text, such as "3", blocks it.
bool has_bid_count(const std::string& bids) { return !bids.empty() && bids != "0"; }
}  // namespace

// Calls `change` once for each marked row whose state passes open_row_eligible, in grid order. The
// caption shows position/total and messages are pumped around each call. Results are written
// through row_of, because rows can move while other handlers run. Failures that are not caused by
// a stop are counted, and one message reports them at the end, after the error log is saved.
void TForm9::row_loop(const std::string& title, const std::string& success_state,
                      const std::function<bool(const std::string& id)>& change) {
  App& a = app();
  // The maximum counts every marked row, including those the eligibility check later skips, so the
  // bar need not reach its end.
  const int marked = valittujakohteita(sg9, ocol::Valitse);
  begin_busy(title, marked);
  // Cleared after begin_busy so that a stop left from an earlier run does not end this one at
  // once.
  a.stop_flag = false;
  int failed = 0;
  for (int r = 1; r < sg9.row_count(); ++r) {
    if (sg9.cell(ocol::Valitse, r) != "x" || !open_row_eligible(sg9.cell(ocol::Tila, r))) continue;
    if (a.stop_flag) break;
    const std::string id = sg9.cell(ocol::Kohde, r);
    // With 5 marked rows and two already done, the caption reads the title followed by "2/5".
    progresstitle.caption = progress.caption =
        title + std::to_string(prog.position) + "/" + std::to_string(marked);
    a.pump().run();
    // Checked again because the pump just above can run the stop button's handler.
    if (a.stop_flag) break;
    const bool ok = change(id);
    // The requests let other handlers run: the result goes to the row of this number.
    const int at = row_of(id);
    if (ok) {
      if (at > 0) {
        sg9.set_cell(ocol::Tila, at, success_state);
        sg9.set_cell(ocol::Valitse, at, "");
      }
    } else if (!a.stop_flag) {
      ++failed;
      if (at > 0) sg9.set_cell(ocol::Tila, at, "Virhe!");
    }
    // Advanced for failed rows too, so the position counts rows tried, not rows changed.
    ++prog.position;
    a.pump().run();
  }
  end_busy();
  update_totals();
  if (failed > 0) {
    a.save_errorlog();
    a.dialogs().show_message(std::to_string(failed) + " kohteen muuttaminen ep\xe4onnistui.");
  }
}

// ---- closing ----

// "Sulje valitut kohteet"
void TForm9::XiButton1Click() {
  if (busy) return;
  App& a = app();
  const int n = valittujakohteita(sg9, ocol::Valitse);
  if (n == 0) {
    a.dialogs().show_message(nothing_marked);
    return;
  }
  // Only OK goes on. The count shown is of marked rows, so rows that row_loop skips as ineligible
  // are included in it.
  if (a.dialogs().message(std::to_string(n) + " kohdetta on valittu suljettavaksi",
                          DialogButtons::OkCancel) != DialogResult::Ok)
    return;
  row_loop("Suljetaan kohteita ", "Suljettu",
           [this](const std::string& id) { return sulje_kohde(id); });
}

bool TForm9::sulje_kohde(const std::string& id) {
  App& a = app();
  // An invalid id or a failed token check returns false before any request is made, and row_loop
  // then marks the row "Virhe!".
  if (!validitemid(id) || !a.form1().check_api_token()) return false;
  // The close is a single PUT with the form body status=closed and the API token header, with a
  // 60000 ms timeout.
  const std::string answer = http_send(
      a, "PUT", a.deployment().api_base + "items/" + id, {"Content-Type", "X-TuvoraApiToken"},
      {"application/x-www-form-urlencoded", a.api_token}, 60000, "status=closed");
  // Success needs the closed status in the answer and no "errors" key. Any other answer, including
  // an empty one, is logged with the API's error text.
  if (answer.find("\"status\":\"closed\"") != std::string::npos &&
      answer.find("\"errors\"") == std::string::npos)
    return true;
  a.virhelogi("Kohteen " + id + " sulkeminen ep\xe4onnistui: " + lue_api_virhe(answer));
  return false;
}

// ---- category ----

// "Vaihda osastoa"
void TForm9::XiButton6Click() {
  if (busy) return;
  App& a = app();
  if (valittujakohteita(sg9, ocol::Valitse) == 0) {
    a.dialogs().show_message(nothing_marked);
    return;
  }
  // The sign-in comes before the chooser, so a failed login never opens the chooser.
  if (!kirjaudu()) {
    a.form1().login_failure();
    return;
  }
  a.form3().show_chooser();
  // Stays disabled until vaihdaosastoa enables it again.
  enabled = false;
}

void TForm9::vaihdaosastoa(const std::string& name, const std::string& category_id) {
  App& a = app();
  // Re-enabled and the chooser hidden before any early return, so the window is usable again even
  // when busy or given an empty id.
  enabled = true;
  a.form3().Hide();
  if (busy || category_id.empty()) return;
  if (a.dialogs().message("Vaihdetaan kohteille osastoksi: " + name, DialogButtons::OkCancel) !=
      DialogResult::Ok)
    return;
  // Busy before the sign-in, because signing in lets other commands run.
  begin_busy("Vaihdetaan osastoa ", valittujakohteita(sg9, ocol::Valitse));
  if (!kirjaudu()) {
    end_busy();
    a.form1().login_failure();
    return;
  }
  const std::string www = a.deployment().www_base;
  row_loop("Vaihdetaan osastoa ", "OK", [&](const std::string& id) {
    // The page address is this listing's own, whatever the row held.
    std::string page = sg9.cell(ocol::Url, row_of(id));
    // rfind(www, 0) is a prefix test. The row's Url is used only when it starts with the site base
    // and names this listing; otherwise listing 123 gets www + "kohteet/123".
    if (page.rfind(www, 0) != 0 || page_address_number(page) != id) page = www + "kohteet/" + id;
    // On failure the Osasto cell keeps its old name.
    if (!vaihda_osasto(page, category_id, id)) return false;
    if (const int at = row_of(id); at > 0) sg9.set_cell(ocol::Osasto, at, name);
    widen_for(ocol::Osasto, name);
    return true;
  });
}

bool TForm9::vaihda_osasto(const std::string& page_address, const std::string& category_id,
                           const std::string& listing) {
  App& a = app();
  // A GET of the page address plus "/changecategory/categoryId/<id>" with a 50000 ms timeout; an
  // empty answer counts as failure.
  const std::string answer =
      xmlhttpget(a, page_address + "/changecategory/categoryId/" + category_id, {"Content-Type"},
                 {"text/xml"}, 50000);
  if (answer.empty()) return false;
  // Any page answers the address; the listing itself tells whether its category changed.
  std::string document;
  if (!read_back(listing, document)) return false;
  ParsedListing p;
  PictureLists pictures;
  pilko_kohde_json(document, {}, p, pictures);
  // Only the category id read back decides; the page's own answer is not inspected further.
  if (p.category_id == category_id) return true;
  a.virhelogi("Kohteen " + listing + " osaston vaihto ep\xe4onnistui");
  return false;
}

// Reads the listing through the API. The nocache query carries a value from the app's random
// source, with a 20000 ms timeout. The answer counts only when its lowercased text contains
// "category"; only then is it JSON-unescaped into `document`, which is otherwise left untouched.
bool TForm9::read_back(const std::string& id, std::string& document) {
  App& a = app();
  // The result of the token check is not used; only the answer decides.
  a.form1().check_api_token();
  const std::string answer =
      xmlhttpget(a, a.deployment().api_base + "items/" + id + "?nocache=" + nocache(a.random()),
                 {"Content-Type", "X-TuvoraApiToken"}, {"text/xml", a.api_token}, 20000);
  if (lower_cp1252(answer).find("category") == std::string::npos) return false;
  document = json_unescape_cp1252(answer);
  return true;
}

// ---- editing one listing ----

bool TForm9::editor_may_be_replaced() {
  App& a = app();
  TForm2& e = a.form2();
  // A hidden editor holds nothing to lose, so no question is asked.
  if (!e.visible) return true;
  if (a.dialogs().message("Listaeditorissa on tallentamaton kohde.\r\n\r\nKorvataanko se?",
                          DialogButtons::YesNo) != DialogResult::Yes)
    return false;
  e.Close();
  // The editor gave the main window back; this window holds it still.
  a.form1().enabled = false;
  return true;
}

// "Muokkaa kohdetta"
void TForm9::XiButton11Click() {
  // Acts on the current row only, not on the marked rows.
  if (busy || !current_data_row()) return;
  App& a = app();
  const int r = sg9.current_row;
  const std::string id = sg9.cell(ocol::Kohde, r);
  // A first check from the grid; the loaded document checks again below.
  if (has_bid_count(sg9.cell(ocol::Huutoja, r))) {
    a.dialogs().show_message(has_bids);
    return;
  }
  if (!validitemid(id)) {
    a.dialogs().show_message("Virheellinen kohde id!");
    return;
  }
  if (!editor_may_be_replaced()) return;
  TForm2& e = a.form2();
  // One step with the stop button disabled: the load cannot be stopped.
  begin_busy("Haetaan kohdetta..", 1, false);
  // edited_row and edited_listing tie the editor's later save, avoimenmuokkaus, to this listing.
  edited_row = r;
  a.form5().muokattava_rivi = 0;
  edited_listing = id;
  // Tells a transport failure, shown through fetch_failure, apart from an answer that gave no
  // listing.
  const FailureWatch watch(a.xmlhttp.get());
  const std::string loaded = e.haekohde(id, true);
  end_busy();
  if (loaded.empty()) {
    edited_row = 0;
    a.virhelogi("API haku ep\xe4onnistui, kohde: " + id);
    if (watch.failed())
      fetch_failure(a, "kohdetta");
    else
      a.dialogs().show_message("Kohteen hakeminen ep\xe4onnistui!");
    return;
  }
  // The row's bid count may be old: the document just read decides.
  if (has_bid_count(e.parsed_listing.bidder_count)) {
    edited_row = 0;
    if (const int at = row_of(id); at > 0)
      sg9.set_cell(ocol::Huutoja, at, e.parsed_listing.bidder_count);
    a.dialogs().show_message(has_bids);
    return;
  }
  // Kept for tallenna_muokattu_api, which sends the closing time back unchanged and the republish
  // flag with the paid-level fields.
  edited_closing = e.parsed_listing.closing_time;
  edited_republish = e.parsed_listing.can_republish;
  e.tyhjenna_kuva();
  e.image.text.clear();
  e.clear_preview();
  e.tarkistapainikkeet();
  e.kenttienmuutos();
  e.set_edit_mode();
  // The pictures of an open listing are not changed here.
  for (Control* c : std::initializer_list<Control*>{&e.Valitsekuva, &e.tw, &e.seuraavakuva,
                                                    &e.tyhjennakuva, &e.image})
    c->enabled = false;
  // The slots stay empty, so they must not read as a listing without pictures.
  int pictures = 0;
  // Counts only non-empty addresses: three addresses and two empty slots show "Kuvia 3".
  for (const std::string& address : e.item_pictures.url) pictures += address.empty() ? 0 : 1;
  e.XiPanel3.caption = "Kuvat s\xe4ilyv\xe4t ennallaan";
  e.Kuvatieto.caption = "Kuvia " + std::to_string(pictures);
  e.Show();
  e.FormActivate();
  Hide();
  e.BringToFront();
}

void TForm9::avoimenmuokkaus() {
  App& a = app();
  TForm2& e = a.form2();
  const std::string id = edited_listing;
  // tallenna_muokattu_api still reads the editor's fields after this Close.
  e.Close();
  BringToFront();
  // Busy before the sign-in: it lets other commands run, and none may pick another listing.
  begin_busy("Tallennetaan tietoja..", 1);
  if (!kirjaudu()) {
    end_busy();
    a.form1().login_failure();
    if (const int at = row_of(id); at > 0) sg9.set_cell(ocol::Tila, at, "Virhe!");
    return;
  }
  // Cleared so that a stop left from an earlier run does not cut this save short.
  a.stop_flag = false;
  const bool ok = tallenna_muokattu_api(id);
  const bool stopped = a.stop_flag;
  end_busy();
  // A stopped save leaves the row's state as it was, with no error mark.
  if (stopped) return;
  // Looked up again after the requests; a listing no longer in the grid shows nothing.
  const int r = row_of(id);
  if (r < 1) return;
  if (!ok) {
    sg9.set_cell(ocol::Tila, r, "Virhe!");
    a.save_errorlog();
    return;
  }
  show_saved_listing(r);
  update_totals();
}

// The price columns follow the sale method index. Index 2 puts the buy-now price in both columns,
// index 1 puts the starting price and the buy-now price, and any other index puts the starting
// price and leaves buy-now empty.
void TForm9::show_saved_listing(int r) {
  const TForm2& e = app().form2();
  sg9.set_cell(ocol::Tila, r, "OK");
  sg9.set_cell(ocol::Valitse, r, "");
  sg9.set_cell(ocol::Title, r, e.Title.text);
  sg9.set_cell(ocol::Kpl, r, e.Quantity.text);
  switch (e.Sellstyle.item_index) {
    case 2:
      sg9.set_cell(ocol::HintaNyt, r, lisaa_desimaalit(e.price.text));
      sg9.set_cell(ocol::OstaHeti, r, lisaa_desimaalit(e.price.text));
      break;
    case 1:
      sg9.set_cell(ocol::HintaNyt, r, lisaa_desimaalit(e.Startprice.text));
      sg9.set_cell(ocol::OstaHeti, r, lisaa_desimaalit(e.price.text));
      break;
    default:
      sg9.set_cell(ocol::HintaNyt, r, lisaa_desimaalit(e.Startprice.text));
      sg9.set_cell(ocol::OstaHeti, r, "");
      break;
  }
}

void TForm9::editor_closed() {
  // Only the row link is cleared; edited_listing keeps the last number.
  edited_row = 0;
  BringToFront();
}

// ---- bulk edit ----

// "Muokkaa kohteita"
void TForm9::XiButton12Click() {
  if (busy) return;
  App& a = app();
  if (valittujakohteita(sg9, ocol::Valitse) == 0) {
    a.dialogs().show_message(nothing_marked);
    return;
  }
  // The bulk editor is made after this window: its hand-over is set when it is opened.
  a.form11().on_open_listings = [this](const BulkFields& fields) { muokkaa_avoimia(fields); };
  // The bulk editor's accept reaches muokkaa_avoimia through the callback set just above.
  a.form11().naytalomake(TForm11::Caller::open);
}
