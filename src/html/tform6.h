#pragma once
// TForm6: the description editor and preview.
#include "app/form.h"
#include "util/controls.h"

class TForm6 : public Form {
 public:
  explicit TForm6(App& app);
};
