#pragma once
// The Qt view of TForm8, sold and bought listings: the deals grid, the filters, the note
// and contact, the message and print panels, the calendar for paid and sent dates.
#include <QCalendarWidget>
#include <QTableWidget>

#include "sales/tform8.h"
#include "ui/form_view.h"
#include "ui/grid_view.h"

class ProgressOverlay;
class SalesChartView;

class TForm8View : public FormView {
  Q_OBJECT
 public:
  TForm8View(TForm8& model, ViewHub& hub);
  ~TForm8View() override;
  void refresh() override;
  GridView* grid() { return grid_; }
  // The chart window, built when it first shows; null before.
  SalesChartView* chart() { return chart_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_menus();
  QWidget* build_top(QWidget* parent);
  QWidget* build_bottom(QWidget* parent);
  QFrame* build_messages(QWidget* parent);
  QFrame* build_printing(QWidget* parent);
  void wire_grid();
  void place(QWidget* panel, int above_middle);
  TForm8& m;
  GridView* grid_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QFrame* messages_ = nullptr;
  QFrame* printing_ = nullptr;
  QTableWidget* chooser_ = nullptr;
  QCalendarWidget* calendar_ = nullptr;
  QMenu* popup_ = nullptr;
  ProgressOverlay* progress_ = nullptr;
  SalesChartView* chart_ = nullptr;
};
