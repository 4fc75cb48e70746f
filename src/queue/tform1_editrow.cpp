// "Muokkaa kohdetta": a queue row into the listing editor.
#include "app/app.h"
#include "editor/tform2.h"
#include "queue/tform1.h"

void TForm1::XiButton2Click() {
  if (!current_row_has_title()) return;
  App& a = app();
  a.stop_flag = false;
  TForm2& editor = a.form2();
  editor.caption = "Kohteen muokkaus";
  enabled = false;
  editor.Show();
}
