#pragma once
// TForm9: the open listings window.
#include <array>
#include <functional>
#include <string>

#include "app/form.h"
#include "listing/grid_search.h"
#include "listings/open_listings.h"
#include "util/controls.h"
#include "util/grid.h"

struct BulkFields;

class TForm9 : public Form {
 public:
  explicit TForm9(App& app);
  // Opens the website's signed-in state for the windows that read or post website pages;
  // true when a signed-in page shows afterwards.
  bool kirjaudu();

  // The grid of open listings (columns in ocol).
  Grid sg9{ocol::Count, 2};

  // Top panel: fetching, order, details, bidders, counts, totals.
  Panel XiPanel1;
  Label Label1, Label3;  // "Alkaen:", "Määrä:"
  Edit Edit1, Edit2;
  Button xb5;  // "Hae avoimia kohteita"
  Label jarjestys_label;
  ComboBox jarjestys;
  ComboBox kohteidentila;
  CheckBox ykt;       // "Yksityiskohtaiset tiedot"
  Button XiButton3;   // "Hae huutajat"
  Button XiButton13;  // "Hae laskurit"
  Label Label2;       // totals

  // Bottom panel: export and the changes.
  Panel XiPanel2;
  Button xb2;            // "Tallenna / tulosta"
  Button tyhjennalista;  // "Tyhjennä lista"
  Button XiButton11;     // "Muokkaa kohdetta"
  Button XiButton12;     // "Muokkaa kohteita"
  Button XiButton1;      // "Sulje valitut kohteet"
  Button XiButton6;      // "Vaihda osastoa"
  Button XiButton2;      // "Lisää pääkuva"

  // Menus "Tiedosto" and "Toiminnot".
  MenuItem Tiedosto1, Tallennatulosta1, Sulje1;
  MenuItem Toiminnot1, Tyhjennalista1, Etsi1, Etsiseuraava1;

  // Progress panel.
  Panel progress;
  Label progresstitle;
  ProgressBar prog;
  Button progressstop;  // "Pysäytä"
  bool hourglass = false;

  // Save panel with the column chooser: the 16 headers in 4 x 4 cells and their flags.
  Panel tallennus;
  Label Label4, Label5;  // "Valitut sarakkeet", "(vihreällä)"
  Grid sg4{4, 4};
  std::array<bool, ocol::Count> valitut{};
  Button XiButton8;   // "Tallenna CSV-muodossa"
  Button htmlnappi;   // "Tallenna HTML-muodossa"
  Button htmlnappi2;  // "Tallenna HTML ja avaa"
  Button XiButton9;   // "Tulosta lista"
  Button XiButton10;  // "Sulje"

  // Window state.
  // A run (fetch, bidders, counts, close, category change, edits) is going on: commands
  // that move, delete, sort, re-mark or reload rows are refused.
  bool busy = false;
  CommandLock run_lock;  // the menu commands a run refuses, greyed while it goes on
  // The row being edited in the listing editor (0 = none) and its listing number.
  int edited_row = 0;
  std::string edited_listing;
  // The id the edit pages gave for the listing being saved.
  std::string edit_id;
  bool mouse_marking = false;
  std::string mark_value;
  bool mark_right = false;
  SearchState search;

  // Fetching (tform9_fetch.cpp).
  void xb5Click();
  void Edit1Exit();
  void Edit2Exit();
  void Edit2Enter();  // Enter in Edit2
  void hae(const std::string& id, const std::string& chunk, int row);
  void hae_api(const std::string& id, const std::string& chunk, int row);
  // Kuvia from the listing's document, when the list named only its first picture.
  void count_pictures(const std::string& id);
  // "true" when the listing's document was read into the row, else empty.
  std::string luekohde(const std::string& id, int row);
  std::string viimeisin_huutaja(const std::string& id);
  void XiButton3Click();
  void XiButton13Click();
  // The row of a listing number, or 0; runs write their results back through this.
  int row_of(const std::string& id) const;
  // A shown column widens to show the text whole.
  void widen_for(int col, const std::string& text);
  // True when the fetch takes the website's own pages (VORKALO_OPEN_ROUTE=website).
  bool website_route() const;

