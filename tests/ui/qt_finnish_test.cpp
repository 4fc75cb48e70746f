// Qt's own texts in the program's windows are Finnish: the buttons of question boxes, the
// file dialog and the context menu of text fields.
#include <gtest/gtest.h>

#include <QApplication>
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
