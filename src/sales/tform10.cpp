/*
 * Manages feedback for deals: xb5Click fetches one page of deals still waiting for feedback into
 * sg10, the user marks rows in the Valitse column, and XiButton4Click sends the chosen rating and
 * text once for each distinct marked deal id through annapalaute, writing "OK" into Tila. The busy
 * flag, set through set_busy, locks the buttons and the grid while a fetch or a send run goes on,
 * and the app's shared stop flag ends a run at its next check. A close asked for while busy is put
 * off: FormCloseQuery records it and finish_run carries it out after the run has unwound. Each run
 * shows the progress panel with naytapaneeli10 and hides it with piilotapaneeli.
 */
#include "sales/tform10.h"

#include <algorithm>

#include "app/app.h"
#include "app/fetch_failure.h"
#include "listing/listing_row.h"
#include "listings/tform9.h"
#include "net/http.h"
#include "net/transport.h"
#include "queue/tform1.h"
#include "sales/feedback_page.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Header texts in the order of TForm10::Col, so headers[c] labels column c.
const char* const headers[TForm10::Count] = {
    "Nro",           "Kohde",       "Kohteen nimi", "Saajan tunnus", "Rooli",
    "Saatu palaute", "Saajan nimi", "Purchaseid",   "Valitse",       "Tila"};
const int widths[TForm10::Count] = {30, 60, 315, 80, 35, -1, 110, -1, 35, 60};
// Indexed by the clamped savy.item_index, in the same order as savy.items, so "Positiivinen" sends
// "positive".
const char* const ratings[3] = {"positive", "neutral", "negative"};
}  // namespace

TForm10::TForm10(App& app) : Form(app) {
  caption = "Palautteidenhallinta";
  for (int c = 0; c < Count; ++c) {
    sg10.set_cell(c, 0, headers[c]);
    sg10.set_col_width(c, widths[c]);
  }
  sg10.fixed_cols = 1;
  xb5 = make_button("Hae antamattomia palautteita");
  XiButton1 = make_button("P\xe4ivit\xe4");
  XiButton2 = make_button("N\xe4yt\xe4 saadut palautteet");
  Edit1_label.caption = "Sivu:";
  Edit1.text = "1";
  // Two characters hold the page numbers 1..10 that Edit1Change allows.
  Edit1.max_length = 2;
  palauteteksti.lines = {"Kiitos kaupoista!"};
  palauteteksti.max_length = 255;
  savy.caption = "Palaute";
  savy.items = {"Positiivinen", "Neutraali", "Negatiivinen"};
  savy.item_index = 0;
  XiButton4 = make_button("Anna palautteet");
  progress.visible = false;
  progressstop = make_button("Pys\xe4yt\xe4");
  width = 860;
  height = 520;
  app.note_created("TForm10");
}

bool TForm10::FormCloseQuery() {
  // Returning false keeps the window open; finish_run calls Close once the run is over.
  if (!busy) return true;
  // The run ends at its next check; the window closes when it has unwound.
  app().stop_flag = true;
  close_pending_ = true;
  return false;
}

void TForm10::FormClose() {
  // The stop flag is set even when idle; runs clear it when they start.
  app().stop_flag = true;
  app().form1().enabled = true;
}

// Clears every data cell, then leaves the header and one empty data row, so the grid never has
// fewer than two rows.
void TForm10::tyhjenna() {
  for (int r = 1; r < sg10.row_count(); ++r)
    for (int c = 0; c < Count; ++c) sg10.set_cell(c, r, std::string());
  sg10.set_row_count(2);
}

void TForm10::naytapaneeli10(const std::string& title, int maximum, bool stop_enabled) {
  progresstitle.caption = title;
  // A maximum of 0 still gives the bar a range of 1.
  prog.max = std::max(maximum, 1);
  prog.position = 0;
  progressstop.enabled = stop_enabled;
  progress.visible = true;
}

void TForm10::piilotapaneeli() {
  progress.visible = false;
  progressstop.enabled = true;
  prog.position = 0;
}

void TForm10::progressstopClick() {
  prog.position = 0;
  app().stop_flag = true;
}

void TForm10::Edit1Change() {
  // Any value read below 1 or above 10 puts the page back to 1, so the fetch URL always carries a
  // page in 1..10.
  const int v = kokonaisluvuksi(Edit1.text);
  if (v < 1 || v > 10) Edit1.text = "1";
}

void TForm10::set_busy(bool on) {
  busy = on;
  // XiButton2 stays usable because it only opens a web page.
  for (Button* b : {&xb5, &XiButton1, &XiButton4}) b->enabled = !on;
  sg10.enabled = !on;
}

void TForm10::finish_run() {
  set_busy(false);
  if (close_pending_) {
    close_pending_ = false;
    Close();
  }
}

