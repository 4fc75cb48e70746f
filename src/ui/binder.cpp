#include "ui/binder.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "ui/qt_text.h"

namespace {
// The model's colours are those of a usable control: a disabled one keeps the style's grey,
// so it does not look editable.
void set_palette_color(QWidget* w, QPalette::ColorRole role, const QColor& c) {
  if (w->palette().color(QPalette::Active, role) == c &&
      w->palette().color(QPalette::Inactive, role) == c)
    return;
  QPalette p = w->palette();
  p.setColor(QPalette::Active, role, c);
  p.setColor(QPalette::Inactive, role, c);
  w->setPalette(p);
}

// The state a widget was last brought to. A refresh passes a widget whose state did not
// change since, so a pump costs nothing for the widgets of a window at rest; what the user
// does in a widget makes it forget, so the next refresh puts the model's answer back.
template <typename State>
class Seen {
 public:
  bool changed(const State& now) {
    if (last_ && *last_ == now) return false;
    last_ = now;
    return true;
  }
  void forget() { last_.reset(); }

 private:
  std::optional<State> last_;
};
template <typename State>
std::shared_ptr<Seen<State>> seen() {
  return std::make_shared<Seen<State>>();
}

void apply_state(QWidget* w, const Control& s) {
  // The widget's own flag, not what a disabled parent makes of it: a state applied while the
  // parent is disabled must still hold when the parent comes back.
  if (w->testAttribute(Qt::WA_ForceDisabled) == s.enabled) w->setEnabled(s.enabled);
  // Only hide and show widgets of windows that are shown; isHidden is the widget's own flag.
  if (w->isHidden() == s.visible) w->setVisible(s.visible);
}
}  // namespace

void Binder::add(std::function<void()> f) {
  // The first showing is a refresh too: a combo box filled here must not write its first
  // item back over the model's choice.
  const bool outer = refreshing_;
  refreshing_ = true;
  f();
  refreshing_ = outer;
  refreshers_.push_back(std::move(f));
}

void Binder::refresh() {
  // A widget change can run a handler whose refresh comes back here; the outer refresh
  // must still count as one.
  const bool outer = refreshing_;
  refreshing_ = true;
  for (auto& f : refreshers_) f();
  refreshing_ = outer;
}

void Binder::bind_state(QWidget* w, Control& s) {
  add([w, &s, last = seen<Control>()] {
    if (last->changed(s)) apply_state(w, s);
  });
}

void Binder::bind(QLineEdit* w, Edit& s) {
  auto last = seen<Edit>();
  QObject::connect(w, &QLineEdit::textEdited, [&s, last](const QString& t) {
    s.text = cs(t);
    last->forget();
  });
  add([w, &s, last] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    QString t = qs(s.text);
    if (w->text() != t) w->setText(t);
    if (w->isReadOnly() != s.read_only) w->setReadOnly(s.read_only);
    int max = s.max_length > 0 ? s.max_length : 32767;
    if (w->maxLength() != max) w->setMaxLength(max);
    set_palette_color(w, QPalette::Text, qcolor(s.font_color));
    set_palette_color(w, QPalette::Base, qcolor(s.color));
  });
}

void Binder::bind(QPlainTextEdit* w, Memo& s) {
  // Where the last edit put its characters, so a limit trims what came in, never what the
  // user had already written.
  auto inserted = std::make_shared<std::pair<int, int>>(0, 0);
  QObject::connect(w->document(), &QTextDocument::contentsChange,
                   [inserted](int position, int, int added) {
                     *inserted = {position, added};
                   });
  auto last = seen<Memo>();
  QObject::connect(w, &QPlainTextEdit::textChanged, [this, w, &s, inserted, last] {
    if (refreshing_) return;
    last->forget();
    std::string text = cs(w->toPlainText().replace('\n', "\r\n"));
    // The memo's limit counts the text as stored (CR LF line ends), as the window keeps it.
    int excess = s.max_length > 0 ? static_cast<int>(text.size()) - s.max_length : 0;
    if (excess > 0) {
      QTextDocument* doc = w->document();
      const int start = inserted->first;
      int end = std::min(start + inserted->second, doc->characterCount() - 1);
      const int original_end = end;
      while (excess > 0 && end > start) {
        const QChar c = doc->characterAt(--end);
        excess -= c == QChar::ParagraphSeparator || c == '\n' ? 2 : 1;
      }
      if (end < original_end) {
        refreshing_ = true;
        QTextCursor cursor(doc);
        cursor.setPosition(end);
        cursor.setPosition(original_end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        w->setTextCursor(cursor);
        refreshing_ = false;
        text = cs(w->toPlainText().replace('\n', "\r\n"));
      }
    }
    s.set_text(text);
  });
  add([w, &s, last] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    QString t = qs(s.text()).replace("\r\n", "\n");
    if (w->toPlainText() != t) w->setPlainText(t);
    if (w->isReadOnly() != s.read_only) w->setReadOnly(s.read_only);
  });
}

void Binder::bind(QPushButton* w, Button& s) {
  add([w, &s, last = seen<Button>()] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    QString t = qs(s.caption);
    if (w->text() != t) w->setText(t);
  });
}

