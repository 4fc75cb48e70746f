#pragma once
// The main window's progress panel over the queue: title, bar and stop button.
#include <QFrame>

class TForm1;
class Binder;
class ViewHub;

// Builds the panel as a child of the window; it follows the model through the binder.
QFrame* build_progress_panel(TForm1& m, ViewHub& hub, Binder& binder, QWidget* window);
// Keeps the shown panel centred in the window and above the other widgets.
void place_progress_panel(QFrame* panel, QWidget* window);
