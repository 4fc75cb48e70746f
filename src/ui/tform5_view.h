#pragma once
// The Qt view of TForm5.
#include <QElapsedTimer>
#include <QMenu>

#include "listings/tform5.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"

class TForm5View : public FormView {
  Q_OBJECT
 public:
  TForm5View(TForm5& model, ViewHub& hub);
  ~TForm5View() override;
  void refresh() override;

 private:
  QWidget* build_top_panel();
  QWidget* build_bottom_panel();
  QWidget* build_price_panel(QWidget* parent);
  // The relisting controls (tform5_timing_view.cpp).
  QWidget* build_timing_panel(QWidget* parent);
  QWidget* build_start_panel(QWidget* parent);
  void place_start_panel();
  void wire_grid();
  void build_popup();

  TForm5& m;
  GridView* grid_ = nullptr;
  QWidget* price_panel_ = nullptr;
  QWidget* start_panel_ = nullptr;
  QLabel* progress_title_ = nullptr;
  QMenu* popup_ = nullptr;
  bool cursor_overridden_ = false;
  // While a run fills the grid, it is repainted a few times a second, not once per row.
  QElapsedTimer last_grid_refresh_;
};
