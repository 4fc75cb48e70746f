/*
 * Puts a Grid on screen as a Qt table. GridTableModel maps grid row r to model row r-1, because
 * grid row 0 is the header and feeds the horizontal captions. GridView turns mouse, key and resize
 * events into the window model's hooks, and writes the current cell and column widths back to the
 * grid. On refresh, data flows from the grid: sync_shape reports new rows or columns, apply_widths
 * copies widths, repaint_changed signals only the changed cells in sight, and the grid's current
 * cell is selected. The syncing_ flag marks these model-driven changes so the view's own signals
 * do not write them back.
 */
#include "ui/grid_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

#include "ui/qt_text.h"

// Row 0 of the grid is the header, so the model shows one row fewer; an empty grid (row count 0)
// gives 0 rather than -1.
GridTableModel::GridTableModel(Grid& grid, QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      rows_seen_(std::max(grid.row_count() - 1, 0)),
      cols_seen_(grid.col_count()) {}

// The shape the views were told of; the grid may have changed since, until sync_shape.
int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_seen_;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_seen_;
}

// Without a style hook a cell shows the grid's raw text with the other fields of a default
// CellStyle.
CellStyle GridTableModel::cell_style(int col, int row) const {
  if (style) return style(col, row);
  CellStyle s;
  s.text = grid_.cell(col, row);
  return s;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Model rows start at the grid's first data row: model row 0 is grid row 1.
  const int col = index.column(), row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
      // The shown text comes from the style hook, but an editor opens on the grid's own text, so
      // the two can differ.
      return qs(cell_style(col, row).text);
    case Qt::EditRole:
      return qs(grid_.cell(col, row));
    case Qt::BackgroundRole:
      return qcolor(cell_style(col, row).background);
    case Qt::ForegroundRole:
      return qcolor(cell_style(col, row).font_color);
    case Qt::FontRole: {
      // Only bold is signalled; other cells keep the view's font.
      if (!cell_style(col, row).bold) return {};
      QFont f;
      f.setBold(true);
      return f;
    }
    case Qt::TextAlignmentRole:
      return int(Qt::AlignLeft | Qt::AlignTop);
    case Qt::AccessibleDescriptionRole:
      // A screen reader names the column with every cell it reads.
      return qs(cell_style(col, 0).text);
    default:
      return {};
  }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation o, int role) const {
  // The vertical header is hidden, so only column captions are given, taken from grid row 0.
  if (o != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return qs(cell_style(section, 0).text);
  if (role == Qt::BackgroundRole) return qcolor(cell_style(section, 0).background);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Without an editable hook no cell is editable.
  if (index.isValid() && editable && editable(index.column(), index.row() + 1))
    f |= Qt::ItemIsEditable;
  return f;
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  std::string text = cs(value.toString());
  // The hook takes over the write entirely; the grid is written here only when no hook is set.
  if (edited)
    edited(index.column(), index.row() + 1, text);
  else
    grid_.set_cell(index.column(), index.row() + 1, text);
  // The edited cell repaints at once, without waiting for the next refresh.
  emit dataChanged(index, index);
  return true;
}

bool GridTableModel::sync_shape() {
  const int rows = std::max(grid_.row_count() - 1, 0);
  // A changed column count resets the whole model, which also takes the new row count; the caller
  // then reapplies widths.
  if (cols_seen_ != grid_.col_count()) {
    beginResetModel();
    cols_seen_ = grid_.col_count();
    rows_seen_ = rows;
    endResetModel();
    return true;
  }
  // Rows only grow or shrink at the end: going from 5 to 7 data rows inserts model rows 5 and 6,
  // and going back removes them.
  if (rows > rows_seen_) {
    beginInsertRows({}, rows_seen_, rows - 1);
    rows_seen_ = rows;
    endInsertRows();
  } else if (rows < rows_seen_) {
    beginRemoveRows({}, rows, rows_seen_ - 1);
    rows_seen_ = rows;
    endRemoveRows();
  }
  return false;
}

namespace {
// Tells the window model when an in-place edit starts, so it can remember the old text.
class EditDelegate : public QStyledItemDelegate {
 public:
  EditDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // The hook runs before the editor exists, so the model sees the cell's text as it was before
    // any typing.
    if (view_->edit_started) view_->edit_started(index.column(), index.row() + 1);
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  // The window model decides every colour, the current cell's included.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem plain(option);
    // Dropping the selected and focus states stops the style from drawing its own highlight over
    // the colours the model returned.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(painter, plain, index);
  }

 private:
  GridView* view_;
};
}  // namespace

