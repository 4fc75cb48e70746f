#pragma once
// What the web engine plugin gives the program. Linking Qt WebEngine makes Qt set up a shared
// OpenGL context and map the engine's libraries at start, so the program links none of it and
// loads the plugin the first time a page is shown. Plugin and program are built together;
// the entry point's name carries the version of this interface.
#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

class BrowserEngine {
 public:
  virtual ~BrowserEngine() = default;
  // The widget the view fills; without one the view is a window of its own. Set before the
  // first page.
  virtual void set_host(QWidget* host) = 0;
  // True while Enter must stay out of the page.
  virtual void set_swallow_enter(std::function<bool()> swallow) = 0;
  // Addresses of links the user clicks.
  virtual void set_open_link(std::function<void(const QString&)> open) = 0;
  // The view, made now if it was not yet.
  virtual QWidget* view() = 0;

  virtual void load_html(const QString& html, const QStringList& local_files) = 0;
  virtual void load_file(const QString& path, const QStringList& local_files) = 0;
  // Loads `page` as the editor page; the editor library comes from `library_folder`.
  virtual void load_editor(const QByteArray& page, const QString& library_folder) = 0;
  virtual void clear() = 0;
  virtual bool loading() = 0;
  virtual void start_script(const QString& script) = 0;
  virtual bool script_answered(QString& answer, bool& ok) = 0;
  virtual void focus() = 0;
  // Prints the shown page on the printer and waits until the engine is done with it; false
  // when printing failed or another print is under way.
  virtual bool print_on(QPrinter& printer) = 0;
  // True while print_on waits.
  virtual bool printing() = 0;
};

// The plugin's one exported function: a new engine, owned by the caller.
#define VORKALO_BROWSER_ENGINE_ENTRY "vorkalo_browser_engine_2"
using BrowserEngineEntry = BrowserEngine* (*)();
