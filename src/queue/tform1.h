#pragma once
// TForm1: the main window, the queue of new listings.
#include <functional>
#include <string>

#include "app/form.h"
#include "app/version_check.h"
#include "listing/grid_search.h"
#include "listing/listing_row.h"
#include "util/controls.h"
#include "util/grid.h"
#include "vorkalo_version.h"

class TForm1 : public Form {
 public:
  explicit TForm1(App& app);

  static constexpr const char* version = VORKALO_VERSION;
  std::string useragent;
  std::string caption_prefix;
  std::string clock_note;

  // Run state shared with the other windows.
  bool list_modified = false;
  bool restart_after_update = false;
  std::string list_file_name;
  std::string list_file_folder;
  std::string list_file_stamp;        // the list file as it was read or written (file_stamp)
  double min_open_days = 0.1;         // minimum open time of the main window
  double min_open_days_relist = 0.1;  // and of the relisting window
  int remembered_day = 0;             // day of the month for the daily refresh

  // The queue grid and its edit memory.
  Grid sg{col::Count, 2};
  EditMemory edit_memory;

  // Top panel.
  Panel XiPanel1;
  Button XiButton1;  // "Luo uusi kohde"
  Button XiButton2;  // "Muokkaa kohdetta"
  Label jarjestys_label;
  ComboBox jarjestys;
  RadioGroup ilmoitustapa;
  ComboBox Cb;
  Edit e1, e2, e3, baika;
  Label alkamisaikalinkki;
  Panel alkamisaika;
  ComboBox cb2;
  Edit e4, e5;
  Button XiButton3;  // "Aseta"
  Button XiButton5;  // "Peruuta"
  CheckBox vku;

  // Bottom panel.
  Panel XiPanel2;
  Button avaalista, tallennalista, tyhjennalista;
  Label userid_label, password_label;
  Edit userid, password;
  Button Log_in, Log_out;
  CheckBox savepw;
  Panel kirjautuminen;
  Button ilmoitakohteet;
  Button XiButton6;  // "Muokkaa valittuja kohteita"
  Button uusiminen, Avoimetkohteet, Myydytkohteet, palautteet;

  // Busy panel of the version check.
  Panel XiPanel8;
  Label Label2;
  Button XiButton8;  // "Peruuta"

  // Version check and self-update (tform1_version.cpp).
  std::string update_check_day;  // day of this run's automatic check, "" before it
  Ed25519PublicKey update_key = maker_update_key;
  void show_busy(const std::string& text);
  void XiButton8Click();
  void tarkistaversioClick();
  void run_version_check(bool automatic);
  // Downloads, verifies and swaps in the program announced as `offered`.
  bool download_update(const std::string& base, const std::string& offered);
  // Starts the updated program and waits for it to confirm its start; without that the
  // previous program is put back and started.
  void restart_updated_program();
  void LuopikakuvakeClick();

  // Main menu.
  MenuItem Tiedosto1, Avaalista1, allennalista1, Lopeta1;
  MenuItem Toiminnot1, Tyhjennalista1, Kopioitamakohde1, Kopioivalitut1, Liita1, Poistatamakohde1,
      Poistavalitut1, Etsihakusanalla1, Etsiseuraava1;
  MenuItem Asetukset1, Yleisetasetukset1, Kayttaja1, Kavijalaskuri1, Lisakuvat1, Logo1;
  MenuItem Ohje1, tiedot, muutokset, palaute, tarkistaversio, Luopikakuvake, Versio1, naytalogi;
  MenuItem Tyokalut1, tuplat, poistakuvia, editori;
  MenuItem Linkkeja1, Postinhinnat, Postinseuranta, Matkahuolto;

  Timer Timer1;

