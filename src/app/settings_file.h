#pragma once
// The settings file "Vorkalo.dat" of the data folder.
#include <string>
#include <string_view>

class App;
struct SettingsStore;

// Reads the settings file into the store (the main window, being created, takes its user
// id and password from there at once); sets settings_loaded. A missing or unreadable file leaves
// every default. Passwords the user asked to save come from the desktop keyring.
void lue_asetukset(App& app, const std::string& file_name);
// Writes the settings file from the controls (windows that hold settings put them back
// into the store first); false when it cannot be written. Saved passwords go to the
// keyring, never into the file; when no keyring answers the user is told once (in the
// error log instead when `quiet`).
bool tallenna_asetukset(App& app, bool quiet = false);

// The file's text from the store, and the store from a file's text.
std::string settings_text(const SettingsStore& store);
void read_settings_text(SettingsStore& store, std::string_view text);

// The old files' scrambled passwords.
std::string Salaa(std::string_view text);
std::string Pura(std::string_view text);
std::string StringToHex(std::string_view text);
// False when the text holds a character that is not a hexadecimal digit.
bool HexToString(std::string_view hex, std::string& text);

// "Salasanaa ei voitu tallentaa ..." when no keyring answers.
extern const char* const keyring_failed_text;
