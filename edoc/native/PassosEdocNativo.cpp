/*
 * Keeps two process-wide bindings, the step object and the slip generator, in function-local
 * statics created on first use. Registering replaces the held value, and a null step object
 * becomes a plain base instance, so PassosEdocNativo can dereference it unconditionally.
 */
#include "edoc/native/PassosEdocNativo.h"

#include "platform/rtl/SysUtils.h"

namespace U_eDoc_Nativo {

namespace {

std::shared_ptr<IPassosEdocNativo>& Passos() {
  static std::shared_ptr<IPassosEdocNativo> p = std::make_shared<IPassosEdocNativo>();
  return p;
}

TGerarBoletos& Boletos() {
  static TGerarBoletos g;
  return g;
}

}  // namespace

void RegistrarPassosEdocNativo(std::shared_ptr<IPassosEdocNativo> aPassos) {
  Passos() = aPassos ? std::move(aPassos) : std::make_shared<IPassosEdocNativo>();
}

IPassosEdocNativo& PassosEdocNativo() { return *Passos(); }

void IPassosEdocNativo::previewAbastecimentoViagem(TF_eDoc_Nativo&, bool) {
  throw rtl::Exception("O relatório de abastecimento da viagem não está disponível nesta instalação.");
}

void RegistrarGeracaoBoletos(TGerarBoletos aGerar) { Boletos() = std::move(aGerar); }

bool GerarBoletos(const TPedidoBoletos& aPedido) {
  // Calling an empty std::function would throw std::bad_function_call, so the missing binding is
  // turned into a readable message first.
  if (!Boletos()) throw rtl::Exception("A geração de boletos não está disponível nesta instalação.");
  return Boletos()(aPedido);
}

}  // namespace U_eDoc_Nativo
