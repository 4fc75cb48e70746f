// One application object for every view test of the binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include "ui/qt_browser.h"
#include "ui/qt_translations.h"

int main(int argc, char** argv) {
  // The web engine's renderer sandbox refuses to start as root (as CI runs).
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The engine plugin of this build, loaded late as the program loads it.
  QtBrowser::engine_file = QStringLiteral(VORKALO_BROWSER_ENGINE_FILE);
  // Qt's own date and number formats in Finnish, as the program starts.
  FinnishFormats finnish_formats;
  QApplication qt(argc, argv);
  finnish_formats.restore();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
