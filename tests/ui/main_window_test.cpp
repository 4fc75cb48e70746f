// Starts the App with its Qt views offscreen and checks the windows as a user first meets them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "app/app.h"
#include "editor/tform2.h"
#include "queue/tform1.h"
#include "test_app.h"
#include "ui/binder.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"
#include "ui/main_window_view.h"
#include "ui/qt_text.h"
#include "ui/view_hub.h"
#include "vorkalo_version.h"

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
  EXPECT_TRUE(title.startsWith("Vorkalo " VORKALO_VERSION "    T\u00e4n\u00e4\u00e4n on : "))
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
  EXPECT_EQ(grid->columnWidth(2), std::lround(325 * grid->width_scale()));
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), "Kohteen nimi");
  EXPECT_EQ(grid->model()->headerData(26, Qt::Horizontal).toString(), "Kuvia");
}

TEST(MainWindowView, SettingsMenuDisablesMainWindowUntilSettingsClose) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  auto* main = static_cast<MainWindowView*>(hub.view(0));
  // A window's view is built when the window first shows, not at start.
  EXPECT_EQ(hub.built_view(7), nullptr);
  QMenu* settings = main->menuBar()->actions()[2]->menu();
  settings->actions()[1]->trigger();  // "Käyttäjä"
  EXPECT_FALSE(main->isEnabled());
  FormView* settings_view = hub.built_view(7);
  ASSERT_NE(settings_view, nullptr);
  EXPECT_TRUE(settings_view->isVisible());
  settings_view->close();
  EXPECT_FALSE(settings_view->isVisible());
  EXPECT_TRUE(main->isEnabled());
}

// The described widths were made for a smaller font: at the grid's font every header and
// the longest state still fit their columns; column 0 keeps its described width.
TEST(MainWindowView, GridHeadersAndStatesFitTheirColumns) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  GridView* grid = static_cast<MainWindowView*>(hub.view(0))->grid();
  EXPECT_EQ(grid->columnWidth(0), 30);
  const QFontMetrics header(grid->horizontalHeader()->font());
  for (int c = 1; c < col::Count; ++c) {
    if (grid->isColumnHidden(c)) continue;
    const QString text = grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_LE(header.horizontalAdvance(text) + 4, grid->columnWidth(c))
        << text.toStdString() << " scale " << grid->width_scale();
  }
  const QFontMetrics cells(grid->font());
  EXPECT_LE(cells.horizontalAdvance("Kuva virhe") + 4, grid->columnWidth(col::Tila));

  // A column the user widens is kept in described pixels, so it is shown as wide as it was
  // dragged, not scaled once more.
  const int dragged = grid->columnWidth(col::Title) + 40;
  grid->horizontalHeader()->resizeSection(col::Title, dragged);
  EXPECT_NEAR(t.app->form1().sg.col_width(col::Title) * grid->width_scale(), dragged, 1.0);
}

// The caption clock keeps going while a handler is open (a message box, a run pumping).
TEST(MainWindowView, TimerTicksWhileAHandlerIsOpen) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  TForm1& f = t.app->form1();
  f.Timer1.enabled = true;
  hub.main_timer().setInterval(1);
  int ticks = 0;
  QObject::connect(&hub.main_timer(), &QTimer::timeout, [&ticks] { ++ticks; });
  hub.handle([&] {
    f.caption = "pys\xe4htynyt";
    QEventLoop modal;  // what a message box runs while it is open
    QTimer::singleShot(100, &modal, &QEventLoop::quit);
    modal.exec();
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(f.Timer1.enabled);
    EXPECT_EQ(f.caption.rfind(f.caption_prefix, 0), 0u) << f.caption;
  });
}

// The window manager's close box still reaches a disabled main window: while a child
// window holds it disabled, the close is refused and the child comes to the front.
TEST(MainWindowView, CloseWhileAChildWindowIsOpenIsRefused) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  TForm1& f = t.app->form1();
  TForm2& editor = t.app->form2();
  hub.handle([&] { f.XiButton1Click(); });
  editor.Title.text = "Puolivalmis ilmoitus";
  ASSERT_TRUE(hub.view(1)->isVisible());
  hub.view(0)->close();
  EXPECT_TRUE(hub.view(0)->isVisible());
  EXPECT_TRUE(hub.view(1)->isVisible());
  EXPECT_TRUE(f.visible);
  EXPECT_FALSE(t.app->stop_flag);
  EXPECT_EQ(editor.Title.text, "Puolivalmis ilmoitus");
  EXPECT_TRUE(t.dialogs.shown.empty());

  // Once the child is gone, closing works as before.
  hub.view(1)->close();
  ASSERT_TRUE(f.enabled);
  hub.view(0)->close();
  EXPECT_FALSE(f.visible);
}

