// The Qt file dialogs with the requests the windows make: a name typed without an
// extension is saved under the extension of the file type chosen in the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "app/app.h"
#include "listings/tform5.h"
#include "sales/tform8.h"
#include "test_app.h"
#include "ui/qt_services.h"
#include "ui/qt_text.h"

namespace {
// Runs the save dialog of `request`, chooses filter entry `entry` (1-based), types `name`
// and accepts; the name the dialog gives back.
std::string save_as(FileDialogRequest request, const std::string& folder, int entry,
                    const QString& name) {
  request.initial_dir = folder;
  request.file_name.clear();
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    typist.stop();
    dialog->selectNameFilter(dialog->nameFilters().at(entry - 1));
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (edit) edit->setText(name);
    static_cast<QDialog*>(dialog)->accept();  // public in QDialog
  });
  typist.start(10);
  QtDialogs dialogs;
  const FileDialogAnswer answer = dialogs.save_file(request);
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(answer.filter_index, entry);
  return answer.file_name;
}
}  // namespace

TEST(FileDialogs, ABareNameGetsTheChosenTypesExtension) {
  TestApp t;
  // The requests of the closed listings' and the sold deals' save commands.
  TForm5& closed = t.app->form5();
  closed.sg.set_cell(col::Kohde, 1, "50000001");
  closed.sg.set_cell(col::Title, 1, "Kirja");
  closed.xb2Click();
  t.app->form8().save_list();
  ASSERT_EQ(t.dialogs.file_requests.size(), 2u);
  const FileDialogRequest closed_list = t.dialogs.file_requests[0];
  const FileDialogRequest sales_list = t.dialogs.file_requests[1];

  const std::string folder = t.dir.folder();
  struct Case {
    const FileDialogRequest& request;
    int entry;
    const char* typed;
    const char* saved;
  };
  const Case cases[] = {
      {closed_list, 1, "lista", "lista.vkl"},      {closed_list, 2, "lista", "lista.csv"},
      {sales_list, 1, "myynti", "myynti.vks"},     {sales_list, 2, "myynti", "myynti.xls"},
      {sales_list, 2, "myynti.vks", "myynti.vks"},  // an extension typed stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(save_as(c.request, folder, c.entry, c.typed), folder + c.saved)
        << c.typed << " " << c.entry;
}
