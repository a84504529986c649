#include "module/KordaExports.h"

#include <cstring>
#include <memory>

#include "frame/KordaEdoc.h"
#include "module/ImpressoesPendentes.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace {

// The module's dialogs and screens reach the user through the host's bridge: the host reads the
// user's answers as script lines and shows what the module shows.
void AttachHostUi(const KordaApplicationHandle* app) {
  if (!app || app->api_version != KORDA_HOST_API_VERSION) return;
  ui::TApplication* a = ui::Application();
  if (app->title) a->Title = app->title;
  const KordaUiHost* host = app->ui;
  if (!host || host->api_version != KORDA_HOST_API_VERSION) return;
  auto driver = std::make_shared<ui::ScriptedUiDriver>();
  driver->AcceptBareAnswers = true;
  if (host->read_line)
    driver->LineSource = [host](std::string& line, const std::string& context) {
      char buffer[4096];
      if (!host->read_line(host->context, context.c_str(), buffer, sizeof buffer)) return false;
      buffer[sizeof buffer - 1] = '\0';
      line = buffer;
      return true;
    };
  if (host->show) driver->Echo = [host](const std::string& line) { host->show(host->context, line.c_str()); };
  a->SetDriver(driver);
}

// Library start-up, when the host loads the library: the shared objects, no connection.
__attribute__((constructor)) void LibraryStartUp() { KordaEdoc::InicializaModulo(); }

}  // namespace

extern "C" void DBSync(void* application, const KordaDatabaseHandle* database, void*) {
  AttachHostUi(static_cast<const KordaApplicationHandle*>(application));
  if (!database || database->api_version != KORDA_HOST_API_VERSION)
    throw rtl::Exception("DBSync: sessão do hospedeiro inválida ou de outra versão");
  KordaEdoc::SessaoDoHost s;
  s.conexao = static_cast<db::DriverConnection*>(database->connection);
  s.driver = database->driver ? database->driver : "sqlite";
  s.banco = database->path ? database->path : "";
  KordaEdoc::DBSync(s);
}

extern "C" void LibExit(void) { KordaEdoc::LibExit(); }

extern "C" void Ex_F_NotasFiscais(void*, unsigned char) { ImpressoesPendentes::EdicaoIndisponivel("Ex_F_NotasFiscais"); }

#define KORDA_PRINT(exportName, routine, formClass) \
  extern "C" void exportName(KordaCertificateForm** form) { ImpressoesPendentes::routine(*form); }
#include "module/PrintExports.def"
#undef KORDA_PRINT
