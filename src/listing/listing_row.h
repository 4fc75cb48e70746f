#pragma once
// One listing as one row of 34 text cells at fixed column indexes, and the grid operations
// that every window working on listing grids shares.
#include <array>
#include <string>

#include "util/grid.h"

namespace col {
constexpr int Nro = 0;
constexpr int Kohde = 1;
constexpr int Title = 2;  // "Kohteen nimi"
constexpr int Kpl = 3;
constexpr int Sulkeutunut = 4;
constexpr int Osasto = 5;
constexpr int OsastonId = 6;
constexpr int Aukioloaika = 7;
constexpr int Kuvaus = 8;
constexpr int Tyyli = 9;
constexpr int Lahtohinta = 10;
constexpr int Korotus = 11;
constexpr int OstaHeti = 12;
constexpr int UusiId = 13;
constexpr int Kunto = 14;
constexpr int Paikkakunta = 15;
constexpr int Ulkomaat = 16;
constexpr int Postinumero = 17;
constexpr int Kulut = 18;
constexpr int Toimitusehdot = 19;
constexpr int Maksuehdot = 20;
constexpr int Maksutavat = 21;
constexpr int Toimitustavat = 22;
constexpr int Minimifb = 23;
constexpr int Useauth = 24;
constexpr int Hintaehdotus = 25;
constexpr int Image = 26;
constexpr int Imageurl = 27;
constexpr int Imageid = 28;
constexpr int Marginaalivero = 29;
constexpr int Alv = 30;
constexpr int Katsottu = 31;
constexpr int Valitse = 32;
constexpr int Tila = 33;
constexpr int Count = 34;
}  // namespace col

// Header texts (Windows-1252) and widths of the 34 columns; -1 = hidden.
extern const char* const listing_headers[col::Count];
extern const int listing_widths[col::Count];

// Sets a listing grid to 34 columns with the headers and widths above (at least 2 rows).
void setup_listing_grid(Grid& grid);

using PictureSlots = std::array<std::string, 5>;

// Picture-list cells: 5 slots joined with ";" after each, trailing ";" removed.
PictureSlots split_slots(const std::string& cell);
std::string merge_slots(const PictureSlots& slots);
// The three families, each with its own slots, as the windows use them.
struct PictureLists {
  PictureSlots image, url, id;
  void split_image(const std::string& cell) { image = split_slots(cell); }
  void split_url(const std::string& cell) { url = split_slots(cell); }
  void split_id(const std::string& cell) { id = split_slots(cell); }
  std::string merge_image() const { return merge_slots(image); }
  std::string merge_url() const { return merge_slots(url); }
  std::string merge_id() const { return merge_slots(id); }
};
// Number of non-empty slots of a picture-list cell.
int picture_count(const std::string& cell);

int valittujakohteita(const Grid& grid, int column);
bool onkolistassakohteita(const Grid& grid);
void AddRow(Grid& grid, int index);
void DeleteRow(Grid& grid, int index);
// Deletes every data row marked "x" in `column` in one pass; the same result as DeleteRow
// for each of them from the bottom up.
void DeleteMarkedRows(Grid& grid, int column);

// The in-place edit memory of a grid: the cell being edited and its text when the edit
// started, remembered once per selected cell.
struct EditMemory {
  int col = -1;
  int row = -1;
  std::string text;
  bool active() const { return col >= 0 && row >= 0; }
  void clear() {
    col = row = -1;
    text.clear();
  }
  // Remembers the cell when the column and the row both differ from the remembered ones.
  void start_edit(const Grid& grid, int c, int r);
};

// Normalisation of every data row; returns the number of rows marked "x".
int tarkista_taulukon_arvot(Grid& grid, const EditMemory& memory);

// True for the states that keep a row from being marked with the left button:
// "OK", "Lukuvirhe" and texts beginning with "AU".
bool is_protected_state(const std::string& tila);
