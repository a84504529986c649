#pragma once
// Shows a dialog modally under the user's script and frees it, also when the run fails.
#include <string>

#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace eventos_teste {

template <class F, class Prepara>
void RodaModal(const std::string& script, Prepara prepara) {
  auto driver = ui::ScriptedUiDriver::FromText(script);
  ui::ScopedUiDriver scoped(driver);
  auto* f = ui::Create<F>(ui::Application());
  try {
    prepara(*f);
    f->ShowModal();
  } catch (...) {
    f->Free();
    throw;
  }
  f->Free();
}

}  // namespace eventos_teste
