/*
 * Keeps one replaceable log receiver and passes lines to it, answering false when none is set.
 */
#include "frame/LogGerenciador.h"

namespace LogGerenciador {

namespace {
Destino& Atual() {
  static Destino destino;
  return destino;
}
}  // namespace

void Registra(Destino destino) { Atual() = std::move(destino); }

bool Envia(const std::string& texto, ui::TColor cor) { return Atual() && Atual()(texto, cor); }

}  // namespace LogGerenciador
