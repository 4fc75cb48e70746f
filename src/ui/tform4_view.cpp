/*
 * Builds a picture browser window with two columns. The left column holds a places combo, a
 * clickable label, a folder tree over a QFileSystemModel and a file list. The right column holds
 * the action buttons, a three-column header, a fixed preview area and three tabs of colour, text
 * and logo settings. User input writes into the TForm4 model's state and calls its handlers
 * through handle. refresh copies the model back with signals blocked, using the shown_* caches so
 * that unchanged file lists, folders and images are not rebuilt.
 */
#include "ui/tform4_view.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/app.h"
#include "app/tform7.h"
#include "pictures/logo_page.h"
#include "ui/qt_text.h"
#include "ui/view_hub.h"

namespace {
// kind values outside 0..4 fall back to entry 0; for example, 7 gives "image-x-generic". A missing
// theme icon falls back to the generic image icon, then to the style's file icon.
QIcon file_icon(int kind) {
  static const char* names[] = {"image-x-generic", "image-jpeg", "image-bmp", "image-tiff",
                                "image-png"};
  const QIcon fallback =
      QIcon::fromTheme("image-x-generic", QApplication::style()->standardIcon(QStyle::SP_FileIcon));
  return QIcon::fromTheme(names[kind >= 0 && kind <= 4 ? kind : 0], fallback);
}

QIcon colour_swatch(Color c) {
  QPixmap p(16, 12);
  p.fill(qcolor(c));
  return QIcon(p);
}

// Drops one trailing slash but keeps a lone "/": "/home/u/" becomes "/home/u", and "/" stays "/"
// because its size is 1.
QString native_folder(const std::string& cp1252) {
  QString s = qs(cp1252);
  if (s.size() > 1 && s.endsWith('/')) s.chop(1);
  return s;
}
}  // namespace

TForm4View::TForm4View(TForm4& model, ViewHub& hub) : FormView(model, hub), m(model) {
  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->addWidget(build_left(), 0);

  auto* right = new QVBoxLayout;
  auto* buttons = new QHBoxLayout;
  // Each pair binds a push button to a Button state and calls the paired TForm4 member function on
  // click.
  for (auto [state, handler] :
       {std::pair<Button*, void (TForm4::*)()>{&m.Button1, &TForm4::Button1Click},
        {&m.Edellinen, &TForm4::EdellinenClick},
        {&m.Seuraava, &TForm4::SeuraavaClick},
        {&m.XiButton2, &TForm4::XiButton2Click}}) {
    auto* b = new QPushButton(central);
    binder.bind(b, *state);
    on_click(b, [this, handler] { (m.*handler)(); });
    buttons->addWidget(b);
  }
  buttons->addStretch();
  right->addLayout(buttons);

  // The model has no rows; only its three horizontal header texts are used. The section widths 165
  // + 120 + 115 add up to the fixed width of 400.
  header_model_ = new QStandardItemModel(0, 3, central);
  header_ = new QHeaderView(Qt::Horizontal, central);
  header_->setModel(header_model_);
  header_->setSectionResizeMode(QHeaderView::Fixed);
  header_->resizeSection(0, 165);
  header_->resizeSection(1, 120);
  header_->resizeSection(2, 115);
  header_->setFixedWidth(400);
  header_->setSectionsClickable(false);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QFont small = header_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  header_->setFont(small);
  // The height is the reduced font's line height plus 8 pixels of padding.
  header_->setFixedHeight(header_->fontMetrics().height() + 8);
  right->addWidget(header_);

  preview_column_ = new QWidget(central);
  // img1_ is a child placed by absolute geometry in refresh rather than by a layout, so this
  // column only reserves 400x300 pixels.
  preview_column_->setFixedSize(400, 300);
  img1_ = new QLabel(preview_column_);
  img1_->hide();
  right->addWidget(preview_column_);

  tabs_ = new QTabWidget(central);
  tabs_->addTab(build_colour_tab(), "");
  tabs_->addTab(build_text_tab(), "");
  tabs_->addTab(build_logo_tab(), "");
  binder.bind(tabs_, m.tnb);
  tabs_->setFixedWidth(400);
  right->addWidget(tabs_);
  right->addStretch();
  row->addLayout(right, 0);
  setCentralWidget(central);
  resize(880, 640);
}

