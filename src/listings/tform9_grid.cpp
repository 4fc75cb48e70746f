// The open listings grid: order, marking, keys, double click, hints, drawing, totals, and
// the save panel with its column chooser, CSV and HTML export and printing.
#include "app/app.h"
#include "html/tform6.h"
#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "listings/open_listings.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
// One sort order per jarjestys item: order_items[i] is used for jarjestys.item_index i.
struct OrderItem {
  int column;
  bool ascending;
};
constexpr OrderItem order_items[] = {
    {ocol::Sulkeutuu, true}, {ocol::Sulkeutuu, false}, {ocol::Title, true},
    {ocol::Title, false},    {ocol::Kohde, false},     {ocol::Huutoja, false},
    {ocol::HintaNyt, true},  {ocol::HintaNyt, false},  {ocol::Katsottu, true},
    {ocol::Katsottu, false}, {ocol::Osasto, true},     {ocol::Osasto, false},
};

// Header columns that toggle between two order items.
struct SortPair {
  int column, first, second;
};
// first and second are order_items indexes. A header click picks first unless first is already
// selected, then second. For Title: index 0 becomes 2, then 3, then 2 again. Sulkeutuu starts
// descending (1).
constexpr SortPair sort_pairs[] = {
    {ocol::Sulkeutuu, 1, 0}, {ocol::Title, 2, 3},    {ocol::HintaNyt, 6, 7},
    {ocol::Katsottu, 8, 9},  {ocol::Osasto, 10, 11},
};

// Must match the text in tform9_fetch.cpp, which writes this value into the Huutaja cell.
const char* const no_bidder = "Tietoa ei saatu";
}  // namespace

// ---- order ----

void TForm9::jarjestysChange() {
  if (busy) return;
  const int i = jarjestys.item_index;
  // An index outside order_items, such as -1, leaves the rows unsorted.
  if (i >= 0 && i < static_cast<int>(std::size(order_items)))
    jarjesta9(sg9, order_items[i].column, order_items[i].ascending);
  // Each call goes through sg9SelectCell, which sets the current cell and updates the totals. The
  // last call returns to the former column on the same row number.
  if (sg9.current_col != ocol::Valitse) {
    const int former = sg9.current_col;
    sg9SelectCell(ocol::Kohde, sg9.current_row);
    sg9SelectCell(ocol::Url, sg9.current_row);
    sg9SelectCell(former, sg9.current_row);
  }
}

// ---- marking ----

void TForm9::sg9MouseDown(int c, int r, MouseButton button, bool shift) {
  const bool right = button == MouseButton::Right;
  mouse_marking = false;
  if (busy) return;
  if (r == 0) {
    bool sorted = false;
    for (const SortPair& p : sort_pairs)
      if (c == p.column) {
        // With several matching pairs, the last one wins. Each column appears only once in
        // sort_pairs, so one pair applies.
        jarjestys.item_index = jarjestys.item_index != p.first ? p.first : p.second;
        sorted = true;
      }
    if (c == ocol::Kohde) jarjestys.item_index = 4, sorted = true;
    if (c == ocol::Huutoja) jarjestys.item_index = 5, sorted = true;
    if (sorted) jarjestysChange();
    if (c == ocol::Valitse) {
      // The header click sets every row from row 1's state: all become "x" unless row 1 already
      // has it, in which case all are cleared. A right click marks any occupied row; a left click
      // marks only rows open_row_eligible accepts.
      const std::string value = sg9.cell(ocol::Valitse, 1) != "x" ? "x" : "";
      for (int row = 1; row < sg9.row_count(); ++row)
        if (occupied(row) && (right || open_row_eligible(sg9.cell(ocol::Tila, row))))
          sg9.set_cell(ocol::Valitse, row, value);
    } else {
      // Any other header cell moves the selection to the first row's Kohde cell.
      sg9SelectCell(ocol::Kohde, 1);
    }
    return;
  }
  if (c != ocol::Valitse || r < 1 || r >= sg9.row_count() || !occupied(r)) return;
  // The clicked row's toggled value is kept for the drag, so every row reached gets the same
  // value.
  mark_value = sg9.cell(ocol::Valitse, r) != "x" ? "x" : "";
  mark_right = right;
  if (right || open_row_eligible(sg9.cell(ocol::Tila, r)))
    sg9.set_cell(ocol::Valitse, r, mark_value);
  if (shift) {
    // With Shift, every row whose closing cell starts with the same five characters gets the same
    // mark.
    const std::string day = sg9.cell(ocol::Sulkeutuu, r).substr(0, 5);
    for (int row = 1; row < sg9.row_count(); ++row)
      if (occupied(row) && sg9.cell(ocol::Sulkeutuu, row).substr(0, 5) == day &&
          (right || open_row_eligible(sg9.cell(ocol::Tila, row))))
        sg9.set_cell(ocol::Valitse, row, mark_value);
  }
  // Dragging on from this row marks the rows the pointer reaches.
  mouse_marking = true;
  // Setting the current row to the clicked one makes sg9SelectCell's r != current_row test skip
  // this row during the drag.
  sg9.current_col = c;
  sg9.current_row = r;
}

