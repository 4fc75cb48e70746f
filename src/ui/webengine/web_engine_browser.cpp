// The browser and printing on Qt WebEngine, built as a plugin the program loads on first use.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPageRanges>
#include <QPointer>
#include <QPrinter>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cstdio>

#include "ui/browser_engine.h"

// The engine's own start-up step (exported, not in its public headers); it runs once and
// must run before the first profile, or the engine crashes on a missing shared context.
namespace QtWebEngineCore {
Q_DECL_IMPORT void initialize();
}

namespace {
const QByteArray scheme_name = QByteArrayLiteral("vorkalo");
const QString editor_host = QStringLiteral("editor");

QByteArray mime_type(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == "html") return "text/html";
  if (ext == "js") return "application/javascript";
  if (ext == "css") return "text/css";
  if (ext == "png") return "image/png";
  if (ext == "gif") return "image/gif";
  if (ext == "svg") return "image/svg+xml";
  return "application/octet-stream";
}

// The engine takes schemes only before its first profile; that is still true on first use.
void register_scheme() {
  static bool done = false;
  if (done) return;
  done = true;
  QWebEngineUrlScheme scheme(scheme_name);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// Serves the editor page given by the program and the editor library from its folder;
// nothing outside that folder.
class EditorPageScheme : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  QByteArray page;
  QString library_folder;

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    QByteArray body;
    bool found = false;
    if (url.host() == editor_host && path == "/editor.html") {
      body = page;
      found = !page.isEmpty();
    } else if (url.host() == editor_host && path.startsWith("/ckeditor/") &&
               !library_folder.isEmpty()) {
      const QString relative = path.mid(10);
      const QString file = QDir::cleanPath(library_folder + "/" + relative);
      if (!relative.contains("..") && file.startsWith(library_folder + "/")) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) {
          body = f.readAll();
          found = true;
        }
      }
    }
    if (!found) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(mime_type(path), buffer);
  }
};

// Pictures may come from anywhere on the web; nothing else remote loads, and of local files
// only those the shown page was given.
class BrowserRequestPolicy : public QWebEngineUrlRequestInterceptor {
 public:
  QSet<QString> local_files;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QUrl url = info.requestUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(scheme_name) || scheme == "data" || scheme == "about" ||
        scheme == "blob")
      return;
    if (scheme == "file") {
      if (!local_files.contains(QDir::cleanPath(url.toLocalFile()))) info.block(true);
      return;
    }
    if ((scheme == "http" || scheme == "https") &&
        info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage)
      return;
    info.block(true);
  }
};

// Links the user clicks open in the desktop's browser, never inside the window.
class BrowserPage : public QWebEnginePage {
 public:
  BrowserPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
  std::function<void(const QString&)> open_link;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool) override {
    if (type == NavigationTypeLinkClicked) {
      const QString scheme = url.scheme().toLower();
      if (open_link && (scheme == "http" || scheme == "https")) open_link(url.toString());
      return false;
    }
    return type != NavigationTypeFormSubmitted;
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                const QString&) override {}
};

class WebEngineBrowser : public QObject, public BrowserEngine {
 public:
  ~WebEngineBrowser() override {
    if (qApp) qApp->removeEventFilter(this);
    // The page goes with its view; the profile must outlive it.
    if (view_ && owns_view_) delete view_.data();
    delete profile_;
  }

  void set_host(QWidget* host) override { host_ = host; }
  void set_swallow_enter(std::function<bool()> swallow) override {
    swallow_enter_ = std::move(swallow);
  }
  void set_open_link(std::function<void(const QString&)> open) override {
    open_link_ = std::move(open);
  }
  QWidget* view() override {
    make();
    return view_;
  }

  void load_html(const QString& html, const QStringList& local_files) override {
    begin_load(false, local_files);
    // A local origin, so that the picture files given may show.
    page_->setHtml(html, QUrl::fromLocalFile(QDir::tempPath() + "/"));
  }

  void load_file(const QString& path, const QStringList& local_files) override {
    begin_load(false, local_files);
    page_->load(QUrl::fromLocalFile(path));
  }

  void load_editor(const QByteArray& page, const QString& library_folder) override {
    begin_load(true, {});
    scheme_->page = page;
    scheme_->library_folder = QDir::cleanPath(library_folder);
    page_->load(QUrl(QString::fromLatin1(scheme_name) + "://" + editor_host + "/editor.html"));
  }

  void clear() override {
    if (!view_) return;
    begin_load(false, {});
    page_->setHtml(QString());
  }

  bool loading() override { return view_ && loading_; }

  void start_script(const QString& script) override {
    make();
    const int serial = ++script_serial_;
    script_done_ = false;
    script_ok_ = false;
    script_answer_.clear();
    // The script runs through eval inside a guard, so an error comes back as an answer.
    const QString literal =
        QString::fromUtf8(QJsonDocument(QJsonArray{script}).toJson(QJsonDocument::Compact));
    const QString wrapped =
        "(function(){try{var r=eval(" + literal +
        "[0]);return [true,(r===undefined||r===null)?'':String(r)];}catch(e){return "
        "[false,String(e)];}})()";
    page_->runJavaScript(wrapped, QWebEngineScript::ApplicationWorld,
                         [this, serial](const QVariant& v) {
                           if (serial != script_serial_) return;
                           const QVariantList list = v.toList();
                           script_ok_ = list.size() == 2 && list[0].toBool();
                           script_answer_ = list.size() == 2 ? list[1].toString() : QString();
                           script_done_ = true;
                         });
  }