  // Queue grid operations: marking, editing in place, rows, search, sort.
  enum class MouseButton { None, Left, Right };
  enum class GridKey { Delete, F3, CtrlC, CtrlV, CtrlF, CtrlX, CtrlE };
  MenuItem PopupMenu1, pMuokkaa, pKopioi, pKopioivalitut, pLiita, pPoista, pPoistavalitut, pEtsi,
      pEtsiseuraava;
  bool popup_requested = false;  // the view opens PopupMenu1 at the pointer and clears this
  std::vector<std::vector<std::string>> RowClipboard;  // columns 1..33 of copied rows
  SearchState search;
  MouseButton mouse_down = MouseButton::None;
  std::string drag_mark;

  void sgSelectCell(int col, int row);
  void sgMouseDown(int col, int row, MouseButton button, bool shift);
  void sgMouseUp();
  // Returns true when the click opened the listing's page.
  bool sgDblClick(int col, int row);
  void sgStartEdit(int col, int row);
  // An in-place edit ends with this text; a changed cell is a change worth saving.
  void sgSetEditText(int col, int row, const std::string& text);
  void sgRowMoved(int from, int to);
  void sgKeyDown(GridKey key);
  bool sgCanEdit(int col, int row) const;
  void PopupMenu1Popup();
  void Kopioitamakohde();
  void Kopioivalitut();
  void Liita();
  void Poistatamakohde();
  void Poistavalitut();
  void Etsihakusanalla();
  void Etsiseuraava();
  void jarjestysChange();
  void XiButton2Click();  // "Muokkaa kohdetta"
  void XiButton6Click();  // "Muokkaa valittuja kohteita"
  // Takes back the last bulk change of the queue (tform1_bulk.cpp); enabled while there is one.
  MenuItem Kumoaryhmamuokkaus1 = [] {
    MenuItem m = make_item("Kumoa ryhm\xe4muokkaus", "Ctrl+Z");
    m.enabled = false;
    return m;
  }();
  void KumoaryhmamuokkausClick();
  void uusiminenClick();
  void AvoimetkohteetClick();
  void MyydytkohteetClick();
  void palautteetClick();
  // The month of the marketplace clock at sign-in; the closing-time sort needs it.
  int marketplace_month() const;

  // Signing in (tform1_signin.cpp). check_api_token, haesivuja and tunnuksestaid use the
  // user name and password of this window and serve every window.
  bool check_api_token();
  bool apilogin();
  void kirjaudu();  // Log_in, and Enter in password
  void login_failure();
  // sender: &Log_out when the button was pressed; the failed sign-in passes nullptr and
  // gets no message.
  void kirjauduulos(const Control* sender);
  std::string haesivuja(const std::string& address_template, const std::string& marker,
                        int page_size, int count, int offset,
                        const std::function<void(int done, int total)>& page_read = {});
  std::string tunnuksestaid(const std::string& user_name_encoded);
  // The once-a-day version check at sign-in; the version check fills it.
  void version_check_at_signin();

  // Start-time controls (tform1_starttime.cpp).
  bool start_time_set = false;         // "Aseta" accepted a start time
  bool closing_time_confirmed = true;  // cleared while e1 or e2 is typed in
  void init_day_lists();               // fills Cb and cb2 for today
  void ilmoitustapaClick();
  void CbChange();
  void poista();               // text change of e1 or e2
  void tarkistakey(char key);  // key press in e1 ... e5 and baika
  void tarkista1();            // leaving e1 ... e5 or baika
  void alkamisaikalinkkiClick();
  void XiButton3Click();   // "Aseta"
  void XiButton5Click();   // "Peruuta"
  void start_time_tick();  // the timer's day lists and mode-2 open time
  bool tarkista_alkamisaika();
  std::string tarkistaaukiolo(const std::string& text);
  bool tsekkaaaukiolo(const std::string& days, int rows, int interval);
  int tarkista_pitka_aukiolo();          // 1 when the user cancels
  struct TimingControls timing() const;  // the controls above, for the shared checks

