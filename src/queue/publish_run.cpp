/*
 * Checks the marked rows of a listing grid, builds each listing's form fields and times, and
 * publishes the rows through the marketplace API. PublishRun::run_rows takes a per-process flag
 * and a data-folder lock, starts the journal and takes back what an interrupted run made, then
 * hands each row marked "x" to publish_row. publish_row probes an earlier failed attempt with
 * loytyyko, creates the item, records it in the journal, uploads its pictures and sets it
 * published. RowRef follows a row by its cell contents, because rows can move while events are
 * pumped between rows. The ok and error counts and note() feed naytatulokset.
 */
#include "queue/publish_run.h"

#include <cmath>
#include <cstdio>

#include "app/app.h"
#include "app/tform7.h"
#include "listing/listing_row.h"
#include "listing/run_journal.h"
#include "net/http.h"
#include "net/json.h"
#include "pictures/decode.h"
#include "pictures/marketplace_pictures.h"
#include "queue/start_time.h"
#include "queue/tform1.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/text.h"

const char* const pictures_by_address_question =
    "Osassa valituista ei ole kuvaa, \r\n\r\nmutta viittaus Tuvorassa olevaan kuvaan.\r\n\r\n"
    "Haluatko hakea kuvat Tuvorasta?\r\n\r\n(Jos kuvat ovat poistuneet, niin niit\xe4 ei voi "
    "hakea)";

// Packs what listing_fields needs to know of the seller: the tuvoraplus choice, the user type item
// of the settings window and the republish tick.
SellerServices seller_services(App& app, bool republish_ticked) {
  SellerServices s;
  s.tuvoraplus = tuvoraplus_checked(app);
  s.usertype = app.form7().usertype.item_index;
  s.republish = republish_ticked;
  return s;
}

// ---------------------------------------------------------------- the check of marked rows

std::string tarkista_arvot(Grid& grid, bool tuvoraplus) {
  // Row 0 is skipped, and only rows whose select cell is exactly "x" are checked. The first
  // problem found ends the check with its message, so an empty result means that every marked row
  // passed.
  for (int r = 1; r < grid.row_count(); ++r) {
    if (grid.cell(col::Valitse, r) != "x") continue;
    const std::string row = std::to_string(r);
    const std::string& tyyli = grid.cell(col::Tyyli, r);
    // Style "2" is refused for every row, whatever the seller's services.
    if (tyyli == "2")
      return "Kauppatapa \"Tarjoa tai ostaheti\" ei ole en\xe4\xe4 k\xe4ytett\xe4viss\xe4, rivi: " +
             row + "\r\r" +
             "Voit my\xf6s k\xe4ytt\xe4\xe4 ryhm\xe4muokkausta muuttaaksesi kohteet "
             "huutokaupoiksi.";
    // Without tuvoraplus the quantity must be exactly "1". The check also changes the grid: the
    // minimum feedback cell is emptied and a non-empty identification cell becomes "0".
    if (!tuvoraplus) {
      if (grid.cell(col::Kpl, r) != "1")
        return "Monentuotteen ostaheti kuuluu tuvoraplus palveluun, rivi: " + row + "\r\r" +
               "Korjaa virheet tai ota tuvoraplus k\xe4ytt\xf6\xf6n!";
      grid.set_cell(col::Minimifb, r, "");
      if (!grid.cell(col::Useauth, r).empty()) grid.set_cell(col::Useauth, r, "0");
    }
    if (kokonaisluvuksi(grid.cell(col::Kunto, r)) <= 0)
      return "Kuntoluokitus puuttuu, rivi: " + row + "\r\r" +
             "Voit my\xf6s k\xe4ytt\xe4\xe4 ryhm\xe4muokkausta asettaaksesi kohteisiin "
             "kuntoluokituksen.";
    if (kokonaisluvuksi(tyyli) < 0) return "Kauppatapa puuttuu, rivi: " + row;
    const std::string& postal = grid.cell(col::Postinumero, r);
    // Unless the abroad cell is "1", the postal code must be exactly five characters and not
    // "00000"; for example "0010" fails.
    if (grid.cell(col::Ulkomaat, r) != "1" && (postal.size() != 5 || postal == "00000"))
      return "Postinumero puuttuu, rivi: " + row;
    // An auction needs quantity 1, an increase of at least 0.01 and a starting price of at least
    // 0. The negated comparison also rejects a NaN starting price.
    if (tyyli == "1") {
      if (grid.cell(col::Kpl, r) != "1")
        return "Kappalem\xe4\xe4r\xe4 voi olla vain 1, rivi: " + row;
      if (desimaaliluvuksi(grid.cell(col::Korotus, r)) < 0.01) return "Minimikorotus, rivi: " + row;
      if (!(desimaaliluvuksi(grid.cell(col::Lahtohinta, r)) >= 0))
        return "L\xe4ht\xf6hinta, rivi: " + row;
    }
    // A buy-now row needs a price of at least 0.01.
    if (tyyli == "3" && desimaaliluvuksi(grid.cell(col::OstaHeti, r)) < 0.01)
      return "Ostaheti hinta, rivi: " + row;
  }
  return {};
}

