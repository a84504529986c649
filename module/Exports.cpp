#include "module/KordaExports.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "forms/C_PesquisaGlobal.h"
#include "forms/C_PesquisaGlobal2.h"
#include "forms/C_PesquisaGlobal5.h"
#include "forms/C_PesquisaGlobalXE.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "frame/KordaEdoc.h"
#include "frame/U_Erro.h"
#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/control/ComponenteCTeNativo.h"
#include "certificates/sanitary/frame/RotinasCertificado.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/U_CartaCorrecaoEletronica.h"
#include "edoc/events/U_CartaCorrecaoEletronicaComponente.h"
#include "edoc/events/U_Consultar_Eventos_NFe.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "edoc/server/U_eDoc.h"
#include "printing/U_GeracaoBoleto.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "integrations/ContratoSMP.h"
#include "integrations/ContratoSiviraFull.h"
#include "integrations/ContratosRegistrados.h"
#include "invoices/U_NotasFiscais.h"
#include "module/ComponentesImpressao.h"
#include "module/ImpressoesPendentes.h"
#include "module/PassosInstalacao.h"
#include "platform/data/DatabaseError.h"
#include "platform/db/Driver.h"
#include "platform/ui/ApplicationState.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "tms/cargo/ICargas.h"
#include "tms/documents/ICTe.h"
#include "tms/documents/IMDFe.h"
#include "tms/documents/INFe.h"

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
// The shared objects the screens' layers make: the error window (and its accounting road) and the
// four look-up dialogs.
void RegistraObjetosCompartilhados() {
  KordaEdoc::RegistraObjetoCompartilhado("F_Erro", U_Erro::CriaF_Erro, U_Erro::TraduzF_Erro);
  KordaEdoc::RegistraObjetoCompartilhado(
      "F_PesquisaGlobal", [](ui::TComponent* o) { return ui::Create<C_PesquisaGlobal::TF_PesquisaGlobal>(o); });
  KordaEdoc::RegistraObjetoCompartilhado(
      "F_PesquisaGlobal2", [](ui::TComponent* o) { return ui::Create<C_PesquisaGlobal2::TF_PesquisaGlobal2>(o); });
  KordaEdoc::RegistraObjetoCompartilhado(
      "F_PesquisaGlobal5", [](ui::TComponent* o) { return ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(o); });
  KordaEdoc::RegistraObjetoCompartilhado(
      "F_PesquisaGlobalXE", [](ui::TComponent* o) { return ui::Create<C_PesquisaGlobalXE::TF_PesquisaGlobalXE>(o); });
  U_ProcessarContabilizacaoInconsistencia::RegistraNaJanelaDeErro();
  // The in-process NF-e component serves the native e-document manager and the screens.
  U_ControleEdoc::RegistrarComponenteNFeNativo();
  // And the in-process CT-e and MDF-e components.
  U_ControleEdoc::RegistrarComponentesTransporteNativos();
  KordaEdoc::RegistrarComponenteNFCeNativo();
  // The companies that issue in process get the native e-document manager.
  U_eDoc_Nativo::RegistrarGerenciadorNativo();
  // The native manager's steps around billing, on the module's integration and slip services.
  instalacao::RegistrarPassosPosFaturamento();
  // Those of messenger mode "M" issue through the document server.
  U_eDoc::RegistrarGerenciadorServidor();
  // The native manager's slips after billing go through the slip-issuing screen's generation.
  U_eDoc_Nativo::RegistrarGeracaoBoletos([](const U_eDoc_Nativo::TPedidoBoletos& p) {
    printing::TGeracaoBoleto g;
    g.CodigoEmpresa = p.empresa;
    g.EnviaBoletoApenasSeNaoExistir = p.enviaApenasSeNaoExistir;
    return g.GerenciarGeracaoBoleto(p.operacao, p.enviar, p.mostrar);
  });
  // The print routines of the plant editions built in this module.
  certificados::RegistraRotinasImpressao();
  // The SOAP contracts of the outside services, registered once while the library loads.
  integracoes::smp::RegistraISMP();
  integracoes::sivira::RegistraSiviraFull();
  integracoes::registrados::RegistraContratos();
  // The transport-management client's four port types with the catalogue of their contracts.
  tms::cargo::RegisterICargas();
  tms::documents::RegisterINFe();
  tms::documents::RegisterICTe();
  tms::documents::RegisterIMDFe();
  // The invoice list reaches the e-document manager through the controller, which chooses it per
  // company; the manager form belongs to the application object.
  U_NotasFiscais::DefineGerenciadorEdoc(
      [](double empresa, int id) { U_ControleEdoc::criarGerenciadorEdoc(empresa)->gerenciarNFe(id); });
  // The list's correction letters: the document server's screen for messenger mode "M", the NF-e
  // component's otherwise.
  U_NotasFiscais::DefineCartaCorrecao([](int empresa, int id) -> int {
    U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica* f = nullptr;
    if (U_ControleEdoc::retornarMensageiro(empresa) != "M")
      f = ui::Create<U_CartaCorrecaoEletronicaComponente::TF_CartaCorrecaoEletronicaComponente>(ui::Application());
    else
      f = ui::Create<U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica>(ui::Application());
    int16_t qtde = 0;
    try {
      f->gerenciarCCE(id, qtde);
    } catch (...) {
      f->Free();
      throw;
    }
    f->Free();
    return qtde;
  });
  // The list's event list of an NF-e.
  U_NotasFiscais::DefineEventosNFe([](double id) {
    auto* f = ui::Create<U_Consultar_Eventos_NFe::TF_Consultar_Eventos_NFe>(ui::Application());
    try {
      f->ConsultaEventosNFe(id);
    } catch (...) {
      f->Free();
      throw;
    }
    f->Free();
  });
  // The list's "Danfe" export draws each document with the company's configured component.
  U_NotasFiscais::DefineExportadorDanfe(KordaEdoc::ExportarDocumentoAuxiliar);
}

