#pragma once
// The Qt view of TForm2, the listing editor.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

#include "editor/tform2.h"
#include "ui/form_view.h"

class ProgressOverlay;

class TForm2View : public FormView {
  Q_OBJECT
 public:
  TForm2View(TForm2& model, ViewHub& hub);
  void refresh() override;

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* edit(Edit& state, void (TForm2::*exit)() = nullptr, bool numeric = false);
  QCheckBox* check(CheckBox& state);
  QLabel* label(Label& state);
  QPushButton* button(Button& state, void (TForm2::*click)() = nullptr);
  QPlainTextEdit* memo(Memo& state);
  QWidget* build_fields();
  QWidget* build_pictures();
  QWidget* build_buttons();
  void build_menu();
  // The scanner's dialog (tform2_scanner_view.cpp).
  void build_scanner();
  // The model's caret and selection of the description (CR LF counted as two) from the
  // widget's, and back.
  void read_selection();
  void write_selection();

  TForm2& m;
  QGroupBox* sellstyle_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLineEdit* categorytext_ = nullptr;
  QLineEdit* category_ = nullptr;
  QLabel* paneeli_ = nullptr;
  ProgressOverlay* lahetys_ = nullptr;  // a picture host run
  QLabel* xipanel3_ = nullptr;
  QLabel* image1_ = nullptr;
  QLineEdit* image_ = nullptr;
  int preview_version_ = -1;
  // The model's preview picture into Image1, placed as the model placed it.
  void show_preview();
  // Picture area: files dropped from a file manager, clicks on the preview.
  bool picture_area_event(QObject* watched, QEvent* event);
  QListWidget* templates_ = nullptr;
  QMenu* popup_ = nullptr;
  QTimer timer_;
  std::vector<std::pair<QObject*, void (TForm2::*)()>> exits_;
  std::vector<std::pair<QObject*, Edit*>> numeric_;
};
