// The open listings window's view: the grid paints the model's rows, hints come from the
// model, and the save panel's chooser follows the flags.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QTableWidget>
#include <QToolTip>

#include "app/app.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/tform9_view.h"
#include "ui/view_hub.h"

TEST(OpenWindowView, GridChooserAndHints) {
  TestApp t;
  TForm9& m = t.app->form9();
  ViewHub hub(*t.app);
  hub.create_views();
  auto* view = static_cast<TForm9View*>(hub.view(8));
  hub.handle([&] {
    t.app->form1().AvoimetkohteetClick();
    m.sg9.set_cell(ocol::Kohde, 1, "50000011");
    m.sg9.set_cell(ocol::Title, 1, "Kello");
    m.sg9.set_cell(ocol::Tila, 1, "Virhe!");
    m.sg9.set_cell(ocol::AU, 1, "3");
  });
  ASSERT_TRUE(view->isVisible());
  EXPECT_FALSE(t.app->form1().enabled);
  GridView* grid = view->grid();
  const QModelIndex state = grid->model()->index(0, ocol::Tila);
  EXPECT_EQ(grid->model()->data(state).toString(), "Virhe!");
  EXPECT_EQ(grid->model()->data(state, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

  // The chooser shows chosen columns green; a press flips the model's flag.
  auto* chooser = view->findChild<QTableWidget*>();
  ASSERT_NE(chooser, nullptr);
  hub.handle([&] { m.xb2Click(); });
  EXPECT_TRUE(chooser->isVisible());
  EXPECT_EQ(chooser->item(0, 2)->text(), "Url");
  EXPECT_EQ(chooser->item(0, 2)->foreground().color(), QColor(255, 0, 0));
  emit chooser->cellPressed(0, 2);
  EXPECT_TRUE(m.valitut[ocol::Url]);
  EXPECT_EQ(chooser->item(0, 2)->foreground().color(), QColor(0, 128, 0));

  // A hint over the relistings cell.
  grid->scrollTo(grid->model()->index(0, ocol::AU));
  const QRect cell = grid->visualRect(grid->model()->index(0, ocol::AU));
  QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
  QCoreApplication::sendEvent(grid->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), "Automaattisia uusintoja");
}
