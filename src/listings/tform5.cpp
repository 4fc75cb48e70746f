/*
 * Sets up and drives the closed listings window: its grid, the list files it opens, saves and
 * clears, the list order chooser and the busy state of a run. `busy` makes the list and order
 * handlers do nothing, and begin_busy and end_busy set it and clear it around a run.
 * `results_unsaved` marks relisting results that are not yet in a list file. ask_unsaved_results
 * guards each step that would drop them, and settle_runs lets the journal go once they are saved
 * or given up. app().stop_flag is cleared by begin_busy and set by the stop button, the close
 * query and closing.
 */
#include "listings/tform5.h"

#include "app/app.h"
#include "listing/list_files.h"
#include "listing/run_journal.h"
#include "listing/sort_grid.h"
#include "listings/closed_listings.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Start widths of this window's columns; -1 = hidden.
constexpr int closed_widths[col::Count] = {
    30, 60, 325, 22, 72, -1, -1, -1, -1, 28,  // Nro .. Tyyli
    55, 42, 48,  -1, 33, -1, -1, -1, 30, -1,  // Lahtohinta .. Toimitusehdot
    -1, -1, -1,  -1, -1, -1, -1, -1, -1, -1,  // Maksuehdot .. Marginaalivero
    -1, -1, 36,  66,                          // Alv .. Tila
};

// An entry of the order chooser: the text shown, the column to sort and the direction.
struct OrderItem {
  const char* text;
  int column;
  bool ascending;
};
// jarjestysChange indexes this table by the chooser's item index, so the entries and the chooser
// items must stay in the same order.
const OrderItem order_items[] = {
    {"P\xe4iv\xe4m\xe4\xe4r\xe4 <", col::Sulkeutunut, true},
    {"P\xe4iv\xe4m\xe4\xe4r\xe4 >", col::Sulkeutunut, false},
    {"Kohteen nimi A > Z", col::Title, true},
    {"Kohteen nimi Z > A", col::Title, false},
    {"L\xe4ht\xf6hinta <", col::Lahtohinta, true},
    {"L\xe4ht\xf6hinta >", col::Lahtohinta, false},
    {"Ostahetihinta <", col::OstaHeti, true},
    {"Ostahetihinta >", col::OstaHeti, false},
    {"Toimituskulut <", col::Kulut, true},
    {"Toimituskulut >", col::Kulut, false},
    {"Kuntoluokitus <", col::Kunto, true},
    {"Kuntoluokitus >", col::Kunto, false},
    {"Katsottu <", col::Katsottu, true},
    {"Katsottu >", col::Katsottu, false},
    {"Kpl <", col::Kpl, true},
    {"Kpl >", col::Kpl, false},
};

const char* const empty_list = "Listassa ei ole yht\xe4\xe4n kohdetta!";
}  // namespace

TForm5::TForm5(App& app) : Form(app) {
  caption = "Uudelleen ilmoittaminen";
  width = 1000;
  height = 640;
  vku.caption = "Tuvoran automaattinen uusinta 5x";

  setup_listing_grid(sg);
  for (int c = 0; c < col::Count; ++c) sg.set_col_width(c, closed_widths[c]);

  Label1.caption = "Alkaen:";
  Label2.caption = "M\xe4\xe4r\xe4:";
  Edit1.text = "0";
  Edit1.max_length = 5;
  Edit2.text = "50";
  Edit2.max_length = 4;
  xb5 = make_button("Hae myym\xe4tt\xe4 j\xe4\xe4neit\xe4");
  XiButton4 = make_button("Hae \"katsottu\" laskurit");
  haekuvat.caption = "Hae kuvat";
  haekuvat.checked = true;
  haekuvat.enabled = false;
  jarjestys_label.caption = "Listan j\xe4rjestys";
  for (const OrderItem& o : order_items) jarjestys.items.emplace_back(o.text);
  // Item 1 is the second entry, the date in descending order.
  jarjestys.item_index = 1;
  XiButton1 = make_button("Muokkaa kohdetta");
  XiButton2 = make_button("Muokkaa valittuja kohteita");
  XiButton9 = make_button("Muokkaa valittujen hintoja");
  Label26.caption = "Poista automaattisessa uusinnassa olevat (AU)";
  Label26.font_color = rgb(0, 0, 255);

  xb1 = make_button("Avaa lista");
  xb2 = make_button("Tallenna lista");
  xb3 = make_button("Tyhjenn\xe4 lista");

  progress.visible = false;
  pysayta = make_button("Pys\xe4yt\xe4");

  // The price change panel stays hidden until it is opened.
  alennus.visible = false;
  alennus.caption = "Muuta hintoja";
  muutostyyppi.items = {"Alennus", "Korotus"};
  muutostyyppi.item_index = 0;
  ap_label.caption = "Hintojen";
  ap.text = "1.0";
  ap_unit.caption = "%";
  amin_label.caption = "Kuitenkin v\xe4hint\xe4\xe4n:";
  amax_label.caption = "Enint\xe4\xe4n:";
  ale.caption = "Myyntisana";
  Combobox_ale.items = {"Lis\xe4\xe4 otsikoihin", "Poista otsikoista"};
  Combobox_ale.item_index = 0;
  Edit3.text = "ALE!";
  XiButton7 = make_button("Muuta valittuihin kohteisiin");
  XiButton8 = make_button("Peruuta");

  Muokkaakohdetta1 = make_item("Muokkaa kohdetta", "Ctrl+E");
  Poistakohde1 = make_item("Poista kohde", "Del");
  Etsi1 = make_item("Etsi hakusanalla", "Ctrl+F");
  Etsiseuraava1 = make_item("Etsi seuraava..", "F3");
  init_timing();
  app.note_created("TForm5");
}

