// How the windows behave as windows: stacking over the window that opened them, dialogs that
// belong to the window in use, sizes the user chooses and the next run remembers, grids
// that fit, disabled fields that look disabled, and the queue's sort shown in its header.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/app.h"
#include "app/tform7.h"
#include "listings/open_listings.h"
#include "listings/tform5.h"
#include "listings/tform9.h"
#include "queue/tform1.h"
#include "sales/sales_rows.h"
#include "sales/tform8.h"
#include "test_app.h"
#include "ui/grid_view.h"
#include "ui/main_window_view.h"
#include "ui/qt_services.h"
#include "ui/view_hub.h"
#include "util/datetime.h"

namespace {
constexpr int main_index = 0, closed_index = 4, sold_index = 6;

// Sizes and places are tested on a desktop-sized screen (the tests' own offscreen screen);
// the default offscreen screen of 800 x 600 is smaller than some windows' contents.
bool desktop_screen() { return QApplication::primaryScreen()->availableGeometry().width() >= 1400; }

// Where and how large a window is when it is first shown.
struct ShowWatcher : QObject {
  ShowWatcher(QWidget* window, QRect& at_show) : at_show(at_show) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && at_show.isNull())
      at_show = static_cast<QWidget*>(watched)->geometry();
    return false;
  }
  QRect& at_show;
};
}  // namespace

TEST(WindowBehaviour, ChildStaysOverItsOpenerAndADialogAfterADialogBelongsToTheChild) {
  if (!desktop_screen()) GTEST_SKIP() << "needs the tests' screen of 1600 x 1000";
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  FormView* main = hub.view(main_index);
  main->show();
  // The main window's first show (its widening to the grid) is done at the program's start.
  hub.refresh_all();
  QCoreApplication::processEvents();
  // In the middle of the screen, so that a child centred on it is not pushed back in sight.
  QRect middle = main->frameGeometry();
  middle.moveCenter(QApplication::primaryScreen()->availableGeometry().center());
  main->move(middle.topLeft());
  FormView* sold = hub.view(sold_index);
  // The window manager places a window where it first appears: a window that widens
  // afterwards stays where its narrower self was centred, partly off the screen.
  QRect at_show;
  ShowWatcher watcher(sold, at_show);
  hub.handle([&] { t.app->form1().MyydytkohteetClick(); });
  ASSERT_TRUE(sold->isVisible());
  EXPECT_EQ(at_show, sold->geometry());
  EXPECT_TRUE(QApplication::primaryScreen()->availableGeometry().contains(sold->frameGeometry()));
  ASSERT_FALSE(main->isEnabled());
  ASSERT_NE(sold->windowHandle(), nullptr);
  EXPECT_EQ(sold->windowHandle()->transientParent(), main->windowHandle());
  // Opened on the window that opened it, not in a corner of the screen.
  EXPECT_TRUE(main->frameGeometry().contains(sold->frameGeometry().center()));

  // A question, then a file dialog: neither may belong to the disabled main window, whose
  // coming to the front would hide the sold window behind it.
  QtDialogs dialogs;
  dialogs.owner = [&hub] { return hub.dialog_owner(); };
  std::vector<QWidget*> parents;
  auto answer_next = [&parents] {
    QTimer::singleShot(0, [&parents] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      parents.push_back(box->parentWidget());
      QTest::keyClick(box, Qt::Key_Escape);
    });
  };
  answer_next();
  dialogs.message("Listaa ei ole tallennettu!", DialogButtons::YesNoCancel);
  answer_next();
  FileDialogRequest request;
  request.title = "Tallenna";
  dialogs.save_file(request);
  ASSERT_EQ(parents.size(), 2u);
  EXPECT_EQ(parents[0], sold);
  EXPECT_EQ(parents[1], sold);

  // Closed, the sold window gives the main window back.
  hub.handle([&] { t.app->form8().Close(); });
  EXPECT_FALSE(sold->isVisible());
  EXPECT_EQ(hub.dialog_owner(), main);
}