GridView::GridView(Grid& grid, QWidget* parent)
    : QTableView(parent), model_(new GridTableModel(grid, this)) {
  setModel(model_);
  setItemDelegate(new EditDelegate(this));
  connect(horizontalHeader(), &QHeaderView::sectionPressed, [this](int s) { header_pressed(s); });
  // The header reports left presses only; right presses on it come through this filter.
  horizontalHeader()->viewport()->installEventFilter(this);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Header cells are painted by the window model's rule like every other cell.
  horizontalHeader()->setStyleSheet(
      "QHeaderView::section { background-color: #A2B3CB; padding-left: 2px; border: 0px;"
      " border-right: 1px solid #8090A8; border-bottom: 1px solid #8090A8; }");
  horizontalHeader()->setMinimumSectionSize(8);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  // The bar always takes its room, so full_width can count its width whether or not the rows
  // overflow.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setWordWrap(false);
  setTextElideMode(Qt::ElideNone);
  QFont small = font();
  small.setPointSizeF(8.5);
  setFont(small);
  horizontalHeader()->setFont(small);
  // The widths were made for an 8-point font whose letters average 5 pixels; a wider font
  // gets wider columns, so headers and states are not clipped. Column 0 keeps its width.
  static const QString letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Example: if the 52 letters average 6 pixels, width_scale_ is 1.2 and a column described as 50
  // pixels shows as 60; a font narrower than 5 pixels keeps the scale at 1.
  width_scale_ =
      std::max(1.0, QFontMetricsF(small).horizontalAdvance(letters) / letters.size() / 5.0);
  connect(selectionModel(), &QItemSelectionModel::currentChanged,
          [this](const QModelIndex& current, const QModelIndex&) {
            // Changes made by refresh while syncing_ is set are not echoed back; the hook is told
            // before the grid's current cell moves.
            if (syncing_ || !current.isValid()) return;
            const int col = current.column(), row = current.row() + 1;
            if (select_cell) select_cell(col, row);
            model_->grid().current_col = col;
            model_->grid().current_row = row;
          });
  connect(horizontalHeader(), &QHeaderView::sectionResized, [this](int c, int, int size) {
    // Sizes set by apply_widths are not written back, and a size of 0 or less is ignored, so
    // hiding a column keeps its stored width.
    if (syncing_ || size <= 0) return;
    Grid& g = model_->grid();
    g.set_col_width(
        c, c == 0 ? size : std::max(1, static_cast<int>(std::lround(size / width_scale_))));
    // Recording the revision after the write keeps the next refresh from reapplying the width the
    // user just set.
    widths_seen_ = g.widths_revision();
  });
  apply_widths();
}

int GridView::shown_width(int c) const {
  const int w = model_->grid().col_width(c);
  // Column 0 keeps its described width; the others scale, so 50 at 1.2 gives 60.
  return c == 0 ? w : static_cast<int>(std::lround(w * width_scale_));
}

int GridView::full_width() const {
  // Both frame edges and the always-on vertical scroll bar are added to the widths of the columns
  // not hidden.
  int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) w += columnWidth(c);
  return w;
}

void GridView::apply_widths() {
  Grid& g = model_->grid();
  // syncing_ keeps the sectionResized handler from storing the widths set here back into the grid.
  syncing_ = true;
  widths_seen_ = g.widths_revision();
  for (int c = 0; c < g.col_count(); ++c) {
    bool hidden = g.col_hidden(c);
    setColumnHidden(c, hidden);
    // A width is set only when it differs, so an unchanged column sends no resize signal.
    if (!hidden && columnWidth(c) != shown_width(c)) setColumnWidth(c, shown_width(c));
  }
  syncing_ = false;
}

