#include "ui/grid_view.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <cmath>

#include "ui/qt_text.h"

GridTableModel::GridTableModel(Grid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int GridTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : std::max(grid_.row_count() - 1, 0);
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.col_count();
}

CellStyle GridTableModel::cell_style(int col, int row) const {
  if (style) return style(col, row);
  CellStyle s;
  s.text = grid_.cell(col, row);
  return s;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = index.column(), row = index.row() + 1;
  switch (role) {
    case Qt::DisplayRole:
      return qs(cell_style(col, row).text);
    case Qt::EditRole:
      return qs(grid_.cell(col, row));
    case Qt::BackgroundRole:
      return qcolor(cell_style(col, row).background);
    case Qt::ForegroundRole:
      return qcolor(cell_style(col, row).font_color);
    case Qt::FontRole: {
      if (!cell_style(col, row).bold) return {};
      QFont f;
      f.setBold(true);
      return f;
    }
    case Qt::TextAlignmentRole:
      return int(Qt::AlignLeft | Qt::AlignTop);
    default:
      return {};
  }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return qs(cell_style(section, 0).text);
  if (role == Qt::BackgroundRole) return qcolor(cell_style(section, 0).background);
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.isValid() && editable && editable(index.column(), index.row() + 1))
    f |= Qt::ItemIsEditable;
  return f;
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  std::string text = cs(value.toString());
  if (edited)
    edited(index.column(), index.row() + 1, text);
  else
    grid_.set_cell(index.column(), index.row() + 1, text);
  emit dataChanged(index, index);
  return true;
}

void GridTableModel::refresh() {
  if (shape_seen_ != grid_.shape_revision() || rows_seen_ != grid_.row_count() ||
      cols_seen_ != grid_.col_count()) {
    beginResetModel();
    shape_seen_ = grid_.shape_revision();
    rows_seen_ = grid_.row_count();
    cols_seen_ = grid_.col_count();
    endResetModel();
    return;
  }
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

namespace {
// Tells the window model when an in-place edit starts, so it can remember the old text.
class EditDelegate : public QStyledItemDelegate {
 public:
  EditDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (view_->edit_started) view_->edit_started(index.column(), index.row() + 1);
    return QStyledItemDelegate::createEditor(parent, option, index);
  }
  // The window model decides every colour, the current cell's included.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem plain(option);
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
  width_scale_ =
      std::max(1.0, QFontMetricsF(small).horizontalAdvance(letters) / letters.size() / 5.0);
  connect(selectionModel(), &QItemSelectionModel::currentChanged,
          [this](const QModelIndex& current, const QModelIndex&) {
            if (syncing_ || !current.isValid()) return;
            const int col = current.column(), row = current.row() + 1;
            if (select_cell) select_cell(col, row);
            model_->grid().current_col = col;
            model_->grid().current_row = row;
          });
  connect(horizontalHeader(), &QHeaderView::sectionResized, [this](int c, int, int size) {
    if (syncing_ || size <= 0) return;
    Grid& g = model_->grid();
    g.set_col_width(
        c, c == 0 ? size : std::max(1, static_cast<int>(std::lround(size / width_scale_))));
    widths_seen_ = g.widths_revision();
  });
  apply_widths();
}

int GridView::shown_width(int c) const {
  const int w = model_->grid().col_width(c);
  return c == 0 ? w : static_cast<int>(std::lround(w * width_scale_));
}

int GridView::full_width() const {
  int w = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) w += columnWidth(c);
  return w;
}

void GridView::apply_widths() {
  Grid& g = model_->grid();
  syncing_ = true;
  widths_seen_ = g.widths_revision();
  for (int c = 0; c < g.col_count(); ++c) {
    bool hidden = g.col_hidden(c);
    setColumnHidden(c, hidden);
    if (!hidden && columnWidth(c) != shown_width(c)) setColumnWidth(c, shown_width(c));
  }
  syncing_ = false;
}

void GridView::refresh() {
  Grid& g = model_->grid();
  bool reset = model_->columnCount() != g.col_count();
  model_->refresh();
  if (reset || widths_seen_ != g.widths_revision()) apply_widths();
  syncing_ = true;
  QModelIndex want = model_->index(g.current_row - 1, g.current_col);
  if (want.isValid() && currentIndex() != want) setCurrentIndex(want);
  if (isEnabled() != g.enabled) setEnabled(g.enabled);
  syncing_ = false;
}

void GridView::header_pressed(int section) {
  const bool right = QApplication::mouseButtons() & Qt::RightButton;
  const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
  if (mouse_down) mouse_down(section, 0, right, shift);
  if (mouse_up) mouse_up();
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::RightButton) {
      const int section = horizontalHeader()->logicalIndexAt(e->position().toPoint());
      if (section >= 0) {
        if (mouse_down) mouse_down(section, 0, true, e->modifiers() & Qt::ShiftModifier);
        if (mouse_up) mouse_up();
      }
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) {
    QTableView::mousePressEvent(event);
    return;
  }
  const int col = index.column(), row = index.row() + 1;
  const bool right = event->button() == Qt::RightButton;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  button_held_ = true;
  if (col == 0 && !right) {
    // Rows are moved by dragging their number cell.
    drag_row_ = row;
    setCursor(Qt::SizeVerCursor);
    return;
  }
  bool move_current = mouse_down ? mouse_down(col, row, right, shift) : true;
  if (move_current && currentIndex() != index) setCurrentIndex(index);
  if (!right) QTableView::mousePressEvent(event);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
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
  if (drag_row_ > 0) {
    const int from = drag_row_;
    drag_row_ = -1;
    unsetCursor();
    QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && row_moved && index.row() + 1 != from) row_moved(from, index.row() + 1);
  } else {
    QTableView::mouseReleaseEvent(event);
  }
  if (mouse_up) mouse_up();
}

void GridView::mouseDoubleClickEvent(QMouseEvent* event) {
  QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && double_click && double_click(index.column(), index.row() + 1)) return;
  QTableView::mouseDoubleClickEvent(event);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  if (state() != QAbstractItemView::EditingState && key_down && key_down(event)) return;
  QTableView::keyPressEvent(event);
}
