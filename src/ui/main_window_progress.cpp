#include "ui/main_window_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "queue/tform1.h"
#include "ui/binder.h"
#include "ui/view_hub.h"

QFrame* build_progress_panel(TForm1& m, ViewHub& hub, Binder& binder, QWidget* window) {
  auto* panel = new QFrame(window);
  panel->setObjectName("progress");
  panel->setFrameShape(QFrame::Box);
  panel->setAutoFillBackground(true);
  panel->setFixedWidth(360);
  auto* v = new QVBoxLayout(panel);
  auto* title = new QLabel(panel);
  title->setAlignment(Qt::AlignCenter);
  binder.bind(title, m.progresstitle);
  auto* bar = new QProgressBar(panel);
  binder.bind(bar, m.prog);
  auto* stop = new QPushButton(panel);
  binder.bind(stop, m.progressstop);
  QObject::connect(stop, &QPushButton::clicked, panel,
                   [&m, &hub] { hub.handle([&m] { m.progressstopClick(); }); });
  v->addWidget(title);
  v->addWidget(bar);
  v->addWidget(stop, 0, Qt::AlignCenter);
  binder.bind(static_cast<QWidget*>(panel), m.progress);
  return panel;
}

void place_progress_panel(QFrame* panel, QWidget* window) {
  if (!panel->isVisible()) return;
  panel->adjustSize();
  panel->move((window->width() - panel->width()) / 2, (window->height() - panel->height()) / 2);
  panel->raise();
}
