#include "ui/view_hub.h"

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

void ViewHub::create_views() {
  views_.push_back(std::make_unique<MainWindowView>(app_.form1(), *this));
  views_.push_back(std::make_unique<TForm2View>(app_.form2(), *this));
  views_.push_back(std::make_unique<TForm3View>(app_.form3(), *this));
  views_.push_back(std::make_unique<TForm4View>(app_.form4(), *this));
  views_.push_back(std::make_unique<TForm5View>(app_.form5(), *this));
  views_.push_back(std::make_unique<TForm6View>(app_.form6(), *this));
  views_.push_back(std::make_unique<TForm8View>(app_.form8(), *this));
  views_.push_back(std::make_unique<TForm7View>(app_.form7(), *this));
  views_.push_back(std::make_unique<TForm9View>(app_.form9(), *this));
  views_.push_back(std::make_unique<TForm10View>(app_.form10(), *this));
  views_.push_back(std::make_unique<TForm11View>(app_.form11(), *this));
  refresh_all();
}

void ViewHub::handle(const std::function<void()>& handler) {
  ++depth_;
  handler();
  --depth_;
  refresh_all();
}

void ViewHub::refresh_all() {
  for (auto& v : views_) v->refresh();
  if (!closed_ && !app_.form1().visible && !views_.empty()) {
    closed_ = true;
    for (auto& v : views_) v->hide();
    emit main_window_closed();
  }
}
