// The settings window's view: opened from the main window's menu on each page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include "app/app.h"
#include "app/tform7.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/form_view.h"
#include "ui/view_hub.h"

TEST(SettingsView, MenuOpensEachPageAndEditsReachTheModel) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  FormView* view = hub.view(7);  // TForm7 is the eighth window
  ASSERT_EQ(&view->form(), &t.app->form7());
  auto* tabs = view->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  const QStringList captions = {"Yleiset asetukset", "K\u00e4ytt\u00e4j\u00e4",
                                "K\u00e4vij\u00e4laskuri", "Lis\u00e4kuvat", "Logo"};
  for (int page = 0; page < 5; ++page) {
    hub.handle([&t, page] { t.app->form1().asetuksetClick(page); });
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(hub.view(0)->isEnabled());
    EXPECT_EQ(tabs->currentIndex(), page);
    EXPECT_EQ(view->windowTitle(), captions[page]);
    view->close();
    EXPECT_TRUE(hub.view(0)->isEnabled());
  }
  EXPECT_EQ(view->maximumWidth(), TForm7::max_width);
  EXPECT_EQ(view->minimumHeight(), TForm7::min_height);

  // A tab chosen by the user renames the window; the size fields clamp when left.
  hub.handle([&t] { t.app->form1().asetuksetClick(0); });
  tabs->setCurrentIndex(3);
  EXPECT_EQ(view->windowTitle(), captions[3]);
  QLineEdit* width = nullptr;
  for (auto* e : view->findChildren<QLineEdit*>())
    if (e->text() == "1024") width = e;
  ASSERT_NE(width, nullptr);
  width->setText("200");
  emit width->textEdited("200");
  emit width->editingFinished();
  EXPECT_EQ(t.app->form7().Edit4.text, "500");
  EXPECT_EQ(width->text(), "500");
}
