// Qt's own texts in the program's windows are Finnish: the buttons of question boxes, the
// file dialog and the context menu of text fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "ui/qt_translations.h"

TEST(QtFinnish, StandardButtonsFileDialogAndEditMenu) {
  ASSERT_TRUE(install_qt_finnish(*QApplication::instance()));

  QMessageBox box(QMessageBox::Question, "Vorkalo", "Haluatko tallentaa?",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Kyll\u00e4");
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Ei");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Peru");

  QFileDialog dialog(nullptr, "Avaa lista");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().remove('&'), "Peru");
  EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text().remove('&'), "Avaa");

  QLineEdit edit;
  std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  QStringList items;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) items << a->text().remove('&').section('\t', 0, 0);
  EXPECT_TRUE(items.contains("Liit\u00e4")) << items.join('|').toStdString();
}

// The file dialog's columns: dates and sizes as a Finnish desktop writes them.
TEST(QtFinnish, FileDialogDatesAndSizes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString name = dir.filePath("lista.vki");
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1500, 'x'));
    f.flush();  // or the write at close would set the time anew
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 13), QTime(9, 5)),
                              QFileDevice::FileModificationTime));
  }
  QFileSystemModel model;
  QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
  const QModelIndex folder = model.setRootPath(dir.path());
  ASSERT_TRUE(loaded.wait(5000));
  const QModelIndex file = model.index(name);
  ASSERT_TRUE(file.isValid());
  EXPECT_EQ(model.data(file.siblingAtColumn(3)).toString(), "13.12.2026 9.05");
  EXPECT_EQ(model.data(file.siblingAtColumn(1)).toString(), "1,46 KiB");
  (void)folder;
}

// The formats are borrowed only while the application object is made: afterwards the
// user's own variables are back, for the programs opened from here.
TEST(QtFinnish, TheUsersLocaleVariablesComeBack) {
  const QByteArray all = qgetenv("LC_ALL"), time = qgetenv("LC_TIME");
  const bool had_all = qEnvironmentVariableIsSet("LC_ALL");
  const bool had_time = qEnvironmentVariableIsSet("LC_TIME");
  qputenv("LC_ALL", "de_DE.UTF-8");
  qunsetenv("LC_TIME");
  {
    FinnishFormats formats;
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_ALL"));
    EXPECT_EQ(qgetenv("LC_TIME"), "fi_FI.UTF-8");
    formats.restore();
    EXPECT_EQ(qgetenv("LC_ALL"), "de_DE.UTF-8");
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_TIME"));
  }
  EXPECT_EQ(qgetenv("LC_ALL"), "de_DE.UTF-8");  // a second restore changes nothing
  had_all ? (void)qputenv("LC_ALL", all) : (void)qunsetenv("LC_ALL");
  had_time ? (void)qputenv("LC_TIME", time) : (void)qunsetenv("LC_TIME");
}