void TForm9::sg9SelectCell(int c, int r) {
  // During a drag, marking applies only to rows with Tila Avoin, OK or Virhe!. Clearing, where
  // mark_value is empty, applies to any occupied row.
  if (mouse_marking && !busy && c == ocol::Valitse && r != sg9.current_row && r >= 1 &&
      r < sg9.row_count() && occupied(r)) {
    const std::string& tila = sg9.cell(ocol::Tila, r);
    if (tila == "Avoin" || tila == "OK" || mark_value.empty() || tila == "Virhe!")
      sg9.set_cell(ocol::Valitse, r, mark_value);
  }
  sg9.current_col = c;
  sg9.current_row = r;
  update_totals();
}

void TForm9::sg9MouseUp() { mouse_marking = false; }

// ---- keys, double click, hints ----

void TForm9::sg9KeyDown(GridKey key) {
  switch (key) {
    case GridKey::Delete:
    case GridKey::CtrlX:
      if (busy || !current_data_row()) break;
      DeleteRow(sg9, sg9.current_row);
      // Keeps the current row inside the grid after a deletion. With 5 rows, deleting row 4 leaves
      // 4 rows and sets the current row to 3.
      if (sg9.current_row >= sg9.row_count()) sg9.current_row = sg9.row_count() - 1;
      update_totals();
      break;
    case GridKey::F3:
      search_next(app().dialogs(), sg9, ocol::Title, search);
      break;
    case GridKey::CtrlF:
      Etsi_tekstia(app().dialogs(), sg9, 0, ocol::Title, search);
      break;
  }
}

void TForm9::Etsi1Click() { sg9KeyDown(GridKey::CtrlF); }
void TForm9::Etsiseuraava1Click() { sg9KeyDown(GridKey::F3); }

// Returns true when the double click was handled.
bool TForm9::sg9DblClick(int c, int r) {
  if (r < 1 || r >= sg9.row_count()) return false;
  App& a = app();
  if (c == ocol::Title) {
    const std::string& id = sg9.cell(ocol::Kohde, r);
    // An id of 3 characters or fewer opens nothing.
    if (id.size() <= 3) return false;
    a.avaalinkki(a.deployment().www_base + "kohteet/" + id);
    return true;
  }
  if (c == ocol::Huutaja) {
    const std::string name = sg9.cell(ocol::Huutaja, r);
    // Names of one character or less, such as the " " placeholder, and the no-bidder text are
    // ignored.
    if (name.size() <= 1 || name == no_bidder) return false;
    // The name is converted to UTF-8 and URL-encoded before the id lookup. An unknown user still
    // counts as handled but opens nothing.
    const std::string user = a.form1().tunnuksestaid(HTTPEncode(cp1252_to_utf8(name)));
    if (user.empty()) return true;
    a.avaalinkki(a.deployment().www_base + "kayttaja/" + user);
    return true;
  }
  return false;
}

std::string TForm9::sg9MouseMove(int c, int r) const {
  // Hints appear only over non-empty AU and Huutaja cells.
  if (r < 1 || sg9.cell(c, r).empty()) return {};
  if (c == ocol::AU) return "Automaattisia uusintoja";
  if (c == ocol::Huutaja) return "Viimeisin huutaja";
  return {};
}

// ---- drawing ----

CellStyle TForm9::sg9DrawCell(int c, int r) const {
  CellStyle s;
  // The current-cell highlight and the Nro number apply only to rows with a title, so empty rows
  // stay plain.
  const bool titled = r >= 1 && !sg9.cell(ocol::Title, r).empty();
  if (r == 0)
    s.background = rgb(162, 179, 203);
  else if (c == sg9.current_col && r == sg9.current_row && titled)
    s.background = rgb(166, 202, 240);
  else
    s.background = r % 2 == 1 ? rgb(236, 244, 255) : rgb(254, 254, 254);
  const std::string& text = sg9.cell(c, r);
  if (r >= 1 && c == ocol::Valitse) {
    s.font_color = clGreen;
    s.bold = true;
  }
  if (r >= 1 && c == ocol::Tila) {
    if (text == "OK" || text == "Avoin")
      s.font_color = clGreen;
    else if (text == "Virhe!" || text == "Suljettu" || text == "Lukuvirhe")
      s.font_color = clRed;
  }
  if (c == ocol::Nro)
    s.text = r == 0 ? text : titled ? std::to_string(r) : std::string();
  else
    s.text = text;
  return s;
}

// ---- save panel ----

void TForm9::xb2Click() { tallennus.visible = true; }

