/*
 * Builds a raised, framed box holding a title label, a progress bar and a centred stop button,
 * each bound to its model object, with the frame itself bound to the panel; place keeps it centred
 * through keep_centred.
 */
#include "ui/progress_overlay.h"

#include <QVBoxLayout>

#include "ui/form_view.h"

ProgressOverlay::ProgressOverlay(QWidget* parent, Binder& binder, ::Panel& panel, Label& title,
                                 ProgressBar& bar, Button& stop)
    : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(2);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  auto* t = new QLabel(this);
  binder.bind(t, title);
  auto* b = new QProgressBar(this);
  binder.bind(b, bar);
  stop_ = new QPushButton(this);
  binder.bind(stop_, stop);
  layout->addWidget(t);
  layout->addWidget(b);
  layout->addWidget(stop_, 0, Qt::AlignHCenter);
  binder.bind(static_cast<QWidget*>(this), panel);
  setFixedSize(320, 110);
}

void ProgressOverlay::place() { keep_centred(this); }
