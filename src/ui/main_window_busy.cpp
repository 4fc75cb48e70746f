/*
 * Builds the main window's busy panel, a label and a button each tied to a TForm1 member by the
 * binder, and keeps it centred when shown; the button's click runs XiButton8Click through the hub.
 */
#include "ui/main_window_busy.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "queue/tform1.h"
#include "ui/binder.h"
#include "ui/view_hub.h"

QFrame* build_busy_panel(TForm1& m, ViewHub& hub, Binder& binder, QWidget* window) {
  auto* panel = new QFrame(window);
  panel->setObjectName("busy");
  panel->setFrameShape(QFrame::Box);
  panel->setAutoFillBackground(true);
  panel->setFixedWidth(260);
  auto* v = new QVBoxLayout(panel);
  auto* text = new QLabel(panel);
  text->setAlignment(Qt::AlignCenter);
  binder.bind(text, m.Label2);
  auto* cancel = new QPushButton(panel);
  binder.bind(cancel, m.XiButton8);
  // Both lambdas keep references to m and hub, which must outlive the panel; with the panel as
  // context, the connection goes away when the panel is destroyed.
  QObject::connect(cancel, &QPushButton::clicked, panel,
                   [&m, &hub] { hub.handle([&m] { m.XiButton8Click(); }); });
  v->addWidget(text);
  v->addWidget(cancel, 0, Qt::AlignCenter);
  binder.bind(static_cast<QWidget*>(panel), m.XiPanel8);
  return panel;
}

void place_busy_panel(QFrame* panel, QWidget* window) {
  if (!panel->isVisible()) return;
  panel->adjustSize();
  // Integer halves of the spare room centre the panel at the size adjustSize just gave it.
  panel->move((window->width() - panel->width()) / 2, (window->height() - panel->height()) / 2);
  panel->raise();
}