std::string tarkista_arvot(App& app, Grid& grid) {
  return tarkista_arvot(grid, tuvoraplus_checked(app));
}

// ---------------------------------------------------------------- times and form

ListingTimes listing_times(App& app, const Schedule& s, const std::string& open_days_text,
                           int position, bool capped) {
  const ProgramClock& clock = app.program_clock;
  const ApiTime& api = app.api_time;
  // Each row's closing time is pushed later by its place in the run: with interval 60 and position
  // 3 the stagger is 180.
  const double stagger = static_cast<double>(s.interval) * position;
  // The open time is given in days and converted to seconds here, so "7" gives 604800.
  const double open_seconds = desimaaliluvuksi(open_days_text) * 86400;
  // Shifts the schedule's day offsets by the whole days passed since s.today. For example, with
  // today 45000 and GetDT 45002.3, two days have passed and a start_day of 5 becomes 3. A negative
  // today means no shift.
  const int days_passed = s.today >= 0 ? static_cast<int>(std::floor(clock.GetDT())) - s.today : 0;
  const double start_day = (s.start_day - days_passed) * 86400.0;
  const double closing_day = (s.closing_day - days_passed) * 86400.0;
  ListingTimes t;
  // Without a set start, the listing starts now. Mode 2 closes on the fixed day and hour plus the
  // stagger; other modes close after the open time from now, and only mode 1 adds the stagger.
  if (!s.start_set) {
    apinykyaika(clock, api, t.list_time);
    if (s.mode == 2)
      apitime(clock, api, closing_day, stagger, t.closing_time, s.closing_minute, s.closing_hour,
              2);
    else
      apitime(clock, api, open_seconds + (s.mode == 1 ? stagger : 0), 60, t.closing_time, 0, 0, 0);
  } else {
    // With a set start, the listing starts on the start day and hour. It closes either on the
    // fixed closing day (mode 2) or at the start plus the open time plus the stagger.
    apitime(clock, api, start_day, 0, t.list_time, s.start_minute, s.start_hour, 2);
    if (s.mode == 2)
      apitime(clock, api, closing_day, stagger, t.closing_time, s.closing_minute, s.closing_hour,
              2);
    else
      apitime(clock, api, start_day, open_seconds + stagger, t.closing_time, s.start_minute,
              s.start_hour, 2);
  }
  // When capped, a span of 14 days or more is cut to 14 days from now or from the start.
  // publish_row passes no cap for buy-now rows of tuvoraplus sellers.
  if (capped && apidaysbetween(t.list_time, t.closing_time) >= 14) {
    if (!s.start_set)
      apitime(clock, api, 14 * 86400.0, 60, t.closing_time, 0, 0, 0);
    else
      apitime(clock, api, start_day, 14 * 86400.0, t.closing_time, s.start_minute, s.start_hour, 2);
  }
  return t;
}

namespace {
// Positions count from 1, and a string shorter than the position gives false: "101001" has flags
// 1, 3 and 6 set.
bool flag_at(const std::string& flags, std::size_t position) {
  return flags.size() >= position && flags[position - 1] == '1';
}
}  // namespace

