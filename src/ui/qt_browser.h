#pragma once
// The embedded browser and printing on Qt WebEngine and Qt Print Support. The engine is
// made on first use and kept: starting it costs a second and much memory.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include "app/services.h"

class QPrinter;
class QWebEngineProfile;
class QWidget;
class BrowserPage;
class BrowserRequestPolicy;
class EditorPageScheme;

// The program's own URL scheme for the editor page; registered before the application
// object exists.
void register_browser_scheme();

class QtBrowser : public QObject, public Browser {
  Q_OBJECT
 public:
  QtBrowser();
  ~QtBrowser() override;

  // The widget the browser fills when it is made; without one it is a window of its own.
  void set_host(QWidget* host);
  // True while the user edits the shown page and Enter must stay out of it.
  std::function<bool()> swallow_enter;
  // Addresses of links the user clicks go here (the desktop's browser).
  std::function<void(const QString&)> open_link;
  // The view, made now if it was not yet.
  QWebEngineView* view();
  bool made() const { return view_ != nullptr; }
  // Folder of the editor library (Debian's ckeditor package).
  static QString editor_library_folder();

  void load_html(const std::string& html, const std::vector<std::string>& local_files) override;
  void load_file(const std::string& path, const std::vector<std::string>& local_files) override;
  bool load_editor() override;
  void clear() override;
  bool loading() override;
  void start_script(const std::string& script) override;
  bool script_answered(std::string& answer, bool& ok) override;
  void focus() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void make();
  void begin_load(bool page_scripts, const std::vector<std::string>& local_files);

  QPointer<QWidget> host_;
  QWebEngineProfile* profile_ = nullptr;
  BrowserRequestPolicy* policy_ = nullptr;
  EditorPageScheme* scheme_ = nullptr;
  BrowserPage* page_ = nullptr;
  QPointer<QWebEngineView> view_;
  bool owns_view_ = false;  // made without a host
  bool loading_ = false;
  int script_serial_ = 0;
  bool script_done_ = true;
  bool script_ok_ = false;
  std::string script_answer_;
};

class QtPrinting : public Printing {
 public:
  explicit QtPrinting(QtBrowser& browser);
  ~QtPrinting() override;
  void print() override;
  void print_preview() override;
  void page_setup() override;
  // Prints the shown page on the printer and waits for it; false when printing failed.
  bool print_on(QPrinter& printer);

 private:
  QtBrowser& browser_;
  std::unique_ptr<QPrinter> printer_;  // one printer, so page set-up is kept between uses
};
