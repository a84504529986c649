/*
 * Runs the module's life cycle, from creating the shared windows and the data module, through
 * taking over the host's session, to releasing them. Factories are registered first;
 * InicializaModulo calls them, and DBSync connects Database1 and then fills its parameters from
 * rows the host left in a table. LibExit frees the objects and clears the globals, after which
 * InicializaModulo can create them again.
 */
#include "frame/KordaEdoc.h"

#include <map>

#include "frame/DataModule_Library.h"
#include "frame/SessaoHost.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Forms.h"

namespace KordaEdoc {

ui::TComponent* F_PesquisaGlobal = nullptr;
ui::TComponent* F_PesquisaGlobal2 = nullptr;
ui::TComponent* F_PesquisaGlobal5 = nullptr;
ui::TComponent* F_PesquisaGlobalXE = nullptr;
ui::TComponent* F_Erro = nullptr;

namespace {

struct Registro {
  Fabrica fabrica;
  Tradutor traduz;
};

// A static inside the function is built on first use, so a registration made during static
// initialisation still finds the map ready.
std::map<std::string, Registro>& Registros() {
  static std::map<std::string, Registro> r;
  return r;
}

// The shared objects in creation order: LibExit frees them in the same order.
struct Global {
  const char* nome;
  ui::TComponent** var;
};
const Global kGlobais[] = {{"F_PesquisaGlobal", &F_PesquisaGlobal},
                           {"F_PesquisaGlobal2", &F_PesquisaGlobal2},
                           {"F_PesquisaGlobal5", &F_PesquisaGlobal5},
                           {"F_PesquisaGlobalXE", &F_PesquisaGlobalXE},
                           {"F_Erro", &F_Erro}};

}  // namespace

void RegistraObjetoCompartilhado(const std::string& global, Fabrica fabrica, Tradutor traduz) {
  // Registering a name again replaces its entry, but an object already created from the old
  // factory stays.
  Registros()[global] = Registro{std::move(fabrica), std::move(traduz)};
}

void InicializaModulo() {
  ui::TApplication* app = ui::Application();
  for (const Global& g : kGlobais) {
    auto it = Registros().find(g.nome);
    // Only globals that are still null are filled, so a second call creates no duplicates.
    if (it != Registros().end() && it->second.fabrica && !*g.var) *g.var = it->second.fabrica(app);
  }
  if (!DataModule_Library) DataModule_Library = ui::Create<TDataModule_Library>(app);
  rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
}

std::string LeParametrosSessao() {
  db::TQuery q("data_base");
  // In LIKE the asterisks are plain characters and only % is a wildcard.
  q.SQL.Add("select * from korda.korda_session where name like '*BDE*%' order by n_value");
  q.Open();
  rtl::TStringList linhas;
  for (; !q.Eof(); q.Next()) {
    // A row named "*BDE*LANGUAGE" with the value 2 becomes the line "LANGUAGE=2".
    std::string nome = rtl::StringReplace(q.FieldByName("name")->AsString(), "*BDE*", "", rtl::rfReplaceAll);
    linhas.Add(nome + "=" + q.FieldByName("c_value")->AsString());
  }
  std::string texto;
  for (std::size_t i = 0; i < linhas.Count(); ++i) texto += (i ? "\r\n" : "") + linhas[i];
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("delete korda.korda_session where name like '*BDE*%'");
  q.ExecSQL();
  return texto;
}

void DBSync(const SessaoDoHost& sessao) {
  if (!DataModule_Library) InicializaModulo();
  ui::TApplication* app = ui::Application();
  app->CreateHandle();
  auto it = Registros().find("F_Erro");
  if (F_Erro && it != Registros().end() && it->second.traduz) {
    // The handler keeps its own copy of the translator but looks at F_Erro on each call, since
    // LibExit sets that global to null.
    Tradutor traduz = it->second.traduz;
    app->OnException = [traduz](ui::TComponent* Sender, const std::exception& E) {
      if (F_Erro) traduz(*F_Erro, Sender, E);
    };
  }
  TDataModule_Library& dm = *DataModule_Library;
  db::TDatabase& d = dm.Database1;
  // Releases whatever Database1 is connected to, so DBSync can be called again with another
  // session.
  SessaoHost::Desanexa(d);
  bool propria = sessao.conexao == nullptr;
  // A reconnect after a Close, like the module's own connections, goes through the host's driver.
  if (!sessao.driver.empty()) d.DriverName = sessao.driver;
  if (!propria) {
    SessaoHost::Anexa(d, *sessao.conexao);
  } else {
    // No session to attach: open the host's database on a connection of the module's own; the
    // connect handler runs once the host's parameters are in place.
    d.Params.SetValue("SERVER NAME", sessao.banco);
    auto handler = std::move(d.AfterConnect);
    // A moved-from std::function has no specified content, so it is emptied explicitly before
    // Open.
    d.AfterConnect = nullptr;
    try {
      d.Open();
    } catch (...) {
      // The handler goes back on failure too; without it, later connections would get no role,
      // language parameters or company.
      d.AfterConnect = std::move(handler);
      throw;
    }
    d.AfterConnect = std::move(handler);
  }
  dm.DriverProprio = sessao.driver;
  dm.BancoProprio = sessao.banco;
  std::string parametros = LeParametrosSessao();
  // The design-time list is discarded: from now on the list holds exactly the host's parameters.
  d.Params.SetText(parametros);
  // Must follow SetText, because the handler takes "DEFAULT COMPANY" from the list just stored.
  if (propria) dm.Database1AfterConnect(d);
  dm.siLangDispatcher_Main.ActiveLanguage = rtl::StrToIntDef(d.Params.Values("LANGUAGE"), 1);
}

void LibExit() {
  for (const Global& g : kGlobais) {
    // The pointer is kept locally so the global is already null while the object is being
    // destroyed. The data module goes after the windows, so its connection still exists while they
    // are freed.
    ui::TComponent* obj = *g.var;
    *g.var = nullptr;
    if (obj) obj->Free();
  }
  TDataModule_Library* dm = DataModule_Library;
  DataModule_Library = nullptr;
  if (dm) dm->Free();
  ui::Application()->OnException = nullptr;
}

std::string ResumoSessao() {
  // A null or empty company counts as 0, so the line still has a number to show.
  double empresa = U_KORDA::EmpresaAtual().IsNullOrEmpty() ? 0 : U_KORDA::EmpresaAtual().AsFloat();
  return "Servidor: " + rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", U_KORDA::DataHoraServidor()) +
         " | Usuário: " + U_KORDA::UsuarioAtual() + " | Empresa: " + rtl::FloatToStr(empresa) + " - " +
         U_KORDA::NomeEmpresa(empresa);
}

}  // namespace KordaEdoc
