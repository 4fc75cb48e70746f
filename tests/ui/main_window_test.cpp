// Starts the App with its Qt views offscreen and checks the windows as a user first meets them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>

#include "app/app.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/binder.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"
#include "ui/main_window_view.h"
#include "ui/qt_text.h"
#include "ui/view_hub.h"

TEST(MainWindowView, WindowsInOrderWithCaptions) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();

  const std::vector<std::string> order = {"TForm1", "TForm2",  "TForm3", "TForm4",
                                          "TForm5", "TForm6",  "TForm8", "TForm7",
                                          "TForm9", "TForm10", "TForm11"};
  EXPECT_EQ(t.app->creation_order(), order);
  ASSERT_EQ(hub.view_count(), 11u);

  // Only the main window is shown at start.
  EXPECT_TRUE(hub.view(0)->isVisible());
  for (std::size_t i = 1; i < hub.view_count(); ++i)
    EXPECT_FALSE(hub.view(static_cast<int>(i))->isVisible());

  const QStringList captions = {"Uusi kohde", "Osaston valinta:", "Valitse kuva",
                                "Uudelleen ilmoittaminen"};
  for (int i = 0; i < captions.size(); ++i) EXPECT_EQ(hub.view(i + 1)->windowTitle(), captions[i]);
  EXPECT_EQ(hub.view(6)->windowTitle(), "Myydyt / ostetut kohteet");
  EXPECT_EQ(hub.view(8)->windowTitle(), "Avoimet kohteet");
  EXPECT_EQ(hub.view(9)->windowTitle(), "Palautteidenhallinta");
  EXPECT_EQ(hub.view(10)->windowTitle(), "Muokkaa kohteiden tietoja");

  const QString title = hub.view(0)->windowTitle();
  EXPECT_TRUE(title.startsWith("Vorkalo 3.72    T\u00e4n\u00e4\u00e4n on : "))
      << title.toStdString();
  EXPECT_TRUE(title.endsWith(" (J\u00e4rjestelm\u00e4n aikaa)")) << title.toStdString();

  auto* main = static_cast<MainWindowView*>(hub.view(0));
  QStringList menus;
  for (QAction* a : main->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"Tiedosto", "Toiminnot", "Asetukset", "Ohje"}));

  // The queue grid: 34 columns, the hidden ones hidden, the headers from row 0.
  auto* grid = main->grid();
  EXPECT_EQ(grid->model()->columnCount(), 34);
  EXPECT_TRUE(grid->isColumnHidden(1));
  EXPECT_FALSE(grid->isColumnHidden(2));
  EXPECT_EQ(grid->columnWidth(2), 325);
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Kohteen nimi");
  EXPECT_EQ(grid->model()->headerData(26, Qt::Horizontal).toString(), "Kuvia");
}

TEST(MainWindowView, SettingsMenuDisablesMainWindowUntilSettingsClose) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  auto* main = static_cast<MainWindowView*>(hub.view(0));
  QMenu* settings = main->menuBar()->actions()[2]->menu();
  settings->actions()[1]->trigger();  // "Käyttäjä"
  EXPECT_FALSE(main->isEnabled());
  FormView* settings_view = hub.view(7);
  EXPECT_TRUE(settings_view->isVisible());
  settings_view->close();
  EXPECT_FALSE(settings_view->isVisible());
  EXPECT_TRUE(main->isEnabled());
}

TEST(MainWindowView, GridClicksAndKeysReachTheWindowModel) {
  TestApp t;
  TForm1& f = t.app->form1();
  f.sg.set_row_count(4);
  for (int r = 1; r <= 3; ++r) f.sg.set_cell(col::Title, r, "Kohde " + std::to_string(r));
  f.sg.set_cell(col::Tila, 2, "OK");
  ViewHub hub(*t.app);
  hub.create_views();
  auto* main = static_cast<MainWindowView*>(hub.view(0));
  GridView* grid = main->grid();
  grid->resize(1200, 300);
  grid->scrollTo(grid->model()->index(0, col::Valitse));
  auto cell_center = [&](int c, int r) {
    return grid->visualRect(grid->model()->index(r - 1, c)).center();
  };

  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell_center(col::Valitse, 1));
  EXPECT_EQ(f.sg.cell(col::Valitse, 1), "x");
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell_center(col::Valitse, 2));
  EXPECT_EQ(t.dialogs.last(),
            "Kun kohteen tila on OK, niin\r\n\r\nvoi valita hiiren oikealla napilla!");
  QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell_center(col::Valitse, 2));
  EXPECT_EQ(f.sg.cell(col::Valitse, 2), "x");

  // The drawing rule reaches the view: row numbers and the state colour.
  EXPECT_EQ(grid->model()->index(1, col::Nro).data().toString(), "2");
  EXPECT_EQ(grid->model()->index(1, col::Tila).data(Qt::ForegroundRole).value<QColor>(),
            QColor(0, 0x80, 0));

  grid->setCurrentIndex(grid->model()->index(2, col::Title));
  EXPECT_EQ(f.sg.current_row, 3);
  t.dialogs.answers = {DialogResult::No};
  QTest::keyClick(grid, Qt::Key_Delete);
  EXPECT_EQ(t.dialogs.last(), "Poista kohde listasta:\r\rKohde 3");
  QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(f.RowClipboard.size(), 1u);
  EXPECT_EQ(f.RowClipboard[0][col::Title - 1], "Kohde 3");
}

TEST(Binder, MemoKeepsItsLimitAndLineEnds) {
  Binder binder;
  Memo memo;
  memo.max_length = 8;
  QPlainTextEdit edit;
  binder.bind(&edit, memo);
  edit.setPlainText("ab\ncdefghij");
  EXPECT_EQ(memo.text(), "ab\r\ncdef");
  EXPECT_EQ(edit.toPlainText(), "ab\ncdef");
  memo.set_text("uusi\r\nrivi");
  binder.refresh();
  EXPECT_EQ(edit.toPlainText(), "uusi\nrivi");
}
