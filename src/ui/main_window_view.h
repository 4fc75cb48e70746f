#pragma once
// The Qt view of TForm1, the main window: menus, top panel, the queue grid, bottom panel.
#include "queue/tform1.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"

class ProgressPanel;

class MainWindowView : public FormView {
  Q_OBJECT
 public:
  MainWindowView(TForm1& model, ViewHub& hub);
  ~MainWindowView() override;
  void refresh() override;
  GridView* grid() { return grid_; }

 private:
  void build_menus();
  void build_popup();
  void wire_grid();
  QWidget* build_top_panel();
  QWidget* build_bottom_panel();
  TForm1& m;
  GridView* grid_ = nullptr;
  QMenu* popup_ = nullptr;
  ProgressPanel* progress_ = nullptr;
  QFrame* busy_ = nullptr;
};
