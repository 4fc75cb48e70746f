// The settings file "Vorkalo.dat", the saved passwords in the keyring, and the settings
// window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "app/settings_file.h"
#include "app/settings_store.h"
#include "app/tform7.h"
#include "editor/tform2.h"
#include "net/transport.h"
#include "pictures/tform4.h"
#include "private_keyring.h"
#include "queue/tform1.h"
#include "sales/tform8.h"
#include "test_app.h"
#include "util/files.h"

namespace {
// The result of read_file is ignored; the comparisons that use this helper are what reveal a file
// that could not be read.
std::string read(const std::string& path) {
  std::string bytes;
  read_file(path, bytes);
  return bytes;
}

// An App whose data folder already holds the settings file `text`.
std::unique_ptr<TestApp> app_with_settings(const std::string& text) {
  // The settings file is written before create_windows, so the windows are created with the file's
  // values in place instead of their design values.
  auto t = std::make_unique<TestApp>(false);
  write_file_atomic(t->dir.folder() + "Vorkalo.dat", text);
  t->app->create_windows();
  return t;
}

// Closes the program's settings over into another App, as a restart would.
std::unique_ptr<TestApp> restart(TestApp& t) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
  // returns a value. A failed save is recorded, but the helper still goes on to copy whatever file
  // is there.
  EXPECT_TRUE(tallenna_asetukset(*t.app, true));
  // The new App gets a data folder of its own, so only the file's bytes carry over. Keyring items
  // are the exception: they live in the shared private session and are visible to both Apps.
  return app_with_settings(read(t.app->data_folder + "Vorkalo.dat"));
}

// The account names of the keyring tests differ per test, so parallel runs do not meet.
std::string account(const char* test) { return std::string("myyja-") + test; }

// Points libsecret at a name no one answers to while it lives.
struct NoKeyring {
  // The last argument 1 overwrites any current value. While the guard lives, libsecret looks for
  // the Secret Service under a bus name nobody owns, so its calls fail.
  NoKeyring() { ::setenv("SECRET_SERVICE_BUS_NAME", "org.vorkalo.EiKetaan", 1); }
  ~NoKeyring() { ::unsetenv("SECRET_SERVICE_BUS_NAME"); }
};
}  // namespace

// Checks the scrambling at both ends: one input gives fixed output bytes, and every sample comes
// back unchanged through hex text and Pura.
TEST(Scramble, KnownBytesAndRoundTrips) {
  // Pins the exact bytes, so Password and hks lines scrambled this way keep decoding. The
  // reading-rules cases below rely on the same "1D48".
  EXPECT_EQ(StringToHex(Salaa("ab")), "1D48");
  std::string back;
  for (const std::string& password :
       std::vector<std::string>{"a", "salasana", "\xe4\xf6\xe5 ja v\xe4li", std::string(255, 'x'),
                                std::string("\0\xff", 2)}) {
    // The last sample needs an explicit length of 2, because a string literal stops at the
    // embedded NUL byte.
    ASSERT_TRUE(HexToString(StringToHex(Salaa(password)), back));
    EXPECT_EQ(Pura(back), password);
  }
  // Five digits decode to two bytes: "1d" and "48" become bytes and the trailing "F" is dropped.
  // Lower and upper case are both accepted.
  ASSERT_TRUE(HexToString("1d48F", back));  // either case; a last lone digit is ignored
  EXPECT_EQ(back, "\x1d\x48");
  // A character that is not a hex digit makes the whole decode fail.
  EXPECT_FALSE(HexToString("1G", back));
}

