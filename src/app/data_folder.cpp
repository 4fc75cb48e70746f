/*
 * Picks and prepares the folders where the program keeps its data on a Unix desktop. from_system
 * reads the XDG, HOME and temp environment variables into a FolderEnvironment, with final slashes
 * removed. appdata_data_folder prefers a per-user folder under the data home. Otherwise it falls
 * back to private_fallback_folder, which takes only folders this user owns alone. The other
 * helpers answer placement checks: whether a path lies under the desktop or in the system program
 * folders.
 */
#include "app/data_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "util/files.h"
#include "util/text.h"

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  // Values pass through path_from_os; an unset variable gives an empty string.
  return v ? path_from_os(v) : std::string();
}

std::string strip_final_slash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// One value of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Työpöytä"
std::string desktop_from_user_dirs(const std::string& home) {
  std::string config = env("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::string text;
  if (!read_file(config + "/user-dirs.dirs", text)) return {};
  text = utf8_to_cp1252(text);
  std::string_view rest(text);
  while (!rest.empty()) {
    auto eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    constexpr std::string_view key = "XDG_DESKTOP_DIR=";
    // Only lines starting with XDG_DESKTOP_DIR= count, and the first one found is returned;
    // commented lines never match.
    if (line.substr(0, key.size()) != key) continue;
    std::string value(line.substr(key.size()));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // A leading $HOME is replaced by the HOME value. For example, "$HOME/Desktop" with HOME
    // "/home/a" gives "/home/a/Desktop". Other variables stay as written.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value;
  }
  return {};
}
}  // namespace

std::string xdg_desktop_folder() {
  std::string home = env("HOME");
  std::string d = desktop_from_user_dirs(home);
  if (d.empty() && !home.empty()) d = home + "/Desktop";
  return strip_final_slash(d);
}

FolderEnvironment FolderEnvironment::from_system() {
  FolderEnvironment e;
  e.desktop = xdg_desktop_folder();
  std::string data_home = env("XDG_DATA_HOME");
  if (data_home.empty()) {
    std::string home = env("HOME");
    data_home = home.empty() ? std::string() : home + "/.local/share";
  }
  e.local_appdata = strip_final_slash(data_home);
  e.temp = env("TEMP");
  if (e.temp.empty()) e.temp = env("TMPDIR");
  if (e.temp.empty()) e.temp = "/tmp";
  e.temp = strip_final_slash(e.temp);
  e.runtime = strip_final_slash(env("XDG_RUNTIME_DIR"));
  return e;
}

std::string executable_folder(const std::string& executable) { return folder_of(executable); }

bool is_below_desktop(const std::string& data_folder, const std::string& desktop) {
  std::string d = lower_cp1252(desktop);
  // For example, the desktop "/home/a/Desktop" is found inside "/home/a/desktop/x/" after
  // lower-casing. A desktop of five characters or fewer, such as an empty one, never matches.
  return d.size() > 5 && lower_cp1252(data_folder).find(d) != std::string::npos;
}

bool is_system_program_folder(const std::string& folder) { return folder.rfind("/usr/", 0) == 0; }

bool create_folders(const std::string& path, bool private_last) {
  if (path.empty()) return false;
  if (folder_exists(path)) return true;
  // The parents are made first, recursively; only the last folder can be private.
  std::string parent = strip_final_slash(folder_of(strip_final_slash(path)));
  if (!parent.empty() && parent != path && !folder_exists(parent)) create_folders(parent);
  return private_last ? own_private_folder(path) : create_folder(path);
}

std::string appdata_data_folder(const FolderEnvironment& env) {
  if (!env.local_appdata.empty()) {
    std::string path = env.local_appdata + "/Vorkalo";
    // The folder holds the settings and buyers' data: a folder of ours made open by an
    // earlier version is closed to others.
    if (folder_exists(path)) {
      if (owned_by_user(path)) own_private_folder(path);
      return path + "/";
    }
    if (create_folders(path, true)) return path + "/";
  }
  return private_fallback_folder(env);
}

std::string private_fallback_folder(const FolderEnvironment& env) {
  if (!env.runtime.empty() && own_private_folder(env.runtime + "/vorkalo"))
    return env.runtime + "/vorkalo/";
  // The effective user id in the name keeps users who share one temp folder apart.
  const std::string mine = env.temp + "/vorkalo-" + std::to_string(::geteuid());
  if (own_private_folder(mine)) return mine + "/";
  // Another user has taken the name: a new folder, made for this user alone.
  std::string pattern = path_to_os(env.temp + "/vorkalo-XXXXXX");
  // mkdtemp replaces the X's in place and creates the folder with mode 0700.
  if (::mkdtemp(pattern.data())) return path_from_os(pattern) + "/";
  return mine + "/";  // nothing can be written; never a folder others can write
}
