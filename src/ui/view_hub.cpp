#include "ui/view_hub.h"

#include <QApplication>
#include <algorithm>

#include "app/app.h"
#include "queue/tform1.h"
#include "ui/form_views.h"
#include "ui/main_window_view.h"

ViewHub::ViewHub(App& app) : app_(app) {
  // The main window's one-second timer: clock in the caption, day lists at midnight. It
  // keeps ticking while a message box or a run holds a handler open, as the desktop's
  // timers do while messages are pumped.
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, [this] {
    TForm1& f = app_.form1();
    if (f.Timer1.enabled) handle([&f] { f.Timer1Timer(); });
  });
  timer_.start();
}

ViewHub::~ViewHub() = default;

namespace {
template <typename View, typename Model>
std::function<std::unique_ptr<FormView>()> maker(Model& m, ViewHub& hub) {
  return [&m, &hub] { return std::make_unique<View>(m, hub); };
}
}  // namespace

void ViewHub::create_views() {
  App& a = app_;
  windows_.clear();
  windows_.push_back({&a.form1(), maker<MainWindowView>(a.form1(), *this), nullptr});
  windows_.push_back({&a.form2(), maker<TForm2View>(a.form2(), *this), nullptr});
  windows_.push_back({&a.form3(), maker<TForm3View>(a.form3(), *this), nullptr});
  windows_.push_back({&a.form4(), maker<TForm4View>(a.form4(), *this), nullptr});
  windows_.push_back({&a.form5(), maker<TForm5View>(a.form5(), *this), nullptr});
  windows_.push_back({&a.form6(), maker<TForm6View>(a.form6(), *this), nullptr});
  windows_.push_back({&a.form8(), maker<TForm8View>(a.form8(), *this), nullptr});
  windows_.push_back({&a.form7(), maker<TForm7View>(a.form7(), *this), nullptr});
  windows_.push_back({&a.form9(), maker<TForm9View>(a.form9(), *this), nullptr});
  windows_.push_back({&a.form10(), maker<TForm10View>(a.form10(), *this), nullptr});
  windows_.push_back({&a.form11(), maker<TForm11View>(a.form11(), *this), nullptr});
  // Building a view takes milliseconds each; only the first window is needed at start.
  // The description window's view hosts the browser, which other windows may use while
  // it is hidden.
  windows_[0].view = windows_[0].make();
  windows_[5].view = windows_[5].make();
  refresh_all();
}

FormView* ViewHub::view(int index) {
  Window& w = windows_.at(static_cast<std::size_t>(index));
  if (!w.view) {
    w.view = w.make();
    w.view->refresh();
  }
  return w.view.get();
}

void ViewHub::handle(const std::function<void()>& handler) {
  ++depth_;
  handler();
  --depth_;
  refresh_all();
}

FormView* ViewHub::top_shown(const std::vector<FormView*>& leaving) const {
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if (std::find(leaving.begin(), leaving.end(), *it) == leaving.end()) return *it;
  return nullptr;
}

QWidget* ViewHub::dialog_owner() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if ((*it)->isVisible() && (*it)->isEnabled()) return *it;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return windows_.empty() ? nullptr : view(0);
}

void ViewHub::refresh_all() {
  // A window about to show gets its view first; the loop then shows it.
  for (Window& w : windows_)
    if (!w.view && w.form->visible && !closed_) w.view = w.make();
  // Windows that show now open over the window the user was in, not over one that hides
  // in the same step.
  std::vector<FormView*> showing, leaving;
  for (Window& w : windows_) {
    if (!w.view || closed_) continue;
    if (w.form->visible && !w.view->isVisible()) showing.push_back(w.view.get());
    if (!w.form->visible && w.view->isVisible()) leaving.push_back(w.view.get());
  }
  if (!showing.empty()) {
    std::vector<FormView*> not_openers = leaving;
    not_openers.insert(not_openers.end(), showing.begin(), showing.end());
    FormView* opener = top_shown(not_openers);
    for (FormView* v : showing) v->set_opener(v == view(0) ? nullptr : opener);
  }
  for (Window& w : windows_)
    if (w.view) w.view->refresh();
  for (FormView* v : showing)
    if (v->isVisible()) shown_.push_back(v);
  std::erase_if(shown_, [](FormView* v) { return !v->isVisible(); });
  if (!closed_ && !app_.form1().visible && !windows_.empty()) {
    closed_ = true;
    for (Window& w : windows_)
      if (w.view && w.view->isVisible()) {
        w.view->remember_geometry();
        w.view->hide();
      }
    shown_.clear();
    emit main_window_closed();
  }
}