// Each case reads one file text and checks one rule. Out-of-range or unreadable values fall back:
// "valuutta:2" gives 0, "Tagit:-1" gives 0, an unknown colour gives clRed, and an empty width
// gives "1024". With "Paivita:117" the first digit is dropped, giving day "17". A repeated key
// keeps its last value. Each "myyd1" line starts with a two-digit index, and "\n", "\r" and "\r\n"
// all end a line.
TEST(SettingsFile, ReadingRules) {
  struct Case {
    const char* file;
    std::function<bool(const SettingsStore&)> check;
  };
  const Case cases[] = {
      {"Valimuisti:0", [](auto& s) { return !s.settings.usecache; }},
      {"UserId:x", [](auto& s) { return s.settings.usecache; }},
      {"valuutta:2", [](auto& s) { return s.sales.valuutta == 0; }},
      {"valuutta:1", [](auto& s) { return s.sales.valuutta == 1; }},
      {"hkts:0", [](auto& s) { return !s.settings.hkts; }},
      {"hkts:1", [](auto& s) { return s.settings.hkts; }},
      {"Lataapohja:0", [](auto& s) { return !s.editor.lp; }},
      {"Lataapohja:1", [](auto& s) { return s.editor.lp; }},
      {"Paivita:117", [](auto& s) { return s.main.paivita_day == "17"; }},
      {"Kuvatekstil:128",
       [](auto& s) { return s.picture.kuvatekstil == 128 && s.settings.kuvatekstil == "50"; }},
      {"Kuvatekstil:x", [](auto& s) { return s.picture.kuvatekstil == 128; }},
      {"Tagit:-1", [](auto& s) { return s.settings.tagit == 0; }},
      {"Laskurinvari:#00FF00", [](auto& s) { return s.settings.ColorBox3 == rgb(0, 255, 0); }},
      {"Laskurinvari:vihrea", [](auto& s) { return s.settings.ColorBox3 == clRed; }},
      {"KuvanleveysL:", [](auto& s) { return s.settings.Edit4 == "1024"; }},
      {"Kuvatiedosto:/ei/ole.png", [](auto& s) { return s.picture.Edit9.empty(); }},
      {"UserId:a\r\nUserId:b", [](auto& s) { return s.main.userid == "b"; }},
      // Without the key the picture window takes the settings window's font size.
      {"UserId:a", [](auto& s) { return s.picture.kuvafontti == "40"; }},
      {"Kuvafontti:55",
       [](auto& s) { return s.picture.kuvafontti == "55" && s.settings.kuvafontti == "55"; }},
      {"myyd1:00Hei!\nmyyd1:01\rmyyd1:02Kiitos",
       [](auto& s) {
         return s.sales.myyd1 == std::vector<std::string>{"Hei!", "", "Kiitos"};
       }},
      // A legacy password that does not decode leaves the box ticked and the field empty.
      {"Password:ZZ", [](auto& s) { return s.main.savepw && s.main.password.empty(); }},
      {"Password:1D48", [](auto& s) { return s.main.savepw && s.main.password == "ab"; }},
      {"hks:1d48", [](auto& s) { return s.settings.hksalasana == "ab"; }},
      {"hks:1G", [](auto& s) { return s.settings.hksalasana.empty(); }},
  };
  // A fresh store for every case, so one case's values cannot satisfy the next case's check.
  for (const Case& c : cases) {
    SettingsStore s;
    read_settings_text(s, c.file);
    // Streaming the file text names the failing case in the report.
    EXPECT_TRUE(c.check(s)) << c.file;
  }
}

