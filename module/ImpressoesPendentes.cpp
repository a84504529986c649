#include "module/ImpressoesPendentes.h"

#include <string>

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

#define KORDA_PRINT(exportName, routine, formClass) \
  void routine(KordaCertificateForm*&) { EdicaoIndisponivel(#routine); }
#include "module/PrintExports.def"
#undef KORDA_PRINT

}  // namespace ImpressoesPendentes
