#pragma once
// Common state of every window model: caption, shown or hidden, enabled or disabled.
// The Qt view of the window follows these.
#include <string>

class App;

class Form {
 public:
  explicit Form(App& app) : app_(app) {}
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  std::string caption;
  bool visible = false;
  bool enabled = true;
  int width = 0;  // client size wished by the model; 0 = the view's own
  int height = 0;
  // Raised by the model when the window should come to the front; the view clears it.
  bool bring_to_front = false;

  void Show() { visible = true; }
  void Hide() { visible = false; }
  void BringToFront() {
    visible = true;
    bring_to_front = true;
  }

  // The user or the program asks the window to close. FormCloseQuery may refuse;
  // FormClose then runs and the window is hidden. Returns false when refused.
  bool Close();

 protected:
  virtual bool FormCloseQuery() { return true; }
  virtual void FormClose() {}
  App& app() { return app_; }
  const App& app() const { return app_; }

 private:
  App& app_;
};
