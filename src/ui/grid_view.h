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
  std::function<CellStyle(int col, int row)> style;  // how to draw a cell
  std::function<bool(int col, int row)> editable;    // in-place editing allowed
  // An in-place edit ends; when set, the hook writes the cell instead of the model.
  std::function<void(int col, int row, const std::string& text)> edited;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // Follows the grid's shape: a new column count resets the model, rows added or taken at
  // the end are inserted or removed, so the view keeps its place and current cell. True
  // when it reset.
  bool sync_shape();
  Grid& grid() { return grid_; }
  CellStyle cell_style(int col, int row) const;

 private:
  Grid& grid_;
  int rows_seen_ = 0, cols_seen_ = 0;  // the shape the views were told of
};

class GridView : public QTableView {
  Q_OBJECT
 public:
  GridView(Grid& grid, QWidget* parent);
  GridTableModel* table() { return model_; }
  void refresh();
  // Pixels shown per described pixel of a column width (column 0 is shown as described).
  double width_scale() const { return width_scale_; }
  int shown_width(int col) const;
  // The width that shows every column without scrolling.
  int full_width() const;
  // A pop-up took the mouse: no button counts as held any more.
  void forget_buttons() { button_held_ = false; }
  // Shows a column after every other, whatever its place in the grid: a column that comes
  // and goes there moves nothing the user aims at.
  void show_last(int col);

  // Hooks into the window model, all in grid coordinates (row 0 is the header row).
  // Called when the current cell changes, before the grid's current cell is updated.
  std::function<void(int col, int row)> select_cell;
  // A button went down on a cell; right is the right button. Returns false when the
  // press must not move the current cell.
  std::function<bool(int col, int row, bool right, bool shift)> mouse_down;
  std::function<void()> mouse_up;
  // Returns true when the double click was used (no in-place edit then).
  std::function<bool(int col, int row)> double_click;
  std::function<void(int col, int row)> edit_started;
  // A row dragged by its first column to another position.
  std::function<void(int from, int to)> row_moved;
  // A key the window model handles itself; returns true when it did.
  std::function<bool(QKeyEvent* event)> key_down;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void header_pressed(int section);
  // Repaints the cells in sight whose look changed since the last refresh; cells out of
  // sight are asked for when they scroll in.
  void repaint_changed(bool reset);
  // A grid the model disabled (a run works on it) still scrolls and reads, but takes no
  // clicks, keys or edits.
  bool locked() const { return !model_->grid().enabled; }
  struct Shown {
    int first_row = 0, first_col = 0, rows = 0, cols = 0;
    std::vector<CellStyle> cells, header;
  } shown_;
  int drag_row_ = -1;
  bool button_held_ = false;
  void apply_widths();
  GridTableModel* model_;
  bool syncing_ = false;
  double width_scale_ = 1.0;
  unsigned widths_seen_ = ~0u;
};
