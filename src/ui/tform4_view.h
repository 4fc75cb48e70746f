/*
 * Declares the view with Qt-parented widget pointers built in the constructor. The sliders_ pairs
 * and the shown_* caches let refresh write only the values that differ from the model.
 */
#pragma once
// The Qt view of TForm4: folder tree, file list, the processed preview and three tabs.
#include <QComboBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>

#include "pictures/tform4.h"
#include "ui/form_view.h"

class TForm4View : public FormView {
  Q_OBJECT
 public:
  TForm4View(TForm4& model, ViewHub& hub);
  void refresh() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* build_left();
  QWidget* build_colour_tab();
  QWidget* build_text_tab();
  QWidget* build_logo_tab();
  QSlider* slider(TrackBar& bar, std::function<void()> changed);
  void line_edit(QLineEdit* w, Edit& e, std::function<void()> exit);
  void fill_places();
  void place_chosen(int index);
  void show_folder_in_tree();

  TForm4& m;
  QComboBox* places_ = nullptr;
  QFileSystemModel* folders_ = nullptr;
  QTreeView* tree_ = nullptr;
  QLabel* l1_ = nullptr;
  QListWidget* files_ = nullptr;
  QStandardItemModel* header_model_ = nullptr;
  QHeaderView* header_ = nullptr;
  QWidget* preview_column_ = nullptr;
  QLabel* img1_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  std::vector<std::pair<QSlider*, TrackBar*>> sliders_;
  // Copy of the last shown tw.items, compared against the model to skip rebuilding the file list.
  std::vector<std::string> shown_items_;
  std::string shown_folder_;
  // Starts at -1, so the first refresh loads the image unless the model's version is also -1.
  int shown_version_ = -1;
  // Records whether a wait cursor is currently pushed.
  bool cursor_set_ = false;
};
