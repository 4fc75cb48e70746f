// One application object for every view test of the binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>

#include "ui/qt_browser.h"

int main(int argc, char** argv) {
  // The web engine's renderer sandbox refuses to start as root (as CI runs).
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  register_browser_scheme();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
