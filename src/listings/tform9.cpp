/*
 * Sets up the open listings window and brackets its runs. The constructor fills the sg9 headers,
 * the controls, the sort and state choices, and the save panel's default columns. begin_busy and
 * end_busy surround a run: the panels are disabled, the clear item is locked and the progress
 * panel is shown. Stop and closing only set the shared stop_flag, which the run checks. Row 0 of
 * sg9 holds headers, so row lookups start at row 1; clearing the list, or changing the state
 * choice, leaves one empty data row.
 */
#include "listings/tform9.h"

#include "app/app.h"
#include "net/signin.h"
#include "queue/tform1.h"

namespace {
// Sort choices in index order; the constructor selects index 5.
const char* const order_texts[] = {
    "P\xe4iv\xe4m\xe4\xe4r\xe4 <",
    "P\xe4iv\xe4m\xe4\xe4r\xe4 >",
    "Kohteen nimi A > Z",
    "Kohteen nimi Z > A",
    "Kohdenumero",
    "Huutoja",
    "Hinta <",
    "Hinta >",
    "Katsottu <",
    "Katsottu >",
    "Osasto A > Z",
    "Osasto Z < A",
};
}  // namespace

// Only these three Tila values make a row eligible; any other text, empty included, does not.
bool open_row_eligible(const std::string& tila) {
  return tila == "Avoin" || tila == "Virhe!" || tila == "OK";
}

TForm9::TForm9(App& app) : Form(app) {
  caption = "Avoimet kohteet";
  width = 1180;
  height = 640;

  for (int c = 0; c < ocol::Count; ++c) {
    sg9.set_cell(c, 0, open_headers[static_cast<std::size_t>(c)]);
    sg9.set_col_width(c, open_widths[static_cast<std::size_t>(c)]);
  }

  Label1.caption = "Alkaen:";
  Label3.caption = "M\xe4\xe4r\xe4:";
  Edit1.text = "0";
  Edit1.max_length = 5;
  Edit2.text = "100";
  Edit2.max_length = 4;
  xb5 = make_button("Hae avoimia kohteita");
  jarjestys_label.caption = "Listan j\xe4rjestys:";
  for (const char* t : order_texts) jarjestys.items.emplace_back(t);
  jarjestys.item_index = 5;
  kohteidentila.items = {"Avoimet alkaneet kohteet", "Vain uudelleenjulkaisut",
                         "Vain tulevaisuudessa avautuvat"};
  kohteidentila.item_index = 0;
  ykt.caption = "Yksityiskohtaiset tiedot";
  XiButton3 = make_button("Hae huutajat");
  XiButton13 = make_button("Hae laskurit");

  xb2 = make_button("Tallenna / tulosta");
  tyhjennalista = make_button("Tyhjenn\xe4 lista");
  XiButton11 = make_button("Muokkaa kohdetta");
  XiButton12 = make_button("Muokkaa kohteita");
  XiButton1 = make_button("Sulje valitut kohteet");
  XiButton6 = make_button("Vaihda osastoa");
  XiButton2 = make_button("Lis\xe4\xe4 p\xe4\xe4kuva");

  Tiedosto1 = make_item("Tiedosto");
  Tallennatulosta1 = make_item("Tallenna/tulosta");
  Sulje1 = make_item("Sulje");
  Toiminnot1 = make_item("Toiminnot");
  Tyhjennalista1 = make_item("Tyhjenn\xe4 lista");
  Etsi1 = make_item("Etsi hakusanalla", "Ctrl+F");
  Etsiseuraava1 = make_item("Etsi seuraava..", "F3");

  progress.visible = false;
  progressstop = make_button("Pys\xe4yt\xe4");

  tallennus.visible = false;
  Label4.caption = "Valitut sarakkeet";
  Label5.caption = "(vihre\xe4ll\xe4)";
  sg4.fixed_rows = 0;
  sg4.fixed_cols = 0;
  // sg4 lays the headers out four to a row: header c goes to cell (c % 4, c / 4), e.g. header 9 to
  // (1, 2).
  for (int c = 0; c < ocol::Count; ++c)
    sg4.set_cell(c % 4, c / 4, open_headers[static_cast<std::size_t>(c)]);
  // The columns selected by default for saving.
  for (int c : {ocol::Nro, ocol::Kohde, ocol::Title, ocol::Kpl, ocol::Osasto, ocol::Sulkeutuu,
                ocol::HintaNyt, ocol::OstaHeti})
    valitut[static_cast<std::size_t>(c)] = true;
  XiButton8 = make_button("Tallenna CSV-muodossa");
  htmlnappi = make_button("Tallenna HTML-muodossa");
  htmlnappi2 = make_button("Tallenna HTML ja avaa");
  XiButton9 = make_button("Tulosta lista");
  XiButton10 = make_button("Sulje");
  app.note_created("TForm9");
}