void Binder::bind(QCheckBox* w, CheckBox& s) {
  auto last = seen<CheckBox>();
  QObject::connect(w, &QCheckBox::toggled, [this, &s, last](bool on) {
    if (refreshing_) return;
    s.checked = on;
    last->forget();
  });
  add([w, &s, last] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    QString t = qs(s.caption);
    if (w->text() != t) w->setText(t);
    if (w->isChecked() != s.checked) w->setChecked(s.checked);
  });
}

void Binder::bind(QLabel* w, Label& s) {
  add([w, &s, last = seen<Label>()] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    QString t = qs(s.caption);
    if (w->text() != t) w->setText(t);
    set_palette_color(w, QPalette::WindowText, qcolor(s.font_color));
  });
}

void Binder::bind(QComboBox* w, ComboBox& s) {
  auto last = seen<ComboBox>();
  QObject::connect(w, &QComboBox::currentIndexChanged, [this, &s, last](int i) {
    if (refreshing_) return;
    s.item_index = i;
    last->forget();
  });
  if (w->isEditable())
    QObject::connect(w, &QComboBox::editTextChanged, [this, &s, last](const QString& t) {
      if (refreshing_) return;
      s.text = cs(t);
      last->forget();
    });
  add([w, &s, last] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    bool same = w->count() == static_cast<int>(s.items.size());
    for (int i = 0; same && i < w->count(); ++i)
      same = w->itemText(i) == qs(s.items[static_cast<std::size_t>(i)]);
    if (!same) {
      w->clear();
      for (const auto& item : s.items) w->addItem(qs(item));
    }
    if (w->currentIndex() != s.item_index) w->setCurrentIndex(s.item_index);
    if (w->isEditable() && w->currentText() != qs(s.text) && s.item_index < 0)
      w->setEditText(qs(s.text));
  });
}

void Binder::bind(QAction* w, MenuItem& s) {
  add([w, &s, last = seen<MenuItem>()] {
    if (!last->changed(s)) return;
    if (w->isEnabled() != s.enabled) w->setEnabled(s.enabled);
    if (w->isVisible() != s.visible) w->setVisible(s.visible);
    QString t = qs(s.caption);
    if (w->text() != t) w->setText(t);
    if (!s.shortcut.empty() && w->shortcut().isEmpty())
      w->setShortcut(QKeySequence(QString::fromStdString(s.shortcut)));
  });
}

void Binder::bind(QMenu* w, MenuItem& s) {
  add([w, &s, last = seen<MenuItem>()] {
    if (!last->changed(s)) return;
    if (w->isEnabled() != s.enabled) w->setEnabled(s.enabled);
    QString t = qs(s.caption);
    if (w->title() != t) w->setTitle(t);
  });
}

void Binder::bind(QWidget* w, Panel& s) {
  add([w, &s, last = seen<Panel>()] {
    if (last->changed(s)) apply_state(w, s);
  });
}

void Binder::bind(QGroupBox* w, Panel& s) {
  add([w, &s, last = seen<Panel>()] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    QString t = qs(s.caption);
    if (w->title() != t) w->setTitle(t);
  });
}

void Binder::bind(QGroupBox* w, RadioGroup& s) {
  auto* group = new QButtonGroup(w);
  auto* layout = w->layout() ? w->layout() : new QVBoxLayout(w);
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    auto* b = new QRadioButton(qs(s.items[i]), w);
    group->addButton(b, static_cast<int>(i));
    layout->addWidget(b);
  }
  auto last = seen<RadioGroup>();
  QObject::connect(group, &QButtonGroup::idToggled, [this, &s, last](int id, bool on) {
    if (refreshing_) return;
    last->forget();
    if (on) s.item_index = id;
  });
  add([w, group, &s, last] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    QString t = qs(s.caption);
    if (w->title() != t) w->setTitle(t);
    if (auto* b = group->button(s.item_index); b && !b->isChecked()) b->setChecked(true);
  });
}

void Binder::bind(QProgressBar* w, ProgressBar& s) {
  add([w, &s, last = seen<ProgressBar>()] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    if (w->minimum() != s.min || w->maximum() != s.max) w->setRange(s.min, s.max);
    if (w->value() != s.position) w->setValue(s.position);
    const QString format = s.text.empty() ? QStringLiteral("%p%") : qs(s.text);
    if (w->format() != format) w->setFormat(format);
  });
}

void Binder::bind(QTabWidget* w, PageControl& s) {
  auto last = seen<PageControl>();
  QObject::connect(w, &QTabWidget::currentChanged, [this, &s, last](int i) {
    if (refreshing_) return;
    s.active_page = i;
    last->forget();
  });
  add([w, &s, last] {
    if (!last->changed(s)) return;
    apply_state(w, s);
    for (int i = 0; i < w->count() && i < static_cast<int>(s.pages.size()); ++i) {
      QString t = qs(s.pages[static_cast<std::size_t>(i)].caption);
      if (w->tabText(i) != t) w->setTabText(i, t);
    }
    if (w->currentIndex() != s.active_page) w->setCurrentIndex(s.active_page);
  });
}
