#pragma once
// The desktop shortcut: a freedesktop desktop entry "Vorkalo.desktop" in the desktop folder
// that starts this executable in its own folder.
#include <string>

// The entry's text (UTF-8). executable and icon are file-system paths in core texts; icon
// may also be an icon name. Empty when a path cannot be written into an entry (a line end).
std::string desktop_entry_text(const std::string& executable, const std::string& icon);
// One argument of Exec, quoted as the Desktop Entry rules want it (before the string
// escapes of the value are applied).
std::string desktop_exec_quote(const std::string& argument_utf8);

// Writes folder + "/Vorkalo.desktop" (through a temporary name), run bits set, and marks it
// trusted for desktops that ask (gio, when present). The folder is made when missing.
bool write_desktop_shortcut(const std::string& folder, const std::string& executable,
                            const std::string& icon);
