#pragma once
// The main window's small busy panel of the version check and the update: text and
// "Peruuta". Placed like the progress panel (place_progress_panel).
#include <QFrame>

class TForm1;
class Binder;
class ViewHub;

QFrame* build_busy_panel(TForm1& m, ViewHub& hub, Binder& binder, QWidget* window);
