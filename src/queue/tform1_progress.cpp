// The main window's progress panel, shown over the grid during long runs.
#include "app/app.h"
#include "queue/tform1.h"

void TForm1::naytapaneeli1(const std::string& title, int maximum, bool stop_enabled) {
  prog.min = 0;
  prog.max = maximum;
  prog.position = 0;
  progressstop.enabled = stop_enabled;
  progressstop.caption = "Pys\xe4yt\xe4";
  progresstitle.caption = title;
  progress.visible = true;  // the view centres it over the window
}

void TForm1::piilotapaneeli() {
  progress.visible = false;
  progressstop.enabled = true;
  prog.position = 0;
}

void TForm1::progressstopClick() {
  prog.position = 0;
  app().stop_flag = true;
}
