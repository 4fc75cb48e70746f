#pragma once
// Binds widgets to control states in one line each: the widget shows the state after every
// refresh and writes user input into it as it happens.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <vector>

#include "util/controls.h"

class Binder {
 public:
  void bind(QLineEdit* w, Edit& s);
  void bind(QPlainTextEdit* w, Memo& s);
  void bind(QPushButton* w, Button& s);
  void bind(QCheckBox* w, CheckBox& s);
  void bind(QLabel* w, Label& s);
  void bind(QComboBox* w, ComboBox& s);
  void bind(QAction* w, MenuItem& s);
  void bind(QMenu* w, MenuItem& s);
  void bind(QWidget* w, Panel& s);
  void bind(QGroupBox* w, Panel& s);
  // Fills the group box with one radio button per item.
  void bind(QGroupBox* w, RadioGroup& s);
  void bind(QProgressBar* w, ProgressBar& s);
  void bind(QTabWidget* w, PageControl& s);
  // Any other widget: enabled and visible.
  void bind_state(QWidget* w, Control& s);

  // Brings every bound widget up to date with its state.
  void refresh();
  // True while refresh() writes into widgets, so their change signals are not user input.
  bool refreshing() const { return refreshing_; }

 private:
  void add(std::function<void()> f);
  std::vector<std::function<void()>> refreshers_;
  bool refreshing_ = false;
};
