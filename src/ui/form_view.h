#pragma once
// Base of the Qt view of a window: follows the window model's caption, shown/hidden and
// enabled state, forwards the close request, and runs handlers through the hub.
#include <QCloseEvent>
#include <QMainWindow>

#include "app/form.h"
#include "ui/binder.h"

class ViewHub;

class FormView : public QMainWindow {
  Q_OBJECT
 public:
  FormView(Form& form, ViewHub& hub);
  ~FormView() override;
  Form& form() { return form_; }
  // Brings the widgets up to date with the model.
  virtual void refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;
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

  Binder binder;
  ViewHub& hub;

 private:
  Form& form_;
};
