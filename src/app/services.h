#pragma once
// Platform services the window models call. The Qt program injects real ones (src/ui);
// tests inject scripted ones (tests/support). Texts are Windows-1252.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "util/platform.h"

enum class DialogButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class DialogResult { Ok, Cancel, Yes, No };

struct FileDialogRequest {
  std::string title;
  std::string filter;    // "Description|*.ext|Other|*.x;*.y" as the desktop dialogs take it
  int filter_index = 1;  // 1-based
  std::string initial_dir;
  std::string file_name;  // proposed name
  std::string default_ext;
};

struct FileDialogAnswer {
  bool accepted = false;
  std::string file_name;
  int filter_index = 1;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Information with OK, or a question with the given buttons.
  virtual DialogResult message(const std::string& text, DialogButtons buttons) = 0;
  void show_message(const std::string& text) { message(text, DialogButtons::Ok); }
  // One-line text input; false on Cancel.
  virtual bool input(const std::string& title, const std::string& prompt, std::string& value) = 0;
  virtual FileDialogAnswer open_file(const FileDialogRequest& request) = 0;
  virtual FileDialogAnswer save_file(const FileDialogRequest& request) = 0;
  // Several existing files, in the dialog's order; empty on Cancel.
  virtual std::vector<std::string> open_files(const FileDialogRequest& request) = 0;
  // Empty text on Cancel.
  virtual std::string choose_folder(const std::string& title, const std::string& start) = 0;
  // A long text in a plain read-only window of its own, the heading above it. Where no
  // window can show it, a message box does.
  virtual void show_text(const std::string& caption, const std::string& heading,
                         const std::string& text) {
    (void)caption;
    show_message(heading + "\r\n\r\n" + text);
  }
};

// What Shell::open may open: an http or https address with a host, or an absolute local
// path. Other schemes and relative names are refused: the desktop would hand them to
// whatever program claims them.
bool shell_target_allowed(std::string_view target);

class Shell {
 public:
  virtual ~Shell() = default;
  // Opens a file or a web address with the desktop's default program; only targets that
  // shell_target_allowed accepts.
  virtual void open(const std::string& target) = 0;
  // Opens a local file with the desktop's program for it; false when the desktop has none.
  virtual bool open_document(const std::string& path) {
    open(path);
    return true;
  }
  // Starts a program (the restart after an update).
  virtual bool start_program(const std::string& path) = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string text() = 0;
  virtual void set_text(const std::string& text) = 0;
};

// The embedded browser of the description window. Loads and scripts start at once and end
// later; the window waits for them with the pump and a time limit. Page JavaScript runs only
// on the editor page; the program's own scripts run in an isolated world beside the page's.
// Remote pictures load, nothing else remote does; of local files only those named.
class Browser {
 public:
  virtual ~Browser() = default;
  // Shows an HTML text (Windows-1252) with page JavaScript off.
  virtual void load_html(const std::string& html, const std::vector<std::string>& local_files) = 0;
  // Shows an HTML file of any size (UTF-8 with a byte-order mark) with page JavaScript off.
  virtual void load_file(const std::string& path, const std::vector<std::string>& local_files) = 0;
  // Starts loading the description editor page that comes with the program. `no_browser`:
  // the browser itself could not start, and has told the user so.
  enum class EditorLoad { started, not_installed, no_browser };
  virtual EditorLoad load_editor() = 0;
  // Shows an empty page.
  virtual void clear() = 0;
  // True while a page is loading.
  virtual bool loading() = 0;
  // Starts a script (ASCII) in the program's isolated world; replaces an unanswered one.
  virtual void start_script(const std::string& script) = 0;
  // True when the last script has answered: `ok` false when it raised an error, `answer` the
  // text of its value in UTF-8.
  virtual bool script_answered(std::string& answer, bool& ok) = 0;
  // Gives the keyboard focus to the page.
  virtual void focus() = 0;
};

// Printing of the page the browser shows; the dialogs are the desktop's.
class Printing {
 public:
  virtual ~Printing() = default;
  // The print dialog, then the printer. Each is refused while a print is under way.
  virtual void print() = 0;
  virtual void print_preview() = 0;
  virtual void page_setup() = 0;
  // True while the page is being printed or drawn for a preview: it must stay as it is.
  virtual bool busy() { return false; }
};

// The system clock and std::mt19937; the same in the program and in tests that need no script.
class SystemClock : public Clock {
 public:
  std::uint32_t tick_count() override;
  double now() override;
  void sleep_ms(int ms) override;
};

class StdRandom : public Random {
 public:
  void seed(std::uint32_t value) override;
  int next(int range) override;

 private:
  std::mt19937 engine_;
};
