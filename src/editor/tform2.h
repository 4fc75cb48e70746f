#pragma once
// TForm2: the listing editor.
#include "app/form.h"
#include "util/controls.h"

class TForm2 : public Form {
 public:
  explicit TForm2(App& app);
};