  // Grid, order, export (tform9_grid.cpp).
  enum class MouseButton { Left, Right };
  enum class GridKey { Delete, CtrlX, F3, CtrlF };
  void jarjestysChange();
  void kohteidentilaChange();
  void tyhjennalistaClick();
  void sg9MouseDown(int col, int row, MouseButton button, bool shift);
  void sg9SelectCell(int col, int row);
  void sg9MouseUp();
  void sg9KeyDown(GridKey key);
  // Returns true when the double click opened a page.
  bool sg9DblClick(int col, int row);
  // The hint over a cell, empty for none.
  std::string sg9MouseMove(int col, int row) const;
  CellStyle sg9DrawCell(int col, int row) const;
  void xb2Click();
  CellStyle sg4DrawCell(int col, int row) const;
  void sg4MouseDown(int col, int row);
  void XiButton8Click();   // CSV (or HTML, by the dialog's filter)
  void htmlnappiClick();   // HTML
  void htmlnappi2Click();  // HTML, then opened
  void XiButton9Click();   // print
  void XiButton10Click();  // close the panel
  // Writes the export table as an HTML page; the name gets ".html" unless it ends so.
  // Returns the file written, empty on failure.
  std::string SaveToHTml(const std::string& file_name);
  // The export table's HTML page, outside text escaped.
  std::string export_html() const;
  void XiButton2Click();
  void Etsi1Click();
  void Etsiseuraava1Click();

  // Changes to open listings (tform9_changes.cpp).
  void naytapaneeli9(const std::string& title, int maximum, bool stop_enabled);
  void piilotapaneeli();
  void progressstopClick();
  void XiButton1Click();
  bool sulje_kohde(const std::string& id);
  void XiButton6Click();
  // Called by the category chooser when it closes with a category chosen.
  void vaihdaosastoa(const std::string& name, const std::string& id);
  bool vaihda_osasto(const std::string& page_address, const std::string& category_id,
                     const std::string& listing);
  void XiButton11Click();
  void XiButton12Click();
  // The listing editor's save while a listing of this window is open in it.
  void avoimenmuokkaus();
  // The editor closed while a listing of this window was open in it.
  void editor_closed();

  // Bulk changes and the website edit (tform9_edit.cpp).
  void muokkaa_avoimia(const BulkFields& fields);
  // False when a sale-method change cannot be made (a price that cannot be read).
  bool siirra_ryhmamuokkaus(const BulkFields& fields);
  bool ostahetiksi();
  bool huutokaupaksi();
  // Saves the editor's fields into `listing` through the website's two edit steps.
  bool tallenna_muokattu_api(const std::string& listing);

 protected:
  bool FormCloseQuery() override;
  // Sets the stop flag and enables the main window again.
  void FormClose() override;

 private:
  bool picture_counts_failed_ = false;  // in this fetch
  void begin_busy(const std::string& title, int maximum, bool stop_enabled = true);
  void end_busy();
  // Row placement of both fill operations: 0 = the first free row.
  int place_row(const std::string& id, int row, const std::string& chunk);
  void select_rows_2_then_1();
  // Shows the quantity and category columns when the rows have them, hides them when the
  // fetch could not fill them (the plain list names neither).
  void fit_detail_columns();
  void update_totals();
  // A fetch that worked found nothing: the list shows that.
  void show_nothing_found();
  bool current_data_row() const;
  bool occupied(int row) const { return !sg9.cell(ocol::Kohde, row).empty(); }
  // The row loop of closing, category change and bulk edit: `change` is done for every
  // eligible marked row; its listing number is given.
  void row_loop(const std::string& title, const std::string& success_state,
                const std::function<bool(const std::string& id)>& change);
  // The editor holds a listing the user has not saved: asks before it is replaced.
  bool editor_may_be_replaced();
  void export_to_file(int filter_index, bool open_after);
  // The listing's document read back: false when it cannot be read.
  bool read_back(const std::string& id, std::string& document);
  // A saved edit into the row: state "OK", unmarked, the editor's title, quantity, prices.
  void show_saved_listing(int row);
  // What the edit pages need of the listing loaded for editing.
  std::string edited_closing;
  bool edited_republish = false;
};

// The state of a row that a change may be made to.
bool open_row_eligible(const std::string& tila);
