#pragma once
// Holds the views of the eleven windows, runs the handlers and keeps the views current.
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class App;
class FormView;

class ViewHub : public QObject {
  Q_OBJECT
 public:
  explicit ViewHub(App& app);
  ~ViewHub() override;

  // Creates the views in the order of the window models.
  void create_views();
  App& app() { return app_; }
  FormView* view(int index) { return views_.at(static_cast<std::size_t>(index)).get(); }
  std::size_t view_count() const { return views_.size(); }

  // Runs a handler of a window model, then refreshes the views; ends the event loop
  // when the main window has closed.
  void handle(const std::function<void()>& handler);
  void refresh_all();
  // The main window's one-second timer.
  QTimer& main_timer() { return timer_; }

 signals:
  void main_window_closed();

 private:
  App& app_;
  std::vector<std::unique_ptr<FormView>> views_;
  QTimer timer_;
  int depth_ = 0;
  bool closed_ = false;
};
