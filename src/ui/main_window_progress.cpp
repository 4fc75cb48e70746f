/*
 * Builds the progress panel as a fixed-width frame with a title, bar and stop button, each bound
 * to its TForm1 member, and recentres it over its parent while it is shown.
 */
#include "ui/main_window_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "queue/tform1.h"
#include "ui/binder.h"
#include "ui/form_view.h"
#include "ui/view_hub.h"

ProgressPanel::ProgressPanel(TForm1& m, ViewHub& hub, Binder& binder, QWidget* parent)
    : QFrame(parent) {
  setObjectName("progress");
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  setFixedWidth(360);
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(this);
  title->setAlignment(Qt::AlignCenter);
  auto* bar = new QProgressBar(this);
  // Qt replaces %v with the bar's current value and %m with its maximum.
  bar->setFormat("%v / %m");
  auto* stop = new QPushButton(this);
  layout->addWidget(title);
  layout->addWidget(bar);
  layout->addWidget(stop, 0, Qt::AlignHCenter);
  binder.bind(static_cast<QWidget*>(this), m.progress);
  binder.bind(title, m.progresstitle);
  binder.bind(bar, m.prog);
  binder.bind(stop, m.progressstop);
  // The click arrives while the run lets messages through; it only sets the stop flag.
  connect(stop, &QPushButton::clicked, [&m, &hub] { hub.handle([&m] { m.progressstopClick(); }); });
  // The panel starts hidden, and place does nothing until it is shown.
  hide();
}

void ProgressPanel::place() {
  if (!isVisible() || !parentWidget()) return;
  // The size is updated first, so keep_centred centres the panel at its current content size.
  adjustSize();
  keep_centred(this);
}
