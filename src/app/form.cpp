/*
 * Closes a window: FormCloseQuery may refuse; otherwise FormClose runs and the window hides.
 */
#include "app/form.h"

bool Form::Close() {
  if (!FormCloseQuery()) return false;
  FormClose();
  visible = false;
  return true;
}
