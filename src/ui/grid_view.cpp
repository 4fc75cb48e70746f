#include "ui/grid_view.h"

#include <QHeaderView>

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
    case Qt::DisplayRole: return qs(cell_style(col, row).text);
    case Qt::EditRole: return qs(grid_.cell(col, row));
    case Qt::BackgroundRole: return qcolor(cell_style(col, row).background);
    case Qt::ForegroundRole: return qcolor(cell_style(col, row).font_color);
    case Qt::FontRole: {
      if (!cell_style(col, row).bold) return {};
      QFont f;
      f.setBold(true);
      return f;
    }
    case Qt::TextAlignmentRole: return int(Qt::AlignLeft | Qt::AlignTop);
    default: return {};
  }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return qs(cell_style(section, 0).text);
  if (role == Qt::BackgroundRole) return qcolor(cell_style(section, 0).background);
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
  grid_.set_cell(index.column(), index.row() + 1, text);
  if (edited) edited(index.column(), index.row() + 1, text);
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

GridView::GridView(Grid& grid, QWidget* parent)
    : QTableView(parent), model_(new GridTableModel(grid, this)) {
  setModel(model_);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(8);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setWordWrap(false);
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
    g.set_col_width(c, size);
    widths_seen_ = g.widths_revision();
  });
  apply_widths();
}

void GridView::apply_widths() {
  Grid& g = model_->grid();
  syncing_ = true;
  widths_seen_ = g.widths_revision();
  for (int c = 0; c < g.col_count(); ++c) {
    bool hidden = g.col_hidden(c);
    setColumnHidden(c, hidden);
    if (!hidden && columnWidth(c) != g.col_width(c)) setColumnWidth(c, g.col_width(c));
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
