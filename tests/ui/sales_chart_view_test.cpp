// The deals chart of the sold and bought window, drawn offscreen for the sandbox's demo
// deals and checked against the window's grid. VORKALO_SHOT_DIR=folder saves pictures.
#include "ui/sales_chart_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QImage>
#include <QPushButton>
#include <QStackedBarSeries>
#include <map>

#include "app/app.h"
#include "queue/tform1.h"
#include "sales/tform8.h"
#include "server.h"
#include "test_app.h"
#include "ui/tform8_view.h"
#include "ui/view_hub.h"

namespace {
void shot(QWidget* w, const char* name) {
  const char* dir = std::getenv("VORKALO_SHOT_DIR");
  if (!dir) return;
  QApplication::processEvents();
  w->grab().save(QString(dir) + "/" + name);
}

struct Figures {
  int deals = 0;
  qint64 cents = 0;
};

// The grid's deals by period, worked out with Qt's calendar: a month or an ISO week, each
// keyed by its first day, from the first period to the last.
std::vector<Figures> grid_periods(const Grid& view, bool weeks) {
  std::map<QDate, Figures> found;
  for (int r = 1; r < view.row_count(); ++r) {
    if (view.cell(sales::Kohde, r).empty()) continue;
    const QDate d = QDateTime::fromString(QString::fromStdString(view.cell(sales::Sulkeutunut, r)),
                                          "dd.MM.yyyy hh:mm:ss")
                        .date();
    if (!d.isValid()) {
      ADD_FAILURE() << "closing " << view.cell(sales::Sulkeutunut, r);
      return {};
    }
    const QDate start = weeks ? d.addDays(1 - d.dayOfWeek()) : QDate(d.year(), d.month(), 1);
    Figures& f = found[start];
    ++f.deals;
    f.cents += qRound64(QString::fromStdString(view.cell(sales::Hinta, r)).toDouble() * 100);
  }
  std::vector<Figures> out;
  if (found.empty()) return out;
  for (QDate p = found.begin()->first; p <= found.rbegin()->first;
       p = weeks ? p.addDays(7) : p.addMonths(1))
    out.push_back(found.count(p) ? found[p] : Figures{});
  return out;
}

// What the chart draws: per category the stacked states and the sum.
std::vector<Figures> drawn(SalesChartView* chart, QStringList* labels) {
  std::vector<Figures> out;
  const auto states = chart->count_chart()->series();
  const auto sums = chart->sum_chart()->series();
  if (states.size() != 1 || sums.size() != 1) return out;
  auto* axis = qobject_cast<QBarCategoryAxis*>(chart->count_chart()->axes(Qt::Horizontal).at(0));
  *labels = axis->categories();
  out.resize(static_cast<std::size_t>(labels->size()));
  for (QBarSet* set : static_cast<QStackedBarSeries*>(states[0])->barSets())
    for (int i = 0; i < set->count(); ++i)
      out[static_cast<std::size_t>(i)].deals += static_cast<int>(set->at(i));
  QBarSet* sum = static_cast<QAbstractBarSeries*>(sums[0])->barSets().at(0);
  for (int i = 0; i < sum->count(); ++i)
    out[static_cast<std::size_t>(i)].cents = qRound64(sum->at(i) * 100);
  return out;
}

void expect_same(const std::vector<Figures>& grid, const std::vector<Figures>& chart,
                 const char* what) {
  ASSERT_EQ(chart.size(), grid.size()) << what;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(chart[i].deals, grid[i].deals) << what << " bar " << i;
    EXPECT_EQ(chart[i].cents, grid[i].cents) << what << " bar " << i;
  }
}
}  // namespace