// Fixes the exact order and spelling of every line. Fields the test never set appear with their
// defaults, for example "Kuvafontti:40" and "postikulut:0.80". Day "5" is written as "Paivita:15",
// which the reading rule turns back into "5". Although savepw is set, the Password line stays
// empty and no hks line is written, so neither password reaches the file.
TEST(SettingsFile, WrittenInTheTablesOrder) {
  SettingsStore s;
  s.sales.myyd1 = {"Hei!", "", "Kiitos kaupoista!"};
  s.main.userid = "myyja";
  s.main.savepw = true;
  s.main.password = "salainen";
  s.settings.hkts = true;
  s.settings.hksalasana = "toinen";
  s.settings.usecache = false;
  s.main.paivita_day = "5";
  EXPECT_EQ(settings_text(s),
            "Kuvatiedosto:\r\nKuvatiedostow:300\r\nKuvatiedostop:3\r\nKuvatiedostol:200\r\n"
            "Serveri:\r\nLaskurinvari:#FF0000\r\nPaivita:15\r\nValimuisti:0\r\nTagit:0\r\n"
            "Kuvafontti:40\r\nLogonpaikka:3\r\nKuvatekstiv:4\r\nKuvatekstil:128\r\n"
            "KuvanleveysL:1024\r\nKuvankorkeusL:1500\r\nLaskurintyyppi:0\r\nhkts:1\r\nhkt:\r\n"
            "Lataapohja:0\r\nUserType:0\r\nUserId:myyja\r\nPassword:\r\n"
            "myyd1:00Hei!\r\nmyyd1:01\r\nmyyd1:02Kiitos kaupoista!\r\npostikulut:0.80\r\n"
            "kuvienpolku:\r\n");
}

// Sets controls in several windows, restarts, and checks each value arrives in the same control of
// the new App.
TEST(SettingsFile, ControlsSurviveARestart) {
  TestApp t;
  TForm7& f7 = t.app->form7();
  TForm1& f1 = t.app->form1();
  // A non-ASCII byte in the user id checks that the text's bytes pass through the file unchanged.
  f1.userid.text = "myyj\xe4";
  f7.tuvoraaika.checked = false;
  f7.winhttp.checked = true;
  f7.usertype.item_index = 2;
  f7.tuvoraplus.checked = true;
  f7.Tunnistautunut.checked = true;
  f7.ColorBox3.selected = rgb(0x12, 0x34, 0x56);
  f7.rg.item_index = 1;
  f7.serveri.text = "http://oma.example/laskuri.php";
  f7.Edit4.text = "800";
  f7.Edit5.text = "600";
  f7.tagit.item_index = 2;
  f7.omapalvelin.text = "http://oma.example/lataa.php";
  f7.hktunnus.text = "kuvaaja";
  f7.aui.checked = false;
  f7.logo_page.kuvateksti.text = "Myyj\xe4n kuva";
  f7.logo_page.kuvafontti.text = "33";
  f7.logo_page.logonpaikka.item_index = 0;
  f7.logo_page.kuvatekstiv.item_index = 7;
  f7.logo_page.lisaalogo.checked = false;
  // Values of the sold and bought window and of windows that keep them in the store.
  t.app->form8().osto2.lines = {"Hei!", "Maksan pian."};
  t.app->form8().Edit5.text = "FI12 3456";
  t.app->form4().tb2.position = 90;  // the picture window keeps its logo values
  t.app->form4().kuvateksti.text = "Kuvan teksti";
  t.app->form4().kuvatekstil.position = 51;
  t.app->form2().lp.checked = true;

  // restart saves this App's settings and starts a second App from the saved file.
  auto r = restart(t);
  TForm7& g7 = r->app->form7();
  EXPECT_TRUE(r->app->settings.settings_loaded);
  EXPECT_EQ(r->app->form1().userid.text, "myyj\xe4");
  EXPECT_FALSE(g7.tuvoraaika.checked);
  EXPECT_TRUE(g7.winhttp.checked);
  EXPECT_EQ(g7.usertype.item_index, 2);
  EXPECT_TRUE(g7.tuvoraplus.checked);
  EXPECT_TRUE(g7.Tunnistautunut.checked);
  EXPECT_EQ(g7.ColorBox3.selected, rgb(0x12, 0x34, 0x56));
  EXPECT_EQ(g7.rg.item_index, 1);
  EXPECT_EQ(g7.serveri.text, "http://oma.example/laskuri.php");
  EXPECT_EQ(g7.Edit4.text, "800");
  EXPECT_EQ(g7.Edit5.text, "600");
  EXPECT_EQ(g7.tagit.item_index, 2);
  EXPECT_EQ(g7.omapalvelin.text, "http://oma.example/lataa.php");
  EXPECT_EQ(g7.hktunnus.text, "kuvaaja");
  EXPECT_FALSE(g7.aui.checked);
  EXPECT_EQ(g7.logo_page.kuvateksti.text, "Myyj\xe4n kuva");
  EXPECT_EQ(g7.logo_page.kuvafontti.text, "33");
  EXPECT_EQ(g7.logo_page.logonpaikka.item_index, 0);
  EXPECT_EQ(g7.logo_page.kuvatekstiv.item_index, 7);
  EXPECT_FALSE(g7.logo_page.lisaalogo.checked);
  // usecache was never changed. It stays ticked because the new data folder also has a cache
  // folder.
  EXPECT_TRUE(g7.usecache.checked);
  EXPECT_EQ(r->app->form8().osto2.lines, (std::vector<std::string>{"Hei!", "Maksan pian."}));
  EXPECT_EQ(r->app->form8().Edit5.text, "FI12 3456");
  EXPECT_EQ(r->app->form4().tb2.position, 90);
  // The picture window's text tab gets the settings window's text, its own transparency.
  EXPECT_EQ(r->app->form4().kuvateksti.text, "Myyj\xe4n kuva");
  // The picture window's caption shows the same text as its text field.
  EXPECT_EQ(r->app->form4().apu.caption, "Myyj\xe4n kuva");
  EXPECT_EQ(r->app->form4().kuvafontti.text, "33");
  EXPECT_EQ(r->app->form4().kuvatekstil.position, 51);
  EXPECT_EQ(g7.logo_page.kuvatekstil.text, "20");
  EXPECT_TRUE(r->app->form2().lp.checked);
  // What was read and written again is the same file.
  EXPECT_TRUE(tallenna_asetukset(*r->app, true));
  EXPECT_EQ(read(r->app->data_folder + "Vorkalo.dat"), read(t.app->data_folder + "Vorkalo.dat"));
}

