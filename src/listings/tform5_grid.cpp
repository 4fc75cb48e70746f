// The closed listings grid: marking, keys, in-place editing, drawing, the price change
// and removing rows.
#include "app/app.h"
#include "bulk/tform11.h"
#include "listings/closed_listings.h"
#include "listings/tform5.h"
#include "queue/tform1.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// Only these eight columns can be edited in place: sgCanEdit and sgSelectCell both ask here, so a
// column added to this list becomes editable in both places.
bool editable_column(int c) {
  return c == col::OstaHeti || c == col::Lahtohinta || c == col::Tyyli || c == col::Korotus ||
         c == col::Kpl || c == col::Kulut || c == col::Kunto || c == col::Title;
}

// Shared by XiButton2Click and XiButton9Click when there is nothing to work on.
const char* const nothing_marked = "Yht\xe4\xe4n kohdetta ei ole valittu..";

// Header columns that sort, with the two order items each toggles between.
struct SortPair {
  int column, first, second;
};
constexpr SortPair sort_pairs[] = {
    {col::Title, 2, 3}, {col::Sulkeutunut, 1, 0}, {col::OstaHeti, 7, 6},   {col::Lahtohinta, 5, 4},
    {col::Kulut, 9, 8}, {col::Kunto, 11, 10},     {col::Katsottu, 13, 12}, {col::Kpl, 15, 14},
};

// A panel field with "," as "." and the value checked against [low, high]; `invalid`
// replaces a negative or non-numeric value.
void limit_field(Edit& field, double low, const char* low_text, double high, const char* high_text,
                 const std::string& invalid) {
  // Only the first comma is turned into a point, so "1,5" becomes "1.5".
  if (auto comma = field.text.find(','); comma != std::string::npos) field.text[comma] = '.';
  const double v = desimaaliluvuksi(field.text);
  // The negative check comes first. For amax, with limits 0.1 and 5: "7" becomes "5.00", "0.05"
  // becomes "0.10", and "-1" takes amin's text.
  if (v < 0)
    field.text = invalid;
  else if (v < low)
    field.text = low_text;
  else if (v > high)
    field.text = high_text;
}
}  // namespace

// False on the header row, on a cursor outside the rows, and on a row with no listing number.
bool TForm5::current_data_row() const {
  return sg.current_row >= 1 && sg.current_row < sg.row_count() &&
         !sg.cell(col::Kohde, sg.current_row).empty();
}

// ---- marking ----

void TForm5::sgMouseDown(int c, int r, MouseButton button, bool shift) {
  // Set on every press and cleared by sgMouseUp. While it is set, sgSelectCell copies mark_value
  // into each Valitse cell the pointer drags over.
  mouse_marking = true;
  // A header click on a column that sorts does nothing else. A click on any other header cell goes
  // on to the Valitse and menu handling below.
  if (r == 0 && XiPanel1.enabled && !busy) {
    for (const SortPair& p : sort_pairs)
      if (c == p.column) {
        jarjestys.item_index = jarjestys.item_index == p.first ? p.second : p.first;
        jarjestysChange();
        return;
      }
  }
  if (c == col::Valitse && !busy) {
    const bool right = button == MouseButton::Right;
    if (r == 0) {
      // Row 1 decides for the whole column: if it is unmarked, every row is marked, otherwise
      // every row is cleared. Rows in a protected state are marked only with the right button, but
      // they are always cleared.
      const std::string value = sg.cell(col::Valitse, 1) != "x" ? "x" : "";
      for (int row = 1; row < sg.row_count(); ++row) {
        if (sg.cell(col::Kohde, row).empty()) continue;
        if (value.empty() || !is_protected_state(sg.cell(col::Tila, row)) || right)
          sg.set_cell(col::Valitse, row, value);
      }
      return;
    }
    if (r < 1 || r >= sg.row_count()) return;
    const std::string& tila = sg.cell(col::Tila, r);
    // A left click that would mark an unmarked row whose state is "OK" or contains "AU" is refused
    // with a hint, and drag marking stops until the next press.
    if (button == MouseButton::Left && sg.cell(col::Valitse, r).empty() &&
        (tila == "OK" || tila.find("AU") != std::string::npos)) {
      mouse_marking = false;
      app().dialogs().show_message("Kun kohteen tila on " + tila + ", niin" + "\r\n\r\n" +
                                   "voi valita hiiren oikealla napilla!");
      return;
    }
    // The new value flips this row's mark, and it is kept for the drag and the shift range that
    // follow.
    mark_value = sg.cell(col::Valitse, r) != "x" ? "x" : "";
    if (!sg.cell(col::Title, r).empty() &&
        (!is_protected_state(tila) || right || mark_value.empty()))
      sg.set_cell(col::Valitse, r, mark_value);
    // Shift applies the same value to every row whose Sulkeutunut text has the same first five
    // characters. Protected rows are skipped unless the right button was used.
    if (shift) {
      const std::string day = sg.cell(col::Sulkeutunut, r).substr(0, 5);
      for (int row = 1; row < sg.row_count(); ++row) {
        if (sg.cell(col::Kohde, row).empty()) continue;
        if (sg.cell(col::Sulkeutunut, row).substr(0, 5) != day) continue;
        if (is_protected_state(sg.cell(col::Tila, row)) && !right) continue;
        sg.set_cell(col::Valitse, row, mark_value);
      }
    }
    return;
  }
  // A right click outside the Valitse column first sets which menu items are enabled; the view
  // then opens the menu.
  if (button == MouseButton::Right) {
    PopupMenu1Popup();
    popup_requested = true;
  }
}

