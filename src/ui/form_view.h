#pragma once
// Base of the Qt view of a window: follows the window model's caption, shown/hidden and
// enabled state, forwards the close request, and runs handlers through the hub.
#include <QCloseEvent>
#include <QMainWindow>

#include "app/form.h"
#include "ui/binder.h"

class ViewHub;

// Keeps a panel centred in its parent (raised by above_middle) and above its siblings,
// moving or raising it only when it is not there already: a refresh runs on every pump.
void keep_centred(QWidget* panel, int above_middle = 0);

class FormView : public QMainWindow {
  Q_OBJECT
 public:
  FormView(Form& form, ViewHub& hub);
  ~FormView() override;
  Form& form() { return form_; }
  // Brings the widgets up to date with the model.
  virtual void refresh();
  // The window this one opens over next time it shows (null: none). It stays above that
  // window, whatever dialog comes and goes, and opens centred on it.
  void set_opener(FormView* opener) { opener_ = opener; }
  FormView* opener() const { return opener_; }
  // Keeps the size and the maximised state for the next run.
  void remember_geometry();
  // The width the window's grids need to show every column, beyond their present width.
  int width_missing_for_grids() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab follows the window as it is laid out now: panels come and go, rows grow.
  bool focusNextPrevChild(bool next) override;
  // Runs a handler of the model and refreshes every view afterwards.
  void handle(const std::function<void()>& handler);
  // Connects a button's click or an action's trigger to a handler.
  void on_click(QPushButton* button, std::function<void()> handler);
  void on_trigger(QAction* action, std::function<void()> handler);
  // Takes this view's event filters off its widgets. A view that deletes its widgets in its
  // own destructor calls it first: a widget still sends events while it is destroyed (hide,
  // focus out), and the filter would reach into half-destroyed widgets or run handlers for
  // a window that is going away.
  void remove_event_filters();
  // Escape asks the window to close, as its close box does.
  void close_on_escape();

  Binder binder;
  ViewHub& hub;

 private:
  void prepare_show();
  void first_show_size();
  void after_first_show();
  // Widens a new window to its grids' columns, up to the screen; true when it changed.
  bool widen_to_grids();
  void lay_out_hidden();
  void centre_on_opener();
  Form& form_;
  FormView* opener_ = nullptr;
  QSize wish_applied_;  // the model's size wish last applied
  bool shown_before_ = false;
  bool size_kept_ = false;  // from the last run
};
