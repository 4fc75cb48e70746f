/*
 * Builds the listing editor window. A scroll area holds the field grid on the left and the picture
 * area and buttons on the right; a floating paneeli label, a progress overlay, the description's
 * context menu and the scan dialog sit outside it. Small helpers create each widget and bind it to
 * its model state. Fields with exit or numeric handling are recorded in exits_ and numeric_, which
 * eventFilter consults on focus changes. refresh handles what the binder does not: the panel
 * caption and position, the group colour, the template list, the timer, the preview and the
 * description's selection, whose model offsets count CR LF as two.
 */
#include "ui/tform2_view.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/click_filter.h"
#include "ui/progress_overlay.h"
#include "ui/qt_text.h"

namespace {
// Counts '\n' before pos, capped at the text's length. For example, in "a\nb" position 3 gives 1,
// so read_selection turns it into model offset 4.
int newlines_before(const QString& text, int pos) {
  int n = 0;
  for (int i = 0; i < pos && i < text.size(); ++i)
    if (text[i] == '\n') ++n;
  return n;
}

// A model offset (CR LF as two bytes) as a widget position (one "\n").
int widget_position(const std::string& model_text, int offset) {
  int pos = offset;
  // Subtracts one for each CR LF pair whose two bytes both lie before offset. For example, in
  // "a\r\nb" offset 4 finds the pair at 1 and gives 3.
  for (int i = 0; i + 1 < offset && i + 1 < static_cast<int>(model_text.size()); ++i)
    if (model_text[static_cast<std::size_t>(i)] == '\r' &&
        model_text[static_cast<std::size_t>(i) + 1] == '\n')
      --pos;
  return pos;
}
}  // namespace

TForm2View::TForm2View(TForm2& model, ViewHub& hub) : FormView(model, hub), m(model) {
  auto* central = new QWidget(this);
  auto* columns = new QHBoxLayout(central);
  columns->addWidget(build_fields(), 3);
  auto* right = new QVBoxLayout;
  right->addWidget(build_pictures());
  right->addWidget(build_buttons());
  right->addStretch();
  columns->addLayout(right, 2);

  // The content scrolls, so every field can still be reached on a small screen.
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setWidget(central);
  setCentralWidget(scroll);

  // A direct child of the window outside any layout, so refresh sizes and centres it by hand.
  paneeli_ = new QLabel(this);
  paneeli_->setAlignment(Qt::AlignCenter);
  paneeli_->setFrameShape(QFrame::Box);
  paneeli_->setAutoFillBackground(true);
  paneeli_->setMinimumSize(260, 60);
  binder.bind(paneeli_, m.paneeli);

  build_menu();
  build_scanner();
  lahetys_ = new ProgressOverlay(this, binder, m.lahetys, m.lahetysotsikko, m.lahetysprogress,
                                 m.lahetysstop);
  on_click(lahetys_->stop_button(), [this] { m.lahetysstopClick(); });
  // The timer's interval and running state follow m.Timer1 in refresh; each tick goes to
  // Timer1Timer.
  connect(&timer_, &QTimer::timeout, [this] { handle([this] { m.Timer1Timer(); }); });
  // Room for every field without scrolling where the screen allows it.
  QSize wanted = central->sizeHint() + QSize(24, 24);
  // Wants the content's size hint plus 24 pixels each way, capped at the screen's free area.
  // expandedTo comes last, so 1000x720 holds even on a smaller screen. For example, a hint of
  // 1100x900 gives 1124x924.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    wanted = wanted.boundedTo(screen->availableSize());
  resize(wanted.expandedTo(QSize(1000, 720)));
}

// exit, when given, is called when the field loses focus. numeric, when set, runs numeric_enter
// when it gains focus. The event filter is installed only when one of them is used.
QLineEdit* TForm2View::edit(Edit& state, void (TForm2::*exit)(), bool numeric) {
  auto* w = new QLineEdit(this);
  binder.bind(w, state);
  if (exit || numeric) w->installEventFilter(this);
  if (exit) exits_.emplace_back(w, exit);
  if (numeric) numeric_.emplace_back(w, &state);
  return w;
}

QCheckBox* TForm2View::check(CheckBox& state) {
  auto* w = new QCheckBox(this);
  binder.bind(w, state);
  return w;
}

