#pragma once
// The main window's progress panel: a framed box over the grid with the run's title, its
// bar and "Pysäytä", kept in the middle of the window while it shows.
#include <QFrame>

class Binder;
class TForm1;
class ViewHub;

class ProgressPanel : public QFrame {
  Q_OBJECT
 public:
  ProgressPanel(TForm1& m, ViewHub& hub, Binder& binder, QWidget* parent);
  // Centres the panel over its parent and raises it when shown.
  void place();
};
