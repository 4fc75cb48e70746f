// The open listings window's fetching: the seller's open, relisted or waiting listings over
// the API or the website's own sales pages, each listing's details, last bidders and
// visitor counts.
#include <algorithm>

#include "app/app.h"
#include "app/fetch_failure.h"
#include "app/tform7.h"
#include "editor/item_document.h"
#include "editor/tform2.h"
#include "listings/open_listings.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "net/http.h"
#include "net/json.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "util/datetime.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Shown by show_nothing_found, after the list has been cleared.
const char* const not_found = "Kohteita ei l\xf6ytynyt";
// Written into the Huutaja cell when no bidder could be read. XiButton3Click treats a cell with
// this text as still unfetched, and the grid file's sg9DblClick ignores it, so the copy there must
// keep the same text.
const char* const no_bidder = "Tietoa ei saatu";

// Overlapping matches count because the search resumes one character after each hit. For example,
// "aaa" searched for "aa" finds positions 0 and 1, giving 2.
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The category's name in the document, for categories the built-in list does not know.
std::string document_category_name(const std::string& document) {
  // 8 is the length of the "name":" key, so the name starts right after it. The name ends at the
  // next quote. With no key or no closing quote the result is empty.
  const std::string category = avaajson(document, "category");
  const std::size_t at = category.find("\"name\":\"");
  if (at == std::string::npos) return {};
  const std::size_t end = category.find('"', at + 8);
  return end == std::string::npos ? std::string() : category.substr(at + 8, end - at - 8);
}
// The number of pictures in a listing's document, 0 when it cannot be read. The lists name
// a listing's first picture only.
int document_picture_count(App& a, const std::string& id) {
  // An invalid id returns 0 without a request.
  if (!validitemid(id)) return 0;
  // Renews the token before the request header reads a.api_token.
  a.form1().check_api_token();
  const std::string answer =
      xmlhttpget(a, a.deployment().api_base + "items/" + id + "?nocache=" + nocache(a.random()),
                 {"Content-Type", "X-TuvoraApiToken"}, {"text/xml", a.api_token}, 20000);
  const std::string lower = lower_cp1252(answer);
  // The answer is lowercased, so the "category" test ignores case. An answer without it, such as
  // an error page or a failed request, counts as unreadable.
  if (lower.find("category") == std::string::npos) return 0;
  return count_of(lower, "orig.jpg");
}
}  // namespace

// Read once per xb5Click run. It chooses scraping the website's sales pages over the API.
bool TForm9::website_route() const { return app().deployment().open_route == "website"; }

void TForm9::Edit1Exit() {
  // Edit1 holds the offset. A negative value becomes 0.
  if (kokonaisluvuksi(Edit1.text) < 0) Edit1.text = "0";
}

void TForm9::Edit2Exit() {
  // Edit2 holds the number of listings. Below 1 becomes 100 and above 9999 becomes 9999, so "0"
  // gives "100" and "12000" gives "9999".
  const int v = kokonaisluvuksi(Edit2.text);
  if (v < 1)
    Edit2.text = "100";
  else if (v > 9999)
    Edit2.text = "9999";
}

void TForm9::Edit2Enter() {
  // Normalizes the count before starting the fetch, so an out-of-range entry is corrected before
  // it is used.
  Edit2Exit();
  xb5Click();
}