// A cell typed over in place is a change worth saving: closing then asks.
TEST(MainWindowView, InPlaceEditMarksTheListChanged) {
  TestApp t;
  TForm1& f = t.app->form1();
  f.sg.set_row_count(2);
  f.sg.set_cell(col::Title, 1, "Kohde");
  f.sg.set_cell(col::Lahtohinta, 1, "5.00");
  ViewHub hub(*t.app);
  hub.create_views();
  GridView* grid = static_cast<MainWindowView*>(hub.view(0))->grid();
  const QModelIndex price = grid->model()->index(0, col::Lahtohinta);
  grid->setCurrentIndex(price);
  grid->model()->setData(price, "5.00", Qt::EditRole);  // the same text: no change
  EXPECT_FALSE(f.list_modified);
  grid->model()->setData(price, "7.50", Qt::EditRole);
  EXPECT_EQ(f.sg.cell(col::Lahtohinta, 1), "7.50");
  EXPECT_TRUE(f.list_modified);
  t.dialogs.answers = {DialogResult::Cancel};
  hub.view(0)->close();
  EXPECT_EQ(t.dialogs.last(), "Listaa ei ole tallennettu!\r\rHaluatko tallentaa?");
  EXPECT_TRUE(f.visible);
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

// Through the real view: a right click on the "Valitse" header marks published rows too,
// and a right press that opened the pop-up leaves no button held, so the arrow keys in
// "Valitse" mark nothing afterwards.
TEST(MainWindowView, RightButtonOnHeaderAndAfterThePopup) {
  TestApp t;
  TForm1& f = t.app->form1();
  f.sg.set_row_count(5);
  for (int r = 1; r <= 4; ++r) f.sg.set_cell(col::Title, r, "Kohde " + std::to_string(r));
  f.sg.set_cell(col::Tila, 2, "OK");
  ViewHub hub(*t.app);
  hub.create_views();
  auto* main = static_cast<MainWindowView*>(hub.view(0));
  main->show();
  GridView* grid = main->grid();
  grid->resize(1200, 300);
  grid->scrollTo(grid->model()->index(0, col::Valitse));
  QHeaderView* header = grid->horizontalHeader();
  const QPoint on_header(header->sectionViewportPosition(col::Valitse) + 3, header->height() / 2);
  auto marks = [&] {
    std::string out;
    for (int r = 1; r <= 4; ++r) out += f.sg.cell(col::Valitse, r) + "|";
    return out;
  };

  QTest::mouseClick(header->viewport(), Qt::RightButton, {}, on_header);
  EXPECT_EQ(marks(), "x|x|x|x|");
  for (int r = 1; r <= 4; ++r) f.sg.set_cell(col::Valitse, r, "");

  auto center = [&](int c, int r) {
    return grid->visualRect(grid->model()->index(r - 1, c)).center();
  };
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, center(col::Valitse, 1));
  EXPECT_EQ(marks(), "x||||");
  // The pop-up takes the release.
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, center(col::Title, 3));
  EXPECT_EQ(f.mouse_down, TForm1::MouseButton::None);
  grid->setCurrentIndex(grid->model()->index(0, col::Valitse));
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(f.sg.current_row, 3);
  EXPECT_EQ(marks(), "x||||");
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

// Typing or pasting into the middle of a full memo keeps the user's own text whole: only the
// part of the new text that does not fit is refused.
TEST(Binder, MemoLimitTrimsTheInsertedTextNotTheTail) {
  struct Case {
    const char* before;
    int at;
    const char* inserted;
    const char* after;
  };
  const Case cases[] = {
      {"Postitse 5 e. LOPPU", 0, "Nouto ", "NPostitse 5 e. LOPPU"},
      {"Postitse 5 e. LOPPU", 9, "tai nouto ", "Postitse t5 e. LOPPU"},
      {"Postitse\r\n5 e. LOPP", 8, "\n\n", "Postitse\n5 e. LOPP"},  // a line end counts 2
      {"Posti", 5, " 5 e.\nNouto", "Posti 5 e.\nNouto"},            // fits whole
  };
  for (const Case& c : cases) {
    Binder binder;
    Memo memo;
    memo.max_length = 20;
    QPlainTextEdit edit;
    binder.bind(&edit, memo);
    memo.set_text(c.before);
    binder.refresh();
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(c.at);
    cursor.insertText(QString::fromUtf8(c.inserted));
    EXPECT_EQ(edit.toPlainText().toStdString(), c.after) << c.inserted;
    EXPECT_EQ(QString::fromStdString(memo.text()).replace("\r\n", "\n").toStdString(), c.after);
  }
}
