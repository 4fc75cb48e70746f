// What a screen reader meets in every window: each input has a name (its label's text),
// the grids name their column with every cell, and Tab walks the inputs in reading order.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

#include "app/app.h"
#include "test_app.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"
#include "ui/view_hub.h"

namespace {
bool is_input(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
         qobject_cast<QAbstractSpinBox*>(w);
}

// Inputs of the window's own making: not the parts of a combo box, spin box, calendar or
// grid editor, which belong to their owner.
bool own_input(QWidget* w, QWidget* window) {
  if (!is_input(w)) return false;
  for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (is_input(p) || qobject_cast<QCalendarWidget*>(p) || qobject_cast<QAbstractItemView*>(p))
      return false;
  return true;
}

QString name_of(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name).trimmed() : QString();
}

std::string where(QWidget* w, QWidget* window) {
  return window->metaObject()->className() + std::string(" ") + w->metaObject()->className() +
         " '" + w->objectName().toStdString() + "' at " +
         std::to_string(w->mapTo(window, QPoint(0, 0)).x()) + "," +
         std::to_string(w->mapTo(window, QPoint(0, 0)).y());
}
}  // namespace

TEST(Accessibility, EveryWindowsInputsHaveNamesAndTabInReadingOrder) {
  TestApp t;
  ViewHub hub(*t.app);
  hub.create_views();
  int inputs = 0;
  for (int i = 0; i < static_cast<int>(hub.view_count()); ++i) {
    FormView* view = hub.view(i);
    Form& form = view->form();
    const bool was_visible = form.visible;
    hub.handle([&] { form.visible = true; });
    QApplication::processEvents();
    ASSERT_TRUE(view->isVisible()) << i;

    std::vector<QWidget*> shown;
    for (QWidget* w : view->findChildren<QWidget*>()) {
      if (!own_input(w, view)) continue;
      ++inputs;
      EXPECT_FALSE(name_of(w).isEmpty()) << where(w, view);
      if (w->isVisibleTo(view) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
        shown.push_back(w);
    }

    // Grid cells carry their column's header.
    for (GridView* g : view->findChildren<GridView*>()) {
      if (g->model()->rowCount() == 0 || !g->isVisibleTo(view)) continue;
      for (int c = 0; c < g->model()->columnCount(); ++c) {
        if (g->isColumnHidden(c)) continue;
        const QString header = g->model()->headerData(c, Qt::Horizontal).toString();
        if (header.isEmpty()) continue;
        EXPECT_EQ(g->model()->index(0, c).data(Qt::AccessibleDescriptionRole).toString(), header)
            << where(g, view) << " column " << c;
      }
    }

    // Tab goes from each shown input to the next in reading order: down the rows, left to
    // right within a row.
    // The chain as a Tab press leaves it.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &tab);
    std::vector<QWidget*> chain;
    if (!shown.empty()) {
      QWidget* w = shown.front();
      for (int n = 0; n < 100000; ++n) {
        if (std::find(shown.begin(), shown.end(), w) != shown.end()) {
          if (std::find(chain.begin(), chain.end(), w) != chain.end()) break;
          chain.push_back(w);
        }
        w = w->nextInFocusChain();
        if (w == shown.front()) break;
      }
    }
    EXPECT_EQ(chain.size(), shown.size()) << view->metaObject()->className();
    // The walk is a ring: it starts at the first input in reading order.
    auto first = std::min_element(chain.begin(), chain.end(), [&](QWidget* a, QWidget* b) {
      const QPoint pa = a->mapTo(view, QPoint(0, 0)), pb = b->mapTo(view, QPoint(0, 0));
      return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    if (first != chain.end()) std::rotate(chain.begin(), first, chain.end());
    for (std::size_t k = 1; k < chain.size(); ++k) {
      const QRect a(chain[k - 1]->mapTo(view, QPoint(0, 0)), chain[k - 1]->size());
      const QRect b(chain[k]->mapTo(view, QPoint(0, 0)), chain[k]->size());
      // The next one starts lower, or on the same row further right.
      const bool same_row = b.top() < a.bottom() && a.top() < b.bottom();
      EXPECT_TRUE(same_row ? b.left() >= a.left() : b.top() >= a.top())
          << where(chain[k - 1], view) << " then " << where(chain[k], view);
    }
    hub.handle([&] { form.visible = was_visible; });
  }
  EXPECT_GT(inputs, 50);
}