QWidget* TForm4View::build_left() {
  auto* left = new QWidget(this);
  auto* col = new QVBoxLayout(left);
  col->setContentsMargins(0, 0, 0, 0);
  places_ = new QComboBox(left);
  fill_places();
  // activated fires only on a user choice, not when show_folder_in_tree sets the index.
  connect(places_, &QComboBox::activated, this, &TForm4View::place_chosen);
  col->addWidget(places_);

  l1_ = new QLabel(left);
  binder.bind(l1_, m.l1);
  l1_->setCursor(Qt::PointingHandCursor);
  // The event filter turns a click on this label into a reset of the tree to the current place.
  l1_->installEventFilter(this);
  l1_->setWordWrap(true);
  col->addWidget(l1_);

  folders_ = new QFileSystemModel(left);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folders_->setReadOnly(true);
  folders_->setRootPath("/");
  tree_ = new QTreeView(left);
  tree_->setModel(folders_);
  // Leaves only the name column visible.
  for (int c = 1; c < folders_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->setHeaderHidden(true);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged,
          [this](const QModelIndex& index) {
            // Selections made during a binder refresh, or an invalid index, must not reach the
            // model.
            if (binder.refreshing() || !index.isValid()) return;
            const std::string folder = cs_path(folders_->filePath(index));
            // shown_folder_ is stored with a trailing '/' before the model hears of it, so the
            // next refresh does not move the tree to the folder the user just picked.
            shown_folder_ = folder.back() == '/' ? folder : folder + "/";
            handle([this, folder] { m.swChange(folder); });
          });
  col->addWidget(tree_, 1);

  files_ = new QListWidget(left);
  files_->installEventFilter(this);
  connect(files_, &QListWidget::currentRowChanged, [this](int row) {
    // Ignores a row that already equals tw.item_index, so a row set from the model is not echoed
    // back as a change.
    if (binder.refreshing() || row == m.tw.item_index) return;
    handle([this, row] {
      m.tw.item_index = row;
      m.twChange();
    });
  });
  connect(files_, &QListWidget::itemDoubleClicked, [this] { handle([this] { m.twDblClick(); }); });
  col->addWidget(files_, 1);
  left->setMinimumWidth(300);
  // Needs tree_ and folders_ built above; the tree opens on the first place.
  place_chosen(0);
  return left;
}

// Adds the places in this order: home, the pictures folder (only if it exists and differs from
// home), ready volumes mounted under /media, /run/media or /mnt, and "/" last. Each item keeps its
// root path as item data, and "/" being last makes it the fallback in show_folder_in_tree.
void TForm4View::fill_places() {
  places_->addItem(QIcon::fromTheme("user-home"), "Koti", QDir::homePath());
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QDir(pictures).exists() && pictures != QDir::homePath())
    places_->addItem(QIcon::fromTheme("folder-pictures"), "Kuvat", pictures);
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    if (volume.isValid() && volume.isReady() &&
        (root.startsWith("/media/") || root.startsWith("/run/media/") || root.startsWith("/mnt/")))
      places_->addItem(QIcon::fromTheme("drive-removable-media"),
                       volume.displayName().isEmpty() ? root : volume.displayName(), root);
  }
  places_->addItem(QIcon::fromTheme("drive-harddisk"), "/", "/");
}

void TForm4View::place_chosen(int index) {
  const QString root = places_->itemData(index).toString();
  tree_->setRootIndex(folders_->index(root));
  tree_->collapseAll();
  tree_->scrollToTop();
}

void TForm4View::show_folder_in_tree() {
  const QString folder = native_folder(m.current_folder);
  // The place whose root holds the folder, the longest such root winning.
  int best = places_->count() - 1;
  int best_length = 0;
  // Example: for "/home/u/Pictures/a" with the roots "/home/u", "/home/u/Pictures" and "/", all
  // three match and the 16-character Pictures root wins. Adding "/" to the prefix keeps "/home/u2"
  // from matching "/home/u", and "/" itself matches any absolute folder with length 1.
  for (int i = 0; i < places_->count(); ++i) {
    const QString root = places_->itemData(i).toString();
    if ((folder == root || folder.startsWith(root.endsWith('/') ? root : root + "/")) &&
        root.size() > best_length) {
      best = i;
      best_length = static_cast<int>(root.size());
    }
  }
  // The tree is re-rooted only when the place changes, so its expansion survives moves within one
  // place.
  if (places_->currentIndex() != best) {
    places_->setCurrentIndex(best);
    tree_->setRootIndex(folders_->index(places_->itemData(best).toString()));
  }
  const QModelIndex index = folders_->index(folder);
  // The index is invalid when the file system model does not know the folder; the tree selection
  // then stays as it was.
  if (index.isValid()) {
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index);
  }
}