void listing_fields(FormFields& f, const Grid& g, int r, const SellerServices& seller,
                    const ListingTimes& times) {
  auto cell = [&](int c) -> const std::string& { return g.cell(c, r); };
  const std::string& tyyli = cell(col::Tyyli);
  const bool plus = seller.tuvoraplus;
  // Only buy-now rows of tuvoraplus sellers send the row's quantity; every other row sends "1".
  f.kentatadd("quantity", plus && tyyli == "3" ? cell(col::Kpl) : "1");
  if (plus && seller.republish) f.kentatadd("republish", "1");
  if (tyyli == "1") f.kentatadd("saleMethod", "auction");
  if (tyyli == "2") f.kentatadd("saleMethod", "hybrid");
  if (tyyli == "3") f.kentatadd("saleMethod", "buy-now");
  // Styles 1 and 2 take bids: both send a starting price, and only tuvoraplus sellers also send a
  // minimum increase.
  const bool bidding = tyyli == "1" || tyyli == "2";
  if (bidding && plus) f.kentatadd("minimumIncrease", korjaapiste(cell(col::Korotus)));
  if (bidding) f.kentatadd("startingPrice", korjaapiste(cell(col::Lahtohinta)));
  if (tyyli == "2" || tyyli == "3") f.kentatadd("buyNowPrice", korjaapiste(cell(col::OstaHeti)));
  f.kentatadd("listTime", times.list_time);
  f.kentatadd("closingTime", times.closing_time);
  f.kentatadd("atype", "2");
  f.kentatadd("title", cell(col::Title));
  // Exactly one of these two fields is sent: the postal code, or the abroad flag when the abroad
  // cell is "1".
  if (cell(col::Ulkomaat) != "1") f.kentatadd("postalCode", cell(col::Postinumero));
  if (cell(col::Ulkomaat) == "1") f.kentatadd("isLocationAbroad", "1");
  f.kentatadd("categoryId", cell(col::OsastonId));
  f.kentatadd("description", koodaamerkit(cell(col::Kuvaus)));
  if (!cell(col::Kulut).empty()) f.kentatadd("deliveryPrice", korjaapiste(cell(col::Kulut)));
  if (!is_empty(cell(col::Toimitusehdot))) f.kentatadd("deliveryTerms", cell(col::Toimitusehdot));
  if (!is_empty(cell(col::Maksuehdot))) f.kentatadd("paymentTerms", cell(col::Maksuehdot));
  static const char* const conditions[] = {"new", "like-new", "good", "acceptable", "weak"};
  const int kunto = kokonaisluvuksi(cell(col::Kunto));
  // Condition values 1..5 pick an entry of the table by index minus one; any other value sends no
  // condition.
  if (kunto >= 1 && kunto <= 5) f.kentatadd("condition", conditions[kunto - 1]);
  const std::string& pay = cell(col::Maksutavat);
  // The payment flags are read at positions 1, 3 and 6, and the delivery flags below at positions
  // 1 and 3; other positions are ignored.
  if (flag_at(pay, 1)) f.kentatadd("paymentMethods[]", "wire-transfer");
  if (flag_at(pay, 3)) f.kentatadd("paymentMethods[]", "cash");
  if (flag_at(pay, 6)) f.kentatadd("paymentMethods[]", "mobile-pay");
  const std::string& delivery = cell(col::Toimitustavat);
  if (flag_at(delivery, 1)) f.kentatadd("deliveryMethods[]", "shipment");
  if (flag_at(delivery, 3)) f.kentatadd("deliveryMethods[]", "pickup");
  const std::string& fb = cell(col::Minimifb);
  // The minimum feedback is sent only for tuvoraplus sellers and only when it has one to three
  // characters.
  if (plus && !fb.empty() && fb.size() < 4) f.kentatadd("minimumFeedback", fb);
  if (plus && cell(col::Useauth) == "1") f.kentatadd("identificationRequired", "1");
  // Offers are allowed unless the cell is "0" or the row is an auction.
  f.kentatadd("offersAllowed", cell(col::Hintaehdotus) != "0" && tyyli != "1" ? "1" : "0");
  // VAT fields go out only for a non-zero user type; an empty VAT cell sends "24".
  if (seller.usertype != 0) {
    const std::string& alv = cell(col::Alv);
    f.kentatadd("vat", alv.empty() ? std::string("24") : korjaapiste(alv));
    if (cell(col::Marginaalivero) == "1") f.kentatadd("marginalTax", "1");
  }
}