TEST(SalesChartView, DemoDealsMatchTheGrid) {
  static tuvora_sandbox::Server server;
  static const int port = server.start(0);
  ASSERT_NE(port, 0);
  server.reset();
  server.seed("demo");
  Deployment d;
  d.api_base = server.api_base();
  d.www_base = server.www_base();
  d.maker_base = server.maker_base();
  d.open_route = "api";
  TestApp t(d);
  t.clock.tick = 1000;
  t.clock.local = SystemClock().now();
  ViewHub hub(*t.app);
  hub.create_views();
  TForm1& f1 = t.app->form1();
  f1.userid.text = "demo";
  f1.password.text = "demo";
  hub.handle([&] { f1.kirjaudu(); });
  TForm8& f8 = t.app->form8();
  auto* view = dynamic_cast<TForm8View*>(hub.view(6));
  ASSERT_NE(view, nullptr);
  hub.handle([&] { f1.MyydytkohteetClick(); });
  f8.Edit2.text = "50";
  hub.handle([&] { f8.suoritahakuClick(); });
  ASSERT_EQ(view->grid()->model()->rowCount(), 5);
  // One deal paid, one sent: the chart stacks them apart from the rest.
  hub.handle([&] {
    f8.sg2MouseDown(sales::Maksettu, 1, TForm8::MouseButton::Right, false);
    f8.sg2MouseDown(sales::Lahetetty, 2, TForm8::MouseButton::Right, false);
  });

  // The window's own button, with its hint, opens the chart.
  QPushButton* button = nullptr;
  for (QPushButton* b : view->findChildren<QPushButton*>())
    if (b->text() == "Kaavio") button = b;
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->toolTip().isEmpty());
  button->click();
  SalesChartView* chart = view->chart();
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());
  chart->resize(900, 640);
  QApplication::processEvents();

  QStringList labels;
  expect_same(grid_periods(f8.sg2, false), drawn(chart, &labels), "months");
  const auto sets =
      static_cast<QStackedBarSeries*>(chart->count_chart()->series().at(0))->barSets();
  ASSERT_EQ(sets.size(), 3);
  EXPECT_EQ(sets[0]->label(), QString::fromUtf8("Lähetetty"));
  EXPECT_EQ(sets[0]->sum(), 1);
  EXPECT_EQ(sets[1]->sum(), 1);
  EXPECT_EQ(sets[2]->sum(), 3);
  const QDate today = QDate::currentDate();
  EXPECT_TRUE(labels.last().endsWith(QString::number(today.year())))
      << labels.join(",").toStdString();
  shot(chart, "chart_months.png");

  hub.handle([&] {
    f8.chart.jakso.item_index = 1;
    f8.chartJaksoClick();
  });
  expect_same(grid_periods(f8.sg2, true), drawn(chart, &labels), "weeks");
  EXPECT_TRUE(labels.first().startsWith("vko ")) << labels.first().toStdString();
  shot(chart, "chart_weeks.png");

  // A click on the last week's bar narrows the grid to that week; the chart keeps its bars.
  const std::vector<Figures> weeks = grid_periods(f8.sg2, true);
  QBarSet* sum =
      static_cast<QAbstractBarSeries*>(chart->sum_chart()->series().at(0))->barSets().at(0);
  const int last = static_cast<int>(weeks.size()) - 1;
  emit sum->clicked(last);
  QApplication::processEvents();
  EXPECT_EQ(view->grid()->model()->rowCount(), weeks.back().deals);
  EXPECT_EQ(f8.chart.selected, last);
  EXPECT_EQ(drawn(chart, &labels).size(), weeks.size());
  shot(view, "chart_grid_filtered.png");
  shot(chart, "chart_week_chosen.png");

  // The picture that is saved and printed holds the charts at twice the screen's size.
  const std::string png = chart->picture_png();
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                                   static_cast<int>(png.size()), "PNG"));
  EXPECT_GE(picture.width(), 2 * 800);

  // The close box closes the chart; the grid stays as chosen.
  chart->close();
  QApplication::processEvents();
  EXPECT_FALSE(f8.chart.visible);
  EXPECT_FALSE(chart->isVisible());
  EXPECT_EQ(view->grid()->model()->rowCount(), weeks.back().deals);
  t.dialogs.answers = {DialogResult::No};
  view->close();
}
