#pragma once
// For the start-up benchmark: when VORKALO_STARTUP_REPORT names a file, the time from
// VORKALO_STARTUP_T0 (nanoseconds of the real-time clock, taken by the caller just before
// it started the program) to the first paint of the main window is written there as
// "shown_ms N". Without the variable nothing is installed.
class QWidget;

void install_startup_report(QWidget* main_window);
