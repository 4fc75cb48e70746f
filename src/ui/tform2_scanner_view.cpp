// The listing editor's scan dialog: device, colour mode and resolution, progress, and a
// "Peruuta" that cancels a scan under way or closes the dialog.
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/qt_text.h"
#include "ui/tform2_view.h"

namespace {
// A dialog whose reject does not hide it but calls back, so the model decides whether rejecting
// cancels a running scan or closes the dialog.
class ScanDialog : public QDialog {
 public:
  ScanDialog(QWidget* parent, std::function<void()> on_close)
      : QDialog(parent), on_close_(std::move(on_close)) {}

 protected:
  // Esc and the window's close button cancel or close through the model.
  void reject() override { on_close_(); }

 private:
  // Called on every reject, from Esc or from the window's close button.
  std::function<void()> on_close_;
};
}  // namespace

// Creates the dialog as a child of the editor without showing it; whether it shows follows
// m.skannaus through the binder.
void TForm2View::build_scanner() {
  // Esc, the close button and the cancel button all end in peruutaskannausClick.
  auto* dialog = new ScanDialog(this, [this] { handle([this] { m.peruutaskannausClick(); }); });
  dialog->setObjectName("skannaus");
  // Blocks input only to the editor window, not the rest of the program.
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setMinimumWidth(420);
  auto* v = new QVBoxLayout(dialog);
  auto* form = new QFormLayout;
  auto* device = new QComboBox(dialog);
  binder.bind(device, m.skannerit);
  auto* mode = new QComboBox(dialog);
  binder.bind(mode, m.vari);
  auto* dpi = new QComboBox(dialog);
  binder.bind(dpi, m.tarkkuus);
  form->addRow(label(m.skannerit_label), device);
  form->addRow(label(m.vari_label), mode);
  form->addRow(label(m.tarkkuus_label), dpi);
  v->addLayout(form);
  auto* bar = new QProgressBar(dialog);
  binder.bind(bar, m.skannausprogress);
  v->addWidget(bar);
  auto* status = new QLabel(dialog);
  status->setWordWrap(true);
  binder.bind(status, m.skannaustila);
  v->addWidget(status);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* scan = new QPushButton(dialog);
  binder.bind(scan, m.skannaa);
  scan->setDefault(true);
  on_click(scan, [this] { m.skannaaClick(); });
  auto* cancel = new QPushButton(dialog);
  binder.bind(cancel, m.peruutaskannaus);
  on_click(cancel, [this] { m.peruutaskannausClick(); });
  buttons->addWidget(scan);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  // The cast selects the plain QWidget binding; it is bound after its children exist.
  binder.bind(static_cast<QWidget*>(dialog), m.skannaus);
  // The title is read from the caption once, at build time.
  dialog->setWindowTitle(qs(m.skannaus.caption));
}
