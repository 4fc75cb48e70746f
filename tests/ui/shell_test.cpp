// The desktop opener: only http and https addresses and local paths get through.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include "ui/qt_services.h"

namespace {
class Catcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

TEST(QtShellTest, OpensOnlyWebAddresses) {
  Catcher catcher;
  for (const char* scheme : {"http", "smb", "ftp"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
  QtShell shell;
  shell.open("smb://palvelin/jako");
  shell.open("ftp://palvelin/tiedosto");
  shell.open("http://tuvora.example/kohteet/1");
  for (const char* scheme : {"http", "smb", "ftp"})
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("http://tuvora.example/kohteet/1"));
}
}  // namespace

#include "shell_test.moc"
