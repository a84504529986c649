// The server-mode manager's MDF-e road in the host's tour: MDF-e 4752 of company 47 on the MDF-e tab
// of the document-server manager, "Envia" as one batch to the in-process document server (typing,
// processing, authorised, the answers in the audit log), "Inserir Condutor" adding driver 4778,
// "Preview" merging the server's DAMDFE into one PDF (checked with qpdf) and "Encerra" closing it.
#include <filesystem>
#include <stdexcept>

#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "edoc/server/U_eDoc.h"
#include "host/DemoMDFe.h"
#include "erpdb/Schema.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "peers/GestorEdocPeer.h"

extern char** environ;
#endif

namespace fs = std::filesystem;

namespace host {

#if KORDA_DEMO_SEFAZ
namespace {

// "qpdf --check" on the file, run without a shell; true when it finds the file sound.
bool PdfConferido(const std::string& arquivo) {
  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
  std::string programa = "qpdf", opcao = "--check", caminho = arquivo;
  char* argv[] = {programa.data(), opcao.data(), caminho.data(), nullptr};
  pid_t pid = 0;
  const int erro = posix_spawnp(&pid, "qpdf", &acoes, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&acoes);
  if (erro != 0) throw std::runtime_error("qpdf não está instalado: o DAMDFE não pôde ser conferido");
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace
#endif

void DemoCamadas::MDFeServidor() {
#if KORDA_DEMO_SEFAZ
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  const std::string senha = SegredoDaExecucao();
  peers::GestorEdocPeer gestor;
  GestorDaEmpresa47(gestor, senha);
  // The company's technical responsible's code, a secret of this run: only its hash travels.
  U_eDoc::DefinirCSRTEmpresa([senha](int) { return "CSRT" + senha; });
  Linha("korda-host:   Gestor eDoc da empresa 47 em " + gestor.Host() + ":" + gestor.Porta());

  auto* f = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
  f->PesquisarCondutor = [](const std::string&) { return rtl::Variant(4778); };
  std::string damdfe;
  f->AbrirArquivo = [&damdfe](const std::string& arquivo) {
    damdfe = arquivo;
    return true;
  };
  std::vector<std::string> progresso;
  GuardarProgresso(*f, progresso);
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  for (const char* l : {"expect-form F_eDoc", "click btnEnvia", "click btnInserirCondutor", "click btnPreview",
                        "click btnEncerra", "expect-message \"Deseja realmente Encerrar esta(s) MDFe(s)?\"",
                        "answer Sim", "close"})
    usuario->Add(l);
  {
    ui::ScopedUiDriver scoped(usuario);
    U_KORDA::LimpaClausulaIn(16);
    U_KORDA::InsereClausulaIn(16, rtl::Variant(4752));
    f->gerenciarMDFe();
  }
  const std::string pdf = f->UltimoPdf();
  f->Free();
  U_eDoc::DefinirCSRTEmpresa({});
  ui::Application()->ProcessMessages();
  for (const auto& l : progresso) Linha("korda-host:   (progresso) " + l);
  if (!usuario->Finished()) throw std::runtime_error("o roteiro do gerenciador de MDF-e pelo Gestor eDoc não chegou ao fim");

  Linha("korda-host:   MDF-e 4752 pelo Gestor eDoc: situação " + ValorMDFe(4752, "situacao_mdfe") + ", protocolo " +
        ValorMDFe(4752, "numero_protocolo") + ", encerramento " + ValorMDFe(4752, "numero_protocolo_encerramento") +
        ", lotes recebidos pelo Gestor: " + std::to_string(gestor.EnviosMDFe().size()));
  db::TQuery q("Data_Base");
  q.SQL.Add("select count(*) from korda_fis.mdfe_motorista where id_mdfe = 4752 and id_entidade = 4778");
  q.Open();
  if (q.Fields(0)->AsInteger() != 1) throw std::runtime_error("o condutor 4778 não foi incluído no MDF-e 4752");
  if (pdf.empty() || pdf != damdfe) throw std::runtime_error("o DAMDFE do MDF-e 4752 não foi aberto");
  const fs::path destino = fs::path(out_) / "gerenciador-mdfe-servidor" / "damdfe-4752.pdf";
  fs::create_directories(destino.parent_path());
  fs::copy_file(pdf, destino, fs::copy_options::overwrite_existing);
  if (!PdfConferido(destino.string())) throw std::runtime_error("o DAMDFE unido não passou no qpdf --check");
  Linha("korda-host:   condutor 4778 incluído; DAMDFE do Gestor unido em " +
        fs::relative(destino, fs::path(out_)).string() + " (qpdf --check sem erros)");
  if (ValorMDFe(4752, "situacao_mdfe") != "E") throw std::runtime_error("o MDF-e 4752 não foi encerrado");
#else
  Linha("korda-host:   (o par do Gestor eDoc não faz parte desta instalação)");
#endif
}

}  // namespace host
