// The bulk edit's view: the enabling boxes drive their fields, and focus taken by another
// window of the program closes the window, while its own boxes and the chooser do not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/app.h"
#include "bulk/tform11.h"
#include "editor/tform3.h"
#include "listing/listing_row.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/form_view.h"
#include "ui/view_hub.h"

namespace {
template <class W>
W* child_with_text(QWidget* parent, const QString& text) {
  for (W* w : parent->findChildren<W*>())
    if (w->text() == text) return w;
  return nullptr;
}

// Activates a window and lets the deferred deactivation check run.
void activate(QWidget* w) {
  w->activateWindow();
  QApplication::setActiveWindow(w);
  QTest::qWait(30);
}
}  // namespace

TEST(BulkEditView, BoxesEnableFieldsAndOnlyOtherProgramWindowsCloseIt) {
  TestApp t;
  TForm1& main = t.app->form1();
  TForm11& m = t.app->form11();
  main.sg.set_cell(col::Title, 1, "Kirja");
  main.sg.set_cell(col::Valitse, 1, "x");
  ViewHub hub(*t.app);
  hub.create_views();
  FormView* main_view = hub.view(0);
  FormView* view = hub.view(10);
  main_view->show();
  hub.handle([&] { main.XiButton6Click(); });
  ASSERT_TRUE(view->isVisible());
  EXPECT_FALSE(main_view->isEnabled());

  auto* box = child_with_text<QCheckBox>(view, "Toimituskulut Suomeen:");
  auto* apply = child_with_text<QPushButton>(view, "Muuta valittuihin kohteisiin");
  ASSERT_TRUE(box && apply);
  EXPECT_FALSE(apply->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(m.mtk.checked);
  EXPECT_TRUE(m.toimituskulut.enabled);
  EXPECT_TRUE(apply->isEnabled());

  // A message box (a window that is not one of the program's own) keeps it open.
  activate(view);
  QMessageBox own(view);
  own.show();
  activate(&own);
  EXPECT_TRUE(m.visible);
  own.hide();

  // The chooser keeps it open; the main window taking the focus closes it.
  activate(view);
  hub.handle([&] { m.OsastoClick(); });  // only with its box ticked
  EXPECT_FALSE(t.app->form3().visible);
  hub.handle([&] {
    m.mov.checked = true;
    m.mttClick(m.mov);
    m.OsastoClick();
  });
  activate(hub.view(2));
  EXPECT_TRUE(m.visible);
  hub.handle([&] { t.app->form3().Close(); });
  activate(view);
  EXPECT_TRUE(m.visible);
  activate(main_view);
  EXPECT_FALSE(m.visible);
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(main_view->isEnabled());
}
