// The closed listings window's relisting controls in the view: the mode buttons, the end
// day and the start-time panel act on the model as the user uses them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/app.h"
#include "listings/tform5.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/form_view.h"
#include "ui/view_hub.h"

TEST(RelistView, ModesEndDayAndStartPanel) {
  TestApp t;
  TForm5& m = t.app->form5();
  ViewHub hub(*t.app);
  hub.create_views();
  auto* view = hub.view(4);
  hub.handle([&] { t.app->form1().uusiminenClick(); });
  ASSERT_TRUE(view->isVisible());

  QRadioButton* set_end = nullptr;
  for (QRadioButton* b : view->findChildren<QRadioButton*>())
    if (b->text() == "Aseta aukiolo") set_end = b;
  ASSERT_NE(set_end, nullptr);
  QComboBox* end_day = nullptr;
  for (QComboBox* box : view->findChildren<QComboBox*>())
    if (box->count() == 121 && box->currentIndex() == 5) end_day = box;
  ASSERT_NE(end_day, nullptr);
  EXPECT_FALSE(end_day->isEnabled());

  QTest::mouseClick(set_end, Qt::LeftButton);
  EXPECT_EQ(m.ilmoitustapa.item_index, 2);
  ASSERT_TRUE(end_day->isEnabled());
  end_day->setCurrentIndex(20);
  emit end_day->activated(20);  // as a choice in the list does
  EXPECT_EQ(m.Cb.item_index, 20);
  EXPECT_FALSE(m.baika.enabled);  // 20 days without the paid service

  QLabel* link = nullptr;
  for (QLabel* l : view->findChildren<QLabel*>())
    if (l->text() == "Aseta alkamisaika") link = l;
  ASSERT_NE(link, nullptr);
  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_TRUE(m.alkamisaika.visible);
  QPushButton* cancel = nullptr;
  for (QPushButton* b : view->findChildren<QPushButton*>())
    if (b->text() == "Peruuta" && b->isVisible() && b->parentWidget()->isVisible() &&
        b->parentWidget()->findChild<QComboBox*>())
      cancel = b;
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_FALSE(m.alkamisaika.visible);
  EXPECT_FALSE(m.start_time_set);
}
