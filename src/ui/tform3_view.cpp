/*
 * Builds a tool window with a search line above three side-by-side lists, each list mirroring one
 * ComboBox in the TForm3 model. A click on a list writes the clicked row into that ComboBox's
 * item_index and then runs the matching TForm3 click handler through handle. refresh pulls the
 * model back into the widgets, rebuilding a list only when its texts differ. Losing activation
 * while the model is visible runs FormDeactivate.
 */
#include "ui/tform3_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/qt_text.h"

TForm3View::TForm3View(TForm3& model, ViewHub& hub) : FormView(model, hub), m(model) {
  setWindowFlag(Qt::Tool);
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(4, 4, 4, 4);
  // With hundreds of categories a name is found faster by typing a part of it.
  auto* search_row = new QHBoxLayout;
  auto* search_label = new QLabel(central);
  auto* search = new QLineEdit(central);
  search->setClearButtonEnabled(true);
  binder.bind(search_label, m.haku_label);
  binder.bind(search, m.haku);
  search_label->setBuddy(search);
  // textEdited fires only on user typing, not when the binder sets the text, so a refresh never
  // triggers hakuChange.
  connect(search, &QLineEdit::textEdited, [this] { handle([this] { m.hakuChange(); }); });
  search_row->addWidget(search_label);
  search_row->addWidget(search, 1);
  column->addLayout(search_row);
  auto* row = new QHBoxLayout;
  column->addLayout(row, 1);
  row->addWidget(add_list(m.ListBox1, &TForm3::ListBox1Click));
  row->addWidget(add_list(m.ListBox2, &TForm3::ListBox2Click));
  row->addWidget(add_list(m.ListBox3, &TForm3::ListBox3Click));
  // ListBox holds the ids beside ListBox3 and is never shown.
  setCentralWidget(central);
  resize(760, 360);
}

QListWidget* TForm3View::add_list(ComboBox& list, void (TForm3::*click)()) {
  auto* w = new QListWidget(this);
  binder.bind_state(w, list);
  connect(w, &QListWidget::itemClicked, [this, w, &list, click](QListWidgetItem* item) {
    // item_index is set before the handler runs, so the handler sees the clicked row.
    list.item_index = w->row(item);
    handle([this, click] { (m.*click)(); });
  });
  lists_.emplace_back(w, &list);
  return w;
}

void TForm3View::refresh() {
  for (auto [w, list] : lists_) {
    // Comparing the count and then every text avoids clearing the widget on each refresh, which
    // would lose its scroll position.
    bool same = w->count() == static_cast<int>(list->items.size());
    for (int i = 0; same && i < w->count(); ++i)
      same = w->item(i)->text() == qs(list->items[static_cast<std::size_t>(i)]);
    if (!same) {
      w->clear();
      for (const auto& item : list->items) w->addItem(qs(item));
    }
    // An item_index of -1 leaves the list with no current row.
    if (w->currentRow() != list->item_index) w->setCurrentRow(list->item_index);
  }
  FormView::refresh();
}

void TForm3View::changeEvent(QEvent* event) {
  FormView::changeEvent(event);
  // ActivationChange arrives on both gaining and losing focus; only a loss while the model is
  // visible calls FormDeactivate.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m.visible)
    handle([this] { m.FormDeactivate(); });
}