// With no settings file nothing is marked loaded, and every control keeps its design value. The
// picture window's font size is "30" here. In contrast, any file that lacks Kuvafontti makes it
// take the settings window's "40".
TEST(SettingsFile, NoFileKeepsTheDesignValues) {
  TestApp t;
  const TForm7& f = t.app->form7();
  EXPECT_FALSE(t.app->settings.settings_loaded);
  EXPECT_TRUE(f.usecache.checked);  // the data folder has a cache folder
  EXPECT_TRUE(f.usecache.enabled);
  EXPECT_TRUE(f.updates.checked);
  EXPECT_FALSE(f.updates.enabled);
  EXPECT_EQ(f.Edit1.text, t.app->data_folder);
  EXPECT_EQ(f.logo_page.kuvatekstiv.item_index, 4);
  EXPECT_EQ(f.logo_page.kuvafontti.text, "40");
  EXPECT_EQ(t.app->form4().kuvafontti.text, "30");
  EXPECT_TRUE(t.app->form1().Timer1.enabled);
}

// The request object's class name in log lines follows the WinHttp setting read at start.
TEST(SettingsFile, WinhttpSettingNamesTheRequestClass) {
  // The request class is fixed when the App starts. Only "UseWinhttp:1" selects WinHttp, and a
  // file without that key gives MSXML2.
  EXPECT_EQ(app_with_settings("UseWinhttp:1\r\n")->app->xmlhttp->progid(),
            "WinHttp.WinHttpRequest.5.1");
  EXPECT_EQ(app_with_settings("UserId:x\r\n")->app->xmlhttp->progid(), "MSXML2.XMLHTTP.6.0");
}

TEST(SettingsFile, WriteFailureIsReported) {
  TestApp t;
  // The appended subfolder does not exist, so writing the settings file into it fails.
  t.app->data_folder += "puuttuva/";
  EXPECT_FALSE(tallenna_asetukset(*t.app));
  // After the main window closes, the last dialog shown is the save-failure message.
  t.app->form1().Close();
  EXPECT_EQ(t.dialogs.last(), "Asetusten tallentaminen ei onnistunut!");
}

