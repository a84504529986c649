#pragma once
// Creates a dialog, lets `abre` fill and show it under the user's script, and frees it, also when
// the run fails.
#include <string>

#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace eventos_teste {

template <class F, class Abre>
void RodaModal(const std::string& script, Abre abre) {
  auto driver = ui::ScriptedUiDriver::FromText(script);
  ui::ScopedUiDriver scoped(driver);
  auto* f = ui::Create<F>(ui::Application());
  try {
    abre(*f);
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
}

}  // namespace eventos_teste
