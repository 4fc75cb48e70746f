/*
 * Starts, once per test process, a private message bus and keyring daemon whose files live in a
 * fresh temporary folder, so that keyring tests run against them. The Session singleton records
 * the outcome; later calls return the first call's result and reason without trying again. Cleanup
 * is registered with atexit as soon as the folder exists: it terminates both daemons and removes
 * the folder. The bus address is exported as DBUS_SESSION_BUS_ADDRESS, the variable session-bus
 * clients read.
 */
#include "private_keyring.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/keyring.h"

namespace {
// `tried` makes start_private_keyring do its work once; the pids and the folder are what
// stop_session cleans up.
struct Session {
  bool tried = false;
  bool ok = false;
  std::string why;
  std::string folder;
  pid_t bus_pid = 0;
  pid_t keyring_pid = 0;
};

Session& session() {
  static Session s;
  return s;
}

void stop_session() {
  Session& s = session();
  if (s.keyring_pid > 0) ::kill(s.keyring_pid, SIGTERM);
  if (s.bus_pid > 0) ::kill(s.bus_pid, SIGTERM);
  std::error_code ec;
  if (!s.folder.empty()) std::filesystem::remove_all(s.folder, ec);
}

// Runs a shell command and returns its output lines.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

// Wraps the text in single quotes so that spaces in the temporary path stay one shell word.
std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }
}  // namespace

bool start_private_keyring(std::string& why) {
  Session& s = session();
  if (s.tried) {
    why = s.why;
    return s.ok;
  }
  s.tried = true;
  std::string pattern =
      (std::filesystem::temp_directory_path() / "vorkalo-keyring-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so afterwards `pattern` holds the created folder's name.
  if (!::mkdtemp(pattern.data())) {
    why = s.why = "no temporary folder";
    return false;
  }
  s.folder = pattern;
  std::filesystem::create_directories(s.folder + "/data");
  std::filesystem::create_directories(s.folder + "/run");
  // The runtime folder is limited to its owner, as the XDG rules require of XDG_RUNTIME_DIR.
  std::filesystem::permissions(s.folder + "/run", std::filesystem::perms::owner_all);
  std::atexit(stop_session);

  // The bus: no service activation, so only the keyring started here can answer; its
  // address and process id come on two lines.
  const std::string config = s.folder + "/bus.conf";
  if (FILE* f = std::fopen(config.c_str(), "w")) {
    std::fprintf(f,
                 "<busconfig><type>session</type><listen>unix:tmpdir=%s</listen>"
                 "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\""
                 " eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                 "</policy></busconfig>\n",
                 s.folder.c_str());
    std::fclose(f);
  }
  const std::string bus = run("dbus-daemon --config-file=" + shell_quoted(config) +
                              " --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null");
  const auto nl = bus.find('\n');
  if (nl == std::string::npos) {
    why = s.why = "dbus-daemon did not start";
    return false;
  }
  const std::string address = bus.substr(0, nl);
  // atoi reads the pid line and stops at its newline.
  s.bus_pid = static_cast<pid_t>(std::atoi(bus.c_str() + nl + 1));
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  // The keyring, its login collection made and unlocked with a throwaway password read
  // from its standard input (an empty one makes no collection), its files in the private
  // folder.
  const std::string env = "env HOME=" + shell_quoted(s.folder) +
                          " XDG_DATA_HOME=" + shell_quoted(s.folder + "/data") +
                          " XDG_RUNTIME_DIR=" + shell_quoted(s.folder + "/run") +
                          " DBUS_SESSION_BUS_ADDRESS=" + shell_quoted(address) + " ";
  // echo $! prints the pid of the backgrounded env command, which execs the daemon, so the
  // recorded pid is the daemon's.
  const std::string pid = run("printf 'vorkalo-test' | " + env +
                              "gnome-keyring-daemon --foreground --unlock --components=secrets "
                              ">/dev/null 2>&1 & echo $!");
  s.keyring_pid = static_cast<pid_t>(std::atoi(pid.c_str()));
  if (s.keyring_pid <= 0) {
    why = s.why = "gnome-keyring-daemon did not start";
    return false;
  }

  // Ready when a password can be stored and found again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Up to 100 tries, 100 ms apart, about ten seconds in all. Each try uses a fresh Keyring, and
    // the probe entry is cleared once it reads back.
    Keyring probe;
    std::string found;
    if (probe.store("vorkalo-test", "probe", "x") == KeyringResult::Ok &&
        probe.lookup("vorkalo-test", "probe", found) == KeyringResult::Ok && found == "x") {
      probe.clear("vorkalo-test", "probe");
      s.ok = true;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  why = s.why = "the keyring did not answer";
  return false;
}
