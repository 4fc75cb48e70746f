#pragma once
// The values of the settings file between reading and writing. Reading fills the store
// (rules of each key applied, defaults where the file says nothing); a window created
// after the main window copies its values from here while it is created, when
// `settings_loaded` is set. A window that holds settings registers a collector that puts
// its controls back before the file is written; the values of a window that does not
// hold its controls yet stay here, so nothing read is lost when the file is written.
#include <functional>
#include <string>
#include <vector>

#include "app/keyring.h"
#include "util/controls.h"

struct SettingsStore {
  bool settings_loaded = false;

  // Main window (read into its controls at once while reading).
  struct Main {
    std::string userid;
    std::string password;
    bool savepw = false;
    // The day of the month of the last automatic version check ("Paivita:").
    std::string paivita_day;
  } main;

  // Settings window TForm7.
  struct Settings {
    std::string serveri;  // empty: the counter address rule draws one
    bool updates = true;
    Color ColorBox3 = clRed;
    bool tuvoraplus = false;
    bool Tunnistautunut = false;
    bool usecache = true;
    bool tuvoraaika = true;
    int tagit = 0;
    std::string kuvafontti = "40";
    std::string kuvateksti;
    int logonpaikka = 3;
    int kuvatekstiv = 4;             // navy
    std::string kuvatekstil = "50";  // percent
    bool lisaalogo = true;
    std::string omapalvelin;
    std::string Edit4 = "1024";
    std::string Edit5 = "1500";
    int rg = 0;
    bool hkts = false;
    bool aui = true;
    std::string hktunnus;
    std::string hksalasana;
    int usertype = 0;
    bool winhttp = false;
  } settings;

  // Picture window TForm4: logo picture, text overlay and the remembered folder.
  struct Picture {
    std::string Edit9;  // logo file; only a file that exists is taken
    std::string Edit10 = "300";
    int cb2 = 3;
    int tb2 = 200;
    // The text tab, with the picture window's start values; the settings window copies
    // these into the picture window when it is created.
    std::string kuvafontti = "30";  // "40" once a settings file was read without the key
    std::string kuvateksti;         // also the measuring label apu's text
    int logonpaikka = 3;
    int kuvatekstiv = 4;    // navy
    int kuvatekstil = 128;  // track bar 0..255, 50 %
    std::string picture_folder_setting;
  } picture;

  // Listing editor TForm2.
  struct Editor {
    bool lp = false;
  } editor;

  // Sold and bought window TForm8. Empty template lists leave the design texts.
  struct Sales {
    std::vector<std::string> myyd1, osto1, myyd2, osto2;
    std::string Edit3 = "0.80";
    std::string Edit5;
    int valuutta = 0;
  } sales;

  // Passwords live in the desktop keyring. These remember what the file and the keyring
  // gave at start, so a legacy line moves to the keyring and a password the user no
  // longer wants saved is removed from it.
  struct Saved {
    bool legacy = false;   // read from a "Password:"/"hks:" line of an old file
    std::string account;   // account it was read for ("" = none)
    std::string password;  // as read
  } saved_password, saved_host_password;
  Keyring keyring;
  bool keyring_warned = false;  // the user is told once per run

  // Windows that hold settings put their controls back into the store before writing.
  void on_save(std::function<void(SettingsStore&)> collector) {
    collectors.push_back(std::move(collector));
  }
  std::vector<std::function<void(SettingsStore&)>> collectors;
};
