// The closed listings window's view: its controls start as the model says and follow it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <functional>

#include "app/app.h"
#include "listing/listing_row.h"
#include "listings/open_listings.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"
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

// The visitor counts show a column that was hidden. It must not move the columns the user
// clicks: "Valitse" stays where the user's hand aimed, in the closed and the open window.
TEST(ClosedWindowView, CountColumnDoesNotMoveTheColumnsUnderTheHand) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  struct Case {
    int view;
    std::function<void()> open, show_counts;
    Grid* grid;
    int counts, mark;
  };
  TForm5& f5 = t.app->form5();
  TForm9& f9 = t.app->form9();
  const Case cases[] = {
      {4, [&] { t.app->form1().uusiminenClick(); }, [&] { f5.sg.set_col_width(col::Katsottu, 44); },
       &f5.sg, col::Katsottu, col::Valitse},
      {8, [&] { t.app->form1().AvoimetkohteetClick(); },
       [&] { f9.sg9.set_col_width(ocol::Katsottu, 44); }, &f9.sg9, ocol::Katsottu, ocol::Valitse},
  };
  for (const Case& c : cases) {
    hub.handle(c.open);
    c.grid->set_cell(c.mark, 1, "x");
    FormView* view = hub.view(c.view);
    ASSERT_TRUE(view->isVisible());
    GridView* grid = view->findChild<GridView*>();
    ASSERT_NE(grid, nullptr);
    hub.refresh_all();
    QApplication::processEvents();
    const int before = grid->columnViewportPosition(c.mark);
    ASSERT_TRUE(grid->isColumnHidden(c.counts));
    hub.handle(c.show_counts);
    QApplication::processEvents();
    EXPECT_FALSE(grid->isColumnHidden(c.counts)) << c.view;
    EXPECT_EQ(grid->columnViewportPosition(c.mark), before) << c.view;
    hub.handle([&] { view->form().Close(); });
  }
}
