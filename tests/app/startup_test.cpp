// Start-up of the main window: where the data folder goes, its subfolders, the error log,
// and the close sequence.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/app.h"
#include "app/data_folder.h"
#include "app/deployment.h"
#include "app/settings_file.h"
#include "listing/list_files.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "util/files.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {
// Points HOME, XDG_DATA_HOME and TEMP into a temporary folder for one test.
class FolderEnvGuard {
 public:
  explicit FolderEnvGuard(const fs::path& root) {
    save("HOME");
    save("XDG_DATA_HOME");
    save("XDG_CONFIG_HOME");
    save("TEMP");
    save("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::create_directories(root / "home/Desktop");
    fs::create_directories(root / "tmp");
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    ::setenv("TEMP", (root / "tmp").c_str(), 1);
  }
  ~FolderEnvGuard() {
    for (auto& [name, value] : saved_)
      if (value.second)
        ::setenv(name.c_str(), value.first.c_str(), 1);
      else
        ::unsetenv(name.c_str());
  }

 private:
  void save(const char* name) {
    const char* v = std::getenv(name);
    saved_[name] = {v ? v : "", v != nullptr};
  }
  std::map<std::string, std::pair<std::string, bool>> saved_;
};

struct StartedApp {
  TestApp t{false};
  std::unique_ptr<App> app;
  explicit StartedApp(const std::string& executable) {
    Deployment d;  // no VORKALO_DATA_DIR: the program chooses
    app = std::make_unique<App>(t.services(), d, executable);
    app->create_windows();
  }
};
}  // namespace

TEST(DataFolder, ChosenBesideExecutableOrInApplicationData) {
  TempDir root;
  FolderEnvGuard env(root.path());
  const std::string home = root.path().string() + "/home";
  fs::create_directories(root.path() / "programs/vorkalo");
  fs::create_directories(home + "/Desktop/Vorkalo");

  struct Case {
    std::string executable;
    std::string data_folder;
  } cases[] = {
      {root.path().string() + "/programs/vorkalo/vorkalo",
       root.path().string() + "/programs/vorkalo/"},
      {home + "/Desktop/Vorkalo/vorkalo", home + "/.local/share/Vorkalo/"},
      // The desktop test ignores letter case.
      {home + "/DESKTOP/Vorkalo/vorkalo", home + "/.local/share/Vorkalo/"},
      // An installed program never keeps user data among the system's programs, not even
      // when run by root, who could write there.
      {"/usr/bin/vorkalo", home + "/.local/share/Vorkalo/"},
      {"/usr/local/bin/vorkalo", home + "/.local/share/Vorkalo/"},
  };
  for (const auto& c : cases) {
    StartedApp s(c.executable);
    EXPECT_EQ(s.app->data_folder, c.data_folder) << c.executable;
    EXPECT_EQ(s.app->errorlog_file, c.data_folder + "errorlog.txt");
    for (const char* sub : {"ilmoituspohjat", "kohdelistat", "ilmoitustenkuvat", "cache"})
      EXPECT_TRUE(folder_exists(c.data_folder + sub)) << c.data_folder << sub;
  }
}

TEST(DataFolder, ShortDesktopPathNeverMoves) {
  EXPECT_FALSE(is_below_desktop("/home/a/b/", "/home"));
  EXPECT_FALSE(is_below_desktop("/x/y/", "/x/y"));  // 4 characters
  EXPECT_TRUE(is_below_desktop("/home/anna/desktop/v/", "/home/anna/Desktop"));
}

