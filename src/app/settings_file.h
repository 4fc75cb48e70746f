#pragma once
// The settings file "Vorkalo.dat" of the data folder.
#include <string>

class App;

// Reads the settings file into the controls of the windows (and the values that wait for
// windows created later). A missing or unreadable file leaves every default.
void lue_asetukset(App& app, const std::string& file_name);
// Writes the settings file from the controls; false when it cannot be written.
bool tallenna_asetukset(App& app);