// Empty addresses, the maker's own counters, the vorkalo.fi address in any letter case and any
// path containing "vorkalolaskuri" are all replaced. Other addresses are kept as read.
TEST(SettingsWindow, CounterAddressRule) {
  struct Case {
    std::string file_value;
    bool kept;
  };
  const std::string maker = "http://127.0.0.1:1/maker/";  // the test deployment's maker site
  const Case cases[] = {
      {"", false},
      {maker + "laskuri2/laskuri.php", false},
      {"HTTP://WWW.VORKALO.FI/laskuri.php", false},
      {"http://toinen.example/vorkalolaskuri/l.php", false},
      {"http://oma.example/laskuri.php", true},
  };
  for (const Case& c : cases) {
    auto t = app_with_settings("Serveri:" + c.file_value + "\r\n");
    const std::string& s = t->app->form7().serveri.text;
    if (c.kept) {
      EXPECT_EQ(s, c.file_value);
    } else {
      // The test accepts any of the three maker counters, because it does not fix which one is
      // picked.
      EXPECT_TRUE(s == maker + "laskuri1/laskuri.php" || s == maker + "laskuri2/laskuri.php" ||
                  s == maker + "laskuri3/laskuri.php")
          << c.file_value << " -> " << s;
    }
  }
}

// Width and height are clamped to 500..1500 when their fields lose focus. For example, "300"
// becomes "500", "2000" becomes "1500" and "-5" becomes "500". Text that is not a number, or an
// empty field, becomes "1000".
TEST(SettingsWindow, SizeClampsAndOwnServerCheck) {
  TestApp t;
  TForm7& f = t.app->form7();
  const std::pair<const char*, const char*> sizes[] = {
      {"300", "500"}, {"2000", "1500"}, {"a", "1000"},    {"", "1000"},
      {"-5", "500"},  {"500", "500"},   {"1500", "1500"}, {"1024", "1024"}};
  for (auto [in, out] : sizes) {
    f.Edit4.text = in;
    f.Edit4Exit();
    EXPECT_EQ(f.Edit4.text, out) << in;
    f.Edit5.text = in;
    f.Edit5Exit();
    EXPECT_EQ(f.Edit5.text, out) << in;
  }
  const std::pair<const char*, bool> servers[] = {{"http://oma.example/lataa.php", true},
                                                  {"https://oma.example/lataa.php", true},
                                                  {"http://oma.example/lataa", false},
                                                  {"oma.example/lataa.php", false},
                                                  {"", false}};
  for (auto [address, kept] : servers) {
    // The dialog list is cleared first, so its size counts only this address's dialogs.
    t.dialogs.shown.clear();
    f.omapalvelin.text = address;
    f.omapalvelinExit();
    EXPECT_EQ(f.omapalvelin.text, kept ? address : "") << address;
    EXPECT_EQ(t.dialogs.shown.size(), kept ? 0u : 1u);
    if (!kept) {
      EXPECT_EQ(t.dialogs.last(), "Lue ohjeet miten k\xe4ytt\xe4\xe4 omaa palvelinta!");
    }
  }
}

// Emptying removes files ending in ".json", ".xml" or ".txt". A ".jpg" file stays, and so does a
// file named just "json" with no dot.
TEST(SettingsWindow, CacheFolderAndEmptying) {
  TestApp t;
  const std::string cache = t.app->data_folder + "cache/";
  EXPECT_TRUE(t.app->form7().usecache.enabled);
  for (const char* name : {"1.json", "2.xml", "3.txt", "keep.jpg", "json"})
    write_file_atomic(cache + name, "x");
  t.app->form7().XiButton7Click();
  EXPECT_EQ(t.dialogs.last(), "Tyhjennetty!");
  EXPECT_FALSE(file_exists(cache + "1.json"));
  EXPECT_FALSE(file_exists(cache + "2.xml"));
  EXPECT_FALSE(file_exists(cache + "3.txt"));
  EXPECT_TRUE(file_exists(cache + "keep.jpg"));
  EXPECT_TRUE(file_exists(cache + "json"));

  // Without the cache folder, the check both unticks and disables the cache box.
  std::filesystem::remove_all(cache);
  t.app->form7().check_cache_folder();
  EXPECT_FALSE(t.app->form7().usecache.checked);
  EXPECT_FALSE(t.app->form7().usecache.enabled);
}

