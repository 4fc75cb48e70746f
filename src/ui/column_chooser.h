#pragma once
// The small table of column names in the save and print panels: a click toggles a column.
#include <QHeaderView>
#include <QTableWidget>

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
