#include "ui/qt_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

#include "app/dialog_suffix.h"
#include "ui/qt_text.h"

namespace {
// "Text files|*.txt|All|*.*" -> "Text files (*.txt);;All (*.*)"
QStringList qt_filters(const std::string& filter) {
  QStringList parts = qs(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + " (" + parts[i + 1].replace(';', ' ') + ")";
  return out;
}

QString start_path(const FileDialogRequest& r) {
  QString dir = qs(r.initial_dir);
  if (r.file_name.empty()) return dir;
  QString name = qs(r.file_name);
  if (name.startsWith('/') || dir.isEmpty()) return name;
  return dir.endsWith('/') ? dir + name : dir + "/" + name;
}

FileDialogAnswer run_file_dialog(QWidget* parent, const FileDialogRequest& r, bool save) {
  QFileDialog dialog(parent, qs(r.title), start_path(r));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The program asks its own overwrite question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  QStringList filters = qt_filters(r.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    int index = r.filter_index >= 1 && r.filter_index <= filters.size() ? r.filter_index - 1 : 0;
    dialog.selectNameFilter(filters[index]);
  }
  // A saved name gets the chosen filter's extension below; an open dialog looks for a typed
  // name with the default one.
  QString suffix = qs(r.default_ext);
  while (suffix.startsWith('*') || suffix.startsWith('.')) suffix.remove(0, 1);
  if (!save && !suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
  FileDialogAnswer a;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return a;
  a.accepted = true;
  a.file_name = cs_path(dialog.selectedFiles().first());
  a.filter_index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (a.filter_index < 1) a.filter_index = 1;
  if (save) a.file_name = with_dialog_suffix(a.file_name, r, a.filter_index);
  return a;
}
}  // namespace

QWidget* QtDialogs::parent() const {
  if (before_dialog) before_dialog();
  // Not simply the active window: between two dialogs there is none, and a dialog parented
  // to the disabled main window would bring that window over the one the user works in.
  if (owner)
    if (QWidget* w = owner()) return w;
  return QApplication::activeWindow();
}

DialogResult QtDialogs::message(const std::string& text, DialogButtons buttons) {
  QMessageBox box(parent());
  box.setWindowTitle("Vorkalo");
  box.setText(qs(text).replace("\r\n", "\n").replace('\r', '\n'));
  switch (buttons) {
    case DialogButtons::Ok:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case DialogButtons::YesNo:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    case DialogButtons::YesNoCancel:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
    case DialogButtons::OkCancel:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
  }
  // Finnish button texts.
  if (auto* b = box.button(QMessageBox::Yes)) b->setText("Kyll\u00e4");
  if (auto* b = box.button(QMessageBox::No)) b->setText("Ei");
  if (auto* b = box.button(QMessageBox::Cancel)) b->setText("Peruuta");
  switch (box.exec()) {
    case QMessageBox::Yes:
      return DialogResult::Yes;
    case QMessageBox::No:
      return DialogResult::No;
    case QMessageBox::Ok:
      return DialogResult::Ok;
    default:
      return buttons == DialogButtons::Ok ? DialogResult::Ok : DialogResult::Cancel;
  }
}

bool QtDialogs::input(const std::string& title, const std::string& prompt, std::string& value) {
  bool ok = false;
  QString answer =
      QInputDialog::getText(parent(), qs(title), qs(prompt), QLineEdit::Normal, qs(value), &ok);
  if (ok) value = cs(answer);
  return ok;
}

FileDialogAnswer QtDialogs::open_file(const FileDialogRequest& request) {
  return run_file_dialog(parent(), request, false);
}

std::vector<std::string> QtDialogs::open_files(const FileDialogRequest& request) {
  QFileDialog dialog(parent(), qs(request.title), start_path(request));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  const QStringList filters = qt_filters(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  std::vector<std::string> files;
  if (dialog.exec() != QDialog::Accepted) return files;
  for (const QString& f : dialog.selectedFiles()) files.push_back(cs_path(f));
  return files;
}

FileDialogAnswer QtDialogs::save_file(const FileDialogRequest& request) {
  return run_file_dialog(parent(), request, true);
}

std::string QtDialogs::choose_folder(const std::string& title, const std::string& start) {
  return cs_path(QFileDialog::getExistingDirectory(parent(), qs(title), qs(start)));
}

void QtDialogs::show_text(const std::string& caption, const std::string& heading,
                          const std::string& text) {
  QDialog dialog(parent());
  dialog.setWindowTitle(qs(caption));
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(qs(heading), &dialog);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  auto* view = new QPlainTextEdit(&dialog);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setPlainText(qs(text).replace("\r\n", "\n").replace('\r', '\n'));
  view->setAccessibleName(qs(caption));
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(QStringLiteral("Sulje"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(760, 480);
  // The newest lines are at the end.
  view->moveCursor(QTextCursor::End);
  dialog.exec();
}

void QtPump::run() {
  // The views follow the models at most 25 times a second: the eye sees no more, and a run
  // that pumps after every request would spend its time repainting what it just painted.
  if (refresh) {
    if (!since_.isValid() || since_.elapsed() >= 40) {
      since_.restart();
      pending_ = false;
      refresh();
    } else {
      pending_ = true;
    }
  }
  // Window messages run every few milliseconds at most: over a fast link a run pumps
  // thousands of times a second, and each turn of the event loop costs more than a request.
  if (events_.isValid() && events_.elapsed() < 4) return;
  events_.restart();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void QtPump::flush() {
  if (!pending_ || !refresh) return;
  pending_ = false;
  since_.restart();
  refresh();
}

void QtShell::open(const std::string& target) {
  if (!shell_target_allowed(target)) return;
  QString t = qs(target);
  QUrl url = t.contains("://") ? QUrl(t) : QUrl::fromLocalFile(t);
  QDesktopServices::openUrl(url);
}

bool QtShell::open_document(const std::string& path) {
  // False where the desktop names no program to open it with ("Unable to detect a launcher").
  return shell_target_allowed(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(qs(path)));
}

bool QtShell::start_program(const std::string& path) {
  return QProcess::startDetached(qs(path), {});
}

std::string QtClipboard::text() { return cs(QApplication::clipboard()->text()); }

void QtClipboard::set_text(const std::string& text) {
  QApplication::clipboard()->setText(qs(text));
}