void TForm5::sgSelectCell(int c, int r) {
  // During a run the rows stay as it found them: no normalising, editing or drag marks.
  if (busy) sg.editing = false;
  if (onkolistassakohteita(sg) && !busy) {
    EditMemory& memory = app().form1().edit_memory;
    // Before another cell becomes current, the grid values are checked against form1's edit
    // memory, and the memory is then emptied for the next edit.
    tarkista_taulukon_arvot(sg, memory);
    memory.clear();
    sg.editing = editable_column(c) && !busy;
    // Dragging can clear a protected row but never marks one, whichever button is held.
    if (mouse_marking && c == col::Valitse && r >= 1 && r < sg.row_count() && !busy &&
        !sg.cell(col::Title, r).empty() &&
        (!is_protected_state(sg.cell(col::Tila, r)) || mark_value.empty()))
      sg.set_cell(col::Valitse, r, mark_value);
  }
  // The current cell moves even during a run, so the cursor still follows the user.
  sg.current_col = c;
  sg.current_row = r;
}

void TForm5::sgMouseUp() { mouse_marking = false; }

// Hands the cell about to be edited to form1's edit memory, which sgSelectCell checks and empties
// when the cursor leaves.
void TForm5::sgGetEditText(int c, int r) { app().form1().edit_memory.start_edit(sg, c, r); }

bool TForm5::sgCanEdit(int c, int r) const { return r >= 1 && editable_column(c) && !busy; }

void TForm5::sgKeyDown(GridKey key) {
  switch (key) {
    case GridKey::Delete:
      Poistarivi1Click();
      break;
    case GridKey::Space: {
      // The same protection as a left click: a relisted or automatically relisted row is
      // marked only with the right button.
      const int r = sg.current_row;
      if (busy || !current_data_row()) break;
      // Clearing a mark works on any row; marking needs a title and a state that is not protected.
      if (sg.cell(col::Valitse, r) == "x")
        sg.set_cell(col::Valitse, r, "");
      else if (!sg.cell(col::Title, r).empty() && !is_protected_state(sg.cell(col::Tila, r)))
        sg.set_cell(col::Valitse, r, "x");
      break;
    }
    case GridKey::F3:
      search_next(app().dialogs(), sg, col::Title, search);
      break;
    case GridKey::CtrlF:
      Etsi_tekstia(app().dialogs(), sg, 0, col::Title, search);
      break;
    case GridKey::CtrlE:
      XiButton1Click();
      break;
  }
}

// Opens the page of the new listing number (UusiId), not of the old Kohde. It returns false when
// there is none, so the double click does nothing here.
bool TForm5::sgDblClick(int c, int r) {
  if (c != col::Title || r < 1) return false;
  const std::string& id = sg.cell(col::UusiId, r);
  if (!validitemid(id)) return false;
  app().avaalinkki(app().deployment().www_base + "kohteet/" + id);
  return true;
}