void TForm9::xb5Click() {
  // The loop below runs the event pump, so a second click can arrive during a run; it is ignored.
  if (busy) return;
  App& a = app();
  // A stop pressed during an earlier run must not end this one.
  a.stop_flag = false;
  // The fields are normalized here because the user may not have left them before clicking.
  Edit1Exit();
  Edit2Exit();
  const bool website = website_route();
  // The website route reads pages as the logged-in seller. The API route uses the token checked
  // below instead.
  if (website && !kirjaudu()) {
    a.form1().login_failure();
    return;
  }
  const int offset = kokonaisluvuksi(Edit1.text);
  const int count = kokonaisluvuksi(Edit2.text);
  // 0 open, 1 republished, 2 waiting. It selects the address changes below and the website list.
  const int state = kohteidentila.item_index;
  // XiButton13Click sets this column to width 44 when counters are fetched.
  sg9.set_col_width(ocol::Katsottu, -1);
  begin_busy("Haetaan kohteita..", count);
  clear_fetch_failure(*this);
  picture_counts_failed_ = false;
  // Passed to fetch_failure with the failure, so it knows whether the grid already held rows.
  const bool had_rows = onkolistassakohteita(sg9);
  // A page that failed must not read as "no listings": the pages' own failures decide.
  const FailureWatch watch(a.xmlhttp.get());
  bool pages_failed = false;

  std::vector<ListingChunk> chunks;
  if (!website) {
    // A renewal the marketplace did not answer is not waited for again for the pages.
    if (!a.form1().check_api_token()) {
      end_busy();
      if (a.stop_flag) return;
      if (watch.failed())
        fetch_failure(a, "kohteita", this, had_rows);
      else
        a.form1().login_failure();
      return;
    }
    std::string address =
        a.deployment().api_base + "users/" + a.api_userid +
        "/sales?status=open&limit=sivujenkoko&sort=bidders&nocache=" + nocache(a.random()) +
        "&page=sivuindeksi";
    // State 1 keeps the open status and adds the republished filter.
    if (state == 1) address += "&republished=1";
    // The first "=open" is the status parameter's, and 5 is that text's length. So
    // "status=open&limit" becomes "status=waiting&limit".
    if (state == 2) address.replace(address.find("=open"), 5, "=waiting");
    const std::string pages = a.form1().haesivuja(address, "\"items\":", 50, count, offset);
    // Taken now, before the per-listing requests, so their failures are not counted as page
    // failures.
    pages_failed = watch.failed();
    if (pages.empty() || a.stop_flag) {
      end_busy();
      // On this route an empty answer that did not fail returns without any message.
      if (!a.stop_flag && pages_failed) fetch_failure(a, "kohteita", this, had_rows);
      return;
    }
    chunks = api_listing_chunks(pages, offset, count);
  } else {
    static const char* const lists[] = {"open/closingtime", "republished/closingtime",
                                        "waiting/closingtime"};
    // A state outside 0 to 2, such as -1 with nothing selected, falls back to the open list.
    const std::string address = a.deployment().www_base + "omasivu/myynnit/" +
                                lists[state >= 0 && state <= 2 ? state : 0] + "/sivuindeksi" +
                                "?nocache=" + nocache(a.random());
    const std::string pages =
        a.form1().haesivuja(address, "class=\"row-fluid item\"", 50, count, offset);
    pages_failed = watch.failed();
    if (pages.empty() || a.stop_flag) {
      end_busy();
      if (a.stop_flag) return;
      if (pages_failed)
        fetch_failure(a, "kohteita", this, had_rows);
      else
        show_nothing_found();  // the seller's page was read but listed nothing
      return;
    }
    chunks = website_listing_chunks(pages, offset, count);
  }

  // handled counts listings processed. already counts those whose id was in the grid before this
  // run.
  int handled = 0, already = 0;
  for (const ListingChunk& chunk : chunks) {
    if (a.stop_flag) break;
    // A listing already in the grid is refreshed in its own row rather than added again.
    const int row = row_of(chunk.id);
    if (row > 0) ++already;
    if (website)
      hae(chunk.id, chunk.text, row);
    else
      hae_api(chunk.id, chunk.text, row);
    ++handled;
    ++prog.position;
    // The pump runs so the window updates and the stop button can be pressed. The stop flag is
    // checked on both sides of the handling.
    if (a.stop_flag) break;
    a.pump().run();
  }
  // Cleared before jarjestysChange, which does nothing while busy, so the new rows get sorted.
  busy = false;
  fit_detail_columns();
  select_rows_2_then_1();
  jarjestysChange();
  end_busy();
  // The first pages came, a later one did not.
  if (pages_failed && !a.stop_flag) fetch_failure(a, "kaikkia kohteita", this);
  // Nothing found is reported only when no listing was handled, the run was not stopped and no
  // page failed.
  if (handled == 0 && !a.stop_flag && !pages_failed) show_nothing_found();
  if (already > 0)
    a.dialogs().show_message("Haku sis\xe4lsi " + std::to_string(already) + " kohdetta," +
                             "\r\n\r\n" + "jotka olivat listalla ennest\xe4\xe4n.");
}