void TForm10::xb5Click() {
  App& a = app();
  if (busy) return;
  // The form9 login must succeed before anything is cleared; on failure the main window reports it
  // and the grid keeps its rows.
  if (!a.form9().kirjaudu()) {
    a.form1().login_failure();
    return;
  }
  set_busy(true);
  tyhjenna();
  clear_fetch_failure(*this);
  naytapaneeli10("Haetaan sivua..", 1, true);
  // Pending events get a turn after the panel is set up and before the fetch blocks.
  a.pump().run();
  a.stop_flag = false;
  Edit1Change();
  const FailureWatch watch(a.xmlhttp.get());
  const std::string page = xmlhttpget(
      a,
      a.deployment().www_base + "omasivu/purchase-feedback/requestlist/sort/closing/page/" +
          std::to_string(kokonaisluvuksi(Edit1.text)),
      {"Content-Type"}, {"text/xml"}, 40000);
  // A stopped fetch ends quietly, with no failure message and an empty grid.
  if (a.stop_flag) {
    piilotapaneeli();
    finish_run();
    return;
  }
  // A page that failed must not read as "nothing to give".
  if (watch.failed()) {
    piilotapaneeli();
    finish_run();
    // The failure is reported after finish_run, so the window is no longer busy when the message
    // shows.
    fetch_failure(a, "palautepyynt\xf6j\xe4", this);
    return;
  }
  // Carriage returns, line feeds and tabs are stripped from the page before it is parsed.
  const std::vector<FeedbackRequestRow> rows =
      read_feedback_requests(suodatamerkit(page, "\r\n\t"));
  // One row per deal plus the header, never under 2: no deals give 2 rows, 5 deals give 6.
  sg10.set_row_count(std::max(static_cast<int>(rows.size()) + 1, 2));
  int r = 1;
  for (const FeedbackRequestRow& row : rows) {
    sg10.set_cell(Kohde, r, row.item);
    sg10.set_cell(Nimi, r, row.title);
    sg10.set_cell(Tunnus, r, row.user);
    sg10.set_cell(Rooli, r, row.role);
    sg10.set_cell(SaajanNimi, r, row.name);
    sg10.set_cell(Purchaseid, r, row.purchase_id);
    ++r;
  }
  piilotapaneeli();
  if (rows.empty()) a.dialogs().show_message("Antamattomia palautteita ei l\xf6ytynyt!");
  finish_run();
}

int TForm10::marked_count() const { return valittujakohteita(sg10, Valitse); }

// Posts one deal's feedback and reports success only when the answer contains "antaminen
// onnistui". With id "123", grade 0 and text "Kiitos" the body is
// "ids=123&rating=positive&text=Kiitos&submit=Tallenna". An empty or non-digit id returns false
// without sending.
bool TForm10::annapalaute(int row) {
  App& a = app();
  const std::string id = sg10.cell(Purchaseid, row);
  // The id comes from a page: only digits may go into the form.
  bool digits = !id.empty();
  for (char c : id) digits = digits && c >= '0' && c <= '9';
  if (!digits) return false;
  // An item_index outside 0..2 is clamped, so -1 (nothing chosen) sends "positive".
  const int grade = std::clamp(savy.item_index, 0, 2);
  // The memo text is converted from Windows-1252 to UTF-8 before it is URL-encoded.
  const std::string body = "ids=" + id + "&rating=" + ratings[grade] +
                           "&text=" + HTTPEncode(cp1252_to_utf8(palauteteksti.text())) +
                           "&submit=Tallenna";
  const std::string& www = a.deployment().www_base;
  const std::string answer = http_send(
      a, "POST", www + "omasivu/purchase-feedback/requestsave", {"Content-Type", "Referer"},
      {"application/x-www-form-urlencoded", www + "omasivu/"}, 40000, body);
  return answer.find("antaminen onnistui") != std::string::npos;
}

