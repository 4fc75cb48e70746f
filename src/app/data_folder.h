#pragma once
// Where the user's data lives: beside the executable, unless the executable sits below the
// desktop (then in the local application data folder), with TEMP as the last resort.
#include <string>

struct FolderEnvironment {
  std::string desktop;        // XDG desktop folder, no final separator
  std::string local_appdata;  // $XDG_DATA_HOME or ~/.local/share, no final separator
  std::string temp;           // TEMP, else TMPDIR, else /tmp; no final separator
  std::string runtime;        // XDG_RUNTIME_DIR (the user's own), no final separator

  static FolderEnvironment from_system();
};

// The XDG desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop.
std::string xdg_desktop_folder();

// Folder of the executable with a final "/", before the desktop test.
std::string executable_folder(const std::string& executable);
// The desktop test: true when the desktop path (lower case) is longer than 5 characters
// and occurs in the lower-cased data folder.
bool is_below_desktop(const std::string& data_folder, const std::string& desktop);
// True for a folder of installed system programs (/usr/…), where user data never goes.
bool is_system_program_folder(const std::string& folder);
// local_appdata + "/Vorkalo/" when that folder exists or can be made (made for the user
// alone), else private_fallback_folder.
std::string appdata_data_folder(const FolderEnvironment& env);
// The data folder of last resort, never a folder others can write: runtime + "/vorkalo/",
// else temp + "/vorkalo-" + the user id + "/", else a new folder made with mkdtemp. An
// existing folder is taken only when it is the user's own (own_private_folder).
std::string private_fallback_folder(const FolderEnvironment& env);
// Creates a folder with its missing parents; true when it exists afterwards. `private_last`
// makes the last folder (when it is new) for the user alone.
bool create_folders(const std::string& path, bool private_last = false);
