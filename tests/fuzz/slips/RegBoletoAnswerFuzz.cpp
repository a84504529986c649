// The slip registration service's answers, on any body: the inclusion readers and the print protocol
// give a value or an error that names the fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "slips/U_RegBoletoServicos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string texto(reinterpret_cast<const char*>(data), size);
  try {
    slips::ProtocoloImpressaoRegBoleto(texto);
  } catch (const rtl::Exception&) {
  }
  try {
    const nlohmann::json r = slips::LeRespostaRegBoleto(texto);
    const nlohmann::json& dados = slips::MembroRegBoleto(r, "_dados");
    for (auto leitor : {slips::StatusInclusaoRegBoleto, slips::IdIntegracaoSucessoRegBoleto,
                        slips::IdIntegracaoFalhaRegBoleto, slips::ErroInclusaoRegBoleto}) {
      try {
        leitor(dados);
      } catch (const rtl::Exception&) {
      }
    }
  } catch (const rtl::Exception&) {
  }
  return 0;
}