// Takes the text after the first "/items", cuts it after its first quote and drops quotes, slashes
// and backslashes. For example, "/items/12345" followed by a quote gives "12345". With no "/items"
// in the answer the result is empty.
std::string new_item_id(const std::string& answer) {
  const auto at = answer.find("/items");
  if (at == std::string::npos) return {};
  std::string part = answer.substr(at + 6);
  const auto quote = part.find('"');
  if (quote != std::string::npos) part.erase(quote + 1);
  std::string id;
  for (char c : part)
    if (c != '"' && c != '/' && c != '\\') id += c;
  return id;
}

// ---------------------------------------------------------------- probe and summary

namespace {
// Only spaces are trimmed; a text of spaces alone gives an empty result.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
}  // namespace

// Returns 1 when the item is published and its title matches, and 0 when it can be created anew
// (an invalid id, a 404, or a draft or other status). It returns 2 when nothing can be said (a
// token failure, another error, no status, or a different title); publish_row fails the row on 2
// without creating anything.
int loytyyko(App& app, const std::string& item_id, const std::string& title) {
  if (!validitemid(item_id)) return 0;
  if (!app.form1().check_api_token()) return 2;
  app.statuskoodi.clear();
  // The random nocache parameter keeps each probe from being answered from a cache.
  const std::string answer = xmlhttpget(
      app, app.deployment().api_base + "items/" + item_id + "?nocache=" + nocache(app.random()),
      {"Content-Type", "X-TuvoraApiToken"}, {"text/xml", app.api_token}, 10000);
  // An empty answer means "not found" only when the status code was 404; any other failure is an
  // unknown result.
  if (answer.empty()) return app.statuskoodi == "404" ? 0 : 2;
  // An item has one status: "draft" until it is published, then waiting, open or closed.
  // A closed one was published too: sending it again would make a second listing.
  const std::string status = avaajson(answer, "status");
  if (status == "open" || status == "waiting" || status == "closed") {
    // The number in the row may belong to another listing (a copied row, an edited list):
    // that one says nothing of this row, and creating anew could make a second listing.
    const std::string found_title = trimmed(avaajson(json_unescape_cp1252(answer), "title"));
    // Titles are compared with their spaces trimmed; an empty row title skips the comparison.
    if (!title.empty() && found_title != trimmed(title)) {
      app.virhelogi("Kohde " + item_id + " on eri kohde: \"" + found_title + "\", rivill\xe4 \"" +
                    title + "\"");
      return 2;
    }
    return 1;
  }
  if (status.empty()) return 2;  // not an item document: nothing can be said
  return 0;
}

// Seconds are truncated, and the average is cut, not rounded, to two decimals. For example, 125000
// ms over 3 listings gives 125 s and "41.66"; a whole average such as "40" has no dot and stays as
// it is.
std::string naytatulokset_text(int ok, int errors, std::uint32_t elapsed_ms) {
  const std::uint32_t s = elapsed_ms / 1000;
  std::string text = "Ilmoitettuja: " + std::to_string(ok) + "\r\n\r\n" +
                     "Virheit\xe4: " + std::to_string(errors) + "\r\n\r\n" +
                     "Kulunut aika: " + std::to_string(s) + "s";
  if (ok > 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", static_cast<double>(s) / ok);
    std::string average = buf;
    if (const auto dot = average.find('.'); dot != std::string::npos)
      average = average.substr(0, dot + 3);
    text += "\r\n\r\nKeskim\xe4\xe4rin: " + average + "s";
  }
  return text;
}

// The error log is saved whenever it holds anything. With errors, the user is asked whether to
// open it; otherwise only the summary is shown.
void naytatulokset(App& app, int ok, int errors, std::uint32_t elapsed_ms,
                   const std::string& note) {
  std::string text = naytatulokset_text(ok, errors, elapsed_ms);
  if (!note.empty()) text += "\r\n\r\n" + note;
  if (!app.errorlog.empty()) app.save_errorlog();
  if (errors > 0) {
    if (app.dialogs().message(text + "\r\n\r\nN\xe4yt\xe4 virhelogi?", DialogButtons::YesNo) ==
        DialogResult::Yes)
      app.show_errorlog_file();
  } else {
    app.dialogs().show_message(text);
  }
}

// ---------------------------------------------------------------- rows