void TForm4View::line_edit(QLineEdit* w, Edit& e, std::function<void()> exit) {
  binder.bind(w, e);
  // editingFinished fires on Enter and on leaving the field.
  connect(w, &QLineEdit::editingFinished, [this, exit] {
    if (!binder.refreshing()) handle(exit);
  });
}

QSlider* TForm4View::slider(TrackBar& bar, std::function<void()> changed) {
  auto* s = new QSlider(Qt::Horizontal, this);
  s->setRange(bar.min, bar.max);
  s->setValue(bar.position);
  sliders_.emplace_back(s, &bar);
  // The position is written to the TrackBar before the callbacks, so changed and trackbar_released
  // see the new value. changed may be empty, as for the logo tab's tb2.
  connect(s, &QSlider::valueChanged, [this, s, &bar, changed](int v) {
    if (binder.refreshing()) return;
    bar.position = v;
    handle([this, s, changed] {
      if (changed) changed();
      // Dragging renders on release; keys and page clicks at once.
      if (!s->isSliderDown()) m.trackbar_released();
    });
  });
  // Completes a drag, whose intermediate values skipped trackbar_released.
  connect(s, &QSlider::sliderReleased, [this] { handle([this] { m.trackbar_released(); }); });
  return s;
}

QWidget* TForm4View::build_colour_tab() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  struct Row {
    const char* caption;
    TrackBar* bar;
    Edit* field;
    void (TForm4::*changed)();
    void (TForm4::*exit)();
  };
  const Row rows[] = {
      {"Kirkkaus:", &m.tkirkkaus, &m.Edit6, &TForm4::tkirkkausChange, &TForm4::Edit6Exit},
      {"Kontrasti:", &m.tkontrasti, &m.Edit7, &TForm4::tkontrastiChange, &TForm4::Edit7Exit},
      {"Valoisuus:", &m.tvaloisuus, &m.Edit8, &TForm4::tvaloisuusChange, &TForm4::Edit8Exit},
  };
  int r = 0;
  // Each row puts a caption, a slider and a 50-pixel field into grid columns 0, 1 and 2; the
  // button row then spans all three columns on the next row.
  for (const Row& row : rows) {
    grid->addWidget(new QLabel(qs(row.caption), page), r, 0);
    grid->addWidget(slider(*row.bar, [this, f = row.changed] { (m.*f)(); }), r, 1);
    auto* field = new QLineEdit(page);
    field->setFixedWidth(50);
    line_edit(field, *row.field, [this, f = row.exit] { (m.*f)(); });
    grid->addWidget(field, r, 2);
    ++r;
  }
  auto* buttons = new QHBoxLayout;
  for (auto [state, handler] :
       {std::pair<Button*, void (TForm4::*)()>{&m.XiButton1, &TForm4::XiButton1Click},
        {&m.Kierra1, &TForm4::Kierra1Click},
        {&m.Kierra2, &TForm4::Kierra2Click}}) {
    auto* b = new QPushButton(page);
    binder.bind(b, *state);
    on_click(b, [this, handler] { (m.*handler)(); });
    // The two turn buttons share their caption; the icons and tips tell them apart.
    if (state == &m.Kierra1) {
      b->setIcon(QIcon::fromTheme("object-rotate-right"));
      b->setToolTip(qs("My\xf6t\xe4p\xe4iv\xe4\xe4n"));
    } else if (state == &m.Kierra2) {
      b->setIcon(QIcon::fromTheme("object-rotate-left"));
      b->setToolTip(qs("Vastap\xe4iv\xe4\xe4n"));
    }
    buttons->addWidget(b);
  }
  grid->addLayout(buttons, r, 0, 1, 3);
  return page;
}

