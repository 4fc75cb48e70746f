#pragma once
// Wiring of the main window's open-time and start-time controls, and of "Luo uusi kohde".
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TForm1;
class ViewHub;

struct StartTimeWidgets {
  QGroupBox* mode;          // ilmoitustapa
  QComboBox* closing;       // Cb
  QLineEdit* hour;          // e1
  QLineEdit* minute;        // e2
  QLineEdit* interval;      // e3
  QLineEdit* days;          // baika
  QLineEdit* start_hour;    // e4
  QLineEdit* start_minute;  // e5
  QLabel* start_link;       // alkamisaikalinkki
  QPushButton* set;         // XiButton3
  QPushButton* cancel;      // XiButton5
};

void wire_start_time(TForm1& m, ViewHub& hub, const StartTimeWidgets& w);