// Each page index opens the settings window with the main window disabled. OK hides the settings
// window and enables the main window again. The caption follows the page.
TEST(SettingsWindow, OpensOnAPageAndGivesTheMainWindowBack) {
  TestApp t;
  TForm1& main = t.app->form1();
  TForm7& f = t.app->form7();
  const char* captions[] = {"Yleiset asetukset", "K\xe4ytt\xe4j\xe4", "K\xe4vij\xe4laskuri",
                            "Lis\xe4kuvat", "Logo"};
  for (int page = 0; page < 5; ++page) {
    main.asetuksetClick(page);
    EXPECT_FALSE(main.enabled);
    EXPECT_TRUE(f.visible);
    EXPECT_EQ(f.PageControl1.active_page, page);
    EXPECT_EQ(f.caption, captions[page]);
    f.OKClick();
    EXPECT_TRUE(main.enabled);
    EXPECT_FALSE(f.visible);
  }
  f.show_page(0);
  // Setting the page directly does not change the caption. Calling PageControl1Change afterwards
  // is what updates it.
  f.PageControl1.active_page = 3;
  f.PageControl1Change();
  EXPECT_EQ(f.caption, "Lis\xe4kuvat");
  // XiButton1Click hands the data folder to the shell's opener.
  f.XiButton1Click();
  EXPECT_EQ(t.shell.opened.back(), t.app->data_folder);
}

// Saved passwords: the keyring of a private session.
class SavedPasswords : public ::testing::Test {
 protected:
  // ASSERT in SetUp skips the test body when no keyring answers, and the failure carries the
  // reason.
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(start_private_keyring(why)) << why;
  }
  // Lets the tests look up items directly, without going through the App.
  Keyring keyring;
};

// The scrambled legacy lines are decoded at start. The save inside restart moves them into the
// keyring. The file then keeps an empty Password line, has no hks line, and holds neither
// password, plain or scrambled.
TEST_F(SavedPasswords, LegacyLinesMoveToTheKeyringAndStayOutOfTheFile) {
  const std::string user = account("legacy");
  auto t = app_with_settings("UserId:" + user + "\r\nPassword:" + StringToHex(Salaa("vanha1")) +
                             "\r\nhkts:1\r\nhkt:" + user +
                             "\r\nhks:" + StringToHex(Salaa("kuva2")) + "\r\n");
  EXPECT_TRUE(t->app->form1().savepw.checked);
  EXPECT_EQ(t->app->form1().password.text, "vanha1");
  EXPECT_EQ(t->app->form7().hksalasana.text, "kuva2");

  auto r = restart(*t);
  const std::string file = read(t->app->data_folder + "Vorkalo.dat");
  EXPECT_EQ(file.find("hks:"), std::string::npos);
  EXPECT_NE(file.find("\r\nPassword:\r\n"), std::string::npos);
  for (const char* secret : {"vanha1", "kuva2"}) {
    EXPECT_EQ(file.find(secret), std::string::npos);
    EXPECT_EQ(file.find(StringToHex(Salaa(secret))), std::string::npos);
  }
  std::string stored;
  ASSERT_EQ(keyring.lookup(keyring_marketplace, user, stored), KeyringResult::Ok);
  EXPECT_EQ(stored, "vanha1");
  ASSERT_EQ(keyring.lookup(keyring_picture_host, user, stored), KeyringResult::Ok);
  EXPECT_EQ(stored, "kuva2");

  // The next start finds them in the keyring.
  EXPECT_TRUE(r->app->form1().savepw.checked);
  EXPECT_EQ(r->app->form1().password.text, "vanha1");
  EXPECT_TRUE(r->app->form7().hkts.checked);
  EXPECT_EQ(r->app->form7().hksalasana.text, "kuva2");
  // No dialog, because the keyring took both passwords.
  EXPECT_TRUE(r->dialogs.shown.empty());
}

