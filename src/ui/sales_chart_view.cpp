/*
 * Builds the chart window's widgets, its two bar charts and their axes once, then follows the
 * TForm8 through refresh(), which redraws only when the chart's revision changed and reselects
 * bars only when the selection changed. Button clicks, bar clicks, bar hovers and the window's
 * close all go to the TForm8 through the hub's handle(). The series, bar sets and axes made in
 * build_series() are kept in members and reused: redraw() replaces their values and labels, never
 * the objects. picture_png() renders both charts together into a PNG for the save and print
 * buttons.
 */
#include "ui/sales_chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QVBoxLayout>

#include "sales/tform8.h"
#include "ui/qt_text.h"
#include "ui/view_hub.h"

namespace {
// The colours of the stacked count sets, by index: 0 for sent deals, 1 for paid ones, 2 for the
// rest, as redraw() fills them.
const QColor state_colours[3] = {QColor(0x2e, 0x7d, 0x32), QColor(0xf9, 0xa8, 0x25),
                                 QColor(0xc6, 0x28, 0x28)};
const QColor sum_colour(0x1e, 0x5a, 0xa8);

QChartView* chart_view(QWidget* parent, const char* title, const char* accessible) {
  auto* chart = new QChart;
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setTitle(qs(title));
  chart->setMargins(QMargins(4, 4, 4, 4));
  auto* view = new QChartView(chart, parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setAccessibleName(qs(accessible));
  view->setMinimumHeight(200);
  return view;
}

// Puts Finnish labels on the core's ticks of a value axis.
void set_ticks(QCategoryAxis* axis, const std::vector<std::int64_t>& ticks,
               const std::function<std::string(std::int64_t)>& label, double scale) {
  // Old labels go first, so ticks left over from a larger range do not stay on the axis.
  for (const QString& l : axis->categoriesLabels()) axis->remove(l);
  // A tick is placed at its value divided by scale; on the sum axis a tick of 250000 cents stands
  // at 2500, the axis unit.
  for (std::int64_t t : ticks) axis->append(qs(label(t)), static_cast<double>(t) / scale);
  axis->setStartValue(0);
  // The axis ends at the last tick, so the highest bar always lies within the labelled range.
  axis->setRange(0, static_cast<double>(ticks.back()) / scale);
}

QCategoryAxis* value_axis() {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  return axis;
}

QBarSet* bar_set(const QColor& colour) {
  auto* set = new QBarSet(QString());
  set->setColor(colour);
  set->setBorderColor(colour.darker(130));
  set->setSelectedColor(colour.darker(170));
  return set;
}

void set_values(QBarSet* set, const QList<qreal>& values) {
  set->remove(0, set->count());
  set->append(values);
}
}  // namespace

SalesChartView::SalesChartView(TForm8& model, ViewHub& hub, QWidget* parent)
    : QWidget(parent, Qt::Window), m(model), hub_(hub) {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* period = new QGroupBox(this);
  period->setLayout(new QHBoxLayout);
  binder_.bind(period, m.chart.jakso);
  period->setToolTip(qs("Pylv\xe4s kuukautta tai viikkoa (ISO-viikot) kohden."));
  // When the group box holds a QButtonGroup, a click on any of its buttons goes through the hub to
  // chartJaksoClick.
  if (auto* group = period->findChild<QButtonGroup*>())
    connect(group, &QButtonGroup::idClicked, this,
            [this](int) { hub_.handle([this] { m.chartJaksoClick(); }); });
  // Every child of the box, the radio buttons among them, shows the box's own hint.
  for (QWidget* radio : period->findChildren<QWidget*>()) radio->setToolTip(period->toolTip());
  top->addWidget(period);
  const struct {
    Button* button;
    const std::string* hint;
    std::function<void()> handler;
  } buttons[] = {
      {&m.chart.kaikki, &m.chart.kaikki_hint, [this] { m.chartKaikkiClick(); }},
      {&m.chart.tallenna, &m.chart.tallenna_hint,
       [this] {
         // The picture is taken before the handler runs, so it shows the charts as they are drawn
         // now.
         const std::string png = picture_png();
         m.chartTallennaClick(png);
       }},
      {&m.chart.tulosta, &m.chart.tulosta_hint,
       [this] {
         const std::string png = picture_png();
         m.chartTulostaClick(png);
       }},
      {&m.chart.sulje, nullptr, [this] { m.chartSuljeClick(); }},
  };
  for (const auto& b : buttons) {
    auto* w = new QPushButton(this);
    binder_.bind(w, *b.button);
    // The last button has no hint, so it keeps no tooltip.
    if (b.hint) w->setToolTip(qs(*b.hint));
    connect(w, &QPushButton::clicked, this, [this, h = b.handler] { hub_.handle(h); });
    top->addWidget(w);
  }
  // Index 2 falls after the period box and the first button, so the stretch pushes the remaining
  // three buttons to the right edge.
  top->insertStretch(2);
  layout->addLayout(top);
  figures_ = new QLabel(this);
  binder_.bind(figures_, m.chart.tiedot);
  figures_->setMinimumHeight(figures_->fontMetrics().lineSpacing() * 4);
  figures_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  figures_->setAccessibleName(qs("Pylv\xe4\xe4n luvut"));
  charts_ = new QWidget(this);
  auto* charts = new QVBoxLayout(charts_);
  charts->setContentsMargins(0, 0, 0, 0);
  count_view_ = chart_view(charts_, "Kaupat (kpl)", "Kauppojen m\xe4\xe4r\xe4 tiloittain");
  sum_view_ = chart_view(charts_, "Summa (\x80)", "Kauppojen summa");
  // No tooltip of their own: hovering a bar shows its figures.
  for (QChartView* v : {count_view_, sum_view_})
    v->setAccessibleDescription(qs("Napsauta pylv\xe4st\xe4: lista rajautuu sen ajanjaksoon."));
  // The count chart takes three fifths of the height and the sum chart two.
  charts->addWidget(count_view_, 3);
  charts->addWidget(sum_view_, 2);
  layout->addWidget(charts_, 1);
  layout->addWidget(figures_);
  build_series();
  resize(900, 640);
}

// The series and axes live as long as the window; a redraw changes their values only.
void SalesChartView::build_series() {
  // The three sets are appended in the same order redraw() fills them, so sets[s] there is the
  // s-th colour here.
  auto* states = new QStackedBarSeries;
  for (int s = 0; s < 3; ++s) {
    QBarSet* set = bar_set(state_colours[s]);
    connect_set(set);
    states->append(set);
  }
  states->setBarWidth(0.7);
  QChart* counts = count_chart();
  counts->addSeries(states);
  count_x_ = new QBarCategoryAxis;
  counts->addAxis(count_x_, Qt::AlignBottom);
  states->attachAxis(count_x_);
  count_y_ = value_axis();
  counts->addAxis(count_y_, Qt::AlignLeft);
  states->attachAxis(count_y_);
  counts->legend()->setAlignment(Qt::AlignBottom);

  auto* money = new QBarSeries;
  QBarSet* sum = bar_set(sum_colour);
  sum->setLabel(qs("Summa"));
  connect_set(sum);
  money->append(sum);
  money->setBarWidth(0.7);
  QChart* sums = sum_chart();
  sums->addSeries(money);
  sum_x_ = new QBarCategoryAxis;
  sums->addAxis(sum_x_, Qt::AlignBottom);
  money->attachAxis(sum_x_);
  sum_y_ = value_axis();
  sums->addAxis(sum_y_, Qt::AlignLeft);
  money->attachAxis(sum_y_);
  sums->legend()->hide();
  // The members are set last, once both charts hold their series and axes.
  states_ = states;
  sum_set_ = sum;
}

QChart* SalesChartView::count_chart() const { return count_view_->chart(); }
QChart* SalesChartView::sum_chart() const { return sum_view_->chart(); }

void SalesChartView::connect_set(QBarSet* set) {
  // Queued: a handler may redraw the chart, which changes the set that signalled.
  connect(
      set, &QBarSet::clicked, this,
      [this](int i) { hub_.handle([this, i] { m.chartBarClick(i); }); }, Qt::QueuedConnection);
  connect(
      set, &QBarSet::hovered, this,
      [this](bool on, int i) {
        // Leaving a bar is reported as index -1. The tooltip text is read after the hub has
        // handled the hover, from the figures caption.
        hub_.handle([this, on, i] { m.chartBarHover(on ? i : -1); });
        // The views' own tooltip, so Qt's tooltip event keeps it up while the pointer stays.
        const QString figures = on ? qs(m.chart.tiedot.caption) : QString();
        for (QChartView* v : {count_view_, sum_view_}) v->setToolTip(figures);
        if (on)
          QToolTip::showText(QCursor::pos(), figures, this);
        else
          QToolTip::hideText();
      },
      Qt::QueuedConnection);
}

void SalesChartView::redraw() {
  const SalesChartPanel& c = m.chart;
  // Many bars: short labels standing on end, so the axis does not cut them.
  const bool many = c.data.bars.size() > 8;
  QStringList labels;
  for (const ChartBar& b : c.data.bars) labels << qs(chart_bar_label(b, c.period, many));
  const std::vector<std::string> names = chart_state_names(c.sold);
  const QList<QBarSet*> sets = states_->barSets();
  for (int s = 0; s < 3; ++s) {
    QList<qreal> values;
    values.reserve(static_cast<qsizetype>(c.data.bars.size()));
    for (const ChartBar& b : c.data.bars) values << (s == 0 ? b.sent : s == 1 ? b.paid : b.neither);
    // The names come from chart_state_names, indexed as the sets; each set's label is what the
    // legend shows.
    sets[s]->setLabel(qs(names[static_cast<std::size_t>(s)]));
    set_values(sets[s], values);
  }
  QList<qreal> money;
  // The sum chart's values are in the axis unit, cents divided by 100, matching the scale
  // set_ticks uses for its ticks.
  for (const ChartBar& b : c.data.bars) money << static_cast<qreal>(b.cents) / 100.0;
  set_values(sum_set_, money);
  for (QBarCategoryAxis* x : {count_x_, sum_x_}) {
    x->clear();
    x->append(labels);
    x->setLabelsAngle(many ? -90 : 0);
  }
  set_ticks(
      count_y_, chart_ticks(c.data.max_deals, 5, 1),
      [](std::int64_t t) { return finnish_integer(t); }, 1);
  set_ticks(
      sum_y_, chart_ticks(c.data.max_cents, 4, 100),
      [](std::int64_t t) { return finnish_integer(t / 100) + "\xa0\x80"; }, 100);
  // show_selection() skips when the selection matches the remembered one; -2 makes it select the
  // bars again on the new values.
  drawn_selected_ = -2;
}

void SalesChartView::show_selection() {
  const int selected = m.chart.selected;
  // The bars are reselected only when the selected index changed since the last time.
  if (selected == drawn_selected_) return;
  QList<QBarSet*> sets = states_->barSets();
  sets << sum_set_;
  for (QBarSet* set : sets) {
    set->deselectAllBars();
    // A negative index leaves every bar unselected; otherwise the same index is selected in all
    // four sets, in both charts.
    if (selected >= 0) set->selectBar(selected);
  }
  drawn_selected_ = selected;
}

void SalesChartView::refresh() {
  // The chart figures are brought up to date only while the chart is to be shown; the binder is
  // refreshed either way.
  if (m.chart.visible) m.chart_update();
  binder_.refresh();
  if (!m.chart.visible) {
    if (isVisible()) hide();
    return;
  }
  // The revision tells whether the figures changed; unchanged figures skip the redraw and only the
  // selection and title are followed.
  if (m.chart.revision != drawn_revision_) {
    redraw();
    drawn_revision_ = m.chart.revision;
  }
  show_selection();
  const QString title = qs(m.chart.caption);
  if (windowTitle() != title) setWindowTitle(title);
  // Only a window that was hidden is raised and activated, so a refresh while it is shown does not
  // take the focus.
  if (!isVisible()) {
    show();
    raise();
    activateWindow();
  }
}

std::string SalesChartView::picture_png() {
  // Twice the pixel size at a device pixel ratio of 2: the charts render at their logical size and
  // fill the whole pixmap at double resolution.
  QPixmap picture(charts_->size() * 2);
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::white);
  charts_->render(&picture);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encoding returns an empty string to the handler.
  if (!picture.save(&buffer, "PNG")) return {};
  return bytes.toStdString();
}

void SalesChartView::closeEvent(QCloseEvent* event) {
  // Closing the window goes the same way as the close button; the window's visibility then follows
  // the model at the next refresh.
  hub_.handle([this] { m.chartSuljeClick(); });
  event->accept();
}
