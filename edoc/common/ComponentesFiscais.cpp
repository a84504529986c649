/*
 * Keeps one replaceable maker function per fiscal document family and calls it for each new
 * component, turning a missing maker or a null result into an exception.
 */
#include "edoc/common/ComponentesFiscais.h"

#include "platform/rtl/SysUtils.h"

namespace Edoc {
namespace {

// One static per maker type, built on first use, so a registration made during static
// initialisation finds it ready. Access is not locked.
template <class F>
F& Fabrica() {
  static F f;
  return f;
}

template <class T, class F>
std::unique_ptr<T> Novo(const char* tipo) {
  auto& f = Fabrica<F>();
  // An empty std::function would otherwise throw std::bad_function_call, without naming the
  // component.
  if (!f) throw rtl::Exception(std::string("Componente ") + tipo + " não disponível nesta instalação.");
  auto c = f();
  if (!c) throw rtl::Exception(std::string("Não foi possível criar o componente ") + tipo + ".");
  return c;
}

}  // namespace

void OperacaoIndisponivel(const char* aComponente, const char* aOperacao) {
  throw rtl::Exception(std::string("O componente ") + aComponente + " desta instalação não oferece a operação " +
                       aOperacao + ".");
}

// Registering again replaces the earlier maker; components already handed out are unaffected.
void RegistrarComponenteNFe(TCriarNFe aCriar) { Fabrica<TCriarNFe>() = std::move(aCriar); }
void RegistrarComponenteCTe(TCriarCTe aCriar) { Fabrica<TCriarCTe>() = std::move(aCriar); }
void RegistrarComponenteMDFe(TCriarMDFe aCriar) { Fabrica<TCriarMDFe>() = std::move(aCriar); }
void RegistrarComponenteNFCe(TCriarNFCe aCriar) { Fabrica<TCriarNFCe>() = std::move(aCriar); }

std::unique_ptr<IvizNFe> NovoComponenteNFe() { return Novo<IvizNFe, TCriarNFe>("NF-e"); }
std::unique_ptr<IvizCTe> NovoComponenteCTe() { return Novo<IvizCTe, TCriarCTe>("CT-e"); }
std::unique_ptr<IvizMDFe> NovoComponenteMDFe() { return Novo<IvizMDFe, TCriarMDFe>("MDF-e"); }
std::unique_ptr<IvizNFCe> NovoComponenteNFCe() { return Novo<IvizNFCe, TCriarNFCe>("NFC-e"); }

}  // namespace Edoc