TEST(WindowBehaviour, SizesAreTheUsersAndTheNextRunRemembersThem) {
  if (!desktop_screen()) GTEST_SKIP() << "needs the tests' screen of 1600 x 1000";
  TestApp t;
  // Wider and taller than the window's first size, within the screen.
  const QSize chosen(1310, 760);
  {
    ViewHub hub(*t.app);
    hub.create_views();
    hub.view(main_index)->show();
    hub.handle([&] { t.app->form1().uusiminenClick(); });
    FormView* closed = hub.view(closed_index);
    ASSERT_TRUE(closed->isVisible());
    // The closed listings window once snapped back to its first size at every refresh.
    closed->resize(chosen);
    hub.refresh_all();
    EXPECT_EQ(closed->size(), chosen);
    closed->showMaximized();
    hub.refresh_all();
    EXPECT_TRUE(closed->isMaximized());
    closed->showNormal();
    closed->resize(chosen);
    hub.refresh_all();
    // The grid takes the room the window gives.
    auto* grid = closed->findChild<GridView*>();
    ASSERT_NE(grid, nullptr);
    const int grid_width = grid->width();
    closed->resize(chosen + QSize(100, 0));
    QApplication::processEvents();
    EXPECT_EQ(grid->width(), grid_width + 100);
    closed->resize(chosen);
    hub.handle([&] { t.app->form5().Close(); });
  }
  // The next run: the same data folder, new views.
  ViewHub hub(*t.app);
  hub.create_views();
  hub.view(main_index)->show();
  hub.handle([&] { t.app->form1().uusiminenClick(); });
  EXPECT_EQ(hub.view(closed_index)->size(), chosen);
}

TEST(WindowBehaviour, NewWindowsShowEveryGridColumnUpToTheScreensWidth) {
  if (!desktop_screen()) GTEST_SKIP() << "needs the tests' screen of 1600 x 1000";
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  auto* main = static_cast<MainWindowView*>(hub.view(main_index));
  main->show();
  hub.handle([&] { t.app->form1().uusiminenClick(); });
  FormView* closed = hub.view(closed_index);
  for (FormView* view : {static_cast<FormView*>(main), closed}) {
    GridView* grid = view->findChild<GridView*>();
    ASSERT_NE(grid, nullptr);
    const int screen = view->screen()->availableGeometry().width();
    if (view->width() < screen) {
      // Every column, "Valitse" and "Tila" the last of them, is in sight, and the window
      // grew no wider than that took.
      EXPECT_EQ(grid->width(), grid->full_width());
    } else {
      EXPECT_EQ(view->width(), screen);
    }
  }
}

TEST(WindowBehaviour, DisabledFieldsLookDisabled) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  FormView* main = hub.view(main_index);
  main->show();
  TForm1& m = t.app->form1();
  // "Väliä" is disabled in the first open-time mode; "Aukiolo (vrk)" too.
  m.e3.text = "61";
  m.e3.enabled = false;
  m.baika.text = "6.5";
  m.baika.enabled = true;
  hub.refresh_all();
  QLineEdit* disabled = nullptr;
  QLineEdit* enabled = nullptr;
  for (QLineEdit* e : main->findChildren<QLineEdit*>()) {
    if (e->text() == "61") disabled = e;
    if (e->text() == "6.5") enabled = e;
  }
  ASSERT_NE(disabled, nullptr);
  ASSERT_NE(enabled, nullptr);
  ASSERT_FALSE(disabled->isEnabled());
  // The field's inside, right of its text, is drawn in the style's disabled colour.
  auto inside = [](QLineEdit* e) { return e->grab().toImage().pixelColor(e->width() - 4, 4); };
  EXPECT_NE(inside(disabled), inside(enabled));
}