namespace {
// The cells that say which listing a row is; the run writes the others.
constexpr int identity_columns[] = {col::Kohde,      col::Title,    col::OsastonId,
                                    col::Kuvaus,     col::Tyyli,    col::Image,
                                    col::Lahtohinta, col::OstaHeti, col::Postinumero};
}  // namespace

// By default a row is known by nine identity cells copied at construction, so later edits to these
// cells make the row unfindable.
RowRef::RowRef(const Grid& grid, int row)
    : RowRef(grid, row,
             std::vector<int>(std::begin(identity_columns), std::end(identity_columns))) {}

RowRef::RowRef(const Grid& grid, int row, std::vector<int> columns)
    : columns_(std::move(columns)), row_(row) {
  for (int c : columns_) cells_.push_back(grid.cell(c, row));
}

// Matches on the listing number cell alone.
RowRef RowRef::by_listing_number(const Grid& grid, int row) {
  return RowRef(grid, row, {col::Kohde});
}

bool RowRef::same(const Grid& grid, int row) const {
  for (std::size_t k = 0; k < columns_.size(); ++k)
    if (grid.cell(columns_[k], row) != cells_[k]) return false;
  return true;
}

// Tries the remembered row first, then scans from row 1 and remembers the first match. For
// example, a row moved from 5 to 6 by an insert is found at 6 from then on. The result is -1 when
// no row matches.
int RowRef::locate(const Grid& grid) {
  if (row_ >= 1 && row_ < grid.row_count() && same(grid, row_)) return row_;
  for (int r = 1; r < grid.row_count(); ++r)
    if (same(grid, r)) return row_ = r;
  return -1;
}

namespace {
bool decodes_as_jpeg(const std::string& bytes) {
  Bitmap bitmap;
  // A full decode within max_decoded_pixels; empty bytes count as no JPEG.
  return !bytes.empty() && decode_jpeg(bytes, bitmap, max_decoded_pixels);
}
}  // namespace

// position counts handled rows, and the progress callback gets an empty title here.
void PublishRun::advance() {
  ++position;
  if (progress) progress(position, {});
}

// The row is marked "Virhe!" only when it can still be found. clear_id empties the new id, which
// the create failures use when no item exists.
void PublishRun::fail(RowRef& ref, const std::string& log_line, bool clear_id) {
  const int r = ref.locate(grid);
  if (r > 0) {
    grid.set_cell(col::Tila, r, "Virhe!");
    if (clear_id) grid.set_cell(col::UusiId, r, "");
    if (row_changed) row_changed();
  }
  advance();
  if (!log_line.empty()) app.virhelogi(log_line);
  ++errors;
}

// The expiry is logged once per run. signin_expired then makes publish_row fail the remaining rows
// without sending anything.
bool PublishRun::renew_token() {
  if (app.form1().check_api_token()) return true;
  if (app.stop_flag) return false;  // stopped during the renewal: not an expired sign-in
  if (!signin_expired)
    app.virhelogi("API: Kirjautuminen on vanhentunut, kohteita ei l\xe4hetetty.");
  signin_expired = true;
  return false;
}

void PublishRun::journal_warning() {
  // The listing is published; only its confirmation is missing from the journal, so the
  // next run probes it instead of creating it again.
  app.virhelogi("Ilmoitusajon kirjanpitoa ei voitu tallentaa: " + journal->file());
}

// A journal failure is named in place of an expired sign-in; the restored rows are appended after
// either.
std::string PublishRun::note() const {
  std::string text;
  if (journal_failed)
    text =
        "Ilmoitusajon kirjanpitoa ei voitu tallentaa, joten ajo keskeytettiin. Tarkista, "
        "ett\xe4 levyll\xe4 on tilaa.";
  else if (signin_expired)
    text =
        "Kirjautuminen on vanhentunut: loppuja kohteita ei l\xe4hetetty. Kirjaudu uudelleen ja "
        "ilmoita virheelliset kohteet uudelleen.";
  RestoreResult r;
  r.rows = restored;
  const std::string rows = restored_rows_text(r);
  if (!rows.empty()) text += (text.empty() ? "" : "\r\n\r\n") + rows;
  return text;
}