  bool script_answered(QString& answer, bool& ok) override {
    if (!script_done_) return false;
    answer = script_answer_;
    ok = script_ok_;
    return true;
  }

  void focus() override {
    if (view_) view_->setFocus();
  }

  bool print_on(QPrinter& printer) override {
    make();
    // One print at a time: the engine paints into the printer from a thread of its own.
    if (printing_) return false;
    // A PDF file is written by the engine itself: its text stays text, searchable and sharp,
    // where painting into the printer would make every page a picture.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
      return print_pdf(printer.outputFileName(), printer.pageLayout(), printer.pageRanges());
    printing_ = true;
    bool success = false;
    bool finished = false;
    QEventLoop loop;
    auto done = QObject::connect(view_, &QWebEngineView::printFinished, &loop, [&](bool ok) {
      success = ok;
      finished = true;
      loop.quit();
    });
    auto gone = QObject::connect(view_, &QObject::destroyed, &loop, [&] {
      finished = true;
      loop.quit();
    });
    view_->print(&printer);
    // Never back before the engine is done with the printer, however long the pages take:
    // the caller's printer and preview must outlive the engine's painting.
    while (!finished) loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(gone);
    printing_ = false;
    return success;
  }

  bool printing() override { return printing_; }

  // Writes under a temporary name and renames it over the file when the engine is done.
  bool print_pdf(const QString& file, const QPageLayout& layout, const QPageRanges& ranges) {
    printing_ = true;
    const QString temporary = file + QStringLiteral(".tmp");
    bool success = false;
    bool finished = false;
    QEventLoop loop;
    auto done = QObject::connect(page_, &QWebEnginePage::pdfPrintingFinished, &loop,
                                 [&](const QString& path, bool ok) {
                                   if (path != temporary) return;
                                   success = ok;
                                   finished = true;
                                   loop.quit();
                                 });
    auto gone = QObject::connect(page_, &QObject::destroyed, &loop, [&] {
      finished = true;
      loop.quit();
    });
    page_->printToPdf(temporary, layout, ranges);
    while (!finished) loop.exec();
    QObject::disconnect(done);
    QObject::disconnect(gone);
    printing_ = false;
    if (success)
      success = std::rename(QFile::encodeName(temporary).constData(),
                            QFile::encodeName(file).constData()) == 0;
    if (!success) QFile::remove(temporary);
    return success;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && view_ &&
        swallow_enter_) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // The application's filter also sees objects in the middle of their destruction (a
      // closing view sends its window a key of its own): `watched` is only compared, never
      // called. A key goes to the focus widget, which is alive.
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QWidget* w = QApplication::focusWidget();
        if (w && watched == w && (w == view_ || view_->isAncestorOf(w)) && swallow_enter_())
          return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void make() {
    if (view_) return;
    if (!profile_) {
      // An off-the-record profile: no cookies, cache or history on disk.
      profile_ = new QWebEngineProfile();
      scheme_ = new EditorPageScheme(profile_);
      profile_->installUrlSchemeHandler(scheme_name, scheme_);
      policy_ = new BrowserRequestPolicy;
      policy_->setParent(profile_);
      qApp->installEventFilter(this);
    }
    view_ = new QWebEngineView(host_.data());
    page_ = new BrowserPage(profile_, view_);
    page_->setUrlRequestInterceptor(policy_);
    page_->open_link = [this](const QString& url) {
      if (open_link_) open_link_(url);
    };
    QWebEngineSettings* s = page_->settings();
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // The request policy decides what local content may reach.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    view_->setPage(page_);
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool) { loading_ = false; });
    if (host_) {
      if (!host_->layout()) new QVBoxLayout(host_);
      host_->layout()->setContentsMargins(0, 0, 0, 0);
      host_->layout()->addWidget(view_);
    } else {
      owns_view_ = true;
      view_->resize(820, 640);
    }
  }

  void begin_load(bool page_scripts, const QStringList& local_files) {
    make();
    policy_->local_files.clear();
    for (const QString& f : local_files) policy_->local_files.insert(QDir::cleanPath(f));
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, page_scripts);
    loading_ = true;
    script_done_ = true;
  }

  QPointer<QWidget> host_;
  std::function<bool()> swallow_enter_;
  std::function<void(const QString&)> open_link_;
  QWebEngineProfile* profile_ = nullptr;
  BrowserRequestPolicy* policy_ = nullptr;
  EditorPageScheme* scheme_ = nullptr;
  BrowserPage* page_ = nullptr;
  QPointer<QWebEngineView> view_;
  bool owns_view_ = false;  // made without a host
  bool loading_ = false;
  bool printing_ = false;
  int script_serial_ = 0;
  bool script_done_ = true;
  bool script_ok_ = false;
  QString script_answer_;
};
}  // namespace

extern "C" Q_DECL_EXPORT BrowserEngine* vorkalo_browser_engine_2() {
  // What the engine does when linked into the program, done on first use instead: the
  // OpenGL context it shares with Qt. No window has made a context before this, so every
  // later one can share with it.
  QtWebEngineCore::initialize();
  register_scheme();
  return new WebEngineBrowser;
}
