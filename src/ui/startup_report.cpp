/*
 * Measures the program's start-up when two environment variables ask for it: the report file's
 * path and the start time in nanoseconds since the system clock's epoch. At the main window's
 * first paint it writes the wall time elapsed since that start and the process's CPU time so far,
 * both in milliseconds, then removes itself.
 */
#include "ui/startup_report.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {
class FirstPaint : public QObject {
 public:
  FirstPaint(std::string file, long long t0_ns) : file_(std::move(file)), t0_ns_(t0_ns) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const long long now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
      if (FILE* f = std::fopen(file_.c_str(), "w")) {
        // CPU time of all threads so far: the start-up's cost apart from the machine's load.
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(
            f, "shown_ms %.1f\ncpu_ms %.1f\n", static_cast<double>(now_ns - t0_ns_) / 1e6,
            static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6);
        std::fclose(f);
      }
      // Only the first paint is reported; the filter then detaches and deletes itself.
      watched->removeEventFilter(this);
      deleteLater();
    }
    // False lets the paint go on to the window.
    return false;
  }

 private:
  std::string file_;
  long long t0_ns_;
};
}  // namespace

void install_startup_report(QWidget* main_window) {
  const char* file = std::getenv("VORKALO_STARTUP_REPORT");
  const char* t0 = std::getenv("VORKALO_STARTUP_T0");
  // Nothing is installed without a non-empty file name, a start time and a window.
  if (!file || !*file || !t0 || !main_window) return;
  main_window->installEventFilter(new FirstPaint(file, std::atoll(t0)));
}