// Hands the journal's results for the row range back to the grid. Adopted runs are collected even
// when no row changed, and row_changed is called only when some row did. A first row below 1, such
// as a row that could not be located, does nothing.
void PublishRun::take_back(int first_row, int last_row) {
  if (!journal || first_row < 1) return;
  RestoreResult r = journal->restore(grid, source(), first_row, last_row, journal->run(), true);
  adopted_runs.insert(adopted_runs.end(), r.runs.begin(), r.runs.end());
  if (r.changed == 0) return;
  restored.insert(restored.end(), r.rows.begin(), r.rows.end());
  if (row_changed) row_changed();
}

RowSource PublishRun::source() const { return {list_file, by_listing_number}; }

// Builds up to four parts, each after a blank line: restored rows, journal entries with no
// matching row, and a damaged or an unreadable journal.
std::string restored_rows_text(const RestoreResult& r) {
  std::string text;
  if (!r.rows.empty()) {
    text =
        "Keskeytyneen ilmoitusajon tulokset palautettiin ilmoitusajon kirjanpidosta n\xe4ille "
        "riveille, koska listaa ei ehditty tallentaa ajon j\xe4lkeen:";
    for (const RestoredRow& row : r.rows)
      text += "\r\nrivi " + std::to_string(row.row) + ": " + row.title + ": " +
              (row.confirmed ? "OK, kohde " + row.new_id
                             : "Virhe!, kohde " + row.new_id +
                                   " luotiin, mutta sen julkaisua ei ole varmistettu (seuraava "
                                   "ajo tarkistaa sen)");
  }
  if (!r.unmatched.empty()) {
    if (!text.empty()) text += "\r\n\r\n";
    text +=
        "T\xe4m\xe4n listan keskeytynyt ilmoitusajo loi Tuvoraan kohteita, joita mik\xe4\xe4n "
        "listan rivi ei en\xe4\xe4 vastaa (rivej\xe4 on muutettu tai poistettu ajon "
        "j\xe4lkeen):";
    for (const JournalEntry& e : r.unmatched)
      text += "\r\n" + e.title + ", kohde " + e.new_id + ": " +
              (e.confirmed ? "ilmoitettu (odottaa tai on auki Tuvorassa)"
                           : "luotu, mutta ei julkaistu");
    text +=
        "\r\n\r\nTarkista n\xe4m\xe4 kohteet Tuvorasta ennen kuin ilmoitat muutetut rivit, "
        "ettei samaa kohdetta ilmoiteta kahdesti.";
  }
  if (r.state == JournalState::Damaged)
    text += std::string(text.empty() ? "" : "\r\n\r\n") +
            "Ilmoitusajon kirjanpito on vioittunut: rivien tuloksia ei voitu tarkistaa siit\xe4, "
            "eik\xe4 ilmoittamista aloiteta ennen kuin asia on korjattu.";
  if (r.state == JournalState::Unreadable)
    text += std::string(text.empty() ? "" : "\r\n\r\n") +
            "Ilmoitusajon kirjanpitoa ei voi lukea: k\xe4ytt\xf6oikeudet eiv\xe4t riit\xe4. "
            "Rivien tuloksia ei voitu tarkistaa siit\xe4.";
  return text;
}

RowRef PublishRun::ref_of(int row) const {
  return by_listing_number ? RowRef::by_listing_number(grid, row) : RowRef(grid, row);
}

// Fills files and bytes in slot order. Slots that resolve to no file are skipped. Any file outside
// the pictures folder, or one that does not decode as JPEG (an unreadable file counts as empty),
// fails the whole row before anything is sent.
bool PublishRun::picture_files(RowRef& ref, std::vector<std::string>& files,
                               std::vector<std::string>& bytes) {
  const int r = ref.locate(grid);
  if (r < 0) return false;
  const std::string folder = app.data_folder + "ilmoitustenkuvat";
  for (const std::string& name : split_slots(grid.cell(col::Image, r))) {
    const std::string file = palautakuvatiedosto(folder, name, app.data_folder);
    if (file.empty()) continue;
    std::string content;
    if (!read_file(file, content)) content.clear();
    // A list file names any path: only pictures of the pictures folder go out. A row naming
    // another file fails before anything is sent.
    if (!file_inside_folder(file, folder) || !decodes_as_jpeg(content)) {
      app.virhelogi("Kuvaa ei l\xe4hetetty, se ei ole kuvakansion JPEG-kuva: " + name);
      return false;
    }
    files.push_back(file);
    bytes.push_back(std::move(content));
  }
  return true;
}