bool TForm9::kirjaudu() {
  return website_sign_in(app(), app().form1().userid.text, app().form1().password.text);
}

// While busy, closing is always refused. Yes only sets stop_flag, and the window can be closed
// again once the run has ended.
bool TForm9::FormCloseQuery() {
  if (!busy) return true;
  // A run is inside its request: it stops at its next check; the window closes after it.
  if (app().dialogs().message("Keskeytet\xe4\xe4nk\xf6 k\xe4ynniss\xe4 oleva toiminto?",
                              DialogButtons::YesNo) == DialogResult::Yes)
    app().stop_flag = true;
  return false;
}

// Closing also stops any run and re-enables the main window.
void TForm9::FormClose() {
  app().stop_flag = true;
  tallennus.visible = false;
  app().form1().enabled = true;
}

// end_busy undoes these steps, releasing the lock and clearing busy last.
void TForm9::begin_busy(const std::string& title, int maximum, bool stop_enabled) {
  busy = true;
  hourglass = true;
  XiPanel1.enabled = XiPanel2.enabled = false;
  run_lock.lock({&Tyhjennalista1});
  tallennus.visible = false;
  naytapaneeli9(title, maximum, stop_enabled);
}

void TForm9::end_busy() {
  piilotapaneeli();
  hourglass = false;
  XiPanel1.enabled = XiPanel2.enabled = true;
  run_lock.release();
  busy = false;
}

void TForm9::naytapaneeli9(const std::string& title, int maximum, bool stop_enabled) {
  prog.min = 0;
  prog.max = maximum;
  prog.position = 0;
  progressstop.enabled = stop_enabled;
  progresstitle.caption = title;
  progress.caption = title;
  progress.visible = true;
}

void TForm9::piilotapaneeli() {
  progress.visible = false;
  progressstop.enabled = true;
  prog.position = 0;
}

void TForm9::progressstopClick() {
  app().stop_flag = true;
  progressstop.enabled = false;
}

// Searches from the last row up to row 1, so with duplicate ids the lowest match in the grid wins.
// An empty id or no match gives 0.
int TForm9::row_of(const std::string& id) const {
  if (id.empty()) return 0;
  for (int r = sg9.row_count() - 1; r >= 1; --r)
    if (sg9.cell(ocol::Kohde, r) == id) return r;
  return 0;
}

bool TForm9::current_data_row() const {
  return sg9.current_row >= 1 && sg9.current_row < sg9.row_count() && occupied(sg9.current_row);
}

// Selects row 2 first when it exists and then row 1, so sg9SelectCell runs twice and ends on row
// 1.
void TForm9::select_rows_2_then_1() {
  if (sg9.row_count() > 2) sg9SelectCell(sg9.current_col, 2);
  sg9SelectCell(sg9.current_col, 1);
}

void TForm9::update_totals() { Label2.caption = totals_text(sg9); }

// Kpl and Osasto get their normal width when some row with a listing number has text in them, and
// width -1 otherwise. The width is set only when this differs from whether the column is currently
// hidden.
void TForm9::fit_detail_columns() {
  for (const int c : {int(ocol::Kpl), int(ocol::Osasto)}) {
    bool filled = false;
    for (int r = 1; r < sg9.row_count() && !filled; ++r)
      filled = !sg9.cell(ocol::Kohde, r).empty() && !sg9.cell(c, r).empty();
    const int width = filled ? open_widths[static_cast<std::size_t>(c)] : -1;
    if (filled != !sg9.col_hidden(c)) sg9.set_col_width(c, width);
  }
}

// Clears every cell from row 1 down, then cuts the grid to two rows: the header and one empty row.
void TForm9::tyhjennalistaClick() {
  if (busy) return;
  for (int r = 1; r < sg9.row_count(); ++r)
    for (int c = 0; c < sg9.col_count(); ++c) sg9.set_cell(c, r, std::string());
  sg9.set_row_count(2);
  sg9.current_row = 1;
  update_totals();
}

void TForm9::kohteidentilaChange() {
  if (busy) return;
  tyhjennalistaClick();
}
