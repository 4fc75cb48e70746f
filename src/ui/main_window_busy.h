#pragma once
// The main window's small busy panel of the version check and the update: text and
// "Peruuta".
#include <QFrame>

class TForm1;
class Binder;
class ViewHub;

QFrame* build_busy_panel(TForm1& m, ViewHub& hub, Binder& binder, QWidget* window);
// Keeps the shown panel centred in the window and above the other widgets.
void place_busy_panel(QFrame* panel, QWidget* window);
