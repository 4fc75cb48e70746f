/*
 * Builds the TForm7 settings window as five tab pages of widgets bound to model fields through the
 * binder. Edits, clicks and list changes are forwarded to model handlers, mostly through handle.
 * Every page ends with an OK button bound to its own Button state, but all of them call m.OKClick.
 * The counter page's colour swatch is a push button: a colour dialog writes the choice into
 * m.ColorBox3.selected, and refresh repaints the swatch background from that value. Tab and combo
 * changes reach the model only when the user makes them, not while the binder is refreshing.
 */
#include "ui/tform7_view.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/qt_text.h"

namespace {
// A label that runs a handler when clicked (the link labels of the window).
class LinkLabel : public QLabel {
 public:
  // clicked_ may be empty; the release handler checks it before calling.
  LinkLabel(QWidget* parent, std::function<void()> clicked)
      : QLabel(parent), clicked_(std::move(clicked)) {
    setCursor(Qt::PointingHandCursor);
    setStyleSheet("color: blue; text-decoration: underline;");
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Only a left-button release runs the handler; other buttons and an empty handler do nothing.
    if (e->button() == Qt::LeftButton && clicked_) clicked_();
  }

 private:
  std::function<void()> clicked_;
};

// Color keeps red in the low byte, green in the next and blue in the third. For example, 0x336699
// gives red 0x99, green 0x66 and blue 0x33.
QColor to_qcolor(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The reverse of to_qcolor, building a Color from the three channels through rgb.
Color from_qcolor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }
}  // namespace

TForm7View::TForm7View(TForm7& model, ViewHub& hub) : FormView(model, hub), m(model) {
  tabs_ = new QTabWidget(this);
  // Pages are created without a parent; addTab reparents each into the tab widget. Their tab
  // titles are left empty here.
  tabs_->addTab(general_page(), "");
  tabs_->addTab(user_page(), "");
  tabs_->addTab(counter_page(), "");
  tabs_->addTab(pictures_page(), "");
  tabs_->addTab(logo_page(), "");
  binder.bind(tabs_, m.PageControl1);
  connect(tabs_, &QTabWidget::currentChanged, [this] {
    // The binder's refresh also changes the current tab and fires currentChanged. Without the
    // refreshing() check, the model would get a change call for its own update.
    if (!binder.refreshing()) handle([this] { m.PageControl1Change(); });
  });
  setCentralWidget(tabs_);
  // Only a close box.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The window opens at the maximum size and can only be shrunk down to the minimum.
  setMinimumSize(TForm7::min_width, TForm7::min_height);
  setMaximumSize(TForm7::max_width, TForm7::max_height);
  resize(TForm7::max_width, TForm7::max_height);
  close_on_escape();
}

// Every page uses this for its OK button. The Button state differs per page, but the click always
// runs m.OKClick.
QPushButton* TForm7View::ok_button(QWidget* parent, Button& state) {
  auto* b = new QPushButton(parent);
  binder.bind(b, state);
  on_click(b, [this] { m.OKClick(); });
  return b;
}

QWidget* TForm7View::general_page() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  // Two plain checkboxes at the top of the page, bound in this order.
  for (CheckBox* c : {&m.updates, &m.tuvoraaika}) {
    auto* w = new QCheckBox(page);
    binder.bind(w, *c);
    v->addWidget(w);
  }
  auto* folder_label = new QLabel(page);
  binder.bind(folder_label, m.Edit1_label);
  v->addWidget(folder_label);
  auto* folder_row = new QHBoxLayout;
  auto* folder = new QLineEdit(page);
  binder.bind(folder, m.Edit1);
  auto* open = new QPushButton(page);
  binder.bind(open, m.XiButton1);
  on_click(open, [this] { m.XiButton1Click(); });
  folder_row->addWidget(folder, 1);
  folder_row->addWidget(open);
  v->addLayout(folder_row);
  auto* cache_row = new QHBoxLayout;
  auto* cache = new QCheckBox(page);
  binder.bind(cache, m.usecache);
  auto* empty = new QPushButton(page);
  binder.bind(empty, m.XiButton7);
  on_click(empty, [this] { m.XiButton7Click(); });
  cache_row->addWidget(cache, 1);
  cache_row->addWidget(empty);
  v->addLayout(cache_row);
  auto* winhttp = new QCheckBox(page);
  binder.bind(winhttp, m.winhttp);
  v->addWidget(winhttp);
  v->addStretch();
  // The stretch above keeps the OK button at the bottom right however tall the page is.
  v->addWidget(ok_button(page, m.XiButton2), 0, Qt::AlignRight);
  return page;
}

