// Runs killed with SIGKILL at random moments and then run to the end: every listing is on
// the marketplace exactly once, with its pictures in order. The runs are separate
// processes: vorkalo-publish, and this test program itself as the program with its Qt
// views offscreen (the main window's run, the relisting run). Requests to the items are
// slowed down so that kills also land while a request waits for its answer.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "../integration/sandbox_fixture.h"
#include "app/tform7.h"
#include "https_too.h"
#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "listings/tform5.h"
#include "pictures/bitmap.h"
#include "pictures/jpeg_write.h"
#include "queue/tform1.h"
#include "recording_browser.h"
#include "scripted_scanner.h"
#include "tool_paths.h"
#include "ui/qt_services.h"
#include "ui/view_hub.h"
#include "util/files.h"
#include "util/text.h"

extern char** environ;

namespace {
using tuvora_sandbox::Id;
using tuvora_sandbox::Item;
using tuvora_sandbox::Store;
using Steady = std::chrono::steady_clock;

constexpr int listings = 50;
const char* const child_role = "VORKALO_KILL_CHILD";
const char* const child_list = "VORKALO_KILL_LIST";

std::string title_of(int k) {
  char title[32];
  std::snprintf(title, sizeof title, "Rivi %03d", k);
  return title;
}

std::string jpeg(int seed, int size) {
  Bitmap b(16 + size, 12 + seed % 5);
  b.fill(static_cast<Color>((seed * 2654435761u) & 0xFFFFFF));
  std::string bytes;
  EXPECT_TRUE(encode_jpeg(b, 90, bytes));
  return bytes;
}

class RunKill : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    Deployment d = app().deployment();
    d.tuvorakuva_base = sandbox().origin() + tuvora_sandbox::tuvorakuva_path;
    t = std::make_unique<TestApp>(d);
    t->clock.tick = 1000;
    t->clock.local = SystemClock().now();
    data = app().data_folder;
    std::seed_seq seq{static_cast<unsigned>(::testing::UnitTest::GetInstance()->random_seed())};
    random.seed(seq);
    tuvora_sandbox::Fault slow;
    slow.path_prefix = std::string(tuvora_sandbox::api_path) + "items";
    slow.delay_ms = 8;
    sandbox().add_fault(slow);
  }

  // A queue list of `listings` marked auction rows with 1 to 3 pictures each, in the
  // pictures folder or (outside) named by their full paths in another folder.
  std::string write_queue_list(bool outside = false) {
    Grid g(col::Count, listings + 1);
    setup_listing_grid(g);
    for (int k = 1; k <= listings; ++k) {
      auto set = [&](int c, const std::string& v) { g.set_cell(c, k, v); };
      set(col::Title, title_of(k));
      set(col::Kpl, "1");
      set(col::OsastonId, "3");
      set(col::Aukioloaika, "7");
      set(col::Kuvaus, "<p>" + title_of(k) + "</p>");
      set(col::Tyyli, "1");
      set(col::Lahtohinta, std::to_string(k));
      set(col::Korotus, "1");
      set(col::Kunto, "3");
      set(col::Ulkomaat, "0");
      set(col::Postinumero, "33100");
      set(col::Maksutavat, "100000");
      set(col::Toimitustavat, "100");
      PictureSlots names;
      for (int n = 0; n < 1 + k % 3; ++n) {
        names[n] = "kuva" + std::to_string(k) + "_" + std::to_string(n) + ".jpg";
        if (outside) names[n] = elsewhere.folder() + names[n];
        EXPECT_TRUE(write_file_atomic(outside ? names[n] : data + "ilmoitustenkuvat/" + names[n],
                                      jpeg(k * 7 + n, n)));
      }
      set(col::Image, merge_slots(names));
      set(col::Valitse, "x");
    }
    const std::string list = data + "kohdelistat/lista.vki";
    EXPECT_TRUE(SimplSaveToFile(g, list));
    return list;
  }

  // `listings` closed listings of 1 to 3 pictures, fetched into the closed listings window
  // (pictures into the pictures folder), marked and saved as a .vkl.
  std::string write_closed_list() {
    sandbox().with_store([&](Store& s) {
      const Id seller = s.user_by_name("demo")->id;
      for (int k = 1; k <= listings; ++k) {
        Item i;
        i.seller_id = seller;
        i.title = title_of(k);
        i.description = "<p>" + i.title + "</p>";
        i.category_id = 1065;
        i.category_name = "Valaisimet";
        i.starting_price = k;
        i.minimum_increase = 0.5;
        i.postal_code = "33100";
        i.location = "Tampere";
        i.list_time = s.now() - 10 * 86400 - k * 60;
        i.closing_time = s.now() - 3 * 86400 - k * 60;
        Item& made = s.add_item(i);
        for (int n = 0; n < 1 + k % 3; ++n) {
          tuvora_sandbox::Picture p;
          p.id = s.next_picture_id();
          p.item_id = made.id;
          p.bytes = jpeg(k * 7 + n, n);
          s.pictures[p.id] = p;
          made.pictures.push_back(p.id);
        }
        closed[made.title] = made.id;
      }
      return 0;
    });
    TForm1& f1 = app().form1();
    f1.userid.text = "demo";
    f1.password.text = "demo";
    f1.kirjaudu();
    EXPECT_TRUE(f1.Log_out.visible);
    f1.uusiminenClick();
    TForm5& f5 = app().form5();
    f5.Edit2.text = "200";
    f5.xb5Click();
    for (int r = 1; r < f5.sg.row_count(); ++r)
      if (closed.count(f5.sg.cell(col::Title, r))) f5.sg.set_cell(col::Valitse, r, "x");
    const std::string list = data + "kohdelistat/suljetut.vkl";
    FileDialogAnswer answer;
    answer.accepted = true;
    answer.file_name = list;
    answer.filter_index = 1;
    t->dialogs.files.push_back(answer);
    f5.xb2Click();
    EXPECT_TRUE(file_exists(list));
    return list;
  }

  // Listings of the sandbox published with one of our titles, other than the closed ones.
  std::map<std::string, std::vector<Item>> published() {
    return sandbox().with_store([&](Store& s) {
      std::map<std::string, std::vector<Item>> m;
      for (const auto& [id, i] : s.items) {
        const auto old = closed.find(i.title);
        const bool relisting = old != closed.end() && old->second != id;
        if (i.published && (relisting || (closed.empty() && i.title.rfind("Rivi ", 0) == 0)))
          m[i.title].push_back(i);
      }
      return m;
    });
  }
  // Grows with every listing created, picture added and listing published.
  int progress() {
    return sandbox().with_store([](Store& s) {
      int n = static_cast<int>(s.items.size() + s.pictures.size());
      for (const auto& [id, i] : s.items) n += i.published;
      return n;
    });
  }
  std::vector<std::string> picture_bytes(const Item& i) {
    return sandbox().with_store([&](Store& s) {
      std::vector<std::string> out;
      for (Id p : i.pictures) out.push_back(s.pictures.at(p).bytes);
      return out;
    });
  }

  pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const std::string& output = "child.txt") {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (!env.count(v.substr(0, v.find('=')))) vars.push_back(v);
    }
    for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
    for (const auto& [name, value] : sandbox().deployment()) vars.push_back(name + "=" + value);
    // Over https the child trusts the sandbox's own authority, as the demo's program does.
    if (!sandbox_ca_file().path.empty())
      vars.push_back("VORKALO_CA_FILE=" + sandbox_ca_file().path);
    vars.push_back("VORKALO_DATA_DIR=" + data);
    vars.push_back("VORKALO_PASSWORD=demo");
    vars.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = logs.folder() + output;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failed, 0) << argv[0];
    return failed ? -1 : pid;
  }

  // Exit status of the child, or -1 while it runs.
  static int exited(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string child_output(const std::string& output = "child.txt") {
    std::string text;
    read_file(logs.folder() + output, text);
    return text.size() > 3000 ? text.substr(text.size() - 3000) : text;
  }

  // Kills the run at `kills` random moments (after 1 to 25 steps of its progress, and up
  // to 15 ms into the step after), then runs it to the end. Returns the last exit status.
  int kill_and_finish(int kills, const std::function<pid_t(int)>& start) {
    std::uniform_int_distribution<int> steps(1, 25), extra_ms(0, 15);
    for (int k = 0; k < kills; ++k) {
      const pid_t pid = start(k);
      if (pid < 0) return -1;
      const int target = progress() + steps(random);
      const Steady::time_point deadline = Steady::now() + std::chrono::seconds(20);
      int status = -1;
      while (progress() < target && (status = exited(pid)) < 0 && Steady::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (status == 0) break;  // nothing was left to publish
      if (status > 0) {
        ADD_FAILURE() << "the run ended before it was killed (" << status
                      << "): " << child_output();
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(extra_ms(random)));
      ::kill(pid, SIGKILL);
      int ignored = 0;
      ::waitpid(pid, &ignored, 0);
      ++killed;
    }
    const pid_t pid = start(kills);
    const Steady::time_point deadline = Steady::now() + std::chrono::seconds(120);
    int status = -1;
    while ((status = exited(pid)) < 0 && Steady::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (status < 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the last run did not end: " << child_output();
    }
    return status;
  }

  // Every title exactly once, with the pictures of its row in order (or, for copies made
  // anew from pictures outside the folder, as many).
  void expect_each_listing_once(const std::function<std::vector<std::string>(int)>& pictures,
                                bool same_bytes = true) {
    const auto found = published();
    for (int k = 1; k <= listings; ++k) {
      SCOPED_TRACE(title_of(k));
      const auto at = found.find(title_of(k));
      ASSERT_NE(at, found.end());
      ASSERT_EQ(at->second.size(), 1u);
      if (same_bytes)
        EXPECT_EQ(picture_bytes(at->second[0]), pictures(k));
      else
        EXPECT_EQ(picture_bytes(at->second[0]).size(), pictures(k).size());
    }
    EXPECT_EQ(found.size(), static_cast<std::size_t>(listings));
    std::printf("[ kill ] %d kills, every listing once\n", killed);
  }

  std::vector<std::string> queue_pictures(int k) {
    std::vector<std::string> out;
    for (int n = 0; n < 1 + k % 3; ++n) {
      std::string bytes;
      read_file(
          data + "ilmoitustenkuvat/kuva" + std::to_string(k) + "_" + std::to_string(n) + ".jpg",
          bytes);
      out.push_back(bytes);
    }
    return out;
  }

  std::string self() const { return executable_path(); }

  std::string data;
  TempDir logs;
  TempDir elsewhere;  // pictures outside the data folder
  std::mt19937 random;
  std::map<std::string, Id> closed;  // title -> closed listing (the relisting test)
  int killed = 0;
};

VORKALO_HTTPS_TOO(RunKill);

TEST_F(RunKill, PublishToolKilledAtRandomMoments) {
  const std::string list = write_queue_list();
  const int status = kill_and_finish(12, [&](int) {
    return spawn({VORKALO_PUBLISH_TOOL, list, "--user", "demo"}, {});
  });
  EXPECT_EQ(status, 0) << child_output();
  expect_each_listing_once([&](int k) { return queue_pictures(k); });
  // The list written back shows every row published, with its number.
  Grid g(col::Count, 2);
  setup_listing_grid(g);
  std::string error;
  ASSERT_TRUE(SimplLoadFromFile(g, list, error));
  const auto found = published();
  for (int r = 1; r <= listings; ++r) {
    EXPECT_EQ(g.cell(col::Tila, r), "OK") << r;
    EXPECT_EQ(g.cell(col::Valitse, r), "") << r;
    EXPECT_EQ(g.cell(col::UusiId, r), std::to_string(found.at(title_of(r))[0].id)) << r;
  }
}

TEST_F(RunKill, MainWindowRunKilledAtRandomMoments) {
  const std::string list = write_queue_list();
  const int status = kill_and_finish(10, [&](int) {
    return spawn({self(), "--gtest_filter=RunKillChild.Run"},
                 {{child_role, "queue"}, {child_list, list}});
  });
  EXPECT_EQ(status, 0) << child_output();
  expect_each_listing_once([&](int k) { return queue_pictures(k); });
}

// Pictures named outside the pictures folder: every start copies them in under the same
// names before the journal gives the rows back.
TEST_F(RunKill, MainWindowRunWithPicturesFromOutsideKilledAtRandomMoments) {
  const std::string list = write_queue_list(true);
  const int status = kill_and_finish(8, [&](int) {
    return spawn({self(), "--gtest_filter=RunKillChild.Run"},
                 {{child_role, "queue"}, {child_list, list}});
  });
  EXPECT_EQ(status, 0) << child_output();
  expect_each_listing_once(
      [&](int k) { return std::vector<std::string>(static_cast<std::size_t>(1 + k % 3)); }, false);
}

// While the tool runs, a second tool on a copy of the list and the main window's run on
// the list itself are refused before they send anything; the first run ends as usual.
TEST_F(RunKill, SecondRunBesideTheFirstIsRefused) {
  const std::string list = write_queue_list();
  std::string bytes;
  ASSERT_TRUE(read_file(list, bytes));
  const std::string copy = data + "kohdelistat/kopio.vki";
  ASSERT_TRUE(write_file_atomic(copy, bytes));
  // The first run lasts seconds, so the others start while it goes on however busy the
  // machine is.
  sandbox().clear_faults();
  tuvora_sandbox::Fault slow;
  slow.path_prefix = std::string(tuvora_sandbox::api_path) + "items";
  slow.delay_ms = 80;
  sandbox().add_fault(slow);
  // The others start once the first has sent something: the store holds listings of its own.
  const int before = progress();
  const pid_t first = spawn({VORKALO_PUBLISH_TOOL, list, "--user", "demo"}, {});
  const Steady::time_point deadline = Steady::now() + std::chrono::seconds(20);
  while (progress() < before + 3 && exited(first) < 0 && Steady::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const pid_t tool = spawn({VORKALO_PUBLISH_TOOL, copy, "--user", "demo"}, {}, "tool2.txt");
  const pid_t window = spawn({self(), "--gtest_filter=RunKillChild.Run"},
                             {{child_role, "queue"}, {child_list, list}}, "window2.txt");
  auto wait = [](pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  };
  EXPECT_EQ(wait(tool), 3) << child_output("tool2.txt");
  EXPECT_NE(child_output("tool2.txt").find("Toinen ilmoitusajo on k\xc3\xa4ynniss\xc3\xa4"),
            std::string::npos)
      << child_output("tool2.txt");
  // Refused (1) when it reached its run while the tool ran, else nothing was left (0).
  const int window_status = wait(window);
  EXPECT_TRUE(window_status == 1 || window_status == 0) << child_output("window2.txt");
  EXPECT_EQ(wait(first), 0) << child_output();
  expect_each_listing_once([&](int k) { return queue_pictures(k); });
}

// The tool writes its list back where a link to it points, and keeps a row someone else
// added to the file while it ran.
TEST_F(RunKill, ToolWritesBackThroughALinkAndKeepsAddedRows) {
  const std::string list = write_queue_list();
  const std::string link = data + "kohdelistat/linkki.vki";
  ASSERT_EQ(::symlink(list.c_str(), link.c_str()), 0);
  // The run lasts seconds, so the row is added while it goes on however busy the machine is.
  sandbox().clear_faults();
  tuvora_sandbox::Fault slow;
  slow.path_prefix = std::string(tuvora_sandbox::api_path) + "items";
  slow.delay_ms = 80;
  sandbox().add_fault(slow);
  const int before = progress();  // the store holds listings of its own
  const pid_t pid = spawn({VORKALO_PUBLISH_TOOL, link, "--user", "demo"}, {});
  const Steady::time_point deadline = Steady::now() + std::chrono::seconds(20);
  while (progress() < before + 20 && exited(pid) < 0 && Steady::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Grid g(col::Count, 2);
  setup_listing_grid(g);
  std::string error;
  ASSERT_TRUE(SimplLoadFromFile(g, list, error));
  const int added = g.row_count();
  g.set_row_count(added + 1);
  g.set_cell(col::Title, added, "Lis\xe4tty rivi");
  g.set_cell(col::Kuvaus, added, "<p>Lis\xe4tty</p>");
  ASSERT_TRUE(SimplSaveToFile(g, list));
  int status = -1;
  while ((status = exited(pid)) < 0 && Steady::now() < deadline + std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(status, 0) << child_output();
  struct stat st {};
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  Grid back(col::Count, 2);
  setup_listing_grid(back);
  ASSERT_TRUE(SimplLoadFromFile(back, list, error));
  int ok = 0, kept = 0;
  for (int r = 1; r < back.row_count(); ++r) {
    ok += back.cell(col::Tila, r) == "OK";
    kept += back.cell(col::Title, r) == "Lis\xe4tty rivi";
  }
  EXPECT_EQ(ok, listings);
  EXPECT_EQ(kept, 1);
  expect_each_listing_once([&](int k) { return queue_pictures(k); });
}

// The user starts the program again and either reopens the list saved before the run or
// fetches the closed listings anew, then relists what is still marked.
TEST_F(RunKill, RelistingRunKilledAtRandomMoments) {
  const std::string list = write_closed_list();
  std::map<std::string, std::vector<std::string>> old_pictures;
  sandbox().with_store([&](Store& s) {
    for (const auto& [title, id] : closed) {
      for (Id p : s.items.at(id).pictures) old_pictures[title].push_back(s.pictures.at(p).bytes);
    }
    return 0;
  });
  const int status = kill_and_finish(10, [&](int k) {
    return spawn({self(), "--gtest_filter=RunKillChild.Run"},
                 {{child_role, k % 3 == 1 ? "fetch" : "relist"}, {child_list, list}});
  });
  EXPECT_EQ(status, 0) << child_output();
  expect_each_listing_once([&](int k) { return old_pictures[title_of(k)]; });
}

// The other side of the tests above: the program in a process of its own, with its Qt
// views, scripted answers to its questions and the sandbox of the parent.
TEST(RunKillChild, Run) {
  const char* role = std::getenv(child_role);
  if (!role) GTEST_SKIP() << "started by the RunKill tests";
  const std::string list = std::getenv(child_list);
  ScriptedDialogs dialogs;
  QtPump pump;
  SystemClock clock;
  StdRandom random;
  RecordingShell shell;
  MemoryClipboard clipboard;
  RecordingBrowser browser;
  RecordingPrinting printing;
  ScriptedScanner scanner;
  Services services{&dialogs, &pump, &clock, &random, &shell, &clipboard};
  services.browser = &browser;
  services.printing = &printing;
  services.scanner = &scanner;
  App app(services, Deployment::from_environment(), executable_path());
  app.create_windows();
  ViewHub hub(app);
  hub.create_views();
  pump.refresh = [&hub] { hub.refresh_all(); };
  TForm1& f1 = app.form1();
  f1.userid.text = "demo";
  f1.password.text = "demo";
  hub.handle([&] { f1.kirjaudu(); });
  if (!f1.Log_out.visible) ::_exit(3);
  FileDialogAnswer answer;
  answer.accepted = true;
  answer.file_name = list;
  const std::string kind = role;
  if (kind == "queue") {
    dialogs.files.push_back(answer);
    hub.handle([&] { f1.avaa_lista(); });
    hub.handle([&] { f1.ilmoitakohteetClick(); });
    ::_exit(valittujakohteita(f1.sg, col::Valitse) == 0 ? 0 : 1);
  }
  TForm5& f5 = app.form5();
  hub.handle([&] { f1.uusiminenClick(); });
  if (kind == "fetch") {
    f5.Edit2.text = "200";
    hub.handle([&] { f5.xb5Click(); });
    // The user marks what is left to relist: relisted rows are protected.
    for (int r = 1; r < f5.sg.row_count(); ++r)
      if (f5.sg.cell(col::Title, r).rfind("Rivi ", 0) == 0)
        hub.handle([&] { f5.sgMouseDown(col::Valitse, r, TForm5::MouseButton::Left, false); });
  } else {
    dialogs.files.push_back(answer);
    hub.handle([&] { f5.xb1Click(); });
  }
  hub.handle([&] { f5.xb4Click(); });
  int left = 0;
  for (int r = 1; r < f5.sg.row_count(); ++r)
    left += f5.sg.cell(col::Title, r).rfind("Rivi ", 0) == 0 && f5.sg.cell(col::Tila, r) != "OK";
  ::_exit(left == 0 ? 0 : 1);
}
}  // namespace
