#pragma once
// TForm7: the settings window.
#include <string>

#include "app/form.h"
#include "pictures/logo_page.h"
#include "util/controls.h"

struct SettingsStore;

class TForm7 : public Form {
 public:
  explicit TForm7(App& app);

  // Size limits of the window.
  static constexpr int min_width = 470, min_height = 300, max_width = 530, max_height = 320;

  PageControl PageControl1;  // Sivu1 .. Sivu5

  // Sivu1 "Yleiset asetukset".
  CheckBox updates, tuvoraaika, usecache, winhttp;
  Label Edit1_label;
  Edit Edit1;
  Button XiButton1;  // "Avaa"
  Button XiButton7;  // "Tyhjennä"
  Button XiButton2;  // "OK"

  // Sivu2 "Käyttäjä".
  RadioGroup usertype;
  CheckBox Tunnistautunut, tuvoraplus;
  Button XiButton6;

  // Sivu3 "Kävijälaskuri".
  Label ColorBox3_label;
  ColorBox ColorBox3;
  RadioGroup rg;
  Label serveri_label, serveri_note;
  Edit serveri;
  Button XiButton3;

  // Sivu4 "Lisäkuvat".
  Label Edit4_label, Edit5_label;  // "Maksimi" ... "x"
  Edit Edit4, Edit5;
  Label tagit_label;
  ComboBox tagit;
  Label omapalvelin_label;
  Edit omapalvelin;
  Label Label36, Label37;  // links: installation instructions, the picture host's site
  CheckBox hkts;
  Label hktunnus_label, hksalasana_label;
  Edit hktunnus, hksalasana;
  CheckBox aui;
  Button XiButton4;

  // Sivu5 "Logo": the overlay text of prepared pictures, kept in step with the picture
  // window's text tab.
  LogoPage logo_page;

  // Shows the window on a page (0 "Yleiset asetukset" ... 4 "Logo").
  void show_page(int page);
  void PageControl1Change();
  // Every OK button closes the window.
  void OKClick();
  void XiButton1Click();  // opens the data folder
  void XiButton7Click();  // empties the cache
  void Edit4Exit();       // also on Enter
  void Edit5Exit();
  void omapalvelinExit();
  void Label36Click();
  void Label37Click();
  // Without a "cache" folder the cache option is off and cannot be changed.
  void check_cache_folder();

  // The settings read at start into the controls (and the picture window's overlay
  // controls), and the controls back into the store.
  void copy_settings_in(const SettingsStore& store);
  void copy_settings_out(SettingsStore& store);

  // The maker's counter addresses: n = 1, 2, 3.
  std::string counter_address(int n) const;
  // True for an address of the maker's counter service (drawn anew at every start).
  bool is_maker_counter(const std::string& address) const;

 protected:
  void FormClose() override;

 private:
  void init_controls();
};
