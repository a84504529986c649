#pragma once
// The library's frame: start-up, hand-over of the host's session (DBSync) and release (LibExit).
#include <functional>
#include <string>

#include "platform/db/Driver.h"
#include "platform/ui/Component.h"

class TDataModule_Library;

namespace KordaEdoc {

// The shared look-up dialogs and the error window (null until created, and after LibExit).
extern ui::TComponent* F_PesquisaGlobal;
extern ui::TComponent* F_PesquisaGlobal2;
extern ui::TComponent* F_PesquisaGlobal5;
extern ui::TComponent* F_PesquisaGlobalXE;
extern ui::TComponent* F_Erro;

// Creates a shared object owned by the application object.
using Fabrica = std::function<ui::TComponent*(ui::TComponent* owner)>;
// The error window's Translate: shows an exception that escaped an event handler.
using Tradutor = std::function<void(ui::TComponent& erro, ui::TComponent* Sender, const std::exception& E)>;
// The screens' layers register how their shared object ("F_PesquisaGlobal", ..., "F_Erro") is
// made before start-up; an object with no registration stays null. The error window also gives
// its Translate, which DBSync installs as the application's exception handler.
void RegistraObjetoCompartilhado(const std::string& global, Fabrica fabrica, Tradutor traduz = {});

// Library start-up: creates the shared objects and the data module (owned by the application
// object) and sets the short date format to "dd/mm/yyyy". Connects to nothing.
void InicializaModulo();

// The host's session as DBSync receives it: an open session to attach to, or (when it has none)
// the driver and database to open. The driver, registered by the host's side before DBSync, also
// opens the module's own connections (the audit log's); empty: the connection's own driver.
struct SessaoDoHost {
  db::DriverConnection* conexao = nullptr;
  std::string driver;
  std::string banco;
};

// Hands the host's session over: installs the error window, attaches "Data_Base" to the host's
// session, replaces its parameters with the host's "*BDE*" session rows (deleting them) and sets
// the language from "LANGUAGE" (1 when missing or not a number).
void DBSync(const SessaoDoHost& sessao);

// Reads the host's "*BDE*" rows of korda.korda_session in order as "name=value" lines (CR LF
// separated, "*BDE*" removed from the names) and deletes them; no commit of its own.
std::string LeParametrosSessao();

// Frees the shared objects in creation order, clearing each global first.
void LibExit();

// One line for the host after DBSync: server time, database user and company through U_KORDA
// ("Servidor: dd/mm/yyyy hh:nn:ss | Usuário: X | Empresa: N - NOME").
std::string ResumoSessao();

}  // namespace KordaEdoc
