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

[[noreturn]] void Indisponivel(const char* documento) {
  throw rtl::Exception(std::string("O envio e a resolução de ") + documento +
                       " ainda não estão disponíveis no Gerenciador e-Doc nativo desta instalação.");
}

}  // namespace

void IPassosEdocNativo::enviarEmailCTe(TF_eDoc_Nativo&, db::TQuery&, bool) { Indisponivel("e-mail de CT-e"); }
void IPassosEdocNativo::enviarEmailMDFe(TF_eDoc_Nativo&, db::TQuery&, bool) { Indisponivel("e-mail de MDF-e"); }

void RegistrarPassosEdocNativo(std::shared_ptr<IPassosEdocNativo> aPassos) {
  Passos() = aPassos ? std::move(aPassos) : std::make_shared<IPassosEdocNativo>();
}

IPassosEdocNativo& PassosEdocNativo() { return *Passos(); }

void RegistrarGeracaoBoletos(TGerarBoletos aGerar) { Boletos() = std::move(aGerar); }

bool GerarBoletos(const TPedidoBoletos& aPedido) {
  if (!Boletos()) throw rtl::Exception("A geração de boletos não está disponível nesta instalação.");
  return Boletos()(aPedido);
}

}  // namespace U_eDoc_Nativo
