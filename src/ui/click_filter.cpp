/*
 * Makes any widget clickable. A filter parented to the widget, and deleted with it, runs the
 * handler on each left-button release and swallows that release. The widget also gets a
 * pointing-hand cursor.
 */
#include "ui/click_filter.h"

#include <QEvent>
#include <QMouseEvent>

namespace {
class ClickFilter : public QObject {
 public:
  ClickFilter(QWidget* widget, std::function<void()> handler)
      : QObject(widget), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      handler_();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> handler_;
};
}  // namespace

void on_widget_click(QWidget* widget, std::function<void()> handler) {
  widget->installEventFilter(new ClickFilter(widget, std::move(handler)));
  widget->setCursor(Qt::PointingHandCursor);
}
