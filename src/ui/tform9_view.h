#pragma once
// The Qt view of TForm9, open listings: the fetch controls, the listings grid, the change
// commands, the save panel with its column chooser and the progress panel.
#include <QElapsedTimer>
#include <QTableWidget>

#include "listings/tform9.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"

class ProgressOverlay;

class TForm9View : public FormView {
  Q_OBJECT
 public:
  TForm9View(TForm9& model, ViewHub& hub);
  ~TForm9View() override;
  void refresh() override;
  GridView* grid() { return grid_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_menus();
  QWidget* build_top(QWidget* parent);
  QWidget* build_bottom(QWidget* parent);
  QFrame* build_save_panel(QWidget* parent);
  void wire_grid();

  TForm9& m;
  GridView* grid_ = nullptr;
  QFrame* save_panel_ = nullptr;
  QTableWidget* chooser_ = nullptr;
  ProgressOverlay* progress_ = nullptr;
  bool cursor_overridden_ = false;
  // While a run fills the grid, it is repainted a few times a second, not once per row.
  QElapsedTimer last_grid_refresh_;
};
