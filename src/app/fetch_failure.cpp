/*
 * Reports a failed marketplace fetch: marks the list window's caption, builds the message from the
 * transport's last failure and offers the error log. BusyWaitCaption feeds the transport's busy
 * waits into a caption.
 */
#include "app/fetch_failure.h"

#include "app/app.h"
#include "app/form.h"
#include "net/transport.h"

void fetch_failure(App& a, const std::string& not_fetched, Form* list_window, bool rows_kept) {
  if (list_window) {
    // Cleared first so that repeated failures leave a single note.
    clear_fetch_failure(*list_window);
    list_window->caption += fetch_failure_note;
  }
  std::string message =
      fetch_failure_text(a.xmlhttp ? a.xmlhttp->last_failure() : HttpFailure{}, not_fetched);
  if (rows_kept) message += "\r\n\r\nListan rivit ovat aiemmasta hausta.";
  show_failure_with_errorlog(a, message);
}

void show_failure_with_errorlog(App& a, const std::string& message) {
  if (a.errorlog.empty()) {
    a.dialogs().show_message(message);
    return;
  }
  a.save_errorlog();
  if (a.dialogs().message(message + "\r\n\r\nN\xe4yt\xe4 virhelogi?", DialogButtons::YesNo) ==
      DialogResult::Yes)
    a.show_errorlog_file();
}

void clear_fetch_failure(Form& w) {
  const std::string note = fetch_failure_note;
  if (w.caption.size() >= note.size() &&
      w.caption.compare(w.caption.size() - note.size(), note.size(), note) == 0)
    w.caption.resize(w.caption.size() - note.size());
}

BusyWaitCaption::BusyWaitCaption(App& a, std::string& caption) : app_(a) {
  if (!a.xmlhttp) return;
  // Keeps the caption by reference and a copy of its current text; a wait of zero seconds puts
  // that copy back, so the caption must outlive this object.
  a.xmlhttp->on_busy_wait = [&caption, kept = caption](int seconds) {
    caption = seconds > 0 ? "Tuvora pyysi odottamaan " + std::to_string(seconds) + " s.." : kept;
  };
}

BusyWaitCaption::~BusyWaitCaption() {
  // Unhooked so that the transport cannot write the caption after this object ends.
  if (app_.xmlhttp) app_.xmlhttp->on_busy_wait = nullptr;
}