QWidget* TForm4View::build_text_tab() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  grid->addWidget(new QLabel("Teksti:", page), 0, 0);
  auto* text = new QLineEdit(page);
  text->setMaxLength(20);
  line_edit(text, m.kuvateksti, [this] { m.apply_text_fields(); });
  grid->addWidget(text, 0, 1, 1, 3);

  grid->addWidget(new QLabel("Fontti:", page), 1, 0);
  auto* font = new QLineEdit(page);
  font->setMaxLength(3);
  font->setFixedWidth(50);
  line_edit(font, m.kuvafontti, [this] { m.apply_text_fields(); });
  grid->addWidget(font, 1, 1);
  auto* colours = new QComboBox(page);
  binder.bind(colours, m.kuvatekstiv);
  // Lets the combo get its entries from the bound state before icons are added. The loop stops at
  // the shorter of the combo's count and logo_colours().
  binder.refresh();
  const auto& list = logo_colours();
  for (int i = 0; i < colours->count() && i < static_cast<int>(list.size()); ++i)
    colours->setItemIcon(i, colour_swatch(list[static_cast<std::size_t>(i)].colour));
  connect(colours, &QComboBox::activated, [this](int i) {
    // The last entry opens a colour dialog seeded with the stored custom colour. A cancelled
    // dialog returns an invalid colour, which leaves the custom colour unchanged, but
    // apply_text_fields still runs.
    if (i == static_cast<int>(logo_colours().size()) - 1) {
      Color& custom = hub.app().form7().logo_page.custom_colour;
      const QColor c = QColorDialog::getColor(qcolor(custom), this);
      if (c.isValid()) custom = rgb(c.red(), c.green(), c.blue());
    }
    handle([this] { m.apply_text_fields(); });
  });
  grid->addWidget(colours, 1, 2, 1, 2);

  grid->addWidget(new QLabel("Paikka X:", page), 2, 0);
  auto* x = new QLineEdit(page);
  x->setFixedWidth(60);
  line_edit(x, m.Edit3, [this] { m.apply_text_fields(); });
  grid->addWidget(x, 2, 1);
  grid->addWidget(new QLabel("Paikka Y:", page), 2, 2);
  auto* y = new QLineEdit(page);
  y->setFixedWidth(60);
  line_edit(y, m.Edit4, [this] { m.apply_text_fields(); });
  grid->addWidget(y, 2, 3);

  auto* position = new QComboBox(page);
  binder.bind(position, m.logonpaikka);
  connect(position, &QComboBox::activated, [this] { handle([this] { m.logonpaikkaChange(); }); });
  grid->addWidget(position, 3, 0, 1, 4);

  grid->addWidget(new QLabel(qs("L\xe4pin\xe4kyvyys:"), page), 4, 0);
  auto* bar_row = new QHBoxLayout;
  bar_row->addWidget(new QLabel("0%", page));
  bar_row->addWidget(slider(m.kuvatekstil, [this] { m.kuvatekstilChange(); }), 1);
  bar_row->addWidget(new QLabel("100%", page));
  grid->addLayout(bar_row, 4, 1, 1, 3);
  return page;
}

QWidget* TForm4View::build_logo_tab() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  auto* choose = new QPushButton(page);
  binder.bind(choose, m.Button3);
  on_click(choose, [this] { m.Button3Click(); });
  grid->addWidget(choose, 0, 0);
  auto* file = new QLineEdit(page);
  file->setReadOnly(true);
  binder.bind(file, m.Edit9);
  grid->addWidget(file, 0, 1, 1, 3);
  auto* clear = new QPushButton(page);
  binder.bind(clear, m.BitBtn1);
  on_click(clear, [this] { m.BitBtn1Click(); });
  grid->addWidget(clear, 0, 4);

  grid->addWidget(new QLabel("Leveys:", page), 1, 0);
  auto* w = new QLineEdit(page);
  w->setFixedWidth(60);
  line_edit(w, m.Edit10, [this] { m.Edit10Exit(); });
  grid->addWidget(w, 1, 1);
  grid->addWidget(new QLabel("X:", page), 1, 2);
  auto* x = new QLineEdit(page);
  x->setFixedWidth(60);
  line_edit(x, m.Edit11, [this] { m.Edit11Exit(); });
  grid->addWidget(x, 1, 3);
  grid->addWidget(new QLabel("Y:", page), 2, 2);
  auto* y = new QLineEdit(page);
  y->setFixedWidth(60);
  line_edit(y, m.Edit12, [this] { m.Edit12Exit(); });
  grid->addWidget(y, 2, 3);

  auto* position = new QComboBox(page);
  binder.bind(position, m.cb2);
  connect(position, &QComboBox::activated, [this] { handle([this] { m.cb2Change(); }); });
  grid->addWidget(position, 2, 0, 1, 2);
  grid->addWidget(new QLabel(qs("L\xe4pin\xe4kyvyys:"), page), 3, 0);
  // With no change callback, the slider only triggers trackbar_released.
  grid->addWidget(slider(m.tb2, nullptr), 3, 1, 1, 4);
  return page;
}