PublishRun::RowEnd PublishRun::publish_row(int row) {
  if (row_started) row_started(row);
  RowRef ref = ref_of(row);
  // Both helpers locate the row again on every call, because row_changed and the events pumped
  // between rows can move or remove it.
  auto cell = [&](int c) -> std::string {
    const int r = ref.locate(grid);
    return r > 0 ? grid.cell(c, r) : std::string();
  };
  auto set = [&](int c, const std::string& v) {
    const int r = ref.locate(grid);
    if (r > 0) grid.set_cell(c, r, v);
    if (r > 0 && row_changed) row_changed();
  };
  const std::string title =
      "Ilmoitetaan kohteita " + std::to_string(position) + "/" + std::to_string(marked);
  if (progress) progress(position, title);
  // 3. category
  if (category_text.find("c" + cell(col::OsastonId) + "=") == std::string::npos) {
    advance();
    set(col::Tila, "Osasto virhe!");
    ++errors;
    return RowEnd::Next;
  }
  // After a failed token renewal nothing sent can succeed: the rows fail and keep their mark.
  if (signin_expired) {
    fail(ref, {}, false);
    return RowEnd::Next;
  }
  // Another run may have made this row's listing since the list was read.
  if (journal) {
    const std::size_t before = restored.size();
    take_back(ref.locate(grid), ref.locate(grid));
    if (restored.size() > before && restored.back().confirmed) {
      advance();
      return RowEnd::Next;
    }
  }
  // 4. an earlier attempt may have made it after all
  if (cell(col::Tila) == "Virhe!") {
    const std::string earlier = cell(col::UusiId);
    const int found = loytyyko(app, earlier, cell(col::Title));
    if (found == 1) {
      if (journal && !journal->confirmed(earlier)) journal_warning();
      set(col::Tila, "OK");
      set(col::Valitse, "");
      advance();
      ++ok;
      return RowEnd::Next;
    }
    if (found == 2) {
      fail(ref, {}, false);
      return RowEnd::Next;
    }
  }
  // 5. the form
  const int r0 = ref.locate(grid);
  if (r0 < 0) {
    advance();
    ++errors;
    return RowEnd::Next;
  }
  // A buy-now row of a tuvoraplus seller gets no 14-day cap on its closing time.
  const bool buy_now_plus = grid.cell(col::Tyyli, r0) == "3" && seller.tuvoraplus;
  // Mode 0 takes each row's own open time; the other modes use the schedule's common value.
  const std::string& days_text =
      schedule.mode == 0 ? grid.cell(col::Aukioloaika, r0) : schedule.baika;
  const std::string days =
      clamp_days ? clamp_days(days_text) : app.form1().tarkistaaukiolo(days_text);
  const ListingTimes times = listing_times(app, schedule, days, position, !buy_now_plus);
  FormFields fields;
  listing_fields(fields, grid, r0, seller, times);
  const std::vector<std::string> headers{"Content-Type", "X-TuvoraApiToken"};
  std::vector<std::string> files, pictures;
  if (!picture_files(ref, files, pictures)) {
    fail(ref, {}, false);
    return RowEnd::Next;
  }
  // 6. create
  if (!renew_token()) {
    if (app.stop_flag) return RowEnd::Stop;
    fail(ref, {}, false);
    return RowEnd::Next;
  }
  if (app.stop_flag) return RowEnd::Stop;
  const std::string answer = json_unescape_cp1252(
      http_send(app, "POST", api_base + "items", headers,
                {"application/x-www-form-urlencoded", app.api_token}, 40000, fields.body(),
                /*follow_redirects=*/false));
  // A create counts as done only when the answer holds "/items". Redirects are not followed, so
  // the item address is read from this answer.
  if (answer.find("/items") == std::string::npos) {
    // Stopped while waiting: nothing came back to tell, the row stays as it was.
    if (app.stop_flag) return RowEnd::Stop;
    fail(ref, "API " + log_name + " 1. vaihe: " + lue_api_virhe(answer), true);
    return RowEnd::Next;
  }
  // 7. The listing exists from here on: the journal holds it before anything more is sent.
  const std::string id = new_item_id(answer);
  if (!validitemid(id)) {
    fail(ref, "API " + log_name + " 1. vaihe: kohteen numero puuttuu vastauksesta.", true);
    return RowEnd::Next;
  }
  // Only a failed attempt is replaced: an "OK" row marked again is a listing of its own.
  const std::string previous = cell(col::Tila) == "Virhe!" ? cell(col::UusiId) : std::string();
  set(col::UusiId, id);
  set(col::Tila, "Virhe!");
  if (journal) {
    const int r = ref.locate(grid);
    // A journal that cannot keep the new item stops the whole run.
    if (r < 0 || !journal->created(grid, r, previous, id)) {
      journal_failed = true;
      fail(ref, "Ilmoitusajon kirjanpitoa ei voitu tallentaa: " + journal->file(), false);
      return RowEnd::Stop;
    }
  }
  // 8. stopped: the listing stays unpublished with its id in the row
  if (app.stop_flag) return RowEnd::Stop;
  // 9. pictures
  // Every picture decoded as JPEG before the create; the bytes read then are what is sent.
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string reply = upload_picture_bytes(app, api_base + "items/" + id + "/images",
                                                   pictures[k], picture_upload_timeout_ms);
    if (reply.find("images") == std::string::npos) {
      fail(ref, "API, Virhe kuvanlis\xe4yksess\xe4..", false);
      return RowEnd::Next;
    }
  }
  // 10. publish
  renew_token();
  const std::string published =
      http_send(app, "PUT", api_base + "items/" + id, headers,
                {"application/x-www-form-urlencoded", app.api_token}, 60000, "status=published",
                /*follow_redirects=*/false);
  // Publishing succeeds when the reply holds the quoted status "waiting" or "open".
  if (published.find("\"waiting\"") == std::string::npos &&
      published.find("\"open\"") == std::string::npos) {
    fail(ref, "API " + log_name + " 2. vaihe, kohdetta ei voitu hyv\xe4ksy\xe4..", false);
    return RowEnd::Next;
  }
  if (journal && !journal->confirmed(id)) journal_warning();
  set(col::Tila, "OK");
  advance();
  set(col::Valitse, "");
  ++ok;
  return RowEnd::Next;
}