bool TForm5::FormCloseQuery() {
  if (!busy) return true;
  // A run is inside its request: it stops at its next check, and the window closes then.
  if (app().dialogs().message("Keskeytet\xe4\xe4nk\xf6 k\xe4ynniss\xe4 oleva haku?",
                              DialogButtons::YesNo) == DialogResult::Yes)
    app().stop_flag = true;
  // Closing is refused while busy, even after Yes.
  return false;
}

void TForm5::FormClose() {
  app().stop_flag = true;
  // Closing stops any run and enables the main window again.
  app().form1().enabled = true;
}

void TForm5::begin_busy(const std::string& title, int maximum) {
  // The stop flag is cleared first, so an earlier press of the stop button cannot end the new run.
  app().stop_flag = false;
  busy = true;
  hourglass = true;
  XiPanel1.enabled = XiPanel2.enabled = false;
  // The price change panel is hidden so it cannot be used during the run.
  alennus.visible = false;
  progress.caption = title;
  progress.visible = true;
  ProgressBar1.min = 0;
  ProgressBar1.max = maximum;
  ProgressBar1.position = 0;
  pysayta.enabled = true;
}

void TForm5::end_busy() {
  progress.visible = false;
  ProgressBar1.text.clear();
  hourglass = false;
  XiPanel1.enabled = XiPanel2.enabled = true;
  // busy is cleared last, after the panels are enabled again.
  busy = false;
}

void TForm5::pysaytaClick() {
  // Stays enabled: a press lost to a sign-in renewal can be repeated.
  app().stop_flag = true;
}

int TForm5::row_of(const std::string& id) const {
  // 0 means not found. Row 0 is the header, so it is never a data row.
  if (id.empty()) return 0;
  for (int r = 1; r < sg.row_count(); ++r)
    if (sg.cell(col::Kohde, r) == id) return r;
  return 0;
}

void TForm5::select_rows_2_then_1() {
  // Ends with row 1 selected. Row 2 is selected first only when the grid has one.
  if (sg.row_count() > 2) sgSelectCell(sg.current_col, 2);
  sgSelectCell(sg.current_col, 1);
}

void TForm5::show_count_column() { sg.set_col_width(col::Katsottu, 44); }

// ---- list files ----

bool TForm5::ask_unsaved_results() {
  // Returns true when the caller may go on. Nothing is asked when no results are pending or the
  // list is empty.
  if (!results_unsaved || !onkolistassakohteita(sg)) return true;
  const DialogResult r = app().dialogs().message(
      "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?", DialogButtons::YesNoCancel);
  if (r == DialogResult::Cancel) return false;
  if (r == DialogResult::No) {
    settle_runs();  // let go: the relistings' results go with the list
    return true;
  }
  // Only a list file written keeps the results: a cancelled or failed save, or one as CSV,
  // leaves the list in the window.
  xb2Click();
  return !results_unsaved;
}

