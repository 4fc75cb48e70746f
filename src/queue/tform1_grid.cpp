// The main window's work on the queue grid: marking, editing in place, copying, pasting,
// deleting, searching, sorting, and the buttons that open the work windows.
#include "app/app.h"
#include "bulk/tform11.h"
#include "listing/sort_grid.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "sales/tform10.h"
#include "sales/tform8.h"
#include "util/datetime.h"

namespace {
// These columns are the only ones edited in place: sgSelectCell turns editing on just for them,
// and sgCanEdit also requires them.
bool editable_column(int c) {
  return c == col::Title || c == col::Kpl || c == col::Tyyli || c == col::Lahtohinta ||
         c == col::Korotus || c == col::OstaHeti || c == col::Kunto || c == col::Kulut;
}

// Replaces only the first "%s"; a text without one comes back unchanged.
std::string replace_s(std::string text, const std::string& value) {
  auto pos = text.find("%s");
  if (pos != std::string::npos) text.replace(pos, 2, value);
  return text;
}

const char* const nothing_marked = "Yht\xe4\xe4n kohdetta ei ole valittu..";
}  // namespace

// These set only captions and shortcut labels; the keys reach the actions through sgKeyDown.
void TForm1::init_popup() {
  auto set = [](MenuItem& m, const char* caption, const char* shortcut) {
    m.caption = caption;
    m.shortcut = shortcut;
  };
  set(pMuokkaa, "Muokkaa kohdetta", "Ctrl+E");
  set(pKopioi, "Kopioi t\xe4m\xe4 kohde", "Ctrl+C");
  set(pKopioivalitut, "Kopioi valitut kohteet", "");
  set(pLiita, "Liit\xe4..", "Ctrl+V");
  set(pPoista, "Poista t\xe4m\xe4 kohde", "Ctrl+X");
  set(pPoistavalitut, "Poista valitut kohteet", "");
  set(pEtsi, "Etsi hakusanalla", "Ctrl+F");
  set(pEtsiseuraava, "Etsi seuraava..", "F3");
}

// True for a data row (row 0 is the header) with a title; editing, copying and deleting one row
// need this.
bool TForm1::current_row_has_title() const {
  return sg.current_row >= 1 && sg.current_row < sg.row_count() &&
         !sg.cell(col::Title, sg.current_row).empty();
}

// Uses the month recorded at sign-in when it is positive, otherwise the month of the program
// clock, so the closing-time sort also works before signing in.
int TForm1::marketplace_month() const {
  const App& a = app();
  return a.marketplace_month > 0 ? a.marketplace_month : month_of(a.program_clock.GetDT());
}

// While a run works on the rows, their cells stay as the run found them: it finds its row
// again by them.
bool TForm1::sgCanEdit(int c, int r) const { return !run_active && r >= 1 && editable_column(c); }

void TForm1::sgSelectCell(int c, int r) {
  // During a run no cell goes into in-place editing.
  if (run_active) {
    sg.editing = false;
  } else if (onkolistassakohteita(sg)) {
    // Values left by the previous in-place edit are checked before the cursor moves, and the edit
    // memory is cleared so each edit is checked once.
    tarkista_taulukon_arvot(sg, edit_memory);
    edit_memory.clear();
    sg.editing = editable_column(c);
    // While a button is held in the mark column, each titled row the cursor reaches takes
    // drag_mark, the value of the first click. A protected row takes only the empty mark.
    if (mouse_down != MouseButton::None && c == col::Valitse && r >= 1 &&
        !sg.cell(col::Title, r).empty()) {
      if (!is_protected_state(sg.cell(col::Tila, r)) || drag_mark.empty())
        sg.set_cell(col::Valitse, r, drag_mark);
    }
  }
  // The cursor moves in every case, also during a run.
  sg.current_col = c;
  sg.current_row = r;
}

// One row takes a mark value: rows without a title never; published rows ("OK",
// "Lukuvirhe", "AU...") only with the right button or when the value unmarks.
void TForm1::apply_mark(int r, const std::string& value, MouseButton button) {
  if (run_active) return;  // the run reads and clears the marks itself
  if (sg.cell(col::Title, r).empty()) return;
  if (is_protected_state(sg.cell(col::Tila, r)) && button != MouseButton::Right && !value.empty())
    return;
  sg.set_cell(col::Valitse, r, value);
}

