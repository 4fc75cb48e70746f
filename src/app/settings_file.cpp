#include "app/settings_file.h"

#include "app/app.h"

// The settings file arrives with the settings window; until then nothing is read or written.
void lue_asetukset(App&, const std::string&) {}

bool tallenna_asetukset(App&) { return true; }