void TForm5::xb1Click() {
  if (busy) return;
  App& a = app();
  FileDialogRequest request;
  request.filter = "Sulkeutuneet|*.vkl";
  request.default_ext = "vkl";
  if (!closed_list_file_name.empty()) {
    request.initial_dir = closed_list_file_folder;
    request.file_name = closed_list_file_name;
  } else {
    request.initial_dir = a.data_folder + "kohdelistat";
  }
  const FileDialogAnswer answer = a.dialogs().open_file(request);
  if (!answer.accepted) return;
  if (!file_exists(answer.file_name)) {
    a.dialogs().show_message("Tiedostoa ei l\xf6ytynyt!");
    return;
  }
  // Read first: a refused file leaves the list as it was.
  Grid loaded(col::Count, 2);
  setup_listing_grid(loaded);
  bool book_import = false;
  std::string error;
  if (!load_list_file(loaded, answer.file_name, book_import, error)) {
    a.dialogs().show_message(error);
    return;
  }
  if (!ask_unsaved_results()) return;
  // Clearing the flag before xb3Click keeps it from asking a second time.
  results_unsaved = false;
  xb3Click();
  // At least two rows keep one empty data row under the header.
  sg.set_row_count(std::max(2, loaded.row_count()));
  for (int r = 1; r < loaded.row_count(); ++r)
    for (int c = 1; c < col::Count; ++c) sg.set_cell(c, r, loaded.cell(c, r));
  // The name is set after xb3Click, because xb3Click clears it.
  closed_list_file_name = answer.file_name;
  closed_list_file_folder = folder_of(answer.file_name);
  // Relistings the list does not show yet (the program stopped before it was saved).
  if (restore_from_journal() > 0) results_unsaved = true;
  select_rows_2_then_1();
  // The counts column is shown only when the first row has a count.
  if (!sg.cell(col::Katsottu, 1).empty()) show_count_column();
}

void TForm5::xb2Click() {
  if (busy) return;
  App& a = app();
  if (!onkolistassakohteita(sg)) {
    a.dialogs().show_message(empty_list);
    return;
  }
  a.dialogs().show_message(
      "Huom. Listan kohteiden ilmoittaminen ei onnistu,\r\rjos kohteet ovat poistuneet Tuvorasta "
      "(n. 2,5kk)\r\rKohdelistan voi kuitenkin avata uusien ilmoitusten puolella.");
  FileDialogRequest request;
  request.filter = "Sulkeutuneet|*.vkl|Comma-separated values (*.csv)|*.csv";
  request.filter_index = 1;
  request.default_ext = "vkl";
  if (!closed_list_file_name.empty()) {
    // Both extensions are removed so that the dialog adds the one of the chosen filter.
    request.file_name =
        remove_ignore_case(remove_ignore_case(closed_list_file_name, ".csv"), ".vkl");
    request.initial_dir = closed_list_file_folder;
  } else {
    request.initial_dir = a.data_folder + "kohdelistat";
  }
  const FileDialogAnswer answer = a.dialogs().save_file(request);
  if (!answer.accepted || answer.file_name.empty()) return;
  // Filter 2 is CSV. A CSV file cannot be opened again here, so it leaves results_unsaved as it
  // was.
  const bool csv = answer.filter_index == 2;
  if (csv && a.dialogs().message("Jos tallentat CSV-muodossa, niin \r\rlistaa ei voi avata "
                                 "sulkeutuneissa!",
                                 DialogButtons::OkCancel) != DialogResult::Ok)
    return;
  const std::string& name = answer.file_name;
  if (file_exists(name) && a.dialogs().message("Tiedosto on jo olemassa!\r\rKorvataanko " + name,
                                               DialogButtons::YesNoCancel) != DialogResult::Yes)
    return;
  if (!(csv ? SaveToCSV(sg, name) : SimplSaveToFile(sg, name))) {
    a.dialogs().show_message("Tiedostoa " + name + " ei voi luoda.");
    return;
  }
  closed_list_file_name = name;
  closed_list_file_folder = folder_of(name);
  if (!csv) results_unsaved = false;
  // The saved list keeps the relistings now; the journal lets them go.
  if (!results_unsaved) settle_runs();
}

void TForm5::xb3Click() {
  if (busy) return;
  // "Tyhjennä lista" itself asks; opening a list has asked already.
  if (!ask_unsaved_results()) return;
  // Column 0 is cleared as well, and the header row is kept.
  for (int r = 1; r < sg.row_count(); ++r)
    for (int c = 0; c < sg.col_count(); ++c) sg.set_cell(c, r, std::string());
  sg.set_row_count(2);
  sg.set_col_width(col::Katsottu, -1);
  closed_list_file_name.clear();
  results_unsaved = false;
}

// ---- order ----

void TForm5::SortGrid(int column, bool ascending) {
  ::SortGrid(sg, column, ascending, app().form1().marketplace_month());
}

void TForm5::jarjestysChange() {
  if (busy) return;
  const int i = jarjestys.item_index;
  // item_index can be -1 or out of the table's range, and then no sort is done.
  if (i >= 0 && i < static_cast<int>(std::size(order_items)))
    SortGrid(order_items[i].column, order_items[i].ascending);
  // Unless the selection is in Valitse, it passes through Kohde and Title on the current row and
  // returns to the column it was in.
  if (sg.current_col != col::Valitse) {
    const int former = sg.current_col;
    sgSelectCell(col::Kohde, sg.current_row);
    sgSelectCell(col::Title, sg.current_row);
    sgSelectCell(former, sg.current_row);
  }
}

// Calls the free function of closed_listings.h with the same price.
double TForm5::default_minimikorotus(double price) { return ::default_minimikorotus(price); }
