#pragma once
// Shows a Grid: a table model over its data rows (row 0 is the header), a delegate that
// paints what the window model says, and hooks back into the window model.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

#include "util/grid.h"

class GridTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  GridTableModel(Grid& grid, QObject* parent);
  std::function<CellStyle(int col, int row)> style;   // how to draw a cell
  std::function<bool(int col, int row)> editable;    // in-place editing allowed
  std::function<void(int col, int row, const std::string& text)> edited;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Resets when the grid's shape changed, else repaints every cell.
  void refresh();
  Grid& grid() { return grid_; }

 private:
  CellStyle cell_style(int col, int row) const;
  Grid& grid_;
  unsigned shape_seen_ = ~0u;
  int rows_seen_ = -1, cols_seen_ = -1;
};

class GridView : public QTableView {
  Q_OBJECT
 public:
  GridView(Grid& grid, QWidget* parent);
  GridTableModel* table() { return model_; }
  // Called when the current cell changes (grid coordinates), before the grid is updated.
  std::function<void(int col, int row)> select_cell;
  void refresh();

 private:
  void apply_widths();
  GridTableModel* model_;
  bool syncing_ = false;
  unsigned widths_seen_ = ~0u;
};
