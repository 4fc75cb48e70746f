#include "ui/qt_browser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>
#include <cstdio>

#include "ui/browser_engine.h"
#include "ui/qt_text.h"
#include "util/embedded.h"

namespace {
QStringList qt_paths(const std::vector<std::string>& files) {
  QStringList out;
  for (const std::string& f : files) out << qs(f);
  return out;
}

// Loaded after the application object, the engine warns that it should be set up before it;
// the plugin does that set-up on first use, so these warnings only mislead.
QtMessageHandler log_handler = nullptr;
void drop_late_start_warnings(QtMsgType type, const QMessageLogContext& context,
                              const QString& text) {
  if (type == QtWarningMsg &&
      (text.startsWith(QLatin1String("Qt WebEngine seems to be initialized")) ||
       text.startsWith(QLatin1String("Attribute Qt::AA_ShareOpenGLContexts must be set"))))
    return;
  log_handler(type, context, text);
}
}  // namespace

QString QtBrowser::engine_file;

QtBrowser::QtBrowser() = default;

// The engine goes first: its view lives in the host, which outlives this.
QtBrowser::~QtBrowser() { engine_.reset(); }

QString QtBrowser::editor_library_folder() {
  return QStringLiteral("/usr/share/javascript/ckeditor");
}

QString QtBrowser::find_engine() {
  if (!engine_file.isEmpty()) return engine_file;
  const QDir dir(QCoreApplication::applicationDirPath());
  for (const QString& candidate :
       {dir.filePath(QStringLiteral(VORKALO_ENGINE_NAME)),
        dir.filePath(QStringLiteral(VORKALO_ENGINE_INSTALL_DIR "/" VORKALO_ENGINE_NAME))}) {
    if (QFileInfo(candidate).isFile()) return QDir::cleanPath(candidate);
  }
  return {};
}

BrowserEngine* QtBrowser::engine() {
  if (engine_ || failed_) return engine_.get();
  const QString file = find_engine();
  QString error;
  if (file.isEmpty()) {
    error = QStringLiteral("tiedostoa %1 ei l\u00f6ydy").arg(QStringLiteral(VORKALO_ENGINE_NAME));
  } else {
    // Never unloaded: the engine's threads and statics stay until the program ends.
    QLibrary library(file);
    // Every symbol now, so that an engine of another version fails here and not mid-page.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    log_handler = qInstallMessageHandler(drop_late_start_warnings);
    auto entry =
        library.load()
            ? reinterpret_cast<BrowserEngineEntry>(library.resolve(VORKALO_BROWSER_ENGINE_ENTRY))
            : nullptr;
    if (entry)
      engine_.reset(entry());
    else
      error = library.errorString();
    qInstallMessageHandler(log_handler);
  }
  if (!engine_) {
    failed_ = true;
    std::fprintf(stderr, "vorkalo: web engine not loaded: %s\n", error.toLocal8Bit().constData());
    if (dialogs)
      dialogs->show_message(
          cs(QStringLiteral("Kuvausikkunan selainta ei voitu ladata (%1). Asenna ohjelma "
                            "uudelleen.")
                 .arg(error)));
    return nullptr;
  }
  engine_->set_host(host_.data());
  engine_->set_swallow_enter([this] { return swallow_enter && swallow_enter(); });
  engine_->set_open_link([this](const QString& url) {
    if (open_link) open_link(url);
  });
  return engine_.get();
}

void QtBrowser::set_host(QWidget* host) {
  host_ = host;
  if (engine_) engine_->set_host(host);
}

QWidget* QtBrowser::view() {
  BrowserEngine* e = engine();
  return e ? e->view() : nullptr;
}

void QtBrowser::load_html(const std::string& html, const std::vector<std::string>& local_files) {
  if (BrowserEngine* e = engine()) e->load_html(qs(html), qt_paths(local_files));
}

void QtBrowser::load_file(const std::string& path, const std::vector<std::string>& local_files) {
  if (BrowserEngine* e = engine()) e->load_file(qs(path), qt_paths(local_files));
}

