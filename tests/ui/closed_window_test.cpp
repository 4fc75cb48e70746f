// The closed listings window's view: its controls start as the model says and follow it.
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/app.h"
#include "listings/tform5.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/form_view.h"
#include "ui/view_hub.h"

TEST(ClosedWindowView, OrderBoxKeepsTheModelsItem) {
  TestApp t;
  TForm5& m = t.app->form5();
  EXPECT_EQ(m.jarjestys.item_index, 1);
  ViewHub hub(*t.app);
  hub.create_views();
  auto* view = hub.view(4);
  QComboBox* order = nullptr;
  for (QComboBox* box : view->findChildren<QComboBox*>())
    if (box->count() == 16) order = box;
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(m.jarjestys.item_index, 1);
  EXPECT_EQ(order->currentIndex(), 1);
  hub.handle([&] { t.app->form1().uusiminenClick(); });
  EXPECT_TRUE(view->isVisible());
  EXPECT_EQ(m.jarjestys.item_index, 1);
  EXPECT_EQ(order->currentIndex(), 1);
  EXPECT_EQ(order->currentText().toStdString(), "P\u00e4iv\u00e4m\u00e4\u00e4r\u00e4 >");
}