void TForm1::sgMouseDown(int c, int r, MouseButton button, bool shift) {
  mouse_down = button;
  // A header click on a sortable column toggles jarjestys between that column's two entries. On
  // the title header, index 3 becomes 4, and any other index becomes 3.
  if (r == 0 && XiPanel1.enabled) {
    struct Pair {
      int column, first, second;
    };
    static const Pair pairs[] = {{col::Osasto, 1, 2},
                                 {col::Title, 3, 4},
                                 {col::Lahtohinta, 6, 5},
                                 {col::OstaHeti, 8, 7},
                                 {col::Kpl, 10, 9}};
    for (const Pair& p : pairs)
      if (c == p.column) {
        jarjestys.item_index = jarjestys.item_index == p.first ? p.second : p.first;
        jarjestysChange();
        return;
      }
  }
  if (c == col::Valitse) {
    if (r == 0) {
      // Row 1 alone decides: if it is marked, every row is unmarked directly. Otherwise each row
      // goes through apply_mark, which skips rows without a title and, unless the right button is
      // used, protected rows.
      const std::string value = sg.cell(col::Valitse, 1) != "x" ? "x" : "";
      for (int row = 1; row < sg.row_count(); ++row) {
        if (value.empty())
          sg.set_cell(col::Valitse, row, "");
        else
          apply_mark(row, value, button);
      }
      return;
    }
    if (r < 1 || r >= sg.row_count()) return;
    // A left click on an unmarked "OK" row only explains that the right button is needed. It also
    // drops the held button, so no drag marking follows.
    if (button == MouseButton::Left && sg.cell(col::Valitse, r).empty() &&
        sg.cell(col::Tila, r) == "OK") {
      mouse_down = MouseButton::None;
      app().dialogs().show_message("Kun kohteen tila on " + sg.cell(col::Tila, r) + ", niin" +
                                   "\r\n\r\n" + "voi valita hiiren oikealla napilla!");
      return;
    }
    const std::string value = sg.cell(col::Valitse, r) != "x" ? "x" : "";
    // Cells that the held button reaches later take this value in sgSelectCell.
    drag_mark = value;
    apply_mark(r, value, button);
    // Shift gives the same value to every titled row whose Sulkeutunut cell starts with the same
    // five characters. Here, without the right button, only "OK" and "Lukuvirhe" rows are skipped,
    // also when the value unmarks.
    if (shift) {
      const std::string day = sg.cell(col::Sulkeutunut, r).substr(0, 5);
      for (int row = 1; row < sg.row_count(); ++row) {
        if (row == r || sg.cell(col::Title, row).empty()) continue;
        if (sg.cell(col::Sulkeutunut, row).substr(0, 5) != day) continue;
        const std::string& tila = sg.cell(col::Tila, row);
        if ((tila == "OK" || tila == "Lukuvirhe") && button != MouseButton::Right) continue;
        sg.set_cell(col::Valitse, row, value);
      }
    }
    return;
  }
  if (button == MouseButton::Right) {
    // The menu's enabled states are set before the view opens it at the pointer.
    PopupMenu1Popup();
    popup_requested = true;
    // The pop-up takes the mouse: its release never comes back to the grid, and a button
    // still counted as held would let the arrow keys mark rows.
    mouse_down = MouseButton::None;
  }
}

void TForm1::sgMouseUp() { mouse_down = MouseButton::None; }

bool TForm1::sgDblClick(int c, int r) {
  // Only a title cell whose UusiId has more than three characters opens a page; otherwise the
  // double click is left to the grid.
  if (c != col::Title || r < 1 || sg.cell(col::UusiId, r).size() <= 3) return false;
  app().avaalinkki(app().deployment().www_base + "kohteet/" + sg.cell(col::UusiId, r));
  return true;
}

void TForm1::sgStartEdit(int c, int r) { edit_memory.start_edit(sg, c, r); }

void TForm1::sgSetEditText(int c, int r, const std::string& text) {
  // An unchanged text does not mark the list as modified.
  if (sg.cell(c, r) == text) return;
  sg.set_cell(c, r, text);
  list_modified = true;
}

void TForm1::sgRowMoved(int from, int to) {
  if (run_active) return;
  // Row 0 is the header: it is never moved, and no row is moved onto it.
  if (from < 1 || to < 1 || from == to) return;
  sg.move_row(from, to);
  sg.current_row = to;
  // The order is the publishing order: a moved row is a change worth saving.
  list_modified = true;
}

void TForm1::sgKeyDown(GridKey key) {
  switch (key) {
    case GridKey::Delete:
    case GridKey::CtrlX:
      Poistatamakohde();
      break;
    case GridKey::F3:
      Etsiseuraava();
      break;
    case GridKey::CtrlC:
      Kopioitamakohde();
      break;
    case GridKey::CtrlV:
      Liita();
      break;
    case GridKey::CtrlF:
      Etsihakusanalla();
      break;
    case GridKey::CtrlE:
      XiButton2Click();
      break;
  }
}

void TForm1::PopupMenu1Popup() {
  const bool title = current_row_has_title();
  pMuokkaa.enabled = pKopioi.enabled = pPoista.enabled = title;
  // Pasting needs copied rows and a data row under the cursor, since the rows go in below it.
  pLiita.enabled = !RowClipboard.empty() && sg.current_row >= 1 && sg.current_row < sg.row_count();
}

void TForm1::Kopioitamakohde() {
  if (!current_row_has_title()) return;
  const auto& row = sg.row(sg.current_row);
  // Column 0 is left out; Liita writes the stored values back from column 1.
  RowClipboard = {std::vector<std::string>(row.begin() + 1, row.end())};
}

