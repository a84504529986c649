#pragma once
// The print routines of the plant editions of the transit guide and the sanitary certificate.
// Each one runs the routine of its edition where this module has it; the others tell the user,
// through the error window, that their edition is not available in this version of the module.
#include "module/KordaHostApi.h"

namespace ImpressoesPendentes {

#define KORDA_PRINT(exportName, routine, formClass) void routine(KordaCertificateForm*& formClass);
#include "module/PrintExports.def"
#undef KORDA_PRINT

// Shows "<routine>: impressão ainda não disponível nesta versão do módulo" through the application's error handling.
void EdicaoIndisponivel(const char* rotina);

}  // namespace ImpressoesPendentes