void TForm9::show_nothing_found() {
  // Rows of an earlier fetch would read as open now.
  tyhjennalistaClick();
  app().dialogs().show_message(not_found);
}

int TForm9::place_row(const std::string& id, int row, const std::string& chunk) {
  // A row number inside the grid is reused. Otherwise the first unoccupied row from 1 is taken,
  // and the grid grows by one when all are occupied. With 5 rows and rows 1 to 4 occupied, r
  // becomes 5 and the grid grows to 6 rows.
  int r = row;
  if (r < 1 || r >= sg9.row_count()) {
    r = 1;
    while (r < sg9.row_count() && occupied(r)) ++r;
    if (r == sg9.row_count()) sg9.set_row_count(sg9.row_count() + 1);
  }
  sg9.set_cell(ocol::Kohde, r, id);
  sg9.set_cell(ocol::Tila, r, "Avoin");
  sg9.set_cell(ocol::Url, r, listing_page_address(app().deployment().www_base, chunk, id));
  return r;
}

void TForm9::hae(const std::string& id, const std::string& chunk, int row) {
  App& a = app();
  // The year given to the fragment reader is never below 2023, even if the clock reads earlier.
  const int year = std::max(2023, decode_datetime(a.clock().now()).year);
  const int r = place_row(id, row, chunk);
  const OpenCells c = read_website_fragment(chunk, id, year);
  sg9.set_cell(ocol::Kuvia, r, c.pictures);
  sg9.set_cell(ocol::Title, r, c.title);
  sg9.set_cell(ocol::Huutoja, r, c.bids);
  sg9.set_cell(ocol::HintaNyt, r, c.price);
  sg9.set_cell(ocol::OstaHeti, r, c.buy_now);
  sg9.set_cell(ocol::Sulkeutuu, r, c.closing);
  sg9.set_cell(ocol::Kpl, r, c.quantity);
  // With ykt checked, luekohde reads the listing's full document and overwrites these cells. Any
  // result other than "true" marks the row Lukuvirhe.
  if (ykt.checked && luekohde(id, r) != "true") {
    if (const int at = row_of(id); at > 0) sg9.set_cell(ocol::Tila, at, "Lukuvirhe");
  }
  // Without ykt, pictures are counted only for listings whose list entry shows a picture; luekohde
  // counts them itself.
  if (!ykt.checked && !c.pictures.empty()) count_pictures(id);
}

void TForm9::hae_api(const std::string& id, const std::string& chunk, int row) {
  // Same as hae, except the API object gives no quantity cell and needs no year.
  const int r = place_row(id, row, chunk);
  const OpenCells c = read_api_object(chunk);
  sg9.set_cell(ocol::Kuvia, r, c.pictures);
  sg9.set_cell(ocol::Title, r, c.title);
  sg9.set_cell(ocol::Huutoja, r, c.bids);
  sg9.set_cell(ocol::HintaNyt, r, c.price);
  sg9.set_cell(ocol::OstaHeti, r, c.buy_now);
  sg9.set_cell(ocol::Sulkeutuu, r, c.closing);
  if (ykt.checked && luekohde(id, r) != "true") {
    if (const int at = row_of(id); at > 0) sg9.set_cell(ocol::Tila, at, "Lukuvirhe");
  }
  if (!ykt.checked && !c.pictures.empty()) count_pictures(id);
}

