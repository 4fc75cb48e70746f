/*
 * Describes the listing grid's fixed layout and the row operations that listing windows share.
 * setup_listing_grid writes the header and width tables into row 0 and the column widths. Picture
 * cells are handled as five ';'-separated slots. Counting and deleting skip row 0, the header.
 * tarkista_taulukon_arvot passes every data row through RowCheck, which repairs bad values and,
 * for the cell being edited, puts back the text that EditMemory remembered.
 */
#include "listing/listing_row.h"

#include "util/helpers.h"

// Indexed by the col constants, so the entries must stay in the same order as col::Nro through
// col::Tila.
const char* const listing_headers[col::Count] = {
    "Nro",
    "Kohde",
    "Kohteen nimi",
    "Kpl",
    "Sulkeutunut",
    "Osasto",
    "Osaston id",
    "Aukioloaika",
    "Kuvaus",
    "Tyyli",
    "L\xe4ht\xf6hinta",
    "Korotus",
    "Osta heti",
    "Uusi ID",
    "Kunto",
    "Paikkakunta",
    "Ulkomaat",
    "Postinumero",
    "Kulut",
    "Toimitusehdot",
    "Maksuehdot",
    "Maksutavat",
    "Toimitustavat",
    "Minimifb",
    "useauth",
    "Hintaehdotus",
    "Image",
    "Imageurl",
    "Imageid",
    "Marginaalivero",
    "Alv",
    "Katsottu",
    "Valitse",
    "Tila",
};

// Same order as listing_headers, ten per line; -1 hides the column.
const int listing_widths[col::Count] = {
    30, -1, 325, 22, -1, 185, -1, -1, -1, -1,  // Nro .. Tyyli
    55, 42, 48,  -1, -1, -1,  -1, -1, 30, -1,  // Lahtohinta .. Toimitusehdot
    -1, -1, -1,  -1, -1, -1,  32, -1, -1, -1,  // Maksuehdot .. Marginaalivero
    -1, -1, 36,  55,                           // Alv .. Tila
};

void setup_listing_grid(Grid& grid) {
  grid.set_col_count(col::Count);
  // Grows the grid to the header row plus one data row, but never shrinks a grid that already has
  // more rows.
  if (grid.row_count() < 2) grid.set_row_count(2);
  for (int c = 0; c < col::Count; ++c) {
    grid.set_cell(c, 0, listing_headers[c]);
    grid.set_col_width(c, listing_widths[c]);
  }
}

// Takes the text before each ';' in turn; slots with no text stay empty, and text after a fifth
// ';' is dropped. Example: "a;;b" gives {"a", "", "b", "", ""}.
PictureSlots split_slots(const std::string& cell) {
  PictureSlots slots;
  std::size_t start = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto p = cell.find(';', start);
    if (p == std::string::npos) {
      slots[i] = cell.substr(start);
      break;
    }
    slots[i] = cell.substr(start, p - start);
    start = p + 1;
  }
  return slots;
}

