#include "ui/form_view.h"

#include "ui/qt_text.h"
#include "ui/view_hub.h"

FormView::FormView(Form& form, ViewHub& hub) : hub(hub), form_(form) {
  setAttribute(Qt::WA_DeleteOnClose, false);
}

// The widgets go before the binder, whose connections they would otherwise still reach.
FormView::~FormView() {
  delete takeCentralWidget();
  delete menuWidget();
}

void FormView::refresh() {
  QString title = qs(form_.caption);
  if (windowTitle() != title) setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
  if (isEnabled() != form_.enabled) setEnabled(form_.enabled);
  if (form_.width > 0 && form_.height > 0 && (width() != form_.width || height() != form_.height))
    resize(form_.width, form_.height);
  binder.refresh();
  if (isVisible() != form_.visible) setVisible(form_.visible);
  if (form_.bring_to_front) {
    form_.bring_to_front = false;
    raise();
    activateWindow();
  }
}

void FormView::closeEvent(QCloseEvent* event) {
  // The model decides; the refresh after the handler hides the window when it closed.
  event->ignore();
  handle([this] { form_.Close(); });
}

void FormView::handle(const std::function<void()>& handler) { hub.handle(handler); }

void FormView::remove_event_filters() {
  for (QObject* child : findChildren<QObject*>()) child->removeEventFilter(this);
}

void FormView::on_click(QPushButton* button, std::function<void()> handler) {
  connect(button, &QPushButton::clicked, [this, h = std::move(handler)] { handle(h); });
}

void FormView::on_trigger(QAction* action, std::function<void()> handler) {
  connect(action, &QAction::triggered, [this, h = std::move(handler)] { handle(h); });
}