void TForm9::count_pictures(const std::string& id) {
  // A marketplace that failed once is not asked again for every row of the run.
  if (picture_counts_failed_) return;
  const FailureWatch watch(app().xmlhttp.get());
  const int n = document_picture_count(app(), id);
  // Once true, this stays true for the rest of the run, because later calls return early. xb5Click
  // resets it at the start of each run.
  picture_counts_failed_ = watch.failed();
  // The request let other handlers run: the row is found again by its number.
  if (const int at = row_of(id); at > 0 && n > 0) sg9.set_cell(ocol::Kuvia, at, std::to_string(n));
}

std::string TForm9::luekohde(const std::string& id, int row) {
  // Returns "true" on success. It returns empty for an invalid id, an answer without "category",
  // or a row no longer in the grid.
  if (!validitemid(id)) return {};
  App& a = app();
  a.form1().check_api_token();
  const std::string answer =
      xmlhttpget(a, a.deployment().api_base + "items/" + id + "?nocache=" + nocache(a.random()),
                 {"Content-Type", "X-TuvoraApiToken"}, {"text/xml", a.api_token}, 20000);
  if (lower_cp1252(answer).find("category") == std::string::npos) return {};
  const std::string document = json_unescape_cp1252(answer);
  ItemDocumentContext context;
  context.categories = &a.form2().osastolista.lines;
  // The user type index of 1 or more marks a business user for the document parser.
  context.business_user = a.form7().usertype.item_index >= 1;
  ParsedListing p;
  PictureLists pictures;
  pilko_kohde_json(document, context, p, pictures);

  // The request let other handlers run: the row is found again by its number.
  int r = row >= 1 && sg9.cell(ocol::Kohde, row) == id ? row : row_of(id);
  if (r < 1) return {};
  // Counted from the document the same way as in document_picture_count. With no pictures the cell
  // is blanked.
  const int shown = count_of(lower_cp1252(document), "orig.jpg");
  auto put = [&](int c, std::string text) { sg9.set_cell(c, r, std::move(text)); };
  put(ocol::Kuvia, shown > 0 ? std::to_string(shown) : std::string());
  put(ocol::Title, p.title);
  // A price of nothing is not shown, as the list's own prices are not.
  put(ocol::HintaNyt, desimaaliluvuksi(p.current_price) > 0 ? p.current_price : std::string());
  put(ocol::OstaHeti, desimaaliluvuksi(p.buy_now_price) > 0 ? p.buy_now_price : std::string());
  put(ocol::Huutoja, p.bidder_count);
  put(ocol::Kpl, p.quantity);
  // The AU cell is shown only when the remaining count is at least 1.
  put(ocol::AU, kokonaisluvuksi(p.republish_remaining) >= 1 ? p.republish_remaining : "");
  const std::string status = lower_cp1252(p.status);
  // Any other status leaves Tila as place_row or an earlier read set it.
  if (status == "open") put(ocol::Tila, "Avoin");
  if (status == "closed") put(ocol::Tila, "Suljettu");
  if (status == "waiting") put(ocol::Tila, "Odottaa");
  // Falls back to the category name in the raw document when the parser found none.
  put(ocol::Osasto, !p.category_name.empty() ? p.category_name : document_category_name(document));
  widen_for(ocol::Osasto, sg9.cell(ocol::Osasto, r));
  put(ocol::Sulkeutuu, api_closing_cell(p.closing_time));
  // Only for sale methods 0 and 1, and only when the shown price cell differs from the starting
  // price. The cell is compared as text after the blanking at 257.
  if ((p.sale_method == 0 || p.sale_method == 1) &&
      p.starting_price != sg9.cell(ocol::HintaNyt, r)) {
    // This is a second request, so the row is found again by its id.
    const std::string bidder = viimeisin_huutaja(id);
    if (const int at = row_of(id); at > 0) sg9.set_cell(ocol::Huutaja, at, bidder);
  }
  return "true";
}

