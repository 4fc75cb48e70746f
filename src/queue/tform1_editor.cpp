// "Luo uusi kohde": the listing editor for new listings.
#include "app/app.h"
#include "editor/tform2.h"
#include "queue/tform1.h"

// "Luo uusi kohde"
void TForm1::XiButton1Click() {
  App& a = app();
  a.stop_flag = false;
  // No queue row is being edited (closed and open listings come with their windows).
  edited_queue_row = 0;
  TForm2& editor = a.form2();
  editor.set_new_listing_mode();
  editor.tyhjenna_lomake_kokonaan();
  enabled = false;
  editor.Show();
  editor.FormActivate();
  editor.load_default_template();
}
