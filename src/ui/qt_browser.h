#pragma once
// The embedded browser and printing. The web engine lives in a plugin that is loaded and
// started on first use and then kept: linking it, or starting it, costs much time and memory.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "app/services.h"

class BrowserEngine;
class QPrinter;
class QWidget;

class QtBrowser : public Browser {
 public:
  QtBrowser();
  ~QtBrowser() override;

  // The widget the browser fills when it is made; without one it is a window of its own.
  void set_host(QWidget* host);
  // True while the user edits the shown page and Enter must stay out of it.
  std::function<bool()> swallow_enter;
  // Addresses of links the user clicks go here (the desktop's browser).
  std::function<void(const QString&)> open_link;
  // Where the user hears that the engine could not be loaded; without it, only the log.
  Dialogs* dialogs = nullptr;
  // The view, made now if it was not yet; null when the engine could not be loaded.
  QWidget* view();
  // Folder of the editor library (Debian's ckeditor package).
  static QString editor_library_folder();
  // The engine plugin: this file when set (tests), else beside the program in a build
  // folder, else in the installed library folder.
  static QString engine_file;
  // The plugin file that will be loaded, or empty when none is found.
  static QString find_engine();
  // The engine, loaded now if it was not yet; null (after telling the user once) when it
  // cannot be.
  BrowserEngine* engine();
  // The engine when it was loaded already, else null; never loads it.
  BrowserEngine* loaded_engine() { return engine_.get(); }

  void load_html(const std::string& html, const std::vector<std::string>& local_files) override;
  void load_file(const std::string& path, const std::vector<std::string>& local_files) override;
  EditorLoad load_editor() override;
  void clear() override;
  bool loading() override;
  void start_script(const std::string& script) override;
  bool script_answered(std::string& answer, bool& ok) override;
  void focus() override;

 private:
  QPointer<QWidget> host_;
  std::unique_ptr<BrowserEngine> engine_;
  bool failed_ = false;
};

class QtPrinting : public Printing {
 public:
  explicit QtPrinting(QtBrowser& browser);
  ~QtPrinting() override;
  void print() override;
  void print_preview() override;
  void page_setup() override;
  bool busy() override;
  // Prints the shown page on the printer and waits for it; false when printing failed.
  bool print_on(QPrinter& printer);
  // What the print preview asks for: the pages it shows are drawn at a preview resolution,
  // and a print from the preview at `paper_dpi`.
  bool paint_requested(QPrinter& printer, int paper_dpi);
  // The preview keeps every page as a bitmap while it is open: at 72 dpi an A4 page is
  // 2 MB, so a 2,000-row table (43 pages) stays under 100 MB and still reads at the size
  // the dialog shows a whole page.
  static constexpr int preview_dpi = 72;

 private:
  QWidget* dialog_parent();
  QtBrowser& browser_;
  bool in_dialog_ = false;             // one of the printing dialogs is open
  std::unique_ptr<QPrinter> printer_;  // one printer, so page set-up is kept between uses
};
