// One application object for every view test of the binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include "ui/qt_browser.h"

int main(int argc, char** argv) {
  // The web engine's renderer sandbox refuses to start as root (as CI runs).
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The engine plugin of this build, loaded late as the program loads it.
  QtBrowser::engine_file = QStringLiteral(VORKALO_BROWSER_ENGINE_FILE);
  QApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
