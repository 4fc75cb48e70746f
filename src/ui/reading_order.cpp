#include "ui/reading_order.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace {
bool is_input(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// Parts of a compound control (a combo box's line edit, a calendar's spin box, a grid's
// editor) belong to their owner.
bool part_of_another(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (is_input(p) || qobject_cast<const QCalendarWidget*>(p) ||
        qobject_cast<const QAbstractItemView*>(p))
      return true;
  return false;
}

QWidget* widget_at(QLayoutItem* item) { return item ? item->widget() : nullptr; }

void pair(QWidget* label, QWidget* input) {
  auto* l = qobject_cast<QLabel*>(label);
  if (!l || l->buddy() || l->text().trimmed().isEmpty() || !input || !is_input(input)) return;
  l->setBuddy(input);
}

void pair_in(QLayout* layout) {
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    for (int r = 0; r < form->rowCount(); ++r)
      pair(widget_at(form->itemAt(r, QFormLayout::LabelRole)),
           widget_at(form->itemAt(r, QFormLayout::FieldRole)));
  } else if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c) {
        QWidget* label = widget_at(grid->itemAtPosition(r, c));
        if (!qobject_cast<QLabel*>(label)) continue;
        QWidget* right = widget_at(grid->itemAtPosition(r, c + 1));
        pair(label, right && right != label ? right : widget_at(grid->itemAtPosition(r + 1, c)));
      }
  } else if (qobject_cast<QBoxLayout*>(layout)) {
    for (int i = 0; i + 1 < layout->count(); ++i)
      pair(widget_at(layout->itemAt(i)), widget_at(layout->itemAt(i + 1)));
  }
  for (int i = 0; i < layout->count(); ++i)
    if (QLayout* inner = layout->itemAt(i)->layout()) pair_in(inner);
}

QString accessible_name(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name).trimmed() : QString();
}

QRect place_in(const QWidget* w, const QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// How far `at` stands before `in`: to its left on the same line, or just above it; -1 when
// it stands elsewhere.
int gap_before(const QRect& at, const QRect& in) {
  int gap = -1;
  if (at.right() <= in.left() && at.center().y() >= in.top() && at.center().y() <= in.bottom())
    gap = in.left() - at.right();
  else if (at.bottom() <= in.top() && in.top() - at.bottom() < 24 && at.left() < in.right() &&
           in.left() < at.right())
    gap = in.top() - at.bottom();
  return gap < 120 ? gap : -1;
}

// What names an input that has no label of its own: the check box that switches it on
// (to its left on the same line), the tab it is the page of, or the titled box it is the
// only input of.
QString caption_around(QWidget* w, QWidget* window) {
  const QRect in = place_in(w, window);
  const QAbstractButton* switch_box = nullptr;
  int best_gap = 0;
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b)) continue;
    if (b->isVisibleTo(window) != w->isVisibleTo(window)) continue;  // not laid out alike
    const int gap = gap_before(place_in(b, window), in);
    if (gap >= 0 && (!switch_box || gap < best_gap)) {
      switch_box = b;
      best_gap = gap;
    }
  }
  if (switch_box) return switch_box->text().remove('&');
  for (QWidget* p = w; p && p != window; p = p->parentWidget()) {
    QWidget* parent = p->parentWidget();
    for (QWidget* up = parent; up && up != window; up = up->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(up)) {
        const int i = tabs->indexOf(p);
        if (i >= 0) return tabs->tabText(i).remove('&');
      }
    if (auto* box = qobject_cast<QGroupBox*>(parent); box && !box->title().isEmpty()) {
      int inputs = 0;
      for (QWidget* c : box->findChildren<QWidget*>()) inputs += is_input(c) ? 1 : 0;
      if (inputs == 1) return box->title().remove('&');
    }
  }
  return {};
}
}  // namespace

void label_inputs(QWidget* window) {
  std::vector<QWidget*> all{window};
  for (QWidget* w : window->findChildren<QWidget*>()) all.push_back(w);
  for (QWidget* w : all)
    if (QLayout* l = w->layout()) pair_in(l);
  // Labels placed by hand: the nearest input to the right on the same line, or just below.
  std::vector<QLabel*> free_labels;
  for (QLabel* l : window->findChildren<QLabel*>())
    if (!l->buddy() && !l->text().trimmed().isEmpty()) free_labels.push_back(l);
  for (QWidget* w : all) {
    if (!is_input(w) || part_of_another(w, window) || !accessible_name(w).isEmpty()) continue;
    const QRect in = place_in(w, window);
    QLabel* best = nullptr;
    int best_gap = 0;
    for (QLabel* l : free_labels) {
      if (l->buddy() || l->isVisibleTo(window) != w->isVisibleTo(window)) continue;
      const int gap = gap_before(place_in(l, window), in);
      if (gap >= 0 && (!best || gap < best_gap)) {
        best = l;
        best_gap = gap;
      }
    }
    if (best) best->setBuddy(w);
  }
  for (QWidget* w : all) {
    if (!is_input(w) || part_of_another(w, window) || !accessible_name(w).isEmpty()) continue;
    QString name = caption_around(w, window);
    if (name.isEmpty()) name = w->toolTip();
    if (auto* e = qobject_cast<QLineEdit*>(w); e && name.isEmpty()) name = e->placeholderText();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w); e && name.isEmpty())
      name = e->placeholderText();
    if (!name.isEmpty()) w->setAccessibleName(name);
  }
}

void tab_in_reading_order(QWidget* window) {
  struct Stop {
    QWidget* w;
    QRect at;
  };
  std::vector<Stop> stops;
  // A tab stop inside another (the pages of a tab widget) moves with it, in its own order.
  auto inside_a_stop = [window](const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (qobject_cast<const QTabWidget*>(p)) return true;
    return false;
  };
  // A scroll area around fields is no stop of its own in the reading: its fields are.
  auto holds_stops = [](const QWidget* w) {
    for (const QWidget* c : w->findChildren<QWidget*>())
      if ((c->focusPolicy() & Qt::TabFocus) && !is_input(w) &&
          !qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QTabWidget*>(w))
        return true;
    return false;
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || w->isWindow() || part_of_another(w, window) ||
        inside_a_stop(w) || holds_stops(w))
      continue;
    stops.push_back({w, place_in(w, window)});
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.at.top() < b.at.top(); });
  // Rows: what stands beside the row's first stop (the middle of each within the other's
  // height), then left to right.
  std::vector<Stop> ordered;
  for (std::size_t i = 0; i < stops.size();) {
    const QRect anchor = stops[i].at;
    std::size_t end = i + 1;
    // Each stands beside the other: a tall list or memo is a row of its own, not a band
    // that swallows the fields beside it.
    while (end < stops.size() && stops[end].at.center().y() <= anchor.bottom() &&
           anchor.center().y() >= stops[end].at.top())
      ++end;
    std::vector<Stop> row(stops.begin() + static_cast<std::ptrdiff_t>(i),
                          stops.begin() + static_cast<std::ptrdiff_t>(end));
    std::stable_sort(row.begin(), row.end(),
                     [](const Stop& a, const Stop& b) { return a.at.left() < b.at.left(); });
    ordered.insert(ordered.end(), row.begin(), row.end());
    i = end;
  }
  for (std::size_t i = 1; i < ordered.size(); ++i)
    QWidget::setTabOrder(ordered[i - 1].w, ordered[i].w);
}