  // Progress panel of the long runs (tform1_progress.cpp): bar, title and stop button.
  Panel progress = hidden_panel();
  ProgressBar prog;
  Label progresstitle;
  Button progressstop = make_button("Pys\xe4yt\xe4");
  static Panel hidden_panel();
  void naytapaneeli1(const std::string& title, int maximum, bool stop_enabled);
  void piilotapaneeli();
  void progressstopClick();

  // The queue row's pictures into the editor's slots (tform1_pictures.cpp): stored names
  // whose files exist, and addresses still to be fetched.
  void kuvienavaaminen(const std::string& names_cell, const std::string& urls_cell);

  // Publishing the marked rows (tform1_publish.cpp).
  bool run_active = false;  // a run is going on: the rows must stay where they are
  // The row the run is publishing now (0: none). Its state cell holds the journal's
  // interim "Virhe!" until the publish is confirmed; the grid shows it as in flight.
  int publishing_row = 0;
  void ilmoitakohteetClick();
  // Called after each row of a run (the command-line tool writes its list back here).
  std::function<void()> run_row_done;
  // Runs whose results only this queue holds: their journal entries leave when the queue
  // is saved or let go (settle_runs), and stay for the next session after a crash.
  std::vector<std::string> unsettled_runs;
  void settle_runs();
  // The queue came from the recovery file, which stays until the queue is saved.
  bool recovered_queue = false;
  // Gives the rows of the list what an interrupted run of it left in the journal and tells
  // the user which rows and why; true when a row changed.
  bool take_back_from_journal(const std::string& list_file);

  // The listing editor (tform1_editor.cpp).
  int edited_queue_row = 0;     // queue row open in the editor, 0 = a new listing
  std::string viimeisin_pohja;  // path of the last template loaded
  void XiButton1Click();        // "Luo uusi kohde"

  // Handlers.
  // How a cell of the queue grid is drawn: colours, weight and the text shown.
  CellStyle sgDrawCell(int col, int row) const;
  void Timer1Timer();
  void naytalogiClick();
  void Lopeta1Click();
  void Versio1Click();
  void linkClick(const MenuItem& item);
  // Settings menu: opens the settings window on a page.
  void asetuksetClick(int page);

  // List files: "Avaa lista", "Tallenna lista", "Tyhjennä lista" (buttons and menu items).
  void avaalistaClick();
  void tallennalistaClick();
  void tyhjennalistaClick();
  // Opens a list file chosen in the dialog; false when nothing was opened.
  bool avaa_lista();
  // Saves the queue through the save dialog; true only when the file was written.
  bool tallenna_lista();
  // Empties the queue after the unsaved-list question; false when the user cancelled.
  bool tyhjenna_lista();
  // Puts a list file into the queue with the opening steps; false (queue unchanged) when
  // the file is refused.
  bool open_list_file(const std::string& file_name);
  // Pictures of the queue outside the pictures folder are copied into it, encoded anew,
  // and the rows name the copies; the files are named in one message. Only pictures of
  // the folder are ever sent, so older lists that name other files keep working.
  void bring_pictures_into_folder();

  // Close sequence. The user's close asks about an unsaved queue; a session end or
  // SIGTERM closes without questions after writing the queue to the recovery file.
  bool FormCloseQuery() override;
  void FormClose() override;
  void session_end();
  // The recovery file of a queue that was not saved when the session ended.
  std::string recovery_file() const;
  // At start: offers to open a queue left by an ended session.
  void offer_recovery();

  // Address that a link menu item opens.
  std::string link_address(const MenuItem& item) const;

 private:
  void create();
  void use_appdata_folder();
  void ensure_folder(const std::string& name);
  void update_caption();
  void init_menus();
  void init_panels();
  void init_popup();
  bool current_row_has_title() const;
  void apply_mark(int row, const std::string& value, MouseButton button);
  void open_work_window(Form& window);
  bool signin_update_checked_ = false;  // the sign-in's version check ran this run
  bool quiet_close_ = false;            // session end: no questions, no message boxes
};
