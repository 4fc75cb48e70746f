#pragma once
// TForm8: sold and bought listings.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/form.h"
#include "sales/sales_chart.h"
#include "sales/sales_rows.h"
#include "util/controls.h"
#include "util/datetime.h"
#include "util/grid.h"

class TForm8 : public Form {
 public:
  explicit TForm8(App& app);

  enum class MouseButton { Left, Right };
  enum class GridKey { Delete, CtrlX, CtrlC };

  // sales_grid (sg): the master list, hidden; sales_view (sg2): the rows that pass the
  // filter, with the master row number in column 10.
  Grid sg{sales::Count, 2};
  Grid sg2{sales::Count + 1, 2};
  bool sales_list_modified = false;
  std::string list_file_name;
  std::string list_file_folder;
  bool busy = false;  // a fetch is going on

  // Top panel.
  Label Edit1_label, Edit2_label;
  Edit Edit1;  // "Alkaen:"
  Edit Edit2;  // "Määrä:"
  Button suoritahaku;
  ComboBox hakutapa;
  Label ComboBox1_label;
  ComboBox ComboBox1;  // show filter
  Label range_label;
  ComboBox ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7;
  ComboBox huutaja;
  Label Label5;

  // Bottom panel.
  Memo Memo1;  // contact of the selected row, read-only
  Memo Memo4;  // note of the selected row
  Label Label1_caption, Label2_caption;
  Label Label1, Label2;
  Button XiButton2;      // "Avaa lista"
  Button tallennalista;  // "Tallenna lista"
  Button XiButton5;      // "Tyhjennä"
  Button XiButton9;      // "Anna palautetta", hidden
  Button viestinmuotoilu, viestil, osoitel, Tulostus;
  Button kaavio;  // "Kaavio": the deals as a chart
  std::string kaavio_hint;

  // The calendar for a paid or sent date.
  // The target is the deal (item number and counterpart), not a view row: the view may be
  // rebuilt while the calendar is open.
  struct Calendar {
    bool visible = false;
    DateTime date = 0;
    int col = 0;
    std::string item, buyer;
    bool shift = false;
  } MonthCalendar1;

  Panel progress;
  ProgressBar prog;
  Label progresstitle;
  Button progressstop;

  // Message panel.
  Panel XiPanel4;
  PageControl PageControl1;
  Memo myyd1, myyd2, osto1, osto2;
  Button XiButton11, XiButton12;
  Label Edit3_label, Edit5_label, valuutta_label, legend;
  Edit Edit3;  // postage
  Edit Edit5;  // account number
  ComboBox valuutta;

  // Print panel.
  Panel tallennus;
  Grid sg4{4, 3};
  std::array<bool, 12> column_choice{};
  Button XiButton1, XiButton6, XiButton4, XiButton10;
  std::string XiButton6_hint, XiButton4_hint;
  Memo omaosoite;
  Label tallennus_label;

  // Menus.
  MenuItem Tiedosto1, Avaalista1, lisaa, allennalista1, Tyhjennlista, Sulje1;
  MenuItem Muokkaa1, Poistarivi, Kopioirivileikepydlle1, Viestinmuotoilu1, Kopioiviesti,
      Kopioiosoite, ulosta1;
  MenuItem PopupMenu1, Poistakohdelistasta1, Rivileikepoydalle1;
  bool popup_requested = false;  // the view opens PopupMenu1 at the pointer and clears this

  // 7.1: fetch, filter, sort, marking, notes, totals.
  void suoritahakuClick();
  void fetch_sales();
  // Adds the deals of one item; false (and nothing added) when a document could not be read,
  // so that the next fetch tries the item again.
  bool read_sale_details(const std::string& number);
  void apply_sales_filter();
  void set_date_range_from_list();
  void upda();  // change of ComboBox1 or a date list
  void huutajaChange();
  void sort_sales(int column, bool ascending);
  void paivita2();
  void Edit1Exit();
  void Edit2Exit();
  void hakutapaChange();
  void sg2HeaderClick(int col);
  void sg2MouseDown(int col, int row, MouseButton button, bool shift);
  void MonthCalendar1Select(DateTime date);
  void sg2SelectCell(int col, int row);
  void Memo4Enter();
  // Takes the note field into the list; every command that saves, clears, reloads or asks
  // about the list does this first, so a note is never left only in the field.
  void Memo4Exit();
  CellStyle sg2DrawCell(int col, int row) const;
  bool sg2DblClick(int col, int row);
  void sg2KeyDown(GridKey key);
  void delete_row();
  void copy_rows();
  // Clears the list; `from_button` also forgets the file name and the buyer's totals.
  // False when the user cancelled the unsaved-list question.
  bool XiButton5Click(bool from_button = true);
  void progressstopClick();