TEST(WindowBehaviour, AHeaderSortShowsInTheHeaderAndTheOrderBox) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  auto* main = static_cast<MainWindowView*>(hub.view(main_index));
  main->resize(1400, 640);
  main->show();
  TForm1& m = t.app->form1();
  m.sg.set_row_count(3);
  m.sg.set_cell(col::Title, 1, "B");
  m.sg.set_cell(col::Title, 2, "A");
  hub.refresh_all();
  QHeaderView* header = main->grid()->horizontalHeader();
  EXPECT_FALSE(header->isSortIndicatorShown());
  const QPoint title(header->sectionViewportPosition(col::Title) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(m.sg.cell(col::Title, 1), "A");
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), col::Title);
  QComboBox* order = nullptr;
  for (QComboBox* box : main->findChildren<QComboBox*>())
    if (box->count() > 0 && box->itemText(0) == "Ei mit\u00e4\u00e4n") order = box;
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->currentText().toStdString(), "Kohteen nimi A > Z");
  const Qt::SortOrder first = header->sortIndicatorOrder();
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
  EXPECT_EQ(m.sg.cell(col::Title, 1), "B");
  EXPECT_NE(header->sortIndicatorOrder(), first);
  EXPECT_EQ(order->currentText().toStdString(), "Kohteen nimi Z > A");
}

TEST(WindowBehaviour, AMovedListingsNewCategoryIsShownWhole) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  hub.view(main_index)->show();
  hub.handle([&] { t.app->form1().AvoimetkohteetClick(); });
  TForm9& m = t.app->form9();
  auto* grid = hub.view(8)->findChild<GridView*>();
  ASSERT_NE(grid, nullptr);
  for (const char* name : {"Tyynyt ja p\xe4\xe4lliset", "Kodin tekstiilit ja sisustustyynyt"}) {
    hub.handle([&] {
      m.sg9.set_cell(ocol::Kohde, 1, "50000008");
      m.sg9.set_cell(ocol::Osasto, 1, name);
      m.widen_for(ocol::Osasto, name);
    });
    const QString shown = grid->model()->index(0, ocol::Osasto).data().toString();
    EXPECT_GE(grid->columnWidth(ocol::Osasto), grid->fontMetrics().horizontalAdvance(shown) + 6)
        << name;
  }
}

TEST(WindowBehaviour, EscapeClosesTheSettingsAndEnterPicksTheCalendarsDay) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  hub.handle([&] { t.app->form1().asetuksetClick(0); });
  FormView* settings = hub.view(7);
  ASSERT_TRUE(settings->isVisible());
  settings->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
  QTest::keyClick(settings, Qt::Key_Escape);
  EXPECT_FALSE(t.app->form7().visible);
  EXPECT_TRUE(t.app->form1().enabled);

  hub.handle([&] { t.app->form1().MyydytkohteetClick(); });
  TForm8& m = t.app->form8();
  m.sg2.set_row_count(2);
  m.sg2.set_cell(sales::Kohde, 1, "50000001");
  m.sg2.set_cell(sales::Tunnus, 1, "liisa_v");
  auto* calendar = hub.view(sold_index)->findChild<QCalendarWidget*>();
  ASSERT_NE(calendar, nullptr);
  hub.handle([&] {
    m.MonthCalendar1.col = sales::Maksettu;
    m.MonthCalendar1.item = "50000001";
    m.MonthCalendar1.buyer = "liisa_v";
    m.MonthCalendar1.date = encode_datetime({2026, 12, 13});
    m.MonthCalendar1.visible = true;
  });
  ASSERT_TRUE(calendar->isVisible());
  // The arrow moves the highlight a day on; Enter takes it.
  auto* days = calendar->findChild<QAbstractItemView*>();
  ASSERT_NE(days, nullptr);
  QTest::keyClick(days, Qt::Key_Right);
  QTest::keyClick(days, Qt::Key_Return);
  EXPECT_EQ(m.sg2.cell(sales::Maksettu, 1),
            format_datetime("d/m", encode_datetime({2026, 12, 14})));
  EXPECT_FALSE(m.MonthCalendar1.visible);
}
