/*
 * Builds the Qt window for TForm10: a row of buttons with a page field, the sg10 grid, a feedback
 * text with a grade box and a give button, and a progress overlay. Each widget is bound to its
 * model field through binder. User actions go to TForm10 handlers, most of them wrapped in handle.
 * refresh runs the base refresh, then refreshes the grid and places the overlay.
 */
#include "ui/tform10_view.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/progress_overlay.h"
#include "ui/qt_text.h"

TForm10View::TForm10View(TForm10& model, ViewHub& hub) : FormView(model, hub), m(model) {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* top = new QHBoxLayout;
  for (Button* b : {&m.xb5, &m.XiButton1, &m.XiButton2}) {
    auto* w = new QPushButton(central);
    binder.bind(w, *b);
    top->addWidget(w);
    // Only XiButton2 gets its own handler; xb5 and XiButton1 both end in xb5Click.
    if (b == &m.XiButton2)
      on_click(w, [this] { m.XiButton2Click(); });
    else
      on_click(w, [this] { m.xb5Click(); });
  }
  top->addSpacing(12);
  auto* page_label = new QLabel(central);
  binder.bind(page_label, m.Edit1_label);
  auto* page = new QLineEdit(central);
  page->setFixedWidth(40);
  binder.bind(page, m.Edit1);
  connect(page, &QLineEdit::textEdited, this, [this] { handle([this] { m.Edit1Change(); }); });
  top->addWidget(page_label);
  top->addWidget(page);
  top->addStretch();
  layout->addLayout(top);

  grid_ = new GridView(m.sg10, central);
  // The model decides each cell's look from its column and row.
  grid_->table()->style = [this](int c, int r) { return m.sg10DrawCell(c, r); };
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->mouse_down = [this](int c, int r, bool right, bool) {
    handle([=, this] {
      // The right flag picks the model's MouseButton; the fourth callback argument is ignored.
      m.sg10MouseDown(c, r, right ? TForm10::MouseButton::Right : TForm10::MouseButton::Left);
    });
    return true;
  };
  grid_->double_click = [this](int c, int r) {
    handle([=, this] { m.sg10DblClick(c, r); });
    return true;
  };
  layout->addWidget(grid_, 1);

  auto* bottom = new QHBoxLayout;
  auto* text = new QPlainTextEdit(central);
  text->setFixedHeight(70);
  text->setAccessibleName(qs("Palautteen teksti"));
  binder.bind(text, m.palauteteksti);
  auto* grade = new QGroupBox(central);
  binder.bind(grade, m.savy);
  auto* give = new QPushButton(central);
  binder.bind(give, m.XiButton4);
  on_click(give, [this] { m.XiButton4Click(); });
  bottom->addWidget(text, 1);
  bottom->addWidget(grade);
  bottom->addWidget(give, 0, Qt::AlignBottom);
  layout->addLayout(bottom);

  progress_ =
      new ProgressOverlay(central, binder, m.progress, m.progresstitle, m.prog, m.progressstop);
  on_click(progress_->stop_button(), [this] { m.progressstopClick(); });
  setCentralWidget(central);
  resize(860, 520);
}

// takeCentralWidget detaches the central widget, so it and every widget built in it are deleted
// here, in this destructor's body.
TForm10View::~TForm10View() { delete takeCentralWidget(); }

void TForm10View::refresh() {
  FormView::refresh();
  grid_->refresh();
  progress_->place();
}
