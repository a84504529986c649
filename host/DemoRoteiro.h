#pragma once
// How the tour plays a manager's screen: the red lines of its log kept when it closes (the screen
// clears its log then), and the user's script played on it while the step opens it.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace host {

// Keeps in aFalhas the red lines of the screen's log when it closes.
template <class Tela>
void GuardarFalhas(Tela& f, std::vector<std::string>& aFalhas) {
  auto fechar = f.OnClose;
  f.OnClose = [&f, fechar, &aFalhas](ui::TComponent* quem, ui::TCloseAction& a) {
    for (const auto& l : f.RichProgresso->Lines())
      if (l.Color == ui::clRed && !l.Text.empty()) aFalhas.push_back(l.Text);
    fechar(quem, a);
  };
}

// The user waits for screen aTela, plays each line of aAcoes and closes it, while aEntrada opens
// it; raises when the script did not reach its end.
inline void TocarRoteiro(const std::string& aTela, const std::string& aAcoes, const std::function<void()>& aEntrada) {
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  usuario->Add("expect-form " + aTela);
  std::size_t inicio = 0;
  while (inicio < aAcoes.size()) {
    const std::size_t fim = aAcoes.find('\n', inicio);
    usuario->Add(aAcoes.substr(inicio, fim - inicio));
    inicio = fim == std::string::npos ? aAcoes.size() : fim + 1;
  }
  usuario->Add("close");
  ui::ScopedUiDriver scoped(usuario);
  aEntrada();
  if (!usuario->Finished()) throw std::runtime_error("o roteiro do gerenciador não chegou ao fim");
}

}  // namespace host