CellStyle TForm9::sg4DrawCell(int c, int r) const {
  CellStyle s;
  s.text = sg4.cell(c, r);
  s.background = r % 2 == 1 ? rgb(236, 244, 255) : rgb(254, 254, 254);
  // The chooser is a 4×4 grid of column names, with cell (c, r) standing for column r*4+c. So c=2,
  // r=1 is column 6. Indexes at or beyond ocol::Count are never chosen.
  const int column = r * 4 + c;
  const bool chosen =
      column >= 0 && column < ocol::Count && valitut[static_cast<std::size_t>(column)];
  s.font_color = chosen ? clGreen : clRed;
  s.bold = chosen;
  return s;
}

void TForm9::sg4MouseDown(int c, int r) {
  const int column = r * 4 + c;
  // Out-of-range and empty cells are ignored, so only labelled columns toggle.
  if (c < 0 || c >= 4 || r < 0 || r >= 4 || sg4.cell(c, r).empty()) return;
  valitut[static_cast<std::size_t>(column)] = !valitut[static_cast<std::size_t>(column)];
}

std::string TForm9::export_html() const {
  Grid table = export_table(sg9, valitut);
  // Titles and bidder names come from the marketplace: they are text, never markup.
  for (int r = 0; r < table.row_count(); ++r)
    for (int c = 0; c < table.col_count(); ++c) table.set_cell(c, r, html_escape(table.cell(c, r)));
  return CreateHTML(table);
}

std::string TForm9::SaveToHTml(const std::string& file_name) {
  std::string name = file_name;
  const std::size_t dot = name.rfind('.');
  // Adds ".html" unless the last extension already is .html in any case. So "lista.htm" becomes
  // "lista.htm.html".
  if (dot == std::string::npos || lower_cp1252(name.substr(dot)) != ".html") name += ".html";
  // Returns the written name, or empty when writing fails.
  if (!write_file_atomic(name, export_html() + "\r\n")) return {};
  return name;
}

void TForm9::export_to_file(int filter_index, bool open_after) {
  App& a = app();
  FileDialogRequest request;
  request.filter = "Comma-separated values (*.csv)|*.csv|HTML (*.html)|*.html";
  // Index 1 is CSV and index 2 is HTML, following the order of the filter string.
  request.filter_index = filter_index;
  request.default_ext = filter_index == 2 ? "html" : "csv";
  request.initial_dir = a.data_folder + "kohdelistat";
  const FileDialogAnswer answer = a.dialogs().save_file(request);
  if (!answer.accepted || answer.file_name.empty()) return;
  tallennus.visible = false;
  // The format follows the filter chosen in the dialog, not the button that opened it.
  const bool html = answer.filter_index == 2;
  std::string target = answer.file_name;
  if (html) {
    const std::size_t dot = target.rfind('.');
    // The extension is added before the existence check, so the check and the prompt name the file
    // actually written.
    if (dot == std::string::npos || lower_cp1252(target.substr(dot)) != ".html") target += ".html";
  }
  // Only Yes overwrites. No and Cancel return with the panel already hidden.
  if (file_exists(target) &&
      a.dialogs().message("Tiedosto on jo olemassa!\r\rKorvataanko " + target,
                          DialogButtons::YesNoCancel) != DialogResult::Yes)
    return;
  const std::string written =
      html ? SaveToHTml(target) : (SaveToCSV(export_table(sg9, valitut), target) ? target : "");
  if (written.empty()) {
    a.dialogs().show_message("Tiedostoa " + target + " ei voi luoda.");
    return;
  }
  // Opens the written file, whose name may differ from the one the user typed.
  if (open_after) a.avaalinkki(written);
}

// "Tallenna CSV-muodossa"
void TForm9::XiButton8Click() { export_to_file(1, false); }
void TForm9::htmlnappiClick() { export_to_file(2, false); }
void TForm9::htmlnappi2Click() { export_to_file(2, true); }

// "Tulosta lista"
void TForm9::XiButton9Click() {
  tallennus.visible = false;
  // Prints the same escaped table as the HTML export.
  app().form6().tulosta(export_html(), 9);
}

// "Sulje"
void TForm9::XiButton10Click() { tallennus.visible = false; }

// "Lisää pääkuva"
void TForm9::XiButton2Click() {
  app().dialogs().show_message(
      "Tuvoran uudistuksesta johtuen\r\rkuvan lis\xe4\xe4minen ei ole k\xe4ytett\xe4viss\xe4.");
}

void TForm9::widen_for(int col, const std::string& text) {
  // Widths count about 5 pixels a letter, as the grid's own widths do.
  const int wanted = 5 * static_cast<int>(text.size()) + 8;
  // Only visible columns, with width above 0, ever grow here; none shrink. A 20-letter category
  // wants 5*20+8 = 108.
  if (sg9.col_width(col) > 0 && sg9.col_width(col) < wanted) sg9.set_col_width(col, wanted);
}