CellStyle TForm5::sgDrawCell(int c, int r) const {
  CellStyle s;
  const bool titled = r >= 1 && !sg.cell(col::Title, r).empty();
  // The header has its own colour. The current cell is highlighted only on titled rows, and the
  // other rows alternate by odd or even row number.
  if (r == 0)
    s.background = rgb(162, 179, 203);
  else if (c == sg.current_col && r == sg.current_row && titled)
    s.background = rgb(166, 202, 240);
  else
    s.background = r % 2 == 1 ? rgb(236, 244, 255) : rgb(254, 254, 254);
  const std::string& text = sg.cell(c, r);
  if (r >= 1 && c == col::Valitse) {
    s.font_color = clGreen;
    s.bold = true;
  }
  // The row the relisting run works on: its interim "Virhe!" is not a failure yet.
  const bool in_flight =
      r >= 1 && c == col::Tila && busy && r == relisting_row && (text.empty() || text == "Virhe!");
  if (in_flight) {
    s.font_color = rgb(0x00, 0x50, 0xC0);
    s.bold = true;
    s.text = "Ilmoitetaan..";
    return s;
  }
  if (r >= 1 && c == col::Tila) {
    if (text == "OK" || text.starts_with("AU"))
      s.font_color = clGreen;
    else if (text == "Virhe!" || text == "Osasto virhe!" || text == "Kuva virhe!" ||
             text == "Lukuvirhe")
      s.font_color = clRed;
  }
  // Numbers come from the grid position, so they stay 1, 2, 3... after sorting, and rows without a
  // title show none.
  if (c == col::Nro) {
    s.text = r == 0 ? text : titled ? std::to_string(r) : std::string();
  } else if (c == col::Kunto) {
    s.text = text == "0" ? std::string() : text;
  } else if (c == col::Image) {
    // A slot list of two or more characters is shown as "1" when the first picture's file is
    // found, and as blank otherwise.
    if (r == 0) {
      s.text = "Kuvia";
    } else if (text.size() > 1) {
      // The first picture of the list tells whether the row has its pictures.
      const App& a = app();
      const bool found = !palautakuvatiedosto(a.data_folder + "ilmoitustenkuvat",
                                              split_slots(text)[0], a.data_folder)
                              .empty();
      s.text = found ? "1" : "";
    }
  } else {
    s.text = text;
  }
  return s;
}

// ---- menu, rows ----

void TForm5::PopupMenu1Popup() {
  // Editing stays off for "Lukuvirhe" rows, the same rule XiButton1Click keeps.
  const bool row = current_data_row() && !busy;
  Muokkaakohdetta1.enabled = row && sg.cell(col::Tila, sg.current_row) != "Lukuvirhe";
  Poistakohde1.enabled = row;
}

void TForm5::Poistarivi1Click() {
  if (busy || !current_data_row()) return;
  DeleteRow(sg, sg.current_row);
  // Deleting the last row would leave the cursor past the end, so it is pulled back onto the new
  // last row.
  if (sg.current_row >= sg.row_count()) sg.current_row = sg.row_count() - 1;
}

void TForm5::Label26Click() {
  if (busy) return;
  int n = 0;
  // The loop runs bottom-up so that deleting a row never shifts rows it has not visited yet. Any
  // state containing "AU" counts.
  for (int r = sg.row_count() - 1; r >= 1; --r)
    if (sg.cell(col::Tila, r).find("AU") != std::string::npos) {
      DeleteRow(sg, r);
      ++n;
    }
  if (sg.current_row >= sg.row_count()) sg.current_row = sg.row_count() - 1;
  if (n > 0)
    app().dialogs().show_message("Listasta poistettiin " + std::to_string(n) + " kpl" + "\r\n\r\n" +
                                 "automaattisessa uusinnassa olevaa.");
  else
    app().dialogs().show_message(
        "Yht\xe4\xe4n automaattisessa uusinnassa olevaa kohdetta ei l\xf6ytynyt.");
}

// "Muokkaa valittuja kohteita"
void TForm5::XiButton2Click() {
  if (busy) return;
  if (valittujakohteita(sg, col::Valitse) == 0) {
    app().dialogs().show_message(nothing_marked);
    return;
  }
  // The price panel is hidden so that only the bulk editor of form11 is open.
  alennus.visible = false;
  app().form11().naytalomake(TForm11::Caller::closed);
}

