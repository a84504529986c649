#include "module/ImpressoesPendentes.h"

#include <string>

#include "certificates/guides/U_GuiaTransito.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace ImpressoesPendentes {

void EdicaoIndisponivel(const char* rotina) {
  rtl::Exception e(std::string(rotina) + ": impressão ainda não disponível nesta versão do módulo");
  ui::TApplication* app = ui::Application();
  // With nobody to show it to, the host gets the exception itself.
  if (!app->HasDriver()) throw e;
  app->HandleException(nullptr, e);
}

// A routine built in this module runs; any other tells that its edition is not available.
void Despacha(const char* rotina, KordaCertificateForm*& form) {
  auto& rotinas = certificados::RotinasImpressao();
  auto it = rotinas.find(rotina);
  if (it == rotinas.end()) return EdicaoIndisponivel(rotina);
  it->second(form);
}

#define KORDA_PRINT(exportName, routine, formClass) \
  void routine(KordaCertificateForm*& form) { Despacha(#routine, form); }
#include "module/PrintExports.def"
#undef KORDA_PRINT

}  // namespace ImpressoesPendentes