QWidget* TForm7View::user_page() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* type = new QGroupBox(page);
  // The group box owns this layout, so no pointer is kept.
  new QHBoxLayout(type);  // the three account types side by side
  binder.bind(type, m.usertype);
  v->addWidget(type);
  for (CheckBox* c : {&m.Tunnistautunut, &m.tuvoraplus}) {
    auto* w = new QCheckBox(page);
    binder.bind(w, *c);
    v->addWidget(w);
  }
  v->addStretch();
  v->addWidget(ok_button(page, m.XiButton6), 0, Qt::AlignRight);
  return page;
}

QWidget* TForm7View::counter_page() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* colour_row = new QHBoxLayout;
  auto* colour_label = new QLabel(page);
  binder.bind(colour_label, m.ColorBox3_label);
  colour_ = new QPushButton(page);
  // The fixed width keeps the swatch from stretching across the row.
  colour_->setFixedWidth(80);
  binder.bind_state(colour_, m.ColorBox3);
  connect(colour_, &QPushButton::clicked, [this] {
    // The dialog opens on the current model colour. A cancelled dialog returns an invalid QColor,
    // so nothing is written.
    QColor c = QColorDialog::getColor(to_qcolor(m.ColorBox3.selected), this);
    // The chosen colour is captured by value because the handler may run after this lambda's local
    // goes away.
    if (c.isValid()) handle([this, c] { m.ColorBox3.selected = from_qcolor(c); });
  });
  colour_row->addWidget(colour_label);
  colour_row->addWidget(colour_);
  colour_row->addStretch();
  v->addLayout(colour_row);
  auto* type = new QGroupBox(page);
  binder.bind(type, m.rg);
  v->addWidget(type);
  auto* address_label = new QLabel(page);
  binder.bind(address_label, m.serveri_label);
  auto* note = new QLabel(page);
  binder.bind(note, m.serveri_note);
  auto* address = new QLineEdit(page);
  binder.bind(address, m.serveri);
  v->addWidget(address_label);
  v->addWidget(address);
  v->addWidget(note);
  v->addStretch();
  v->addWidget(ok_button(page, m.XiButton3), 0, Qt::AlignRight);
  return page;
}

QWidget* TForm7View::pictures_page() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  auto* max_label = new QLabel(page);
  binder.bind(max_label, m.Edit4_label);
  auto* width = new QLineEdit(page);
  binder.bind(width, m.Edit4);
  // editingFinished fires on Enter or when focus leaves the field, so Edit4Exit runs whichever way
  // the user finishes.
  connect(width, &QLineEdit::editingFinished, [this] { handle([this] { m.Edit4Exit(); }); });
  auto* x = new QLabel(page);
  binder.bind(x, m.Edit5_label);
  auto* height = new QLineEdit(page);
  binder.bind(height, m.Edit5);
  connect(height, &QLineEdit::editingFinished, [this] { handle([this] { m.Edit5Exit(); }); });
  auto* size_row = new QHBoxLayout;
  size_row->addWidget(max_label);
  size_row->addWidget(width);
  size_row->addWidget(x);
  size_row->addWidget(height);
  auto* tags_label = new QLabel(page);
  binder.bind(tags_label, m.tagit_label);
  auto* tags = new QComboBox(page);
  binder.bind(tags, m.tagit);
  size_row->addSpacing(12);
  size_row->addWidget(tags_label);
  size_row->addWidget(tags);
  // The size row spans both grid columns at the top of the page.
  g->addLayout(size_row, 0, 0, 1, 2);

  auto* own_label = new QLabel(page);
  binder.bind(own_label, m.omapalvelin_label);
  auto* own = new QLineEdit(page);
  binder.bind(own, m.omapalvelin);
  connect(own, &QLineEdit::editingFinished, [this] { handle([this] { m.omapalvelinExit(); }); });
  // The link label forwards its click through handle to the model's Label36Click.
  auto* instructions = new LinkLabel(page, [this] { handle([this] { m.Label36Click(); }); });
  binder.bind(instructions, m.Label36);
  g->addWidget(own_label, 1, 0);
  g->addWidget(own, 1, 1);
  g->addWidget(instructions, 2, 1);

  auto* host = new LinkLabel(page, [this] { handle([this] { m.Label37Click(); }); });
  binder.bind(host, m.Label37);
  g->addWidget(host, 3, 0, 1, 2);
  auto* user_label = new QLabel(page);
  binder.bind(user_label, m.hktunnus_label);
  auto* user = new QLineEdit(page);
  binder.bind(user, m.hktunnus);
  auto* password_label = new QLabel(page);
  binder.bind(password_label, m.hksalasana_label);
  auto* password = new QLineEdit(page);
  // The password field hides typed characters; the value still binds to m.hksalasana as plain
  // text.
  password->setEchoMode(QLineEdit::Password);
  binder.bind(password, m.hksalasana);
  g->addWidget(user_label, 4, 0);
  g->addWidget(user, 4, 1);
  g->addWidget(password_label, 5, 0);
  g->addWidget(password, 5, 1);
  auto* save = new QCheckBox(page);
  binder.bind(save, m.hkts);
  auto* new_window = new QCheckBox(page);
  binder.bind(new_window, m.aui);
  auto* checks = new QHBoxLayout;
  checks->addWidget(save);
  checks->addWidget(new_window);
  checks->addStretch();
  checks->addWidget(ok_button(page, m.XiButton4));
  // Empty row 6 takes all spare height, pushing the checkbox and OK row to the bottom.
  g->setRowStretch(6, 1);
  g->addLayout(checks, 7, 0, 1, 2);
  return page;
}

