#pragma once
// TForm9: the open listings window.
#include "app/form.h"
#include "util/controls.h"

class TForm9 : public Form {
 public:
  explicit TForm9(App& app);
  // Opens the website's signed-in state for the windows that read or post website pages;
  // true when a signed-in page shows afterwards.
  bool kirjaudu();

 protected:
  // Enables the main window again.
  void FormClose() override;
};
