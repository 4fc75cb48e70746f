/*
 * Writes a freedesktop .desktop launcher for the program into a folder. desktop_entry_text builds
 * the entry. It quotes the executable for the Exec key with desktop_exec_quote, then escapes
 * backslashes for the string value. write_desktop_shortcut writes the file atomically, makes it
 * executable and asks the desktop's metadata tool to mark it trusted.
 */
#include "app/desktop_entry.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "app/data_folder.h"
#include "util/files.h"
#include "util/text.h"

extern char** environ;

namespace {
// The string escapes of a value: a backslash is doubled.
std::string value_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    // This runs after the Exec quoting, so a backslash added there is doubled again: a path
    // containing " ends up as \\" in the file.
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// A line break in a value would start a new key, so such paths produce no entry at all.
bool has_line_end(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// gio is found through PATH; a missing gio or a desktop without the attribute is fine.
void mark_trusted(const std::string& file_utf8) {
  const char* argv[] = {"gio", "set", file_utf8.c_str(), "metadata::trusted", "true", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The tool's output and errors go to /dev/null. waitpid blocks until it ends, and its exit
  // status is not checked.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "gio", &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}
}  // namespace

std::string desktop_exec_quote(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    // For example, /opt/a "b$c becomes "/opt/a \"b\$c".
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  // A literal percent sign is written twice in Exec.
  std::string doubled;
  for (char c : out) {
    doubled += c;
    if (c == '%') doubled += '%';
  }
  return doubled;
}

std::string desktop_entry_text(const std::string& executable, const std::string& icon) {
  const std::string exe = path_to_os(executable);
  std::string folder = path_to_os(folder_of(executable));
  // Path gets the folder without its final slash, except for "/" itself.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::string icon_utf8 = path_to_os(icon);
  if (has_line_end(exe) || has_line_end(icon_utf8)) return {};
  std::string t;
  t += "[Desktop Entry]\n";
  t += "Type=Application\n";
  t += "Version=1.0\n";
  t += "Name=Vorkalo\n";
  t += "Comment=Kirjoita, ilmoita ja seuraa kohteita Tuvora-huutokaupassa\n";
  t += "Exec=" + value_escape(desktop_exec_quote(exe)) + "\n";
  t += "Path=" + value_escape(folder) + "\n";
  if (!icon_utf8.empty()) t += "Icon=" + value_escape(icon_utf8) + "\n";
  t += "Terminal=false\n";
  t += "Categories=Office;\n";
  return t;
}

bool write_desktop_shortcut(const std::string& folder, const std::string& executable,
                            const std::string& icon) {
  const std::string text = desktop_entry_text(executable, icon);
  if (text.empty() || folder.empty()) return false;
  if (!folder_exists(folder) && !create_folders(folder)) return false;
  const std::string file = folder + "/Vorkalo.desktop";
  if (!write_file_atomic(file, text)) return false;
  const std::string file_utf8 = path_to_os(file);
  // Mode 0755 makes the launcher executable for everyone and writable only by its owner.
  if (::chmod(file_utf8.c_str(), 0755) != 0) return false;
  mark_trusted(file_utf8);
  return true;
}
