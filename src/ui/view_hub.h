#pragma once
// Holds the views of the eleven windows, runs the handlers and keeps the views current.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class App;
class Form;
class FormView;

class ViewHub : public QObject {
  Q_OBJECT
 public:
  explicit ViewHub(App& app);
  ~ViewHub() override;

  // Creates the main window's view (and the description window's, which hosts the
  // browser); the others, in the order of the window models, are built the first time
  // their window shows.
  void create_views();
  App& app() { return app_; }
  // The view of a window, built now if it was not yet.
  FormView* view(int index);
  // The view if it has been built, else null.
  FormView* built_view(int index) {
    return windows_.at(static_cast<std::size_t>(index)).view.get();
  }
  std::size_t view_count() const { return windows_.size(); }

  // Runs a handler of a window model, then refreshes the views; ends the event loop
  // when the main window has closed.
  void handle(const std::function<void()>& handler);
  void refresh_all();
  // The window a message box or file dialog belongs to: the window the user works in, the
  // last shown of the enabled ones (a window opened for a task disables its opener).
  QWidget* dialog_owner();
  // The main window's one-second timer.
  QTimer& main_timer() { return timer_; }

 signals:
  void main_window_closed();

 private:
  struct Window {
    Form* form;
    std::function<std::unique_ptr<FormView>()> make;
    std::unique_ptr<FormView> view;
  };
  App& app_;
  std::vector<Window> windows_;   // sized once: views are built into their places
  std::vector<FormView*> shown_;  // shown windows, the last shown last
  FormView* top_shown(const std::vector<FormView*>& leaving) const;
  QTimer timer_;
  int depth_ = 0;
  bool closed_ = false;
};
