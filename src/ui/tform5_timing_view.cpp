// The closed listings window's relisting controls: open-time mode, end day and time,
// interval, open time, the start-time panel and "Ilmoita valitut kohteet".
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/click_filter.h"
#include "ui/qt_text.h"
#include "ui/tform5_view.h"

namespace {
// The width is the advance of '0' times chars plus 14 pixels; at 8 pixels per digit, 2 chars give
// 30.
QLineEdit* narrow_edit(QWidget* parent, int chars) {
  auto* e = new QLineEdit(parent);
  e->setFixedWidth(e->fontMetrics().horizontalAdvance('0') * chars + 14);
  return e;
}
}  // namespace

QWidget* TForm5View::build_timing_panel(QWidget* parent) {
  auto* group = new QGroupBox(parent);
  binder.bind(group, m.XiPanel7);
  auto* row = new QHBoxLayout(group);

  auto* mode = new QGroupBox(group);
  // Only the group box is bound here; the mode handler below is connected only if a QButtonGroup
  // exists inside it when the panel is built.
  binder.bind(mode, m.ilmoitustapa);
  row->addWidget(mode);

  auto* times = new QGridLayout;
  auto* end_day = new QComboBox(group);
  binder.bind(end_day, m.Cb);
  auto* hour = narrow_edit(group, 2);
  binder.bind(hour, m.e1);
  auto* minute = narrow_edit(group, 2);
  binder.bind(minute, m.e2);
  // The hour and minute fields share one label; each says which part it is.
  hour->setAccessibleName(qs("P\xe4\xe4ttyy, tunnit"));
  minute->setAccessibleName(qs("P\xe4\xe4ttyy, minuutit"));
  auto* interval = narrow_edit(group, 3);
  binder.bind(interval, m.e3);
  auto* days = narrow_edit(group, 6);
  binder.bind(days, m.baika);
  times->addWidget(new QLabel("P\u00e4\u00e4ttyy:", group), 0, 0);
  auto* end_row = new QHBoxLayout;
  end_row->addWidget(end_day);
  end_row->addWidget(hour);
  end_row->addWidget(new QLabel(":", group));
  end_row->addWidget(minute);
  end_row->addStretch();
  times->addLayout(end_row, 0, 1);
  times->addWidget(new QLabel("V\u00e4li\u00e4:", group), 1, 0);
  auto* interval_row = new QHBoxLayout;
  interval_row->addWidget(interval);
  interval_row->addWidget(new QLabel("s", group));
  interval_row->addSpacing(12);
  interval_row->addWidget(new QLabel("Aukiolo (vrk):", group));
  interval_row->addWidget(days);
  interval_row->addStretch();
  times->addLayout(interval_row, 1, 1);
  auto* start_link = new QLabel(group);
  binder.bind(start_link, m.alkamisaikalinkki);
  start_link->setCursor(Qt::PointingHandCursor);
  times->addWidget(start_link, 2, 0, 1, 2);
  row->addLayout(times);

  auto* go = new QVBoxLayout;
  auto* relist = new QCheckBox(group);
  binder.bind(relist, m.vku);
  auto* publish = new QPushButton(group);
  binder.bind(publish, m.xb4);
  on_click(publish, [this] { m.xb4Click(); });
  go->addWidget(relist);
  go->addWidget(publish);
  go->addStretch();
  row->addLayout(go);

  // Without a QButtonGroup child, no mode-change handler is connected.
  if (auto* buttons = mode->findChild<QButtonGroup*>())
    connect(buttons, &QButtonGroup::idClicked, this, [this, days](int) {
      handle([this] { m.ilmoitustapaClick(); });
      // Checked after handle, so it reads the item_index the click has just set; mode 1 moves
      // focus to the days field.
      if (m.ilmoitustapa.item_index == 1) days->setFocus();
    });
  connect(end_day, &QComboBox::activated, this, [this](int) { handle([this] { m.CbChange(); }); });
  for (QLineEdit* e : {hour, minute})
    connect(e, &QLineEdit::textEdited, this, [this] { handle([this] { m.Poista(); }); });
  // Enter and leaving the field both end in the field check.
  for (QLineEdit* e : {hour, minute, interval, days})
    connect(e, &QLineEdit::editingFinished, this, [this] { handle([this] { m.Tarkista1(); }); });
  // A click on the label opens the start-time panel through alkamisaikalinkkiClick.
  on_widget_click(start_link, [this] { handle([this] { m.alkamisaikalinkkiClick(); }); });
  return group;
}

QWidget* TForm5View::build_start_panel(QWidget* parent) {
  auto* panel = new QGroupBox(parent);
  binder.bind(panel, m.alkamisaika);
  // The panel floats over the grid, so it paints its own background rather than showing the grid
  // through it.
  panel->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(panel);
  auto* day = new QComboBox(panel);
  binder.bind(day, m.cb2);
  auto* hour = narrow_edit(panel, 2);
  binder.bind(hour, m.e4);
  auto* minute = narrow_edit(panel, 2);
  binder.bind(minute, m.e5);
  auto* set = new QPushButton(panel);
  binder.bind(set, m.XiButton5);
  on_click(set, [this] { m.XiButton5Click(); });
  auto* cancel = new QPushButton(panel);
  binder.bind(cancel, m.XiButton6);
  on_click(cancel, [this] { m.XiButton6Click(); });
  for (QLineEdit* e : {hour, minute})
    connect(e, &QLineEdit::editingFinished, this, [this] { handle([this] { m.Tarkista1(); }); });
  row->addWidget(day);
  row->addWidget(hour);
  row->addWidget(new QLabel(":", panel));
  row->addWidget(minute);
  row->addWidget(set);
  row->addWidget(cancel);
  // Gives the panel its size before place_start_panel centres it.
  panel->adjustSize();
  return panel;
}

// The start-time panel floats in the middle of the window while it is shown.
void TForm5View::place_start_panel() {
  if (!start_panel_->isVisible()) return;
  start_panel_->adjustSize();
  QWidget* c = centralWidget();
  // For example, a 300x60 panel in a 1000x600 central widget lands at (350, 270). The panel is not
  // in a layout, so it is positioned by hand, and raise keeps it above the grid.
  start_panel_->move((c->width() - start_panel_->width()) / 2,
                     (c->height() - start_panel_->height()) / 2);
  start_panel_->raise();
}
