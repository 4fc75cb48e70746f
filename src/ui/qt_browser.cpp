#include "ui/qt_browser.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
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

#include "ui/qt_text.h"
#include "util/embedded.h"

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
}  // namespace

void register_browser_scheme() {
  static bool done = false;
  if (done) return;
  done = true;
  QWebEngineUrlScheme scheme(scheme_name);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// Serves the editor page from the program and the editor library from its package folder;
// nothing outside that folder.
class EditorPageScheme : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    QByteArray body;
    bool found = false;
    if (url.host() == editor_host && path == "/editor.html") {
      const std::string_view page = embedded_file("editor.html");
      body = QByteArray(page.data(), static_cast<qsizetype>(page.size()));
      found = !page.empty();
    } else if (url.host() == editor_host && path.startsWith("/ckeditor/")) {
      const QString relative = path.mid(10);
      const QString folder = QtBrowser::editor_library_folder();
      const QString file = QDir::cleanPath(folder + "/" + relative);
      if (!relative.contains("..") && file.startsWith(folder + "/")) {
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

QtBrowser::QtBrowser() = default;

QtBrowser::~QtBrowser() {
  if (qApp) qApp->removeEventFilter(this);
  // The page goes with its view; the profile must outlive it.
  if (view_ && owns_view_) delete view_.data();
  delete profile_;
}

QString QtBrowser::editor_library_folder() {
  return QStringLiteral("/usr/share/javascript/ckeditor");
}

void QtBrowser::set_host(QWidget* host) { host_ = host; }

QWebEngineView* QtBrowser::view() {
  make();
  return view_;
}

void QtBrowser::make() {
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
    if (open_link) open_link(url);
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

void QtBrowser::begin_load(bool page_scripts, const std::vector<std::string>& local_files) {
  make();
  policy_->local_files.clear();
  for (const std::string& f : local_files) policy_->local_files.insert(QDir::cleanPath(qs(f)));
  page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, page_scripts);
  loading_ = true;
  script_done_ = true;
}

void QtBrowser::load_html(const std::string& html, const std::vector<std::string>& local_files) {
  begin_load(false, local_files);
  // A local origin, so that the picture files given may show.
  page_->setHtml(qs(html), QUrl::fromLocalFile(QDir::tempPath() + "/"));
}

void QtBrowser::load_file(const std::string& path, const std::vector<std::string>& local_files) {
  begin_load(false, local_files);
  page_->load(QUrl::fromLocalFile(qs(path)));
}

bool QtBrowser::load_editor() {
  if (!QFileInfo::exists(editor_library_folder() + "/ckeditor.js")) return false;
  begin_load(true, {});
  page_->load(QUrl(QString::fromLatin1(scheme_name) + "://" + editor_host + "/editor.html"));
  return true;
}

void QtBrowser::clear() {
  if (!view_) return;
  begin_load(false, {});
  page_->setHtml(QString());
}

bool QtBrowser::loading() { return view_ && loading_; }

void QtBrowser::start_script(const std::string& script) {
  make();
  const int serial = ++script_serial_;
  script_done_ = false;
  script_ok_ = false;
  script_answer_.clear();
  // The script runs through eval inside a guard, so an error comes back as an answer.
  const QString literal = QString::fromUtf8(
      QJsonDocument(QJsonArray{QString::fromUtf8(script.c_str())}).toJson(QJsonDocument::Compact));
  const QString wrapped =
      "(function(){try{var r=eval(" + literal +
      "[0]);return [true,(r===undefined||r===null)?'':String(r)];}catch(e){return "
      "[false,String(e)];}})()";
  page_->runJavaScript(wrapped, QWebEngineScript::ApplicationWorld,
                       [this, serial](const QVariant& v) {
                         if (serial != script_serial_) return;
                         const QVariantList list = v.toList();
                         script_ok_ = list.size() == 2 && list[0].toBool();
                         script_answer_ = list.size() == 2 ? list[1].toString().toStdString() : "";
                         script_done_ = true;
                       });
}

bool QtBrowser::script_answered(std::string& answer, bool& ok) {
  if (!script_done_) return false;
  answer = script_answer_;
  ok = script_ok_;
  return true;
}

void QtBrowser::focus() {
  if (view_) view_->setFocus();
}

bool QtBrowser::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && view_ &&
      swallow_enter) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* w = qobject_cast<QWidget*>(watched);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w &&
        (w == view_ || view_->isAncestorOf(w)) && swallow_enter())
      return true;
  }
  return QObject::eventFilter(watched, event);
}

// ---- printing ----

QtPrinting::QtPrinting(QtBrowser& browser) : browser_(browser) {}

QtPrinting::~QtPrinting() = default;

namespace {
QPrinter& ensure_printer(std::unique_ptr<QPrinter>& p) {
  if (!p) {
    p = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
    // Sharp text without pages of gigapixels.
    p->setResolution(300);
  }
  return *p;
}
}  // namespace

bool QtPrinting::print_on(QPrinter& printer) {
  QWebEngineView* view = browser_.view();
  bool success = false;
  QEventLoop loop;
  auto c = QObject::connect(view, &QWebEngineView::printFinished, &loop, [&](bool ok) {
    success = ok;
    loop.quit();
  });
  view->print(&printer);
  QTimer::singleShot(300000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(c);
  return success;
}

void QtPrinting::print() {
  QPrinter& printer = ensure_printer(printer_);
  QPrintDialog dialog(&printer, browser_.view()->window());
  dialog.setWindowTitle(QStringLiteral("Tulosta"));
  if (dialog.exec() == QDialog::Accepted) print_on(printer);
}

void QtPrinting::print_preview() {
  QPrinter& printer = ensure_printer(printer_);
  QPrintPreviewDialog dialog(&printer, browser_.view()->window());
  dialog.setWindowTitle(QStringLiteral("Tulostuksen esikatselu"));
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                   [this](QPrinter* p) { print_on(*p); });
  dialog.exec();
}

void QtPrinting::page_setup() {
  QPrinter& printer = ensure_printer(printer_);
  QPageSetupDialog dialog(&printer, browser_.view()->window());
  dialog.setWindowTitle(QStringLiteral("Sivun asetukset"));
  dialog.exec();
}