Browser::EditorLoad QtBrowser::load_editor() {
  const QString folder = editor_library_folder();
  if (!QFileInfo::exists(folder + "/ckeditor.js")) return EditorLoad::not_installed;
  BrowserEngine* e = engine();
  if (!e) return EditorLoad::no_browser;
  const std::string_view page = embedded_file("editor.html");
  e->load_editor(QByteArray(page.data(), static_cast<qsizetype>(page.size())), folder);
  return EditorLoad::started;
}

// Nothing to clear, nor any reason to start the engine, before a page was shown.
void QtBrowser::clear() {
  if (engine_) engine_->clear();
}

bool QtBrowser::loading() { return engine_ && engine_->loading(); }

void QtBrowser::start_script(const std::string& script) {
  if (BrowserEngine* e = engine()) e->start_script(QString::fromUtf8(script.c_str()));
}

bool QtBrowser::script_answered(std::string& answer, bool& ok) {
  if (!engine_) {
    // Without an engine a script fails at once, so nobody waits for it.
    answer.clear();
    ok = false;
    return true;
  }
  QString text;
  if (!engine_->script_answered(text, ok)) return false;
  answer = text.toStdString();
  return true;
}

void QtBrowser::focus() {
  if (engine_) engine_->focus();
}

// ---- printing ----

QtPrinting::QtPrinting(QtBrowser& browser) : browser_(browser) {}

QtPrinting::~QtPrinting() = default;

namespace {
struct Busy {
  explicit Busy(bool& flag) : flag_(flag) { flag_ = true; }
  ~Busy() { flag_ = false; }
  bool& flag_;
};

QPrinter& ensure_printer(std::unique_ptr<QPrinter>& p) {
  if (!p) {
    p = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
    // Sharp text without pages of gigapixels.
    p->setResolution(300);
  }
  return *p;
}
}  // namespace

QWidget* QtPrinting::dialog_parent() {
  QWidget* view = browser_.view();
  return view ? view->window() : nullptr;
}

bool QtPrinting::busy() {
  BrowserEngine* e = browser_.loaded_engine();
  return in_dialog_ || (e && e->printing());
}

bool QtPrinting::print_on(QPrinter& printer) {
  BrowserEngine* e = browser_.engine();
  return e && e->print_on(printer);
}

bool QtPrinting::paint_requested(QPrinter& printer, int paper_dpi) {
  // A preview pass paints into pictures for the screen; the engine renders every page as a
  // bitmap of the printer's resolution, so at the paper's 300 dpi a long table takes minutes
  // and gigabytes before the dialog shows.
  QPaintEngine* engine = printer.paintEngine();
  const bool preview = engine && engine->type() == QPaintEngine::Picture;
  printer.setResolution(preview ? preview_dpi : paper_dpi);
  return print_on(printer);
}

void QtPrinting::print() {
  if (busy()) return;
  const Busy guard(in_dialog_);
  QPrinter& printer = ensure_printer(printer_);
  QPrintDialog dialog(&printer, dialog_parent());
  dialog.setWindowTitle(QStringLiteral("Tulosta"));
  if (dialog.exec() == QDialog::Accepted) print_on(printer);
}

void QtPrinting::print_preview() {
  if (busy()) return;
  const Busy guard(in_dialog_);
  QPrinter& printer = ensure_printer(printer_);
  const int paper_dpi = printer.resolution();
  QPrintPreviewDialog dialog(&printer, dialog_parent());
  dialog.setWindowTitle(QStringLiteral("Tulostuksen esikatselu"));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [this, paper_dpi](QPrinter* p) { paint_requested(*p, paper_dpi); });
  dialog.exec();
  // The dialog lays its pages out by the resolution they were drawn at, so the paper's comes
  // back only now.
  printer.setResolution(paper_dpi);
}

void QtPrinting::page_setup() {
  if (busy()) return;
  const Busy guard(in_dialog_);
  QPrinter& printer = ensure_printer(printer_);
  QPageSetupDialog dialog(&printer, dialog_parent());
  dialog.setWindowTitle(QStringLiteral("Sivun asetukset"));
  dialog.exec();
}
