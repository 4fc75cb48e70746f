#pragma once
// The small table of column names in the save and print panels: a click toggles a column.
#include <QHeaderView>
#include <QTableWidget>

#include "ui/qt_text.h"
#include "util/grid.h"

inline QTableWidget* column_chooser_table(int rows, QWidget* parent) {
  auto* t = new QTableWidget(rows, 4, parent);
  t->horizontalHeader()->hide();
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->setFocusPolicy(Qt::NoFocus);
  for (int c = 0; c < 4; ++c) t->setColumnWidth(c, 100);
  for (int r = 0; r < rows; ++r) t->setRowHeight(r, 20);
  t->setFixedSize(406, rows * 20 + 4);
  return t;
}

// Brings the chooser's cells to the model's look, touching only cells whose look changed:
// every pump refreshes the window, and a cell set anew is a cell painted anew.
template <typename Style>
void show_chooser_cells(QTableWidget* t, int rows, Style style) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c) {
      const CellStyle s = style(c, r);
      QTableWidgetItem* item = t->item(r, c);
      if (!item) {
        item = new QTableWidgetItem;
        t->setItem(r, c, item);
      }
      const QString text = qs(s.text);
      if (item->text() != text) item->setText(text);
      const QColor back = qcolor(s.background), fore = qcolor(s.font_color);
      if (item->background().color() != back) item->setBackground(back);
      if (item->foreground().color() != fore) item->setForeground(fore);
      if (item->font().bold() != s.bold) {
        QFont font = t->font();
        font.setBold(s.bold);
        item->setFont(font);
      }
    }
}