void PublishRun::run_rows() {
  // One run at a time on a data folder, held to the end of this one. The lock counts within
  // a process (the tool holds it around its run), so a second run started from another
  // window while this one pumps is refused here.
  static bool running = false;
  if (running) {
    refusal = another_run_message;
    return;
  }
  const RunLock lock(app.data_folder);
  if (!lock.held()) {
    refusal = lock.refusal();
    return;
  }
  running = true;
  // Clears the flag on every return below, including the early ones.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{running};
  // Nothing goes out unless the journal can keep what comes back.
  if (journal) {
    journal->start_run(source());
    refusal = journal->refusal();
    if (!refusal.empty()) {
      app.virhelogi(refusal);
      return;
    }
    // Read again under the lock: a run stopped since the rows were read gives back what it
    // made of them.
    take_back(1, -1);
  }
  // The listings are copied before the loop because publishing can move rows. Each one is located
  // again and skipped once it is gone or no longer marked.
  if (by_listing_number) {
    // The listings to publish, in grid order; each is looked up by its number in turn.
    std::vector<RowRef> listings;
    for (int r = 1; r < grid.row_count(); ++r)
      if (grid.cell(col::Valitse, r) == "x" && !grid.cell(col::Kohde, r).empty())
        listings.push_back(RowRef::by_listing_number(grid, r));
    for (RowRef& listing : listings) {
      const int r = listing.locate(grid);
      if (r < 0 || grid.cell(col::Valitse, r) != "x") continue;
      if (app.stop_flag) return;
      const RowEnd end = publish_row(r);
      if (row_done) row_done();
      if (end == RowEnd::Stop) return;
      app.pump().run();
    }
    return;
  }
  // Rows are visited by index. The stop flag is checked before each row, and pumping events
  // between rows lets a stop request arrive.
  for (int r = 1; r < grid.row_count(); ++r) {
    if (grid.cell(col::Valitse, r) != "x") continue;
    if (app.stop_flag) return;
    const RowEnd end = publish_row(r);
    if (row_done) row_done();
    if (end == RowEnd::Stop) return;
    app.pump().run();
  }
}
