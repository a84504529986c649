#include "fiscalkit/foundation/Segredos.h"

#include "fiscalkit/foundation/vizGovUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace vizGov {

namespace {
constexpr const char* kProtegido = "{enc}";
}

std::string SegredoLido(const std::string& armazenado) {
  const std::string v = rtl::Trim(armazenado);
  if (v.rfind(kProtegido, 0) != 0) return v;
  return TvizGovUtils().Decrypt(v.substr(std::string(kProtegido).size()));
}

bool SegredoProtegido(const std::string& armazenado) { return rtl::Trim(armazenado).rfind(kProtegido, 0) == 0; }

std::string SegredoGuardado(const std::string& claro) {
  if (claro.empty()) return claro;
  return kProtegido + TvizGovUtils().Encrypt(claro);
}

std::string SegredoGuardado(const std::string& claro, const std::string& campo, std::size_t largura) {
  std::string guardado = SegredoGuardado(claro);
  if (guardado.size() > largura)
    throw rtl::Exception("A senha não cabe no campo " + campo + ": protegida, ela ocupa " +
                         std::to_string(guardado.size()) + " caracteres e o campo guarda " + std::to_string(largura) +
                         ". Use uma senha mais curta.");
  return guardado;
}

std::string SemSegredo(std::string texto, const std::string& segredo) {
  if (segredo.empty()) return texto;
  for (size_t p = texto.find(segredo); p != std::string::npos; p = texto.find(segredo, p + 3))
    texto.replace(p, segredo.size(), "***");
  return texto;
}

}  // namespace vizGov