// The driver through which the module opens sessions of its own on the host's database: each one
// is a session the host's driver opens (the module carries no database of its own).
const char* kDriverDoHost = "korda-hospedeiro";
KordaDatabaseHandle g_banco{};

void RegistraDriverDoHost(const KordaDatabaseHandle& banco) {
  g_banco = banco;
  static std::once_flag once;
  std::call_once(once, [] {
    db::RegisterDriver(kDriverDoHost, [](const db::ConnectParams& params) -> std::unique_ptr<db::DriverConnection> {
      if (!g_banco.open_session) throw data::EDatabaseError("O hospedeiro não abre sessões para o módulo");
      std::string linhas;
      for (const auto& [nome, valor] : params) linhas += nome + "=" + valor + "\n";
      char erro[1024] = "";
      void* sessao = g_banco.open_session(g_banco.context, linhas.c_str(), erro, sizeof erro);
      erro[sizeof erro - 1] = '\0';
      if (!sessao)
        throw data::EDatabaseError(std::string("O hospedeiro não abriu uma sessão no banco ") +
                                   (g_banco.path ? g_banco.path : "") + " (" + (g_banco.driver ? g_banco.driver : "") +
                                   "): " + erro);
      return std::unique_ptr<db::DriverConnection>(static_cast<db::DriverConnection*>(sessao));
    });
  });
}

__attribute__((constructor)) void LibraryStartUp() {
  RegistraObjetosCompartilhados();
  KordaEdoc::InicializaModulo();
}

// A host may unload the module without LibExit. The objects that the application object owns (the
// shared dialogs, the data module with its connection, screens left open) then go here, before the
// library's static objects: the application object is one of them, and its own destruction would
// free them after the alias registry and the other registries they leave were gone. After LibExit
// only what the host left open remains.
__attribute__((destructor)) void LibraryShutDown() {
  // At the end of a process that never unloaded the module the static objects went first (the
  // application object among them): the process takes everything with it, and nothing is reached.
  if (!ui::ApplicationAlive()) return;
  try {
    KordaEdoc::LibExit();
    ui::Application()->FreeReleased();
    ui::Application()->DestroyComponents();
  } catch (...) {
    // Nothing may escape the unload; what could not be released goes with the process.
  }
}

}  // namespace

extern "C" void DBSync(void* application, const KordaDatabaseHandle* database, void*) {
  AttachHostUi(static_cast<const KordaApplicationHandle*>(application));
  if (!database || database->api_version != KORDA_HOST_API_VERSION)
    throw rtl::Exception("DBSync: sessão do hospedeiro inválida ou de outra versão");
  if (!database->connection && !database->open_session)
    throw rtl::Exception("DBSync: o hospedeiro não entregou sessão nem meio de abrir uma");
  RegistraDriverDoHost(*database);
  KordaEdoc::SessaoDoHost s;
  s.conexao = static_cast<db::DriverConnection*>(database->connection);
  s.driver = kDriverDoHost;
  s.banco = database->path ? database->path : "";
  KordaEdoc::DBSync(s);
}

extern "C" void LibExit(void) {
  U_ControleEdoc::LiberarParametrosEdoc();
  KordaEdoc::LibExit();
  g_banco = KordaDatabaseHandle{};  // the host's handle is not used after the module let it go
}

// Only the second argument is read: whether the list opens modally (after the clock check).
extern "C" void Ex_F_NotasFiscais(void*, unsigned char Modal) { U_NotasFiscais::AbreNotasFiscais(Modal != 0); }

#define KORDA_PRINT(exportName, routine, formClass) \
  extern "C" void exportName(KordaCertificateForm** form) { ImpressoesPendentes::routine(*form); }
#include "module/PrintExports.def"
#undef KORDA_PRINT
