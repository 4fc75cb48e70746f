// Program entry: Finnish formats, the windows in their order, the message loop, and the
// close sequence also on session end and SIGTERM.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "app/version_check.h"
#include "pictures/sane_scanner.h"
#include "queue/tform1.h"
#include "ui/form_view.h"
#include "ui/qt_browser.h"
#include "ui/qt_services.h"
#include "ui/qt_translations.h"
#include "ui/startup_report.h"
#include "ui/view_hub.h"
#include "util/files.h"

namespace {
int signal_pipe[2] = {-1, -1};

void on_terminate(int) {
  char b = 1;
  [[maybe_unused]] auto n = ::write(signal_pipe[1], &b, 1);
}
}  // namespace

int main(int argc, char** argv) {
  // Asked by the previous version before an update takes its place: no window, no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", TForm1::version);
    return 0;
  }
  // The web engine is loaded and started only when a description window first shows a page.
  FinnishFormats finnish_formats;
  QApplication qt(argc, argv);
  finnish_formats.restore();
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  QApplication::setApplicationName("Vorkalo");
  QApplication::setDesktopFileName("fi.vorkalo.Vorkalo");
  QLocale::setDefault(QLocale(QLocale::Finnish, QLocale::Finland));
  install_qt_finnish(qt);
  // Numbers are converted with "." whatever the desktop's locale says.
  std::setlocale(LC_NUMERIC, "C");

  QtDialogs dialogs;
  QtPump pump;
  SystemClock clock;
  StdRandom random;
  QtShell shell;
  QtClipboard clipboard;
  QtBrowser browser;
  browser.dialogs = &dialogs;
  QtPrinting printing(browser);
  Services services{&dialogs, &pump, &clock, &random, &shell, &clipboard};
  services.browser = &browser;
  services.printing = &printing;
  // The scanner library starts on the first "Skanneri", not here; it is released on exit.
  SaneScanner scanner;
  services.scanner = &scanner;

  App app(services, Deployment::from_environment(), executable_path());
  app.create_windows();
  ViewHub hub(app);
  hub.create_views();
  dialogs.owner = [&hub] { return hub.dialog_owner(); };
  install_startup_report(hub.view(0));
  pump.refresh = [&hub] { hub.refresh_all(); };
  dialogs.before_dialog = [&pump] { pump.flush(); };
  QObject::connect(&hub, &ViewHub::main_window_closed, &qt, &QApplication::quit);

  // SIGTERM and the end of the desktop session close without questions; an unsaved queue
  // goes to the recovery file first.
  auto session_end = [&] {
    if (!app.form1().visible) return;
    app.form1().session_end();
    hub.refresh_all();
  };
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) == 0) {
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &qt);
    QObject::connect(notifier, &QSocketNotifier::activated, [&] {
      char b;
      [[maybe_unused]] auto n = ::read(signal_pipe[0], &b, 1);
      session_end();
    });
    struct sigaction sa {};
    sa.sa_handler = on_terminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
  }
  QObject::connect(&qt, &QGuiApplication::commitDataRequest,
                   [&](QSessionManager&) { session_end(); });

  QTimer::singleShot(0, [&] {
    // Up and running: an update that restarted into this program has worked.
    confirm_update_start(app.executable());
    hub.handle([&] { app.form1().offer_recovery(); });
  });
  return QApplication::exec();
}
