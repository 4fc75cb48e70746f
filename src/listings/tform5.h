#pragma once
// TForm5: the closed listings window and the relisting run.
#include <cstddef>
#include <string>
#include <vector>

#include "app/form.h"
#include "listing/grid_search.h"
#include "listing/listing_row.h"
#include "util/controls.h"
#include "util/grid.h"

class TForm5 : public Form {
 public:
  explicit TForm5(App& app);
  CheckBox vku;  // "Tuvoran automaattinen uusinta 5x"; sign-in disables it without Tuvoraplus

  // The grid of closed listings, in the columns of the listing row.
  Grid sg{col::Count, 2};

  // Top panel: fetching, visitor counts, order, editing.
  Panel XiPanel1;
  Label Label1, Label2;  // "Alkaen:", "Määrä:"
  Edit Edit1, Edit2;
  Button xb5;        // "Hae myymättä jääneitä"
  Button XiButton4;  // "Hae "katsottu" laskurit"
  CheckBox haekuvat;
  Label jarjestys_label;
  ComboBox jarjestys;
  Button XiButton1;  // "Muokkaa kohdetta"
  Button XiButton2;  // "Muokkaa valittuja kohteita"
  Button XiButton9;  // "Muokkaa valittujen hintoja"
  Label Label26;     // "Poista automaattisessa uusinnassa olevat (AU)"

  // Bottom panel: list files.
  Panel XiPanel2;
  Button xb1, xb2, xb3;  // "Avaa lista", "Tallenna lista", "Tyhjennä lista"

  // Progress panel of the long runs.
  Panel progress;  // caption: what is going on
  ProgressBar ProgressBar1;
  Button pysayta;  // "Pysäytä"
  bool hourglass = false;

  // Relisting: the timing group XiPanel7 and the start-time panel (tform5_timing.cpp).
  Panel XiPanel7;
  RadioGroup ilmoitustapa;  // "Sama aukiolo", "Kiinteä aukiolo", "Aseta aukiolo"
  ComboBox Cb;              // end day: item i = today + i days
  Edit e1, e2;              // end hour and minute
  Edit e3;                  // seconds between closings
  Edit baika;               // open time in days: typed in mode 1, computed in mode 2
  Label alkamisaikalinkki;  // "Aseta alkamisaika"
  Panel alkamisaika;        // "Alkamisajan asettaminen"
  ComboBox cb2;             // start day
  Edit e4, e5;              // start hour and minute
  Button XiButton5;         // "Aseta"
  Button XiButton6;         // "Peruuta"
  Button xb4;               // "Ilmoita valitut kohteet"
  bool start_time_set = false;
  bool end_tracking = true;  // the end day and time drive baika (cleared while typing)
  int remembered_day = 0;    // day of the month the day lists start at
  void ilmoitustapaClick();
  void CbChange();
  void Poista();               // change of e1 or e2
  void tarkistakey(char key);  // Enter in e1 ... e5 or baika
  void Tarkista1();            // leaving e1 ... e5 or baika
  void alkamisaikalinkkiClick();
  void XiButton5Click();
  void XiButton6Click();
  // The main window's one-second timer: day lists at midnight, and the open time of the
  // chosen end while this window is open.
  void timer_tick();
  bool tarkista_alkamisaika2();
  bool tarkista_pitka_aukiolo2();  // true: abort
  std::string rajaa_aukiolo(const std::string& text, double minimum = 0.1);
  struct TimingControls timing() const;

  // The relisting run (tform5_relist.cpp).
  void xb4Click();
  bool varmista_tiedot();
  void hae_puuttuvat_kuvat();

  // Price-change panel.
  Panel alennus;
  ComboBox muutostyyppi;  // "Alennus", "Korotus"
  Edit ap, amin, amax, Edit3;
  Label ap_label, ap_unit, amin_label, amax_label;
  CheckBox ale;
  ComboBox Combobox_ale;  // "Lisää otsikoihin", "Poista otsikoista"
  Button XiButton7, XiButton8;

