#pragma once
// TForm9: the open listings window.
#include "app/form.h"
#include "util/controls.h"

class TForm9 : public Form {
 public:
  explicit TForm9(App& app);
};
