// vorkalo-publish: publishes the marked rows of a queue list with the program's own run,
// for sellers who publish from scripts.
//   vorkalo-publish LIST.vki --user NAME [--mode 0|1|2] [--days D] [--interval S]
//                   [--close-at "DD.MM HH:NN"] [--start-at "DD.MM HH:NN"]
//                   [--download-missing] [--accept-long]
// The password comes from the keyring, else VORKALO_PASSWORD, else the first line of
// standard input (typed at a terminal, it is not echoed). The tool never updates itself.
// Progress goes to standard error, the summary to standard output; the
// row states and new ids are written back into the list (where a link to it points) after
// every row, keeping rows that someone else added to the file meanwhile. Exit codes are in
// `usage`. Ctrl+C, SIGTERM and SIGHUP press "Pysäytä"; a second one ends at once (the run
// journal of the data folder holds every listing made).
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/data_folder.h"
#include "app/deployment.h"
#include "app/keyring.h"
#include "app/tform7.h"
#include "listing/list_files.h"
#include "listing/listing_row.h"
#include "listing/run_journal.h"
#include "queue/tform1.h"
#include "util/datetime.h"
#include "util/files.h"
#include "util/helpers.h"
#include "util/text.h"

namespace {
const char* const usage =
    "K\xe4ytt\xf6: vorkalo-publish LISTA.vki --user TUNNUS [--mode 0|1|2] [--days VRK]\n"
    "         [--interval S] [--close-at \"PP.KK HH:MM\"] [--start-at \"PP.KK HH:MM\"]\n"
    "         [--download-missing] [--accept-long]\n"
    "Paluuarvo: 0 kaikki valitut ilmoitettiin, 1 osa ep\xe4onnistui (aja uudelleen),\n"
    "2 v\xe4\xe4r\xe4 k\xe4ytt\xf6, kirjautuminen tai puuttuvat kuvat, 3 toinen ilmoitusajo on\n"
    "k\xe4ynniss\xe4 samassa datakansiossa, 4 ilmoitusajon kirjanpito on vioittunut tai sit\xe4\n"
    "ei voi k\xe4ytt\xe4\xe4 (mit\xe4\xe4n ei l\xe4hetetty).\n";

// Exit codes beyond 0 (all published), 1 (some failed) and 2 (usage, sign-in, pictures).
constexpr int exit_another_run = 3;
constexpr int exit_journal = 4;

volatile std::sig_atomic_t interrupted = 0;
void on_interrupt(int) {
  // The second one ends at once: what was made is in the journal and the list.
  if (interrupted) ::_exit(130);
  interrupted = 1;
}

// UTF-8 with the program's CR LF and CR line ends as LF.
std::string lines_utf8(const std::string& cp1252) {
  std::string out;
  const std::string text = cp1252_to_utf8(cp1252);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void to_stderr(const std::string& cp1252) {
  std::fputs((lines_utf8(cp1252) + "\n").c_str(), stderr);
}

struct Options {
  std::string list, user;
  int mode = 0;
  std::string days, interval, close_at, start_at;
  bool download_missing = false;
  bool accept_long = false;
};

// The self-update question: the tool would replace its own file with the desktop program.
bool is_update_question(const std::string& text) {
  return text.rfind("Uusi versio ", 0) == 0 &&
         text.find("P\xe4ivitet\xe4\xe4nk\xf6?") != std::string::npos;
}

// The questions of the run, answered as the options say; the command itself confirms.
class AnsweringDialogs : public Dialogs {
 public:
  explicit AnsweringDialogs(const Options& o) : o_(o) {}
  std::string summary;
  bool offered_pictures = false;
  bool journal_refused = false;

  DialogResult message(const std::string& text, DialogButtons buttons) override {
    if (text.rfind("Ilmoitettuja: ", 0) == 0) {
      summary = text;
      const auto ask = summary.find("\r\n\r\nN\xe4yt\xe4 virhelogi?");
      if (ask != std::string::npos) summary.erase(ask);
      return DialogResult::No;
    }
    if (text.find(" kohdetta ilmoitetaan.") != std::string::npos) return DialogResult::Ok;
    if (text.rfind("Osalle kohteista valittu aukiolo on liian pitk", 0) == 0) {
      if (o_.accept_long) return DialogResult::Ok;
      to_stderr(text + "\r\n(--accept-long hyv\xe4ksyy 14 vrk:n aukiolon.)");
      return DialogResult::Cancel;
    }
    if (is_update_question(text)) return DialogResult::Cancel;
    if (text.rfind("Ilmoitusajon kirjanpito", 0) == 0) journal_refused = true;
    if (text.rfind("Osassa valituista ei ole kuvaa", 0) == 0) {
      if (o_.download_missing && !offered_pictures) {
        offered_pictures = true;
        return DialogResult::Yes;
      }
      return DialogResult::No;
    }
    to_stderr(text);
    switch (buttons) {
      case DialogButtons::Ok:
      case DialogButtons::OkCancel:
        return DialogResult::Ok;
      default:
        return DialogResult::No;
    }
  }
  bool input(const std::string&, const std::string& prompt, std::string&) override {
    to_stderr(prompt);
    return false;
  }
  FileDialogAnswer open_file(const FileDialogRequest&) override { return {}; }
  std::vector<std::string> open_files(const FileDialogRequest&) override { return {}; }
  FileDialogAnswer save_file(const FileDialogRequest&) override { return {}; }
  std::string choose_folder(const std::string&, const std::string&) override { return {}; }

 private:
  const Options& o_;
};

// Prints each new progress title; Ctrl+C presses "Pysäytä".
class LinePump : public Pump {
 public:
  TForm1* form = nullptr;
  const bool* stop_flag = nullptr;
  void run() override {
    if (!form) return;
    // Pressed again on every turn, so a sign-in renewal cannot undo it.
    if (interrupted && form->run_active && !*stop_flag) form->progressstopClick();
    const std::string& title = form->progresstitle.caption;
    if (form->progress.visible && !title.empty() && title != last_) {
      last_ = title;
      to_stderr(title);
    }
  }

 private:
  std::string last_;
};

class NoShell : public Shell {
 public:
  void open(const std::string&) override {}
  bool start_program(const std::string&) override { return false; }
};

class NoClipboard : public Clipboard {
 public:
  std::string text() override { return value; }
  void set_text(const std::string& t) override { value = t; }
  std::string value;
};

// VORKALO_DATA_DIR, else the data folder the list lies in (its "kohdelistat" beside an
// "ilmoitustenkuvat"), else the user's own data folder.
std::string data_folder_for(const std::string& list_file) {
  std::string d = Deployment::from_environment().data_dir;
  if (!d.empty()) return d;
  std::string folder = folder_of(list_file);
  if (folder.empty()) folder = "./";
  folder.pop_back();
  if (lower_cp1252(file_name_of(folder)) == "kohdelistat") {
    const std::string above = folder_of(folder);
    if (folder_exists((above.empty() ? std::string("./") : above) + "ilmoitustenkuvat"))
      return above.empty() ? std::string("./") : above;
  }
  return appdata_data_folder(FolderEnvironment::from_system());
}

// The picture names of the marked rows that name no file in the data folder; the run
// would send those listings without them.
std::vector<std::string> missing_pictures(const std::string& list, const std::string& data) {
  Grid rows(col::Count, 2);
  setup_listing_grid(rows);
  bool book_import = false;
  std::string error;
  if (!load_list_file(rows, list, book_import, error)) return {};
  Grid resolved = rows;
  prepare_opened_rows(
      resolved, data, false, [] { return std::string(); }, list);
  std::vector<std::string> missing;
  for (int r = 1; r < rows.row_count(); ++r) {
    if (rows.cell(col::Valitse, r) != "x") continue;
    const PictureSlots named = split_slots(rows.cell(col::Image, r));
    const PictureSlots found = split_slots(resolved.cell(col::Image, r));
    for (std::size_t k = 0; k < named.size(); ++k)
      if (!named[k].empty() && found[k].empty())
        missing.push_back(std::to_string(r) + ": " + named[k]);
  }
  return missing;
}

// "DD.MM HH:NN" -> the day list index from today, hour and minute; false when unreadable
// or outside the 121 days of the lists.
bool read_moment(const std::string& text, DateTime today, int& index, int& hour, int& minute) {
  int d = 0, m = 0;
  if (std::sscanf(text.c_str(), "%d.%d %d:%d", &d, &m, &hour, &minute) != 4) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  const int day0 = static_cast<int>(today);
  for (int k = 0; k < 121; ++k) {
    const CalendarFields f = decode_datetime(day0 + k);
    if (f.day == d && f.month == m) {
      index = k;
      return true;
    }
  }
  return false;
}

// The file a link points to (the path itself when it cannot be resolved).
std::string resolved_path(const std::string& path) {
  if (char* r = ::realpath(path_to_os(path).c_str(), nullptr)) {
    std::string out = path_from_os(r);
    std::free(r);
    return out;
  }
  return path;
}

// Device, inode, size and modification time: another write of the file changes it.
std::string file_state(const std::string& file) {
  struct stat st {};
  if (::stat(path_to_os(file).c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
         std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

// What a row sends but its pictures: the run names copies of pictures from outside the
// pictures folder where the file still names the originals.
std::string row_key(const Grid& g, int r) {
  Grid one(col::Count, 2);
  for (int c = 0; c < col::Count; ++c) one.set_cell(c, 1, g.cell(c, r));
  one.set_cell(col::Image, 1, "");
  return RunJournal::identity_of(one, 1);
}

// Rows of the file on disk that neither the run's rows nor rows taken earlier are (by
// everything they send): someone added them during the run, and the write-back keeps them.
void take_added_rows(const std::string& file, const std::string& data, const Grid& rows,
                     Grid& added) {
  Grid disk(col::Count, 2);
  setup_listing_grid(disk);
  bool book_import = false;
  std::string error;
  if (!load_list_file(disk, file, book_import, error)) return;
  prepare_opened_rows(
      disk, data, false, [] { return std::string(); }, file);
  std::multiset<std::string> known;
  for (int r = 1; r < rows.row_count(); ++r) known.insert(row_key(rows, r));
  for (int r = 1; r < added.row_count(); ++r) known.insert(row_key(added, r));
  for (int r = 1; r < disk.row_count(); ++r) {
    if (disk.cell(col::Title, r).empty()) continue;
    const auto at = known.find(row_key(disk, r));
    if (at != known.end()) {
      known.erase(at);
      continue;
    }
    added.set_row_count(added.row_count() + 1);
    for (int c = 0; c < col::Count; ++c) added.set_cell(c, added.row_count() - 1, disk.cell(c, r));
  }
}

bool ends_with_ignore_case(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         lower_cp1252(text.substr(text.size() - tail.size())) == lower_cp1252(tail);
}

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

bool parse(const std::vector<std::string>& args, Options& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (a == "--user") {
      if (!value(o.user)) return false;
    } else if (a == "--mode") {
      std::string m;
      if (!value(m) || (m != "0" && m != "1" && m != "2")) return false;
      o.mode = m[0] - '0';
    } else if (a == "--days") {
      if (!value(o.days) || desimaaliluvuksi(o.days) < 0) return false;
    } else if (a == "--interval") {
      if (!value(o.interval) || kokonaisluvuksi(o.interval) < 0) return false;
    } else if (a == "--close-at") {
      if (!value(o.close_at)) return false;
    } else if (a == "--start-at") {
      if (!value(o.start_at)) return false;
    } else if (a == "--download-missing") {
      o.download_missing = true;
    } else if (a == "--accept-long") {
      o.accept_long = true;
    } else if (!a.empty() && a[0] != '-' && o.list.empty()) {
      o.list = a;
    } else {
      return false;
    }
  }
  if (o.list.empty() || o.user.empty()) return false;
  if (!o.close_at.empty() && o.mode != 2) return false;
  if (o.mode == 2 && o.close_at.empty()) return false;
  if (!o.days.empty() && o.mode != 1) return false;
  return true;
}

// The terminal as it was before the password; Ctrl+C while typing gives the echo back.
termios terminal_before{};
void restore_terminal_and_end(int signal) {
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal_before);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// One line of standard input; typed at a terminal it is asked for and not echoed.
std::string read_password_line() {
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &terminal_before) == 0;
  if (terminal) {
    std::signal(SIGINT, restore_terminal_and_end);
    std::signal(SIGTERM, restore_terminal_and_end);
    termios quiet = terminal_before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::fputs("Salasana: ", stderr);
    std::fflush(stderr);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminal_before);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::fputs("\n", stderr);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string password_for(const std::string& user) {
  std::string pw;
  Keyring keyring;
  if (keyring.lookup(keyring_marketplace, user, pw) == KeyringResult::Ok && !pw.empty()) return pw;
  if (const char* env = std::getenv("VORKALO_PASSWORD"); env && *env) return utf8_to_cp1252(env);
  return utf8_to_cp1252(read_password_line());
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8_to_cp1252(argv[i]));
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(lines_utf8(usage).c_str(), stdout);
    return 0;
  }
  Options o;
  if (!parse(args, o)) {
    to_stderr(usage);
    return 2;
  }
  if (!file_exists(o.list)) {
    to_stderr("Tiedostoa ei l\xf6ytynyt!");
    return 2;
  }

  AnsweringDialogs dialogs(o);
  LinePump pump;
  SystemClock clock;
  StdRandom random;
  NoShell shell;
  NoClipboard clipboard;
  Deployment deployment = Deployment::from_environment();
  if (deployment.data_dir.empty()) deployment.data_dir = data_folder_for(o.list);
  std::string data = deployment.data_dir;
  if (data.back() != '/') data += '/';
  // One run at a time on the data folder, held from before the list is read to the end.
  const RunLock lock(data);
  if (!lock.held()) {
    to_stderr(lock.refusal());
    return lock.refusal() == another_run_message ? exit_another_run : exit_journal;
  }
  {
    if (const auto missing = missing_pictures(o.list, data); !missing.empty()) {
      to_stderr("Kuvatiedostoja ei l\xf6ytynyt kansiosta " + data +
                "ilmoitustenkuvat (rivi: nimi):");
      for (const std::string& name : missing) to_stderr(name);
      return 2;
    }
  }
  App app(Services{&dialogs, &pump, &clock, &random, &shell, &clipboard}, deployment,
          executable_path());
  app.create_windows();
  TForm1& f = app.form1();
  pump.form = &f;
  pump.stop_flag = &app.stop_flag;
  if (!f.open_list_file(o.list)) return 2;

  // Controls as the options set them, normalised as when the fields are left.
  f.ilmoitustapa.item_index = o.mode;
  f.ilmoitustapaClick();
  if (!o.days.empty()) f.baika.text = o.days;
  if (o.mode == 1 && o.days.empty()) f.baika.text = "7";
  if (!o.interval.empty()) f.e3.text = o.interval;
  const DateTime today = app.program_clock.GetDT();
  int index = 0, hour = 0, minute = 0;
  if (!o.close_at.empty()) {
    if (!read_moment(o.close_at, today, index, hour, minute)) {
      to_stderr(usage);
      return 2;
    }
    f.Cb.item_index = index;
    f.e1.text = two(hour);
    f.e2.text = two(minute);
  }
  f.tarkista1();

  f.userid.text = o.user;
  f.password.text = password_for(o.user);
  // No daily version check: an unattended run must not offer to replace the tool.
  app.form7().updates.checked = false;
  f.kirjaudu();
  if (!f.Log_out.visible) return 2;
  // The marketplace clock after sign-in decides which day "today" is.
  if (!o.close_at.empty()) {
    read_moment(o.close_at, app.program_clock.GetDT(), index, hour, minute);
    f.Cb.item_index = index;
    f.CbChange();
  }
  if (!o.start_at.empty()) {
    if (!read_moment(o.start_at, app.program_clock.GetDT(), index, hour, minute)) {
      to_stderr(usage);
      return 2;
    }
    f.cb2.item_index = index;
    f.e4.text = two(hour);
    f.e5.text = two(minute);
    f.XiButton3Click();
    if (!f.start_time_set) return 2;
  }

  // The list is written back after every row: a kill loses nothing the journal does not
  // also hold. A link is written where it points, so it stays a link.
  const bool csv = ends_with_ignore_case(o.list, ".csv");
  const std::string target = resolved_path(o.list);
  bool write_failed = false;
  std::string seen = file_state(target);
  Grid added(col::Count, 1);  // rows someone else added to the file during the run
  setup_listing_grid(added);
  added.set_row_count(1);
  auto write_back = [&] {
    if (!f.list_modified && file_state(target) == seen) return;
    if (file_state(target) != seen) take_added_rows(target, app.data_folder, f.sg, added);
    Grid out = f.sg;
    for (int r = 1; r < added.row_count(); ++r) {
      out.set_row_count(out.row_count() + 1);
      for (int c = 0; c < col::Count; ++c) out.set_cell(c, out.row_count() - 1, added.cell(c, r));
    }
    if (!write_file_atomic(target, csv ? csv_text(out) : cell_list_text(out))) {
      if (!write_failed) to_stderr("Tiedostoa " + o.list + " ei voi luoda.");
      write_failed = true;
      return;
    }
    seen = file_state(target);
    f.list_modified = false;
  };
  f.run_row_done = write_back;

  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &sa, nullptr);
  f.ilmoitakohteetClick();
  // The pictures were fetched: the run itself comes now.
  if (dialogs.offered_pictures && dialogs.summary.empty() && !interrupted) f.ilmoitakohteetClick();

  write_back();
  if (dialogs.journal_refused) return exit_journal;
  // The list holds the results now: the runs' entries leave the journal.
  if (!write_failed) RunJournal(app.data_folder, &app.clock()).end_runs(f.unsettled_runs);
  if (write_failed) {
    if (!dialogs.summary.empty()) std::fputs((lines_utf8(dialogs.summary) + "\n").c_str(), stdout);
    return 1;
  }
  if (!dialogs.summary.empty()) std::fputs((lines_utf8(dialogs.summary) + "\n").c_str(), stdout);
  // Named only when written: the run's summary saves the log only after errors.
  if (app.save_errorlog()) to_stderr("Virhelogi: " + app.errorlog_file);
  return valittujakohteita(f.sg, col::Valitse) == 0 ? 0 : 1;
}
