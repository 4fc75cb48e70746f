// Fuzz target: the settings file reader, and the writer on what it read.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/settings_file.h"
#include "app/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SettingsStore store;
  read_settings_text(store, text);
  // After one round (defaults filled in, old password lines written back as read) the
  // file is stable. Templates longer than 100 lines are outside the format.
  SettingsStore second;
  read_settings_text(second, settings_text(store));
  const std::string written = settings_text(second);
  SettingsStore third;
  read_settings_text(third, written);
  const auto& t = second.sales;
  const bool in_format = t.myyd1.size() <= 100 && t.osto1.size() <= 100 && t.myyd2.size() <= 100 &&
                         t.osto2.size() <= 100;
  if (in_format && settings_text(third) != written) std::abort();
  std::string bytes;
  HexToString(text, bytes);
  Pura(bytes);
  return 0;
}
