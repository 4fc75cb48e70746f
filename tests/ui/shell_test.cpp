// The desktop opener: only http and https addresses and local paths get through.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QTimer>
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

// Where the desktop cannot open the error log, the program shows it in a plain read-only
// window of its own, the file's path above the text. VORKALO_SHOT_DIR=folder keeps a picture.
TEST(QtDialogsTest, ShowsATextReadOnlyWithItsHeading) {
  QString heading, text;
  bool read_only = false;
  QTimer reader;
  QObject::connect(&reader, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    reader.stop();
    if (auto* label = dialog->findChild<QLabel*>()) heading = label->text();
    if (auto* view = dialog->findChild<QPlainTextEdit*>()) {
      text = view->toPlainText();
      read_only = view->isReadOnly();
    }
    if (const char* dir = std::getenv("VORKALO_SHOT_DIR"))
      dialog->grab().save(QString(dir) + "/virhelogi.png");
    dialog->reject();
  });
  reader.start(10);
  QtDialogs dialogs;
  dialogs.show_text("Virhelogi", "Tiedosto: /tmp/vorkalo/errorlog.txt",
                    "13.12 18:20:01 API kirjautuminen ep\xe4onnistui\r\n13.12 18:20:41 toinen\r\n");
  EXPECT_EQ(heading, QStringLiteral("Tiedosto: /tmp/vorkalo/errorlog.txt"));
  EXPECT_EQ(text, QString::fromUtf8("13.12 18:20:01 API kirjautuminen epäonnistui\n"
                                    "13.12 18:20:41 toinen\n"));
  EXPECT_TRUE(read_only);
}
}  // namespace

#include "shell_test.moc"
