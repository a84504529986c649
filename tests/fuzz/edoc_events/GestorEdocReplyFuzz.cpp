// Reads arbitrary text as the document server's replies (letter sends, event lines, voidings) and
// as a correction text: a bad reply may be refused with an error, never crash or loop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "edoc/events/GestorEdoc.h"
#include "edoc/events/U_Consultar_Eventos_NFe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const char d = size > 0 ? static_cast<char>(data[0]) : '|';
  const auto tenta = [](auto&& f) {
    try {
      f();
    } catch (const std::exception&) {
    }
  };
  tenta([&] { GestorEdoc::ValidaException(text, '|'); });
  tenta([&] {
    (void)GestorEdoc::DividirCampos(text, d);
    for (int n = 1; n <= 8; ++n) (void)GestorEdoc::Campo(text, '|', n);
    (void)GestorEdoc::RestoApos(text, '|', 3);
  });
  tenta([&] { (void)U_Consultar_Eventos_NFe::LerEventoServidor(text, '|'); });
  tenta([&] {
    GestorEdoc::ValidaInutilizacao(text);
    (void)GestorEdoc::LerRetornoInutilizacao(text);
    (void)GestorEdoc::LerRetornoInutilizacao(text, GestorEdoc::TFormaRetornoInutilizacao::AteBranco);
  });
  tenta([&] { (void)GestorEdoc::CodificarUrl(GestorEdoc::RemoveCaracteresEnter(text)); });
  return 0;
}
