// The main window's progress panel, shown by the long runs.
#include "app/app.h"
#include "queue/tform1.h"

Panel TForm1::hidden_panel() {
  Panel p;
  p.visible = false;
  return p;
}

// The bar runs from 0 to maximum; stop_enabled decides whether the stop button can end the run.
void TForm1::naytapaneeli1(const std::string& title, int maximum, bool stop_enabled) {
  prog.min = 0;
  prog.max = maximum;
  prog.position = 0;
  progressstop.enabled = stop_enabled;
  progresstitle.caption = title;
  progress.visible = true;
}

void TForm1::piilotapaneeli() {
  progress.visible = false;
  progressstop.enabled = true;
  prog.position = 0;
}

// Only raises app().stop_flag; loops that pump events, such as the picture copying, see it and
// stop.
void TForm1::progressstopClick() {
  prog.position = 0;
  app().stop_flag = true;
}