void GridView::refresh() {
  Grid& g = model_->grid();
  // The shape is synced first so that the indices used below exist; widths are reapplied after a
  // reset or when the grid's width revision has moved.
  const bool reset = model_->sync_shape();
  if (reset || widths_seen_ != g.widths_revision()) apply_widths();
  repaint_changed(reset);
  syncing_ = true;
  // The grid's current row is in grid coordinates; current row 0 (the header) gives an invalid
  // index, and the selection stays as it is.
  QModelIndex want = model_->index(g.current_row - 1, g.current_col);
  if (want.isValid() && currentIndex() != want) setCurrentIndex(want);
  // A locked grid takes no edit triggers; the setting is written only when it changes.
  const QAbstractItemView::EditTriggers triggers =
      locked() ? QAbstractItemView::NoEditTriggers
               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                     QAbstractItemView::AnyKeyPressed;
  if (editTriggers() != triggers) setEditTriggers(triggers);
  syncing_ = false;
}

namespace {
bool same_look(const CellStyle& a, const CellStyle& b) {
  return a.text == b.text && a.background == b.background && a.font_color == b.font_color &&
         a.bold == b.bold;
}
}  // namespace

void GridView::repaint_changed(bool reset) {
  Shown now;
  const int rows = model_->rowCount(), cols = model_->columnCount();
  if (isVisible() && rows > 0 && cols > 0) {
    // rowAt and columnAt give -1 past the last row or column, so empty space at the bottom or
    // right falls back to the last index. Example: 30 rows with rows 10 to 18 in sight give
    // first_row 10 and rows 9.
    const int top = rowAt(0), bottom = rowAt(viewport()->height() - 1);
    const int left = columnAt(0), right = columnAt(viewport()->width() - 1);
    now.first_row = std::max(top, 0);
    now.rows = (bottom < 0 ? rows - 1 : bottom) - now.first_row + 1;
    now.first_col = std::max(left, 0);
    now.cols = (right < 0 ? cols - 1 : right) - now.first_col + 1;
    // Any negative span leaves nothing recorded.
    if (now.rows < 0 || now.cols < 0) now.rows = now.cols = 0;
  }
  now.cells.reserve(static_cast<std::size_t>(now.rows * now.cols));
  for (int r = 0; r < now.rows; ++r)
    for (int c = 0; c < now.cols; ++c)
      now.cells.push_back(model_->cell_style(now.first_col + c, now.first_row + r + 1));
  // Header styles are kept for every column, in sight or not, while the view is visible.
  for (int c = 0; c < cols && isVisible(); ++c) now.header.push_back(model_->cell_style(c, 0));

  // After a reset the views redraw everything anyway, so the snapshot is only stored.
  if (!reset) {
    const Shown& was = shown_;
    // Cells that were in sight before and look different now; the others paint fresh.
    for (int r = 0; r < now.rows; ++r) {
      // Rows are matched by model row, not by position in sight: if row 12 is now in sight and
      // was.first_row was 10, it is compared with the snapshot's third row (wr 2).
      const int row = now.first_row + r, wr = row - was.first_row;
      if (wr < 0 || wr >= was.rows) continue;
      int from = -1, to = -1;
      for (int c = 0; c < now.cols; ++c) {
        const int col = now.first_col + c, wc = col - was.first_col;
        if (wc < 0 || wc >= was.cols) continue;
        if (same_look(now.cells[static_cast<std::size_t>(r * now.cols + c)],
                      was.cells[static_cast<std::size_t>(wr * was.cols + wc)]))
          continue;
        if (from < 0) from = col;
        to = col;
      }
      // One signal per row covers the first to the last changed column, unchanged cells between
      // them included.
      if (from >= 0) emit model_->dataChanged(model_->index(row, from), model_->index(row, to));
    }
    // A header of another length, as when the view was hidden at the last refresh, signals every
    // column.
    if (now.header.size() == was.header.size()) {
      int from = -1, to = -1;
      for (std::size_t c = 0; c < now.header.size(); ++c)
        if (!same_look(now.header[c], was.header[c])) {
          if (from < 0) from = static_cast<int>(c);
          to = static_cast<int>(c);
        }
      if (from >= 0) emit model_->headerDataChanged(Qt::Horizontal, from, to);
    } else if (!now.header.empty()) {
      emit model_->headerDataChanged(Qt::Horizontal, 0, cols - 1);
    }
  }
  shown_ = std::move(now);
}

void GridView::show_last(int col) {
  QHeaderView* h = horizontalHeader();
  const int from = h->visualIndex(col);
  // Only the visual order changes; the logical column, and with it the model and grid index, stays
  // the same.
  if (from >= 0 && from != h->count() - 1) h->moveSection(from, h->count() - 1);
}

