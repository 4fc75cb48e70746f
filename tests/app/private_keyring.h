#pragma once
// A real Secret Service for the keyring tests: a private D-Bus session with an unlocked
// gnome-keyring, started once per test process and stopped when it ends. The process's
// DBUS_SESSION_BUS_ADDRESS points at it from then on.
#include <string>

// True when the keyring answers; `why` tells what failed otherwise.
bool start_private_keyring(std::string& why);