// Every slot gets a ';' after it, then all trailing ones are removed, so empty trailing slots
// vanish: {"a","","b","",""} gives "a;;b;;;;" and then "a;;b", which split_slots reads back
// unchanged.
std::string merge_slots(const PictureSlots& slots) {
  std::string out;
  for (const auto& s : slots) out += s + ";";
  while (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

int picture_count(const std::string& cell) {
  int n = 0;
  for (const auto& s : split_slots(cell))
    if (!s.empty()) ++n;
  return n;
}

// Only an exact "x" counts; row 0, the header, is skipped.
int valittujakohteita(const Grid& grid, int column) {
  int n = 0;
  for (int r = 1; r < grid.row_count(); ++r)
    if (grid.cell(column, r) == "x") ++n;
  return n;
}

// Looks at the first data row only.
bool onkolistassakohteita(const Grid& grid) {
  return !grid.cell(col::Title, 1).empty() || !grid.cell(col::Kohde, 1).empty();
}

// Rows are moved, never copied: a queue of thousands of rows with long descriptions
// shifts in the time of moving pointers.
void AddRow(Grid& grid, int index) {
  const int old_count = grid.row_count();
  // An index outside the rows changes nothing; index 0 is accepted.
  if (index < 0 || index >= old_count) return;
  grid.set_row_count(old_count + 1);
  grid.move_row(old_count, index);
  // The row at index keeps its old cells, as the shifting always left them.
  grid.row(index) = grid.row(index + 1);
}

void DeleteRow(Grid& grid, int index) {
  // Row 0, the header, cannot be deleted.
  if (index <= 0 || index >= grid.row_count()) return;
  const int last = grid.row_count() - 1;
  grid.move_row(index, last);
  for (auto& cell : grid.row(last)) cell.clear();
  // When only one data row is left, it is emptied rather than removed: deleting row 1 of a 2-row
  // grid still leaves 2 rows.
  if (grid.row_count() > 2) grid.set_row_count(last);
}

void DeleteMarkedRows(Grid& grid, int column) {
  // drop[0] stays false, so the header is never erased.
  std::vector<bool> drop(static_cast<std::size_t>(grid.row_count()), false);
  for (int r = 1; r < grid.row_count(); ++r)
    drop[static_cast<std::size_t>(r)] = grid.cell(column, r) == "x";
  grid.erase_rows(drop);
  // The grid keeps its one empty data row, as deleting row by row leaves it.
  if (grid.row_count() < 2) grid.set_row_count(2);
}

void EditMemory::start_edit(const Grid& grid, int c, int r) {
  // Returns when either the column or the row matches. After starting at (3,5), selecting (3,7)
  // keeps the remembered text of (3,5).
  if (c == col || r == row) return;
  col = c;
  row = r;
  text = grid.cell(c, r);
}

namespace {

// Views one row of the grid. restore acts only on the cell that EditMemory holds, so on any other
// cell the default just set stays.
class RowCheck {
 public:
  RowCheck(Grid& grid, const EditMemory& memory, int row)
      : grid_(grid), memory_(memory), row_(row) {}

  const std::string& get(int c) const { return grid_.cell(c, row_); }
  void set(int c, std::string text) { grid_.set_cell(c, row_, std::move(text)); }
  // Puts back the text the cell had when the user started editing it.
  void restore(int c) {
    if (memory_.active() && memory_.col == c && memory_.row == row_) set(c, memory_.text);
  }
  // Only the first comma changes: "1,234,5" becomes "1.234,5".
  void comma_to_point(int c) {
    std::string v = get(c);
    const auto p = v.find(',');
    if (p != std::string::npos) {
      v[p] = '.';
      set(c, std::move(v));
    }
  }

 private:
  Grid& grid_;
  const EditMemory& memory_;
  int row_;
};

}  // namespace

int tarkista_taulukon_arvot(Grid& grid, const EditMemory& memory) {
  int marked = 0;
  for (int r = 1; r < grid.row_count(); ++r) {
    RowCheck row(grid, memory, r);
    if (row.get(col::Valitse) == "x") ++marked;

    if (!row.get(col::Kpl).empty()) {
      const int kpl = kokonaisluvuksi(row.get(col::Kpl));
      // More than one piece is allowed only with Tyyli "3"; for example, Kpl "4" with Tyyli "2"
      // becomes "1".
      if (kpl <= 0 || (kpl > 1 && row.get(col::Tyyli) != "3")) {
        row.set(col::Kpl, "1");
        row.restore(col::Kpl);
      }
    }

    const std::string& title = row.get(col::Title);
    // Lengths are in bytes. A short title is put back only when it is the edited cell; otherwise
    // it is left as it is.
    if (title.size() < 5)
      row.restore(col::Title);
    else if (title.size() > 60)
      row.set(col::Title, title.substr(0, 60));

    if (!row.get(col::Tyyli).empty()) {
      const int tyyli = kokonaisluvuksi(row.get(col::Tyyli));
      if (tyyli <= 0 || tyyli > 3) {
        row.set(col::Tyyli, "1");
        row.restore(col::Tyyli);
      }
      // Uses the value read before any reset, so an invalid Tyyli such as "7" also forces Kpl to
      // "1".
      if (tyyli != 3 && row.get(col::Kpl) != "1") row.set(col::Kpl, "1");
      // Checks the Tyyli text after the reset: "1" empties OstaHeti, and "3" empties Lahtohinta
      // and Korotus.
      if (row.get(col::Tyyli) == "1") row.set(col::OstaHeti, "");
      if (row.get(col::Tyyli) == "3") {
        row.set(col::Lahtohinta, "");
        row.set(col::Korotus, "");
      }
    }

    // "0" is left without parsing; any other value outside 0..5 becomes "0".
    if (row.get(col::Kunto) != "0") {
      const int kunto = kokonaisluvuksi(row.get(col::Kunto));
      if (kunto < 0 || kunto > 5) {
        row.set(col::Kunto, "0");
        row.restore(col::Kunto);
      }
    }

    if (!row.get(col::Kulut).empty()) {
      row.comma_to_point(col::Kulut);
      if (!(desimaaliluvuksi(row.get(col::Kulut)) >= 0)) {
        row.set(col::Kulut, "");
        row.restore(col::Kulut);
      }
    }

    // These two must be above zero, while Kulut and Lahtohinta accept zero; a failing value is
    // emptied or put back.
    for (int c : {col::OstaHeti, col::Korotus}) {
      row.comma_to_point(c);
      if (!(desimaaliluvuksi(row.get(c)) > 0)) {
        row.set(c, "");
        row.restore(c);
      }
    }

    row.comma_to_point(col::Lahtohinta);
    if (!(desimaaliluvuksi(row.get(col::Lahtohinta)) >= 0)) {
      row.set(col::Lahtohinta, "");
      row.restore(col::Lahtohinta);
    }
  }
  return marked;
}

// A prefix match: "AU" followed by any text counts, but "OK" followed by more text does not.
bool is_protected_state(const std::string& tila) {
  return tila == "OK" || tila == "Lukuvirhe" || tila.starts_with("AU");
}
