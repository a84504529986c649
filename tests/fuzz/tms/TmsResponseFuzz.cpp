// Reads arbitrary text as result contracts of the cargo and document port types: a bad answer may
// be refused with an error, never crash or loop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/SoapClient.h"
#include "tms/cargo/ICargas.h"
#include "tms/documents/ICTe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tms::cargo::RegisterICargas();
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto* type : {&tms::ZIV::WebService::RetornoOfPaginacaoOfint51p1vPsU::Type(),
                           &tms::Dominio::ObjetosDeValor::Embarcador::Pessoas::Pessoa::Type(),
                           &tms::Dominio::ObjetosDeValor::Embarcador::Frota::Veiculo::Type(),
                           &tms::ZIV::WebService::RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU::Type(),
                           &tms::ZIV::WebService::RetornoOfFaturasCTepIzbOyUQ::Type(),
                           &tms::Dominio::ObjetosDeValor::WebService::Carga::Booking::Type()}) {
    try {
      auto c = net::THTTPRIO::ReadContract(text, *type);
      (void)c;
    } catch (const std::exception&) {
    }
  }
  return 0;
}
