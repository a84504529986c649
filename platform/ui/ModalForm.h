#pragma once
// A form shown modally and then freed, also when showing it fails.
#include "platform/ui/Forms.h"

namespace ui {

template <class TForm>
TModalResult ShowModalAndFree(TForm* f) {
  TModalResult r = mrNone;
  try {
    r = f->ShowModal();
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
  return r;
}

}  // namespace ui
