// The trip platforms' answers as the trip form reads them: the member search on any text gives a
// value or nothing, and never more.
#include <cstddef>
#include <cstdint>
#include <string>

#include "integrations/RequisicaoViagem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string resposta(reinterpret_cast<const char*>(data), size);
  for (const char* membro : {"codigo", "cod_viagem", "success", "id", "data", "error"})
    (void)integracoes::getCamposJsonString(resposta, membro);
  return 0;
}