std::string TForm9::viimeisin_huutaja(const std::string& id) {
  if (!validitemid(id)) return {};
  App& a = app();
  // Unlike the item reads, this request sends no API token header.
  const std::string answer = xmlhttpget(
      a, a.deployment().api_base + "items/" + id + "/bids?nocache=" + nocache(a.random()),
      {"Content-Type"}, {"text/xml"}, 20000);
  static constexpr std::string_view key = ",\"bidder\":\"";
  // Takes the first bidder entry in the answer. It returns empty when the key or its closing quote
  // is missing.
  const std::size_t at = answer.find(key);
  if (at == std::string::npos) return {};
  const std::size_t end = answer.find('"', at + key.size());
  if (end == std::string::npos) return {};
  std::string name = json_unescape_cp1252(answer.substr(at + key.size(), end - at - key.size()));
  // Unescaping leaves json_escaped_quote in place of escaped quotes; here they become real quotes.
  std::replace(name.begin(), name.end(), json_escaped_quote, '"');
  return name;
}

// "Hae huutajat"
void TForm9::XiButton3Click() {
  if (busy) return;
  App& a = app();
  a.stop_flag = false;
  // Progress counts every data row, including rows that are skipped.
  begin_busy("Haetaan huutajia..", sg9.row_count() - 1);
  const FailureWatch watch(a.xmlhttp.get());
  for (int r = 1; r < sg9.row_count(); ++r) {
    const std::string& bids = sg9.cell(ocol::Huutoja, r);
    const std::string& bidder = sg9.cell(ocol::Huutaja, r);
    // Only rows with bids other than "0" whose bidder cell is empty, a single space, or no_bidder.
    if (!bids.empty() && bids != "0" && (bidder.empty() || bidder == " " || bidder == no_bidder)) {
      const std::string id = sg9.cell(ocol::Kohde, r);
      const std::string name = viimeisin_huutaja(id);
      if (a.stop_flag) break;
      const int at = row_of(id);
      // An empty name writes no_bidder into that row and ends the whole run, leaving the remaining
      // rows unfetched.
      if (name.empty()) {
        if (at > 0) sg9.set_cell(ocol::Huutaja, at, no_bidder);
        break;
      }
      if (at > 0) sg9.set_cell(ocol::Huutaja, at, name);
    }
    ++prog.position;
    if (a.stop_flag) break;
    a.pump().run();
  }
  end_busy();
  if (watch.failed() && !a.stop_flag) fetch_failure(a, "kaikkia huutajia");
}

// "Hae laskurit"
void TForm9::XiButton13Click() {
  if (busy) return;
  App& a = app();
  // Refuses with a message when the list has no listings, before any login.
  if (!onkolistassakohteita(sg9)) {
    a.dialogs().show_message("Listassa ei ole yht\xe4\xe4n kohdetta!");
    return;
  }
  a.stop_flag = false;
  begin_busy("Haetaan \"katsottu\" laskureita..", sg9.row_count() - 1);
  // begin_busy has already run, so a failed login ends busy before reporting.
  if (!kirjaudu()) {
    end_busy();
    a.form1().login_failure();
    return;
  }
  sg9.set_col_width(ocol::Katsottu, 44);
  const FailureWatch watch(a.xmlhttp.get());
  for (int r = 1; r < sg9.row_count(); ++r) {
    const std::string id = sg9.cell(ocol::Kohde, r);
    // Only rows with an id and an empty counter are read, so a second run fills in only the gaps.
    if (!id.empty() && sg9.cell(ocol::Katsottu, r).empty()) {
      const std::string count = a.form5().lue_laskuri(id);
      // A marketplace that does not answer would not answer for the next rows either.
      if (watch.failed()) break;
      if (const int at = row_of(id); at > 0) sg9.set_cell(ocol::Katsottu, at, count);
    }
    ++prog.position;
    if (a.stop_flag) break;
    a.pump().run();
  }
  end_busy();
  if (watch.failed() && !a.stop_flag) fetch_failure(a, "kaikkia laskureita");
}
