#pragma once
// The progress panel of a window: a framed box with a title, a bar and a stop button,
// shown centred over the window's content while a run goes on.
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ui/binder.h"

class ProgressOverlay : public QFrame {
 public:
  ProgressOverlay(QWidget* parent, Binder& binder, ::Panel& panel, Label& title, ProgressBar& bar,
                  Button& stop);
  QPushButton* stop_button() const { return stop_; }
  // Keeps the box in the middle of its parent and above the other widgets.
  void place();

 private:
  QPushButton* stop_;
};