QLabel* TForm2View::label(Label& state) {
  auto* w = new QLabel(this);
  binder.bind(w, state);
  return w;
}

QPushButton* TForm2View::button(Button& state, void (TForm2::*click)()) {
  auto* w = new QPushButton(this);
  binder.bind(w, state);
  // The member pointer is bound into the lambda, so one helper serves every button.
  if (click) on_click(w, [this, click] { (m.*click)(); });
  return w;
}

QPlainTextEdit* TForm2View::memo(Memo& state) {
  auto* w = new QPlainTextEdit(this);
  binder.bind(w, state);
  return w;
}

QWidget* TForm2View::build_fields() {
  auto* box = new QWidget(this);
  auto* g = new QGridLayout(box);
  int r = 0;
  g->addWidget(label(m.Title_label), r, 0);
  g->addWidget(edit(m.Title, &TForm2::TitleExit), r++, 1, 1, 3);

  sellstyle_ = new QGroupBox(this);
  sellstyle_->setLayout(new QHBoxLayout);
  sellstyle_->setAutoFillBackground(true);
  binder.bind(sellstyle_, m.Sellstyle);
  // Uses the button group that binding created inside the box, if any. Without one, no click or
  // exit handling is attached.
  if (auto* group = sellstyle_->findChild<QButtonGroup*>()) {
    connect(group, &QButtonGroup::idClicked,
            [this](int) { handle([this] { m.SellstyleClick(); }); });
    for (QAbstractButton* b : group->buttons()) {
      // Each button's loss of focus runs SellstyleExit, and eventFilter finds the button through
      // exits_.
      b->installEventFilter(this);
      exits_.emplace_back(b, &TForm2::SellstyleExit);
    }
  }
  g->addWidget(sellstyle_, r++, 0, 1, 4);

  g->addWidget(label(m.Quantity_label), r, 0);
  g->addWidget(edit(m.Quantity, &TForm2::QuantityExit, true), r, 1);
  g->addWidget(label(m.Opendays_label), r, 2);
  g->addWidget(edit(m.Opendays, &TForm2::OpendaysExit, true), r++, 3);

  g->addWidget(label(m.categorytext_label), r, 0);
  // These two have no exit handler; their filter serves the clicks and Enter handled in
  // eventFilter.
  categorytext_ = edit(m.categorytext);
  category_ = edit(m.category);
  category_->setAccessibleName(qs("Osaston numero"));
  for (QLineEdit* w : {categorytext_, category_}) {
    w->installEventFilter(this);
    w->setCursor(Qt::PointingHandCursor);
  }
  g->addWidget(categorytext_, r, 1, 1, 2);
  g->addWidget(category_, r++, 3);

  g->addWidget(label(m.Startprice_label), r, 0);
  g->addWidget(edit(m.Startprice, &TForm2::StartpriceExit, true), r, 1);
  g->addWidget(label(m.Increase_label), r, 2);
  g->addWidget(edit(m.Increase, &TForm2::IncreaseExit, true), r++, 3);
  g->addWidget(label(m.price_label), r, 0);
  g->addWidget(edit(m.price, &TForm2::priceExit, true), r, 1);
  g->addWidget(label(m.Deliveryprice_label), r, 2);
  g->addWidget(edit(m.Deliveryprice, &TForm2::DeliverypriceExit, true), r++, 3);

  g->addWidget(label(m.Classification_label), r, 0);
  auto* condition = new QComboBox(this);
  binder.bind(condition, m.Classification);
  g->addWidget(condition, r, 1);
  auto* abroad = check(m.islocationabroad);
  connect(abroad, &QCheckBox::clicked, [this] { handle([this] { m.islocationabroadClick(); }); });
  g->addWidget(abroad, r++, 2, 1, 2);
  g->addWidget(label(m.zipcode_label), r, 0);
  g->addWidget(edit(m.zipcode, &TForm2::zipcodeExit, true), r, 1);
  g->addWidget(label(m.alv_label), r, 2);
  g->addWidget(edit(m.alv, &TForm2::alvExit, true), r++, 3);

  g->addWidget(label(m.Buystyle_label), r, 0);
  auto* pay = new QHBoxLayout;
  for (CheckBox* c :
       {&m.Buystyle1, &m.Buystyle2, &m.Buystyle3, &m.Buystyle4, &m.Buystyle5, &m.Buystyle6})
    pay->addWidget(check(*c));
  g->addLayout(pay, r++, 1, 1, 3);
  g->addWidget(label(m.Deliverystyle_label), r, 0);
  auto* delivery = new QHBoxLayout;
  for (CheckBox* c : {&m.Deliverystyle1, &m.Deliverystyle2, &m.Deliverystyle3, &m.Deliverystyle4,
                      &m.Deliverystyle5})
    delivery->addWidget(check(*c));
  g->addLayout(delivery, r++, 1, 1, 3);

  g->addWidget(label(m.Minfbvalue_label), r, 0);
  g->addWidget(edit(m.Minfbvalue, &TForm2::MinfbvalueExit, true), r, 1);
  auto* flags = new QHBoxLayout;
  for (CheckBox* c : {&m.Useauth, &m.hintaehdotus, &m.marginaltax}) flags->addWidget(check(*c));
  g->addLayout(flags, r++, 2, 1, 2);

  g->addWidget(label(m.description_label), r++, 0);
  description_ = memo(m.description);
  description_->setMinimumHeight(200);
  description_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both signals keep the model's selection current as the caret moves.
  connect(description_, &QPlainTextEdit::cursorPositionChanged, [this] { read_selection(); });
  connect(description_, &QPlainTextEdit::selectionChanged, [this] { read_selection(); });
  connect(description_, &QPlainTextEdit::customContextMenuRequested, [this](const QPoint& p) {
    // Read again before the menu opens, so its actions see the selection at the click.
    read_selection();
    popup_->exec(description_->mapToGlobal(p));
  });
  g->addWidget(description_, r++, 0, 1, 4);
  g->addWidget(label(m.deliveryterms_label), r, 0, 1, 2);
  g->addWidget(label(m.paymentterms_label), r++, 2, 1, 2);
  g->addWidget(memo(m.deliveryterms), r, 0, 1, 2);
  g->addWidget(memo(m.paymentterms), r++, 2, 1, 2);
  return box;
}

