#pragma once
// The message of a fetch that failed, the same for every window that fetches from the
// marketplace.
#include <string>

class App;
class Form;

// Shown after the caption of a list window whose last fetch failed.
inline constexpr const char* fetch_failure_note = " \x96 haku ep\xe4onnistui";

// A fetch failed: the failure's message and the offer of the error log. list_window: the
// window whose list the fetch was to fill; its caption says so until clear_fetch_failure.
// rows_kept: that list still shows the rows of an earlier fetch.
void fetch_failure(App& app, const std::string& not_fetched, Form* list_window = nullptr,
                   bool rows_kept = false);
// Shows a failure's message; when the error log holds lines, saves it and asks
// "Näytä virhelogi?" and opens it on Yes.
void show_failure_with_errorlog(App& app, const std::string& message);
// A new fetch begins: the caption loses the note of a failed one.
void clear_fetch_failure(Form& list_window);

// While it lives, a wait the marketplace asked for (busy, 429 or 503) shows in the progress
// caption: "Tuvora pyysi odottamaan 3 s..", then the caption it had.
class BusyWaitCaption {
 public:
  BusyWaitCaption(App& app, std::string& caption);
  ~BusyWaitCaption();
  BusyWaitCaption(const BusyWaitCaption&) = delete;
  BusyWaitCaption& operator=(const BusyWaitCaption&) = delete;

 private:
  App& app_;
};