// "Anna palautteet"
void TForm10::XiButton4Click() {
  App& a = app();
  if (busy) return;
  // The length is counted in bytes of the Windows-1252 text.
  if (palauteteksti.text().size() < 3) {
    a.dialogs().show_message("Palautteen on oltava v\xe4hint\xe4\xe4n 3 merkki\xe4!");
    return;
  }
  if (marked_count() == 0) {
    a.dialogs().show_message("Yht\xe4\xe4n kohdetta ei ole valittu..");
    return;
  }
  // The deals to give feedback to, by id: results go to the row of the same deal. A deal
  // listed twice gets its feedback once.
  std::vector<std::string> ids;
  // Ids are collected in grid order, skipping repeats: marked rows with ids 7, 7 and 9 give {7,
  // 9}, so marked is 2.
  for (int r = 1; r < sg10.row_count(); ++r)
    if (sg10.cell(Valitse, r) == "x" &&
        std::find(ids.begin(), ids.end(), sg10.cell(Purchaseid, r)) == ids.end())
      ids.push_back(sg10.cell(Purchaseid, r));
  const int marked = static_cast<int>(ids.size());
  // Feedback cannot be taken back: the user confirms the count and the grade first.
  const int grade = std::clamp(savy.item_index, 0, 2);
  if (a.dialogs().message("Annetaanko " + std::to_string(marked) + " kohteelle palaute \"" +
                              savy.items[static_cast<std::size_t>(grade)] + "\"?",
                          DialogButtons::YesNo) != DialogResult::Yes)
    return;
  set_busy(true);
  // The bar runs over distinct deals, not marked rows.
  naytapaneeli10("", marked, true);
  a.stop_flag = false;
  int given = 0, done = 0;
  for (const std::string& id : ids) {
    // A stop ends the loop before the next deal; deals already sent stay sent.
    if (a.stop_flag) break;
    // prog.position counts the deals handled so far, so the first title reads "0/2".
    progresstitle.caption =
        "Annetaan palautteita " + std::to_string(prog.position) + "/" + std::to_string(marked);
    a.pump().run();
    // The row is searched for again by id at send time; an id with no row is skipped without
    // moving the bar.
    int row = -1;
    for (int r = 1; r < sg10.row_count() && row < 0; ++r)
      if (sg10.cell(Purchaseid, r) == id) row = r;
    if (row < 0) continue;
    if (annapalaute(row)) {
      // Every row holding this id gets "OK" and loses its mark, so a duplicate row is not sent
      // again.
      for (int r = 1; r < sg10.row_count(); ++r)
        if (sg10.cell(Purchaseid, r) == id) {
          sg10.set_cell(Tila, r, "OK");
          sg10.set_cell(Valitse, r, std::string());
        }
      ++given;
    }
    ++done;
    // The position is capped at the bar's maximum.
    prog.position = std::min(prog.position + 1, prog.max);
  }
  piilotapaneeli();
  finish_run();
  // After a stop, given is smaller than marked.
  a.dialogs().show_message("Palautteita annettu " + std::to_string(given) + "/" +
                           std::to_string(marked) + ".");
}

void TForm10::sg10MouseDown(int col, int row, MouseButton button) {
  if (busy) return;
  // A header click outside Valitse only moves the current cell to column 6 of row 1.
  if (row == 0 && col != Valitse) {
    sg10.current_col = 6;
    sg10.current_row = 1;
    return;
  }
  if (col != Valitse || row < 0 || row >= sg10.row_count()) return;
  // On the header row this reads the header text "Kohde", so a header click in Valitse always
  // passes.
  if (sg10.cell(Kohde, row).empty()) return;
  const int from = row == 0 ? 1 : row;
  // The new mark is the opposite of the first affected row's: a Valitse header click reads row 1,
  // so if row 1 is marked every row is cleared, otherwise every row is marked.
  const std::string mark = sg10.cell(Valitse, from) == "x" ? std::string() : std::string("x");
  auto apply = [&](int r) {
    // Without its deal id a row has nothing to send.
    if (sg10.cell(Purchaseid, r).empty()) return;
    // Rows already done change only on a right click.
    if (sg10.cell(Tila, r) == "OK" && button != MouseButton::Right) return;
    sg10.set_cell(Valitse, r, mark);
  };
  if (row > 0) {
    apply(row);
    return;
  }
  for (int r = 1; r < sg10.row_count(); ++r)
    if (!sg10.cell(Kohde, r).empty()) apply(r);
}

bool TForm10::sg10DblClick(int col, int row) {
  App& a = app();
  if (row < 1 || row >= sg10.row_count()) return false;
  // Opens the deal page only for a Kohde longer than three characters; the buyer page needs an id
  // of at least two characters.
  if (col == Nimi && sg10.cell(Kohde, row).size() > 3) {
    a.avaalinkki(a.deployment().www_base + "kohteet/" + sg10.cell(Kohde, row));
    return true;
  }
  if (col == Tunnus && sg10.cell(Tunnus, row).size() > 1) {
    a.avaalinkki(a.deployment().www_base + "kayttaja/" +
                 a.form1().tunnuksestaid(HTTPEncode(cp1252_to_utf8(sg10.cell(Tunnus, row)))));
    return true;
  }
  return false;
}

// "Näytä saadut palautteet"
void TForm10::XiButton2Click() {
  App& a = app();
  // Opens the page of the logged-in user, found from form1's userid text.
  a.avaalinkki(a.deployment().www_base + "kayttaja/" +
               a.form1().tunnuksestaid(HTTPEncode(cp1252_to_utf8(a.form1().userid.text))));
}

CellStyle TForm10::sg10DrawCell(int col, int row) const {
  CellStyle s;
  s.text = sg10.cell(col, row);
  if (row == 0) {
    s.background = rgb(162, 179, 203);
    return s;
  }
  // Odd data rows and even data rows get different backgrounds.
  s.background = row % 2 == 1 ? rgb(236, 244, 255) : rgb(254, 254, 254);
  // The row number is drawn, not stored, and only for rows with a title.
  if (col == Nro) s.text = sg10.cell(Nimi, row).empty() ? std::string() : std::to_string(row);
  if (col == Valitse) {
    s.font_color = clGreen;
    s.bold = true;
  }
  if (col == Tila && s.text == "OK") s.font_color = clGreen;
  return s;
}
