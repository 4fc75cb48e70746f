#pragma once
// The chart window of the sold and bought window: the deals per month or per week, their
// count stacked by state above and their sum below, drawn with Qt Charts from the figures
// the window model keeps.
#include <QWidget>
#include <string>

#include "ui/binder.h"

class TForm8;
class ViewHub;
class QChartView;
class QChart;
class QBarSet;
class QBarCategoryAxis;
class QCategoryAxis;
class QStackedBarSeries;
class QLabel;

class SalesChartView : public QWidget {
  Q_OBJECT
 public:
  SalesChartView(TForm8& model, ViewHub& hub, QWidget* parent);
  // Follows the model: shown or hidden, redrawn when its figures changed.
  void refresh();
  // The two charts as a PNG picture, at twice the screen's resolution.
  std::string picture_png();
  QChart* count_chart() const;
  QChart* sum_chart() const;
  QChartView* count_view() const { return count_view_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_series();
  void redraw();
  void show_selection();
  void connect_set(QBarSet* set);
  TForm8& m;
  ViewHub& hub_;
  Binder binder_;
  QWidget* charts_ = nullptr;
  QChartView* count_view_ = nullptr;
  QChartView* sum_view_ = nullptr;
  QLabel* figures_ = nullptr;
  QStackedBarSeries* states_ = nullptr;
  QBarSet* sum_set_ = nullptr;
  QBarCategoryAxis* count_x_ = nullptr;
  QBarCategoryAxis* sum_x_ = nullptr;
  QCategoryAxis* count_y_ = nullptr;
  QCategoryAxis* sum_y_ = nullptr;
  int drawn_revision_ = -1;
  int drawn_selected_ = -2;
};