  // Pop-up menu of the grid.
  MenuItem PopupMenu1, Muokkaakohdetta1, Poistakohde1, Etsi1, Etsiseuraava1;
  bool popup_requested = false;  // the view opens PopupMenu1 at the pointer and clears this

  // Window state.
  std::string closed_list_file_name;
  std::string closed_list_file_folder;
  // A run (fetch, visitor counts, relisting) is going on: commands that move, delete,
  // sort, re-mark or reload rows are refused.
  bool busy = false;
  int relisting_row = 0;  // the row the relisting run publishes now (0: none)
  // Relisting results (states, new ids) that no list file holds yet.
  bool results_unsaved = false;
  // Gives rows that arrived (fetched, read from a list) what the run journal holds for
  // them, so a listing relisted before the program stopped is never relisted again, and
  // tells the user which rows. Returns the number of rows changed.
  int restore_from_journal();
  // Relisting runs whose results only this window holds; their journal entries leave when
  // the list is saved or let go.
  std::vector<std::string> unsettled_runs;
  void settle_runs();
  bool mouse_marking = false;
  std::string mark_value;
  int muokattava_rivi = 0;    // grid row open in the listing editor; 0 = none
  std::string muokattava_id;  // its listing number when the editing started
  SearchState search;

  // Fetching and reading (tform5_fetch.cpp).
  void xb5Click();
  void Edit1Exit();
  void Edit2Exit();
  void Edit2Enter();  // Enter in Edit2
  void hae(const std::string& id);
  bool luekohde(const std::string& id, int row);
  bool onko_listalla(const std::string& id);
  // Sends ahead the item documents the fetch will read next, from ids[from] on.
  void read_documents_ahead(const std::vector<std::string>& ids, std::size_t from);
  // Sends ahead the downloads of the pictures a listing's document names.
  void pictures_ahead(const std::string& id, const std::string& document);
  std::string lue_valimuistista(const std::string& name, const std::string& ext);
  void tallenna_valimuistiin(const std::string& name, const std::string& text,
                             const std::string& ext);
  std::string lue_laskuri(const std::string& id);
  void XiButton4Click();
  void pysaytaClick();
  // The row of a listing number, or 0; a run writes its results back through this.
  int row_of(const std::string& id) const;

  // List files and order (tform5.cpp).
  void xb1Click();
  void xb2Click();
  void xb3Click();
  void jarjestysChange();
  void SortGrid(int column, bool ascending);
  static double default_minimikorotus(double price);

  // Grid work (tform5_grid.cpp).
  enum class MouseButton { None, Left, Right };
  enum class GridKey { Delete, Space, F3, CtrlF, CtrlE };
  void sgMouseDown(int col, int row, MouseButton button, bool shift);
  void sgSelectCell(int col, int row);
  void sgMouseUp();
  void sgKeyDown(GridKey key);
  void sgGetEditText(int col, int row);
  bool sgCanEdit(int col, int row) const;
  // Returns true when the double click opened the listing's page.
  bool sgDblClick(int col, int row);
  CellStyle sgDrawCell(int col, int row) const;
  void PopupMenu1Popup();
  void Poistarivi1Click();
  void Label26Click();
  void XiButton2Click();
  void XiButton9Click();
  void validate();
  void XiButton7Click();
  void XiButton8Click();
  int muuta_hintoja();

  // Editing one row in the listing editor (tform5_edit.cpp).
  void XiButton1Click();
  void siirratiedot(int row);
  // The editor's save while a row of this window is open in it.
  void sulkeutuneenmuokkaus();
  // The editor closed (saved or not) while a row of this window was open in it.
  void editor_closed();

 protected:
  bool FormCloseQuery() override;
  // Sets the stop flag and enables the main window again.
  void FormClose() override;

 private:
  void init_timing();
  std::string confirmation_text(int n) const;
  void begin_busy(const std::string& title, int maximum);
  void end_busy();
  void fetch_missing_pictures(int row, const std::string& id);
  // Fills a row from an unescaped item document; false when its times cannot be read.
  bool fill_row(int row, const std::string& id, const std::string& document);
  void select_rows_2_then_1();
  void show_count_column();
  bool ask_unsaved_results();
  bool current_data_row() const;
};