TEST_F(SavedPasswords, ChangedPasswordIsStoredAndUntickedOneRemoved) {
  const std::string user = account("change");
  TestApp t;
  TForm1& f = t.app->form1();
  f.userid.text = user;
  // A non-ASCII byte checks that the keyring returns the password's bytes unchanged.
  f.password.text = "eka\xe4";
  f.savepw.checked = true;
  auto r = restart(t);
  EXPECT_EQ(r->app->form1().password.text, "eka\xe4");

  r->app->form1().password.text = "toka";
  auto r2 = restart(*r);
  EXPECT_EQ(r2->app->form1().password.text, "toka");

  // Another account: the password moves, and the old account's item goes.
  const std::string other = account("change2");
  r2->app->form1().userid.text = other;
  auto r2b = restart(*r2);
  EXPECT_EQ(r2b->app->form1().password.text, "toka");
  std::string left;
  // After the user id changes, the old account's item is gone and the password is stored under the
  // new name.
  EXPECT_EQ(keyring.lookup(keyring_marketplace, user, left), KeyringResult::NotFound);
  ASSERT_EQ(keyring.lookup(keyring_marketplace, other, left), KeyringResult::Ok);
  EXPECT_EQ(left, "toka");

  // Unticking removes the keyring item at the next save. The following start then shows an empty
  // password field.
  r2b->app->form1().savepw.checked = false;
  auto r3 = restart(*r2b);
  EXPECT_FALSE(r3->app->form1().savepw.checked);
  EXPECT_EQ(r3->app->form1().password.text, "");
  std::string stored;
  EXPECT_EQ(keyring.lookup(keyring_marketplace, other, stored), KeyringResult::NotFound);
}

// The old lines stay in the file until the keyring has taken the passwords.
TEST(SavedPasswordsWithoutKeyring, UserIsToldOnceAndTheOldLinesStay) {
  // The result is ignored: only the session bus is needed here. NoKeyring then hides the keyring's
  // name from libsecret.
  std::string why;
  start_private_keyring(why);  // a session bus, but the keyring's name is not answered
  NoKeyring none;
  auto t =
      app_with_settings("UserId:myyja\r\nPassword:" + StringToHex(Salaa("vanha")) +
                        "\r\nhkts:1\r\nhkt:kuvaaja\r\nhks:" + StringToHex(Salaa("k")) + "\r\n");
  EXPECT_EQ(t->app->form1().password.text, "vanha");  // the old file still works
  EXPECT_TRUE(tallenna_asetukset(*t->app));
  // Two saves bring only one dialog: the user is told about the keyring failure once.
  EXPECT_TRUE(tallenna_asetukset(*t->app));
  EXPECT_EQ(t->dialogs.shown, std::vector<std::string>{keyring_failed_text});
  const std::string file = read(t->app->data_folder + "Vorkalo.dat");
  // While the keyring is out of reach, the scrambled lines stay in the file, so the passwords
  // survive to the next start.
  EXPECT_NE(file.find("\r\nPassword:" + StringToHex(Salaa("vanha")) + "\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nhks:" + StringToHex(Salaa("k")) + "\r\n"), std::string::npos);

  // The next start still has them.
  auto r = app_with_settings(file);
  EXPECT_TRUE(r->app->form1().savepw.checked);
  EXPECT_EQ(r->app->form1().password.text, "vanha");
  EXPECT_EQ(r->app->form7().hksalasana.text, "k");

  // Unticked, the old line goes even without a keyring.
  r->app->form1().savepw.checked = false;
  EXPECT_TRUE(tallenna_asetukset(*r->app));
  EXPECT_EQ(read(r->app->data_folder + "Vorkalo.dat").find("Password:"), std::string::npos);
}