QWidget* TForm2View::build_pictures() {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  xipanel3_ = new QLabel(this);
  xipanel3_->setAlignment(Qt::AlignCenter);
  // 400x300 matches image1_'s default geometry and what show_preview restores when there is no
  // picture.
  xipanel3_->setFixedSize(400, 300);
  xipanel3_->setFrameShape(QFrame::StyledPanel);
  xipanel3_->setObjectName("XiPanel3");
  binder.bind(xipanel3_, m.XiPanel3);
  // Files dropped from a file manager land on the picture area.
  xipanel3_->setAcceptDrops(true);
  xipanel3_->installEventFilter(this);
  v->addWidget(xipanel3_);
  // The preview lies over the picture area, whose caption shows when there is no picture.
  image1_ = new QLabel(xipanel3_);
  image1_->setGeometry(0, 0, 400, 300);
  image1_->setAlignment(Qt::AlignCenter);
  image1_->setObjectName("Image1");
  image1_->installEventFilter(this);
  binder.bind_state(image1_, m.Image1);
  v->addWidget(label(m.Kuvatieto));
  image_ = edit(m.image, &TForm2::imageExit);
  v->addWidget(image_);
  auto* row = new QHBoxLayout;
  row->addWidget(button(m.Valitsekuva, &TForm2::ValitsekuvaClick));
  row->addWidget(button(m.seuraavakuva, &TForm2::seuraavakuvaClick));
  row->addWidget(button(m.tyhjennakuva, &TForm2::tyhjennakuvaClick));
  row->addWidget(button(m.taakse, &TForm2::taakseClick));
  row->addWidget(button(m.eteen, &TForm2::eteenClick));
  row->addWidget(button(m.tw, &TForm2::twClick));
  v->addLayout(row);
  return box;
}