// An installed program's folder cannot be written: the data and the error log both move,
// so the log is saved and "Näytä virhelogi" shows it.
TEST(DataFolder, UnwritableFolderMovesWithTheErrorLog) {
  TempDir root;
  FolderEnvGuard env(root.path());
  // A folder below a plain file can never be created, even by root.
  std::ofstream(root.path() / "blocker") << "x";
  const std::string exe_folder = root.path().string() + "/blocker/vorkalo/";
  StartedApp s(exe_folder + "vorkalo");
  const std::string data = root.path().string() + "/home/.local/share/Vorkalo/";
  EXPECT_EQ(s.app->data_folder, data);
  EXPECT_EQ(s.app->errorlog_file, data + "errorlog.txt");
  EXPECT_TRUE(folder_exists(s.app->data_folder + "cache"));
  s.app->virhelogi("Kirjautuminen ei onnistunut");
  s.app->form1().naytalogiClick();
  EXPECT_TRUE(s.t.dialogs.shown.empty());
  ASSERT_EQ(s.t.shell.opened.size(), 1u);
  EXPECT_EQ(s.t.shell.opened[0], data + "errorlog.txt");
  EXPECT_TRUE(file_exists(data + "errorlog.txt"));
}

// Folder names with any characters reach the file system as they are: those outside
// Windows-1252 and bytes that are not UTF-8 too. The data folder never moves for a name.
TEST(DataFolder, AnyCharactersInFolderNamesReachTheFileSystem) {
  const std::string names[] = {"Ty\xc3\xb6kansio",
                               "\xc5\x81\xc3\xb3"
                               "d\xc5\xba",
                               "\xe2\x82\xac", "raw\xff\x81",
                               "\xc2\x81\xc2\x8d"
                               "000041"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TempDir root;
    FolderEnvGuard env(root.path());
    const fs::path utf8 = root.path() / name;  // the bytes as the system has them

    // VORKALO_DATA_DIR
    ::setenv("VORKALO_DATA_DIR", utf8.c_str(), 1);
    Deployment d = Deployment::from_environment();
    ::unsetenv("VORKALO_DATA_DIR");
    TestApp t{false};
    App forced(t.services(), d, "/nonexistent/vorkalo");
    forced.create_windows();
    EXPECT_TRUE(fs::is_directory(utf8 / "kohdelistat"));
    EXPECT_EQ(path_to_os(forced.data_folder), utf8.string() + "/");
    ASSERT_TRUE(write_file_atomic(forced.data_folder + "kohdelistat/lista.vki", "x"));
    EXPECT_TRUE(fs::is_regular_file(utf8 / "kohdelistat/lista.vki"));

    // The executable's own folder, and HOME when that folder cannot be written.
    fs::create_directories(utf8 / "ohjelma");
    StartedApp beside(path_from_os((utf8 / "ohjelma/vorkalo").string()));
    EXPECT_EQ(path_to_os(beside.app->data_folder), (utf8 / "ohjelma").string() + "/");
    EXPECT_TRUE(fs::is_directory(utf8 / "ohjelma/cache"));

    std::ofstream(root.path() / "blocker") << "x";
    ::setenv("HOME", (utf8 / "koti").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    StartedApp moved(root.path().string() + "/blocker/vorkalo/vorkalo");
    EXPECT_EQ(path_to_os(moved.app->data_folder),
              (utf8 / "koti/.local/share/Vorkalo").string() + "/");
    EXPECT_TRUE(fs::is_directory(utf8 / "koti/.local/share/Vorkalo/ilmoitustenkuvat"));
  }
}

int mode_of(const std::string& path) {
  struct stat st {};
  return ::lstat(path_to_os(path).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Without application data the data folder is one of the user's own, never the shared
// temporary folder where another user could leave a settings file or a recovery list.
TEST(DataFolder, PrivateFolderWhenApplicationDataCannotBeMade) {
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    std::string name;
    std::function<void(const fs::path& root)> before;
    std::function<std::string(const fs::path& root)> expected;  // "" = a new mkdtemp folder
  } cases[] = {
      {"runtime folder",
       [](const fs::path& root) {
         fs::create_directories(root / "run");
         ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
       },
       [](const fs::path& root) { return (root / "run/vorkalo/").string(); }},
      {"own folder in TEMP", [](const fs::path&) {},
       [uid](const fs::path& root) { return (root / ("tmp/vorkalo-" + uid + "/")).string(); }},
      {"own folder left open is closed",
       [uid](const fs::path& root) {
         fs::create_directories(root / ("tmp/vorkalo-" + uid));
         ::chmod((root / ("tmp/vorkalo-" + uid)).c_str(), 0777);
       },
       [uid](const fs::path& root) { return (root / ("tmp/vorkalo-" + uid + "/")).string(); }},
      {"a link planted under the name",
       [uid](const fs::path& root) {
         fs::create_directories(root / "vieras");
         fs::create_directory_symlink(root / "vieras", root / ("tmp/vorkalo-" + uid));
       },
       [](const fs::path&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    FolderEnvGuard env(root.path());
    std::ofstream(root.path() / "blocker") << "x";
    ::setenv("XDG_DATA_HOME", (root.path() / "blocker/share").c_str(), 1);
    c.before(root.path());
    StartedApp s(root.path().string() + "/blocker/vorkalo/vorkalo");
    const std::string data = s.app->data_folder;
    const std::string expected = c.expected(root.path());
    if (expected.empty()) {
      EXPECT_EQ(data.rfind(root.path().string() + "/tmp/vorkalo-", 0), 0u) << data;
      EXPECT_NE(data, root.path().string() + "/tmp/vorkalo-" + uid + "/");
      EXPECT_TRUE(fs::is_empty(root.path() / "vieras"));
    } else {
      EXPECT_EQ(data, expected);
    }
    EXPECT_EQ(mode_of(data.substr(0, data.size() - 1)), 0700);
    EXPECT_TRUE(folder_exists(data + "kohdelistat"));
  }
}

// A folder under the name that belongs to another user is never used, nor is a settings
// file there read. Making such a folder needs root.
TEST(DataFolder, AnotherUsersFolderIsNotTaken) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  TempDir root;
  FolderEnvGuard env(root.path());
  const fs::path planted = root.path() / "tmp/vorkalo-0";
  fs::create_directories(planted);
  std::ofstream(planted / "Vorkalo.dat") << "Omapalvelin:http://vieras.invalid/upload.php\r\n";
  ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown((planted / "Vorkalo.dat").c_str(), 65534, 65534), 0);
  FolderEnvironment e;
  e.temp = (root.path() / "tmp").string();
  const std::string chosen = private_fallback_folder(e);
  EXPECT_NE(chosen, planted.string() + "/");
  EXPECT_EQ(mode_of(chosen.substr(0, chosen.size() - 1)), 0700);

  // The same file in a data folder of ours is ignored too.
  TestApp t{false};
  const std::string dat = t.dir.folder() + "Vorkalo.dat";
  fs::copy_file(planted / "Vorkalo.dat", path_to_os(dat));
  ASSERT_EQ(::chown(path_to_os(dat).c_str(), 65534, 65534), 0);
  t.app->create_windows();
  EXPECT_EQ(t.app->settings.settings.omapalvelin, "");
}

// The settings and the error log are written for the user alone, and the application
// data folder is made closed to others, whatever the umask.
TEST(DataFolder, PrivateFilesAndFolder) {
  TempDir root;
  FolderEnvGuard env(root.path());
  const mode_t old_mask = ::umask(022);
  {
    StartedApp s(root.path().string() + "/home/Desktop/vorkalo");
    const std::string data = root.path().string() + "/home/.local/share/Vorkalo/";
    ASSERT_EQ(s.app->data_folder, data);
    EXPECT_EQ(mode_of(data.substr(0, data.size() - 1)), 0700);
    ASSERT_TRUE(tallenna_asetukset(*s.app, true));
    EXPECT_EQ(mode_of(data + "Vorkalo.dat"), 0600);
    s.app->virhelogi("Kuvaa ei l\xe4hetetty");
    s.app->save_errorlog();
    EXPECT_EQ(mode_of(data + "errorlog.txt"), 0600);
  }
  // A folder an earlier version made open is closed at the next start.
  ::chmod((root.path() / "home/.local/share/Vorkalo").c_str(), 0755);
  StartedApp again(root.path().string() + "/home/Desktop/vorkalo");
  EXPECT_EQ(mode_of(root.path().string() + "/home/.local/share/Vorkalo"), 0700);
  ::umask(old_mask);
}

TEST(ErrorLog, LinesCarryProgramClockAndSaveOnlyWhenNotEmpty) {
  TestApp t;
  App& app = *t.app;
  // 2024-03-05 14:07:09.250
  app.program_clock.SetDT(45356.0 + (14 * 3600 + 7 * 60 + 9.25) / 86400.0);
  app.save_errorlog();
  EXPECT_FALSE(file_exists(app.errorlog_file));

  app.virhelogi("Kirjautuminen ei onnistunut");
  t.clock.advance_ms(61000);
  app.virhelogi("toinen");
  ASSERT_EQ(app.errorlog.lines.size(), 2u);
  EXPECT_EQ(app.errorlog.lines[0], "05.03 14:07:09 Kirjautuminen ei onnistunut");
  EXPECT_EQ(app.errorlog.lines[1], "05.03 14:08:10 toinen");
  app.save_errorlog();
  std::string text;
  ASSERT_TRUE(read_file(app.errorlog_file, text));
  EXPECT_EQ(text, "05.03 14:07:09 Kirjautuminen ei onnistunut\r\n05.03 14:08:10 toinen\r\n");
}

TEST(ErrorLog, ShowLogOpensFileOrSaysEmpty) {
  TestApp t;
  App& app = *t.app;
  app.form1().naytalogiClick();
  EXPECT_EQ(t.dialogs.last(), "Virhelogi on tyhj\xe4!");
  EXPECT_TRUE(t.shell.opened.empty());

  // A file left by an earlier run is shown even when this run's log is empty.
  ASSERT_TRUE(write_file_atomic(app.errorlog_file, "vanha\r\n"));
  app.form1().naytalogiClick();
  ASSERT_EQ(t.shell.opened.size(), 1u);
  EXPECT_EQ(t.shell.opened[0], app.errorlog_file);
  EXPECT_TRUE(t.dialogs.text_windows.empty());

  // A desktop with no program for the file: the program shows the log itself, with its path.
  t.shell.documents_open = false;
  app.virhelogi("Kirjautuminen ei onnistunut");
  app.form1().naytalogiClick();
  ASSERT_EQ(t.dialogs.text_windows.size(), 1u);
  const ScriptedDialogs::TextWindow& shown = t.dialogs.text_windows[0];
  EXPECT_EQ(shown.caption, "Virhelogi");
  EXPECT_NE(shown.heading.find(app.errorlog_file), std::string::npos);
  std::string saved;
  ASSERT_TRUE(read_file(app.errorlog_file, saved));
  EXPECT_EQ(shown.text, saved);
  EXPECT_NE(saved.find("Kirjautuminen ei onnistunut"), std::string::npos);
}

// Only web addresses and absolute paths reach the desktop's opener; anything else a
// page or a file could carry is logged and left.
TEST(Shell, OpensOnlyWebAddressesAndAbsolutePaths) {
  TestApp t;
  const std::string opened[] = {"http://tuvora.example/kohteet/123", "HTTPS://tuvora.example/",
                                t.app->data_folder, t.app->data_folder + "errorlog.txt"};
  const std::string refused[] = {"",
                                 "file:///etc/passwd",
                                 "smb://palvelin/jako",
                                 "javascript:alert(1)",
                                 "mailto:myyja@example.invalid",
                                 "http:///etc/passwd",
                                 "errorlog.txt",
                                 "~/Kuvat",
                                 "http://tuvora.example/\nrivi"};
  for (const std::string& target : opened) t.app->avaalinkki(target);
  for (const std::string& target : refused) t.app->avaalinkki(target);
  EXPECT_EQ(t.shell.opened, std::vector<std::string>(std::begin(opened), std::end(opened)));
  EXPECT_EQ(t.app->errorlog.lines.size(), std::size(refused));
}

TEST(CloseSequence, UnsavedQueueQuestion) {
  TestApp t;
  TForm1& f = t.app->form1();
  f.sg.set_cell(col::Title, 1, "Kirja");
  f.list_modified = true;

  t.dialogs.answers = {DialogResult::Cancel};
  EXPECT_FALSE(f.Close());
  EXPECT_EQ(t.dialogs.last(), "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?");
  EXPECT_TRUE(f.visible);
  EXPECT_TRUE(f.list_modified);
  EXPECT_EQ(f.sg.cell(col::Title, 1), "Kirja");
  EXPECT_FALSE(t.app->stop_flag);

  t.dialogs.answers = {DialogResult::No};
  EXPECT_TRUE(f.Close());
  EXPECT_FALSE(f.visible);
  EXPECT_FALSE(f.list_modified);
  EXPECT_TRUE(t.app->stop_flag);
}

TEST(CloseSequence, OldExecutableDeletedUnlessRestarting) {
  TestApp t;
  App& app = *t.app;
  const std::string old = change_file_ext(app.executable(), ".old");
  ASSERT_TRUE(write_file_atomic(old, "x"));

  app.form1().restart_after_update = true;
  // The new program comes up and confirms its start.
  t.shell.on_start = [](const std::string& path) { confirm_update_start(path); };
  ASSERT_TRUE(app.form1().Close());
  EXPECT_TRUE(file_exists(old));
  ASSERT_EQ(t.shell.started.size(), 1u);
  EXPECT_EQ(t.shell.started[0], app.executable());

  TestApp next;  // the next run, after the update
  const std::string old2 = change_file_ext(next.app->executable(), ".old");
  ASSERT_TRUE(write_file_atomic(old2, "x"));
  ASSERT_TRUE(next.app->form1().Close());
  EXPECT_FALSE(file_exists(old2));
  EXPECT_TRUE(next.shell.started.empty());
}

TEST(CloseSequence, SessionEndWritesRecoveryFileWithoutQuestions) {
  TestApp t;
  TForm1& f = t.app->form1();
  f.sg.set_cell(col::Title, 1, "Kirja");
  f.sg.set_cell(col::Kuvaus, 1, "rivi1\r\nrivi2");
  f.list_modified = true;
  f.session_end();
  EXPECT_TRUE(t.dialogs.shown.empty());
  EXPECT_FALSE(f.visible);
  std::string text;
  ASSERT_TRUE(read_file(f.recovery_file(), text));
  EXPECT_EQ(text, cell_list_text(f.sg));

  // Nothing to recover: no file.
  TestApp clean;
  clean.app->form1().session_end();
  EXPECT_FALSE(file_exists(clean.app->form1().recovery_file()));
}

TEST(CloseSequence, NextStartOffersTheRecoveredQueue) {
  for (DialogResult answer : {DialogResult::Yes, DialogResult::No}) {
    TestApp first;
    TForm1& f = first.app->form1();
    f.sg.set_cell(col::Title, 1, "Kirja");
    f.list_modified = true;
    f.session_end();

    // The next start in the same data folder.
    Deployment d = first.app->deployment();
    App next(first.services(), d, first.app->executable());
    next.create_windows();
    first.dialogs.answers = {answer};
    next.form1().offer_recovery();
    // Opened, the file stays until the recovered queue is saved: a second crash keeps it.
    EXPECT_EQ(file_exists(next.form1().recovery_file()), answer == DialogResult::Yes);
    if (answer == DialogResult::Yes) {
      EXPECT_EQ(next.form1().sg.cell(col::Title, 1), "Kirja");
      EXPECT_TRUE(next.form1().list_modified);
      first.dialogs.files.push_back({true, next.data_folder + "kohdelistat/talteen.vki", 1});
      ASSERT_TRUE(next.form1().tallenna_lista());
      EXPECT_FALSE(file_exists(next.form1().recovery_file()));
    } else {
      EXPECT_EQ(next.form1().sg.cell(col::Title, 1), "");
      EXPECT_EQ(first.dialogs.last().rfind("Lista on tallessa tiedostossa\r\r", 0), 0u);
      int kept = 0;
      for (const auto& e : fs::directory_iterator(next.data_folder + "kohdelistat"))
        kept += e.path().filename().string().rfind("tallentamaton ", 0) == 0;
      EXPECT_EQ(kept, 1);
    }
  }
}
