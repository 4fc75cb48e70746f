/*
 * Connects the start time widgets to TForm1's handlers, each run through the hub so that the views
 * refresh afterwards; the start link, which sends no click signal, gets an event filter that runs
 * its handler on mouse release.
 */
#include "ui/main_window_starttime.h"

#include <QButtonGroup>
#include <QEvent>
#include <QMouseEvent>

#include "queue/tform1.h"
#include "ui/view_hub.h"

namespace {
// Runs a function when the watched widget gets a mouse click.
class ClickHook : public QObject {
 public:
  ClickHook(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease) f_();
    // Returning false lets the widget handle the release as well.
    return false;
  }

 private:
  std::function<void()> f_;
};
}  // namespace

void wire_start_time(TForm1& m, ViewHub& hub, const StartTimeWidgets& w) {
  // run wraps a handler into a slot that passes it to hub.handle.
  auto run = [&hub](std::function<void()> f) { return [&hub, f] { hub.handle(f); }; };
  // Without a QButtonGroup among the mode widget's children, mode clicks stay unconnected.
  if (auto* group = w.mode->findChild<QButtonGroup*>())
    QObject::connect(group, &QButtonGroup::idClicked, [&m, &hub, days = w.days](int) {
      hub.handle([&m] { m.ilmoitustapaClick(); });
      // Focus moves only after the handler has run, so the check sees the model's new choice.
      if (m.ilmoitustapa.item_index == 1) days->setFocus();
    });
  QObject::connect(w.closing, &QComboBox::activated, run([&m] { m.CbChange(); }));
  // textEdited fires on typing only, not when the text is set from code.
  for (QLineEdit* e : {w.hour, w.minute})
    QObject::connect(e, &QLineEdit::textEdited, run([&m] { m.poista(); }));
  // Enter and leaving the field both end in tarkista1.
  for (QLineEdit* e : {w.hour, w.minute, w.interval, w.days, w.start_hour, w.start_minute})
    QObject::connect(e, &QLineEdit::editingFinished, run([&m] { m.tarkista1(); }));
  w.start_link->setCursor(Qt::PointingHandCursor);
  // The hook is a child of the link and is deleted with it.
  w.start_link->installEventFilter(
      new ClickHook(w.start_link, run([&m] { m.alkamisaikalinkkiClick(); })));
  QObject::connect(w.set, &QPushButton::clicked, run([&m] { m.XiButton3Click(); }));
  QObject::connect(w.cancel, &QPushButton::clicked, run([&m] { m.XiButton5Click(); }));
}