QWidget* TForm2View::build_buttons() {
  auto* box = new QWidget(this);
  auto* v = new QVBoxLayout(box);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(button(m.XiButton4, &TForm2::XiButton4Click));
  v->addWidget(button(m.XiButton8, &TForm2::XiButton8Click));
  v->addWidget(button(m.XiButton5, &TForm2::XiButton5Click));
  // Preview, HTML editor and counter come with their parts.
  v->addWidget(button(m.XiButton2, &TForm2::XiButton2Click));
  v->addWidget(button(m.XiButton3, &TForm2::XiButton3Click));
  templates_ = new QListWidget(this);
  templates_->setMaximumHeight(120);
  binder.bind_state(templates_, m.ListBox1);
  connect(templates_, &QListWidget::itemClicked, [this](QListWidgetItem* item) {
    // The row is stored before the handler runs, so ListBox1Click sees the clicked item.
    m.ListBox1.item_index = templates_->row(item);
    handle([this] { m.ListBox1Click(); });
  });
  auto* remove =
      new QShortcut(QKeySequence::Delete, templates_, nullptr, nullptr, Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, [this] {
    // currentRow is -1 when no row is current, and that value reaches the model as it is.
    m.ListBox1.item_index = templates_->currentRow();
    handle([this] { m.ListBox1Delete(); });
  });
  v->addWidget(templates_);
  v->addWidget(label(m.vakiop1));
  auto* lp = check(m.lp);
  lp->setToolTip(QStringLiteral("Avaa edellinen pohja autonmaattisesti"));
  v->addWidget(lp);
  v->addWidget(button(m.XiButton6, &TForm2::XiButton6Click));
  v->addWidget(button(m.XiButton7, &TForm2::XiButton7Click));
  v->addWidget(button(m.XiButton1, &TForm2::XiButton1Click));
  QLabel* counter = label(m.Label23);
  counter->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  on_widget_click(counter, [this] { handle([this] { m.Label23Click(); }); });
  v->addWidget(counter);
  return box;
}

void TForm2View::build_menu() {
  popup_ = new QMenu(this);
  // add appends a bound action to the given menu; sub always adds its bound submenu to popup_.
  auto add = [this](QMenu* menu, MenuItem& item) {
    QAction* a = menu->addAction(qs(item.caption));
    binder.bind(a, item);
    return a;
  };
  auto sub = [this](MenuItem& item) {
    QMenu* s = popup_->addMenu(qs(item.caption));
    binder.bind(s, item);
    return s;
  };
  on_trigger(add(popup_, m.Kopioi1), [this] { m.Kopioi1Click(); });
  on_trigger(add(popup_, m.Leikkaa1), [this] { m.Leikkaa1Click(); });
  on_trigger(add(popup_, m.Liita1), [this] { m.Liita1Click(); });
  popup_->addSeparator();
  QMenu* aijaa = sub(m.aijaa1);
  on_trigger(add(aijaa, m.ai1), [this] { m.Lisakuvaaijaa(); });
  QMenu* imgur = sub(m.imgur1);
  on_trigger(add(imgur, m.ih0), [this] { m.Lisakuva(false); });
  on_trigger(add(imgur, m.ih1), [this] { m.Lisakuva(true); });
  QMenu* tuvora = sub(m.tuvorakuva1);
  on_trigger(add(tuvora, m.hk1), [this] { m.tuvorakuva2(false); });
  on_trigger(add(tuvora, m.hk2), [this] { m.tuvorakuva2(true); });
  on_trigger(add(tuvora, m.tunnukset), [this] { m.tunnuksetClick(); });
  QMenu* own = sub(m.Omakotisivu1);
  on_trigger(add(own, m.os0), [this] { m.kotisivu(false); });
  on_trigger(add(own, m.os1), [this] { m.kotisivu(true); });
  popup_->addSeparator();
  on_trigger(add(popup_, m.Muutkohteet1), [this] { m.MuutkohteetClick(false); });
  on_trigger(add(popup_, m.Muutkohteetosastossa1), [this] { m.MuutkohteetClick(true); });
  on_trigger(add(popup_, m.Kavijalaskuri1), [this] { m.laskuriClick(); });
}

void TForm2View::read_selection() {
  // Skipped during the binder's refresh, so text the binder sets does not overwrite the model's
  // selection.
  if (binder.refreshing()) return;
  const QTextCursor c = description_->textCursor();
  const QString text = description_->toPlainText();
  const int start = c.selectionStart();
  const int end = c.selectionEnd();
  // Adds one for each newline before the position, because the model counts CR LF. For example, in
  // "ab\ncd" with 3..5 selected, the start is 4, the end 6 and the length 2.
  m.description_sel_start = start + newlines_before(text, start);
  m.description_sel_length = end + newlines_before(text, end) - m.description_sel_start;
}

