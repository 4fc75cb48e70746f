/*
 * Declares TForm10's Qt window, holding the model reference, the grid (exposed through grid()) and
 * the progress overlay.
 */
#pragma once
// The Qt view of TForm10, feedback management.
#include "sales/tform10.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"

class ProgressOverlay;

class TForm10View : public FormView {
  Q_OBJECT
 public:
  TForm10View(TForm10& model, ViewHub& hub);
  ~TForm10View() override;
  void refresh() override;
  GridView* grid() { return grid_; }

 private:
  TForm10& m;
  GridView* grid_ = nullptr;
  ProgressOverlay* progress_ = nullptr;
};