void GridView::header_pressed(int section) {
  if (locked()) return;
  // The press signal carries no button, so the buttons held now decide; a caption press counts as
  // a whole click, so mouse_up follows at once.
  const bool right = QApplication::mouseButtons() & Qt::RightButton;
  const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
  if (mouse_down) mouse_down(section, 0, right, shift);
  if (mouse_up) mouse_up();
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
    // A locked grid swallows every press on its captions.
    if (locked()) return true;
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::RightButton) {
      const int section = horizontalHeader()->logicalIndexAt(e->position().toPoint());
      if (section >= 0) {
        if (mouse_down) mouse_down(section, 0, true, e->modifiers() & Qt::ShiftModifier);
        if (mouse_up) mouse_up();
      }
      // Right presses are consumed even outside a caption, so the header never handles them
      // itself.
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  if (locked()) return;
  QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) {
    QTableView::mousePressEvent(event);
    return;
  }
  const int col = index.column(), row = index.row() + 1;
  const bool right = event->button() == Qt::RightButton;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  // Marks the button as held so that later moves drag the current cell along.
  button_held_ = true;
  // A left press in column 0 starts a row drag: the current cell stays, and the base class never
  // sees the press.
  if (col == 0 && !right) {
    // Rows are moved by dragging their number cell.
    drag_row_ = row;
    setCursor(Qt::SizeVerCursor);
    return;
  }
  // Without a mouse_down hook every press moves the current cell.
  bool move_current = mouse_down ? mouse_down(col, row, right, shift) : true;
  if (move_current && currentIndex() != index) setCurrentIndex(index);
  // A right press skips the base class, so it starts no selection or edit.
  if (!right) QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
  // While a row is dragged, the current cell stays put.
  if (drag_row_ > 0) return;
  if (!button_held_) {
    QTableView::mouseMoveEvent(event);
    return;
  }
  // With a button held, every cell the pointer reaches becomes current (marks follow it).
  QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && index != currentIndex()) setCurrentIndex(index);
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  button_held_ = false;
  // A drag started before the grid was locked still finishes; other releases on a locked grid do
  // nothing, mouse_up included.
  if (locked() && drag_row_ < 0) return;
  if (drag_row_ > 0) {
    const int from = drag_row_;
    drag_row_ = -1;
    unsetCursor();
    QModelIndex index = indexAt(event->position().toPoint());
    // Dropping on the row it started from, or outside any cell, moves nothing; both rows are given
    // in grid coordinates.
    if (index.isValid() && row_moved && index.row() + 1 != from) row_moved(from, index.row() + 1);
  } else {
    QTableView::mouseReleaseEvent(event);
  }
  // mouse_up follows every release that reaches here, drag or not.
  if (mouse_up) mouse_up();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (locked()) return;
  QModelIndex index = indexAt(event->position().toPoint());
  // When the hook uses the double click, the base class does not get it and so starts no edit.
  if (index.isValid() && double_click && double_click(index.column(), index.row() + 1)) return;
  QTableView::mouseDoubleClickEvent(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  // Locked, the keys still page through the rows, but do nothing to them.
  if (locked()) {
    switch (event->key()) {
      case Qt::Key_Up:
      case Qt::Key_Down:
      case Qt::Key_PageUp:
      case Qt::Key_PageDown:
      case Qt::Key_Home:
      case Qt::Key_End: {
        // Up and Down move by one scroll step and the Page keys by a page, while Home and End go
        // to the ends; the current cell does not move.
        const int step = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down
                             ? verticalScrollBar()->singleStep()
                             : verticalScrollBar()->pageStep();
        QScrollBar* bar = verticalScrollBar();
        if (event->key() == Qt::Key_Home)
          bar->setValue(bar->minimum());
        else if (event->key() == Qt::Key_End)
          bar->setValue(bar->maximum());
        else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp)
          bar->setValue(bar->value() - step);
        else
          bar->setValue(bar->value() + step);
        return;
      }
      default:
        // Other keys are ignored so that they pass on to the parent widget.
        event->ignore();
        return;
    }
  }
  // key_down is not asked while an editor is open, so typed keys reach the editor.
  if (state() != QAbstractItemView::EditingState && key_down && key_down(event)) return;
  QTableView::keyPressEvent(event);
}