QWidget* TForm7View::logo_page() {
  // The logo page's fields live in the m.logo_page sub-object. The handlers reach them through
  // m.logo_page, since they capture only this.
  LogoPage& p = m.logo_page;
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  // Creates a bound label that addRow can place directly.
  auto label = [this, page](Label& state) {
    auto* l = new QLabel(page);
    binder.bind(l, state);
    return l;
  };
  auto* text = new QLineEdit(page);
  binder.bind(text, p.kuvateksti);
  connect(text, &QLineEdit::editingFinished,
          [this] { handle([this] { m.logo_page.kuvatekstiExit(); }); });
  form->addRow(label(p.Label_teksti), text);
  auto* font = new QLineEdit(page);
  binder.bind(font, p.kuvafontti);
  connect(font, &QLineEdit::editingFinished,
          [this] { handle([this] { m.logo_page.kuvafonttiExit(); }); });
  form->addRow(label(p.Label_fontti), font);
  auto* transparency = new QLineEdit(page);
  binder.bind(transparency, p.kuvatekstil);
  connect(transparency, &QLineEdit::editingFinished,
          [this] { handle([this] { m.logo_page.kuvatekstilExit(); }); });
  auto* transparency_row = new QHBoxLayout;
  transparency_row->addWidget(transparency);
  transparency_row->addWidget(label(p.Label_prosentti));
  form->addRow(label(p.Label_lapinakyvyys), transparency_row);
  auto* colour = new QComboBox(page);
  binder.bind(colour, p.kuvatekstiv);
  // Filling or selecting the combo during a binder refresh also emits currentIndexChanged, hence
  // the refreshing() check.
  connect(colour, &QComboBox::currentIndexChanged, [this] {
    if (!binder.refreshing()) handle([this] { m.logo_page.kuvatekstivChange(); });
  });
  auto* position = new QComboBox(page);
  binder.bind(position, p.logonpaikka);
  connect(position, &QComboBox::currentIndexChanged, [this] {
    if (!binder.refreshing()) handle([this] { m.logo_page.logonpaikkaChange(); });
  });
  auto* lists = new QHBoxLayout;
  lists->addWidget(colour);
  lists->addWidget(position);
  form->addRow(lists);
  auto* add = new QCheckBox(page);
  binder.bind(add, p.lisaalogo);
  auto* last = new QHBoxLayout;
  last->addWidget(add);
  last->addStretch();
  last->addWidget(ok_button(page, p.XiButton5));
  form->addRow(last);
  return page;
}

void TForm7View::refresh() {
  FormView::refresh();
  // For example, selected 0x0000FF gives QColor(255,0,0) and the style "background-color:
  // #ff0000;".
  const QColor c = to_qcolor(m.ColorBox3.selected);
  const QString style = QString("background-color: %1;").arg(c.name());
  // The style sheet is reapplied only when the text changes, so an unchanged colour does not
  // restyle the button on every refresh.
  if (colour_->styleSheet() != style) colour_->setStyleSheet(style);
}