void TForm2View::write_selection() {
  const std::string text = m.description.text();
  const int start = widget_position(text, m.description_sel_start);
  const int end = widget_position(text, m.description_sel_start + m.description_sel_length);
  QTextCursor c = description_->textCursor();
  // An unchanged selection is left alone, so the caret is not reset on every refresh.
  if (c.selectionStart() == start && c.selectionEnd() == end) return;
  const int size = static_cast<int>(description_->toPlainText().size());
  // Clamped to the widget's text, since the model's offsets can run past it.
  c.setPosition(std::clamp(start, 0, size));
  c.setPosition(std::clamp(end, 0, size), QTextCursor::KeepAnchor);
  // Signals are blocked so setting the cursor does not call read_selection; the previous blocking
  // state is restored afterwards.
  const bool blocked = description_->blockSignals(true);
  description_->setTextCursor(c);
  description_->blockSignals(blocked);
}

void TForm2View::refresh() {
  FormView::refresh();
  // The caption is compared first, so an unchanged text is not set again.
  if (paneeli_->text() != qs(m.paneeli.caption)) paneeli_->setText(qs(m.paneeli.caption));
  if (m.paneeli.visible) {
    paneeli_->adjustSize();
    // Centred in the window, on top of the scroll area.
    paneeli_->move((width() - paneeli_->width()) / 2, (height() - paneeli_->height()) / 2);
    paneeli_->raise();
  }
  if (m.lahetys.visible) lahetys_->place();
  if (xipanel3_->text() != qs(m.XiPanel3.caption)) xipanel3_->setText(qs(m.XiPanel3.caption));
  QPalette p = sellstyle_->palette();
  // The colour goes through the palette's Window role, which shows because the box fills its
  // background.
  if (p.color(QPalette::Window) != qcolor(m.Sellstyle.color)) {
    p.setColor(QPalette::Window, qcolor(m.Sellstyle.color));
    sellstyle_->setPalette(p);
  }
  // The list is rebuilt only when the count or any item's text differs.
  bool same = templates_->count() == static_cast<int>(m.ListBox1.items.size());
  for (int i = 0; same && i < templates_->count(); ++i)
    same = templates_->item(i)->text() == qs(m.ListBox1.items[static_cast<std::size_t>(i)]);
  if (!same) {
    templates_->clear();
    for (const auto& item : m.ListBox1.items) templates_->addItem(qs(item));
  }
  // An item_index of -1 leaves no current row.
  if (templates_->currentRow() != m.ListBox1.item_index)
    templates_->setCurrentRow(m.ListBox1.item_index);
  if (m.Timer1.enabled && !timer_.isActive()) timer_.start(m.Timer1.interval_ms);
  if (!m.Timer1.enabled && timer_.isActive()) timer_.stop();
  // preview_version_ starts at -1, so the first refresh draws the preview unless the model's
  // version is also -1.
  if (preview_version_ != m.preview_version) show_preview();
  // Last, after the binder has set the description's text.
  write_selection();
}

void TForm2View::changeEvent(QEvent* event) {
  FormView::changeEvent(event);
  // FormActivate runs only when this window gains activation while the model shows it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && m.visible)
    handle([this] { m.FormActivate(); });
}

bool TForm2View::eventFilter(QObject* watched, QEvent* event) {
  // A picture-area event that picture_area_event handles is consumed here and goes no further.
  if ((watched == xipanel3_ || watched == image1_) && picture_area_event(watched, event))
    return true;
  switch (event->type()) {
    case QEvent::FocusIn:
      if (watched == image_) handle([this] { m.imageEnter(); });
      for (auto [w, state] : numeric_)
        if (w == watched) handle([state = state] { TForm2::numeric_enter(*state); });
      break;
    case QEvent::FocusOut: {
      // A message box or a menu taking the focus is not leaving the field.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      for (auto [w, exit] : exits_)
        if (w == watched) handle([this, exit = exit] { (m.*exit)(); });
      break;
    }
    case QEvent::MouseButtonRelease:
      if (watched == categorytext_ || watched == category_) handle([this] { m.categoryClick(); });
      break;
    case QEvent::KeyPress:
      if (watched == categorytext_ || watched == category_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
          handle([this] { m.categoryKeyPress('\r'); });
      }
      break;
    default:
      break;
  }
  // Every event not consumed above, handled or not, still passes through the base filter.
  return FormView::eventFilter(watched, event);
}