// ---- price change ----

// "Muokkaa valittujen hintoja"
void TForm5::XiButton9Click() {
  if (busy) return;
  // A result below 1 counts as nothing marked. form11 is hidden before the panel is shown, so the
  // two never show together.
  if (tarkista_taulukon_arvot(sg, app().form1().edit_memory) < 1) {
    app().dialogs().show_message(nothing_marked);
    return;
  }
  app().form11().Hide();
  alennus.visible = true;
}

void TForm5::validate() {
  {
    // The percentage has no lower limit other than zero: a negative value becomes "1.0" and
    // anything above 50 becomes "50.00".
    if (auto comma = ap.text.find(','); comma != std::string::npos) ap.text[comma] = '.';
    const double v = desimaaliluvuksi(ap.text);
    if (v < 0)
      ap.text = "1.0";
    else if (v > 50)
      ap.text = "50.00";
  }
  if (!amin.text.empty()) limit_field(amin, 0.1, "0.10", 5, "5.00", "");
  if (!amax.text.empty()) limit_field(amax, 0.1, "0.10", 5, "5.00", amin.text);
  // Compared as text: with amin "0.50" and amax "0.20", amax becomes "0.50".
  if (!amin.text.empty() && !amax.text.empty() && amin.text > amax.text) amax.text = amin.text;
  // A sale text shorter than three characters is dropped together with the ale box, so
  // muuta_hintoja leaves titles alone. The message shows even when ale was not checked.
  if (Edit3.text.size() < 3) {
    Edit3.text.clear();
    ale.checked = false;
    app().dialogs().show_message("Teksti on oltava v\xe4hint\xe4\xe4n 3 merkki\xe4");
  }
}

// "Muuta valittuihin kohteisiin"
void TForm5::XiButton7Click() {
  if (busy) return;
  validate();
  alennus.visible = false;
  // validate runs first, so muuta_hintoja reads only values that are within limits. The count
  // shown is of marked rows, including rows whose title could not take the text.
  const int n = muuta_hintoja();
  app().dialogs().show_message("Muutettu " + std::to_string(n) + " kohteeseen!");
}

// "Peruuta"
void TForm5::XiButton8Click() { alennus.visible = false; }

int TForm5::muuta_hintoja() {
  // Item 0 gives +1 and the other item gives -1. An empty limit is passed to changed_price as -1.
  const int sign = muutostyyppi.item_index == 0 ? 1 : -1;
  const double percent = desimaaliluvuksi(ap.text);
  const double max_change = amax.text.empty() ? -1 : desimaaliluvuksi(amax.text);
  const double min_change = amin.text.empty() ? -1 : desimaaliluvuksi(amin.text);
  const bool remove = Combobox_ale.item_index == 1;
  int marked = 0, failed = 0;
  for (int r = 1; r < sg.row_count(); ++r) {
    if (sg.cell(col::Valitse, r) != "x") continue;
    ++marked;
    for (int c : {col::OstaHeti, col::Lahtohinta}) {
      const std::string& cell = sg.cell(c, r);
      const double q = cell.empty() ? -1 : desimaaliluvuksi(cell);
      // Prices that are empty or negative are left as they are; every other price in the two
      // columns is rewritten in price_text form.
      if (q < 0) continue;
      sg.set_cell(c, r, price_text(changed_price(q, percent, sign, min_change, max_change)));
    }
    if (!ale.checked) continue;
    std::string title = sg.cell(col::Title, r);
    // When the text cannot be added, the row counts as failed and keeps its title unchanged.
    // Removing never fails, and the cell is written only when the title actually changed.
    if (remove) {
      remove_sale_word(title, Edit3.text);
    } else if (!add_sale_word(title, Edit3.text)) {
      ++failed;
      continue;
    }
    if (title != sg.cell(col::Title, r)) sg.set_cell(col::Title, r, title);
  }
  if (failed > 0)
    app().dialogs().show_message("Teksti\xe4 ei voitu lis\xe4t\xe4 " + std::to_string(failed) +
                                 ":een,\r\n\r\nkoska otsikossa ei ollut riitt\xe4v\xe4sti tilaa!");
  // The number of marked rows is returned, not the number of cells changed.
  return marked;
}