  // 7.2: messages and printing.
  void viestinmuotoiluClick();
  void XiButton11Click();
  void XiButton12Click();
  void viestilClick();
  void osoitelClick();
  void Edit3Exit();
  void TulostusClick();
  void XiButton10Click();
  void sg4MouseDown(int col, int row);
  CellStyle sg4DrawCell(int col, int row) const;
  void XiButton1Click();  // "Tulosta lista"
  void XiButton6Click();  // buyer labels
  void XiButton4Click();  // sender labels
  std::string compose_message();
  // The template the message of the selected counterpart is made from.
  const Memo& message_template();
  std::string print_list_html();
  std::string buyer_labels();
  std::string sender_labels();

  // The chart of the deals (tform8_chart.cpp).
  SalesChartPanel chart;
  void kaavioClick();
  // Brings the chart up to the rows and the filter; the view calls it before drawing.
  void chart_update();
  void chartJaksoClick();
  // A bar narrows the grid to its period; the chosen bar again widens it back.
  void chartBarClick(int bar);
  void chartBarHover(int bar);  // -1: the pointer left the bars
  void chartKaikkiClick();
  // The chart's picture (PNG) to a file, or printed through the print preview.
  void chartTallennaClick(const std::string& png);
  void chartTulostaClick(const std::string& png);
  void chartSuljeClick();

  // 7.4: list files.
  void avaalistaClick(bool adding);
  void tallennalistaClick();
  // Puts a read list into the window; false when refused (wrong type to add).
  bool open_sales_list(const Grid& file, bool adding);
  // Writes the master through the save dialog; true only when the file was written.
  bool save_list();

  bool sold_mode() const { return hakutapa.item_index != 1; }

 protected:
  bool FormCloseQuery() override;
  void FormClose() override;

 private:
  void init_controls();
  void init_templates();
  void init_chart();
  // Sets the date range lists; `to` 0 leaves the end as it is.
  void set_date_lists(int from, int to);
  void set_mode_texts();
  void refresh_chooser();
  void show_progress(const std::string& title, int maximum);
  void hide_progress();
  // A fetch greys the commands it refuses and gives them back when it ends.
  void begin_busy();
  void end_busy();
  // One bar for the whole fetch: the pages first, then the deals, each with its count.
  void pages_read(int done, int total);
  void deals_started(int pages, int deals);
  void deal_read(int pages, int done, int deals);
  // Puts the deals read since the last call into the view, so they show as they come.
  void show_fetched_rows();
  CommandLock run_lock_;
  int view_fed_ = 1;   // master rows from here on are not in the view yet
  int view_next_ = 1;  // the view row they go to
  // Asks about an unsaved list; false when the user cancelled (or the save failed).
  bool ask_unsaved();
  int selected_row() const { return sg2.current_row; }
  int master_of(int view_row) const;
  std::string selected_key() const;
  void update_totals();
  std::vector<std::string> contacts_of_view() const;
  void select_rows_2_and_1();
  SalesFilter current_filter() const;
  std::vector<int> view_widths() const;
  // The counterpart's user document, read once per fetch; null when it cannot be read.
  const std::string* counterpart_document(const std::string& id);
  // Sends ahead the documents of the buyers a purchases answer names that are not read yet.
  void buyers_ahead(const std::string& purchases);
  std::map<std::string, std::string> counterparts_;
  std::array<std::string, 4> start_templates_;
  bool hint_shown_ = false;
  bool close_pending_ = false;
  int mode_ = 0;  // the mode the grids hold
};
