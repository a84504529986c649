/*
 * Holds one builder function for the whole process; gerarTx2NFe calls it and then checks that the
 * record really received text.
 */
#include "edoc/native/GeradorTx2NFe.h"

#include <string>

#include "platform/rtl/SysUtils.h"

namespace U_eDoc_Nativo {
namespace {

// A function-local static is built at first use, so a registration made during program start
// already finds it.
TGeradorTx2NFe& Gerador() {
  static TGeradorTx2NFe g;
  return g;
}

}  // namespace

void RegistrarGeradorTx2NFe(TGeradorTx2NFe aGerador) { Gerador() = std::move(aGerador); }

bool GeradorTx2NFeRegistrado() { return static_cast<bool>(Gerador()); }

void gerarTx2NFe(Edoc::TNFe& nfe) {
  if (!Gerador()) throw rtl::Exception("Gerador do TX2 da NFe não disponível nesta instalação.");
  Gerador()(nfe);
  if (!nfe.NFe || nfe.NFe->Count() == 0)
    throw rtl::Exception("O TX2 da NFe " + std::to_string(nfe.id_nota) + " não foi gerado.");
}

}  // namespace U_eDoc_Nativo