void TForm1::Kopioivalitut() {
  // With nothing marked, the earlier clipboard stays as it was.
  if (valittujakohteita(sg, col::Valitse) == 0) {
    app().dialogs().show_message(nothing_marked);
    return;
  }
  RowClipboard.clear();
  for (int r = 1; r < sg.row_count(); ++r)
    if (sg.cell(col::Valitse, r) == "x") {
      const auto& row = sg.row(r);
      RowClipboard.emplace_back(row.begin() + 1, row.end());
    }
}

void TForm1::Liita() {
  if (run_active) return;
  const int r = sg.current_row;
  if (RowClipboard.empty() || r < 1 || r >= sg.row_count()) return;
  for (std::size_t i = 0; i < RowClipboard.size(); ++i) {
    const int at = r + static_cast<int>(i);
    // The code fills row at+1 after AddRow(sg, at), so each copy goes below the previous one:
    // three copies pasted at row 5 land in rows 6, 7 and 8.
    AddRow(sg, at);
    auto& target = sg.row(at + 1);
    // Only as many columns are copied as both rows have; any further columns keep what AddRow gave
    // them.
    for (std::size_t c = 1; c < target.size() && c - 1 < RowClipboard[i].size(); ++c)
      target[c] = RowClipboard[i][c - 1];
    // A copy is a listing not yet published: the original's state and number stay with it.
    target[col::Tila].clear();
    target[col::UusiId].clear();
  }
  sg.current_row = r + 1;
  // The cursor ends on the first pasted row. If the row pasted under had no title, it is removed
  // and that first pasted row moves up into r.
  if (sg.cell(col::Title, r).empty()) {
    // The empty row of an empty queue: the pasted rows take its place.
    DeleteRow(sg, r);
    sg.current_row = r;
  }
  list_modified = true;
  // The sort choice goes back to index 0, since the rows no longer follow the chosen order.
  jarjestys.item_index = 0;
}

void TForm1::Poistatamakohde() {
  if (run_active) return;
  if (!current_row_has_title()) return;
  const int r = sg.current_row;
  // The title is shown in the question so the user can see which row goes.
  if (app().dialogs().message(replace_s("Poista kohde listasta:\r\r%s", sg.cell(col::Title, r)),
                              DialogButtons::YesNo) != DialogResult::Yes)
    return;
  DeleteRow(sg, r);
  // Keeps the cursor inside the grid when the last row was deleted.
  if (sg.current_row >= sg.row_count()) sg.current_row = sg.row_count() - 1;
  list_modified = true;
}

void TForm1::Poistavalitut() {
  if (run_active) return;
  // n is the count shown in the question, for example "Poistetaan listasta 3 kohdetta?".
  const int n = valittujakohteita(sg, col::Valitse);
  if (n == 0) {
    app().dialogs().show_message(nothing_marked);
    return;
  }
  if (app().dialogs().message(replace_s("Poistetaan listasta %s kohdetta?", std::to_string(n)),
                              DialogButtons::YesNo) != DialogResult::Yes)
    return;
  DeleteMarkedRows(sg, col::Valitse);
  if (sg.current_row >= sg.row_count()) sg.current_row = sg.row_count() - 1;
}

void TForm1::Etsihakusanalla() { Etsi_tekstia(app().dialogs(), sg, 0, col::Title, search); }

void TForm1::Etsiseuraava() { search_next(app().dialogs(), sg, col::Title, search); }

void TForm1::jarjestysChange() {
  if (run_active) return;
  SortChoice choice = sort_choice(jarjestys.item_index);
  // A choice with a negative column leaves the order as it is.
  if (choice.column >= 0) SortGrid(sg, choice.column, choice.ascending, marketplace_month());
  // Reselecting sets the edit state for the cell now under the cursor. It is skipped in the mark
  // column, where sgSelectCell would set a mark while a button is held.
  if (sg.current_col != col::Valitse) sgSelectCell(sg.current_col, sg.current_row);
}

void TForm1::open_work_window(Form& window) {
  // The stop flag is cleared and the queue window disabled before the work window shows.
  app().stop_flag = false;
  enabled = false;
  window.Show();
}

// "Muokkaa valittuja kohteita"
void TForm1::XiButton6Click() {
  // Bulk editing opens only when at least one row is marked.
  if (valittujakohteita(sg, col::Valitse) == 0) {
    app().dialogs().show_message(nothing_marked);
    return;
  }
  app().form11().naytalomake(TForm11::Caller::queue);
}

void TForm1::uusiminenClick() {
  open_work_window(app().form5());
  app().form5().BringToFront();
}

void TForm1::AvoimetkohteetClick() { open_work_window(app().form9()); }
void TForm1::MyydytkohteetClick() { open_work_window(app().form8()); }
void TForm1::palautteetClick() { open_work_window(app().form10()); }