void TForm4View::showEvent(QShowEvent* event) {
  FormView::showEvent(event);
  // Focus on the file list lets the arrow and Enter keys reach eventFilter at once.
  files_->setFocus();
}

bool TForm4View::eventFilter(QObject* watched, QEvent* event) {
  if (watched == l1_ && event->type() == QEvent::MouseButtonRelease) {
    place_chosen(places_->currentIndex());
    return true;
  }
  if (watched == files_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Left and Right are consumed, so the list widget never sees them, and they step to the
    // previous or next picture instead.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      handle([this, key] { key == Qt::Key_Left ? m.EdellinenClick() : m.SeuraavaClick(); });
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      handle([this] { m.twDblClick(); });
      return true;
    }
  }
  // All other events go to the base filter.
  return FormView::eventFilter(watched, event);
}

void TForm4View::refresh() {
  FormView::refresh();
  // Override cursors stack in Qt, so one is pushed or popped only when busy_cursor changes,
  // keeping at most one level.
  if (m.busy_cursor != cursor_set_) {
    if (m.busy_cursor)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
    cursor_set_ = m.busy_cursor;
  }
  // Blocks currentRowChanged while the list is cleared or its row is set, so twChange is not
  // triggered by the model's own values.
  const QSignalBlocker block_files(files_);
  if (shown_items_ != m.tw.items) {
    shown_items_ = m.tw.items;
    files_->clear();
    for (const std::string& name : m.tw.items)
      files_->addItem(new QListWidgetItem(file_icon(picture_icon(name)), qs(name)));
  }
  if (files_->currentRow() != m.tw.item_index) files_->setCurrentRow(m.tw.item_index);
  if (shown_folder_ != m.current_folder) {
    shown_folder_ = m.current_folder;
    // Blocks currentChanged so that moving the tree does not call swChange.
    const QSignalBlocker block_tree(tree_->selectionModel());
    show_folder_in_tree();
  }
  // Only the tab bar is disabled; the current page stays usable.
  tabs_->tabBar()->setEnabled(m.tnb.enabled);
  for (auto [s, bar] : sliders_)
    if (s->value() != bar->position) {
      const QSignalBlocker block(s);
      s->setValue(bar->position);
    }
  for (int i = 0; i < 3; ++i)
    header_model_->setHeaderData(i, Qt::Horizontal, qs(m.He1[static_cast<std::size_t>(i)]));
  header_->setVisible(m.He1_visible);
  // The preview is rebuilt only when img1_version changes.
  if (shown_version_ != m.img1_version) {
    shown_version_ = m.img1_version;
    const Bitmap& b = m.img1;
    // The buffer must hold packed 3-byte BGR rows; a 200x100 image needs at least 60000 bytes.
    if (!b.empty() && b.pixels.size() >= static_cast<std::size_t>(b.width) * b.height * 3) {
      const QImage picture(b.pixels.data(), b.width, b.height, b.width * 3, QImage::Format_BGR888);
      // The QImage wraps the model's buffer without owning it, so copy() detaches the pixmap's
      // data from the Bitmap.
      img1_->setPixmap(QPixmap::fromImage(picture.copy()));
      img1_->setGeometry(m.img1_left, 0, b.width, b.height);
    }
  }
  img1_->setVisible(m.img1_visible && !m.img1.empty());
}
