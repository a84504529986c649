// The PIX provider's answer to a charge creation, on any body: a charge or an error that names the fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "slips/UQrCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bkCobranca::TConfiguracaoPix cfg = [] {
    bkCobranca::TConfiguracaoPix c;
    c.RecebedorNome = "FRIGORIFICO EXEMPLO";
    c.RecebedorCidade = "SAO PAULO";
    return c;
  }();
  try {
    bkCobranca::LerCobrancaCriada(cfg, std::string(reinterpret_cast<const char*>(data), size), "TXID");
  } catch (const bkCobranca::EPixError&) {
  }
  return 0;
}
