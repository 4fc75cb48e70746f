#pragma once
// TForm3: the category chooser.
#include "app/form.h"
#include "util/controls.h"

class TForm3 : public Form {
 public:
  explicit TForm3(App& app);
};
