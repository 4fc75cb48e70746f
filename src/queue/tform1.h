#pragma once
// TForm1: the main window, the queue of new listings.
#include <string>

#include "app/form.h"
#include "queue/listing_row.h"
#include "util/controls.h"
#include "util/grid.h"

class TForm1 : public Form {
 public:
  explicit TForm1(App& app);

  static constexpr const char* version = "3.72";
  std::string useragent;
  std::string caption_prefix;
  std::string clock_note;

  // Run state shared with the other windows.
  bool list_modified = false;
  bool restart_after_update = false;
  std::string list_file_name;
  std::string list_file_folder;
  double min_open_days = 0.1;          // minimum open time of the main window
  double min_open_days_relist = 0.1;   // and of the relisting window
  int remembered_day = 0;              // day of the month for the daily refresh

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

  // Main menu.
  MenuItem Tiedosto1, Avaalista1, allennalista1, Lopeta1;
  MenuItem Toiminnot1, Tyhjennalista1, Kopioitamakohde1, Kopioivalitut1, Liita1,
      Poistatamakohde1, Poistavalitut1, Etsihakusanalla1, Etsiseuraava1;
  MenuItem Asetukset1, Yleisetasetukset1, Kayttaja1, Kavijalaskuri1, Lisakuvat1, Logo1;
  MenuItem Ohje1, tiedot, muutokset, palaute, tarkistaversio, Luopikakuvake, Versio1, naytalogi;
  MenuItem Tyokalut1, tuplat, poistakuvia, editori;
  MenuItem Linkkeja1, Postinhinnat, Postinseuranta, Matkahuolto;

  Timer Timer1;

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
  bool quiet_close_ = false;  // session end: no questions, no message boxes
};
