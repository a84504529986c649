// The native manager's MDF-e road in the host's tour: MDF-e 4751 of load manifest 4790 (company 47)
// on the manager's MDF-e tab, "Envia" to the tax authority played in-process (typing, processing,
// authorised, the processed file stored with the row, the manifest mailed to the billing addresses
// of its documents' recipients and of its issuer at the in-process mail server), "Inserir Condutor"
// adding driver 4778 through the in-process document server, and "Encerra" closing it with the
// event's protocol.
#include <filesystem>
#include <stdexcept>

#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ
#include "host/DemoEmailTransporte.h"
#include "edoc/control/ComponenteCTeNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "frame/U_KORDA.h"
#include "host/DemoMDFe.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace fs = std::filesystem;

namespace host {

void DemoCamadas::MDFeGerenciador() {
#if KORDA_DEMO_SEFAZ
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  const std::string senha = SegredoDaExecucao();
  const SefazMDFeLocal local(fs::absolute(fs::path(out_) / "gerenciador-mdfe"), senha);
  const fs::path& base = local.base;
  // The company's document server, for the driver inclusion, with a secret of this run.
  peers::GestorEdocPeer gestor;
  GestorDaEmpresa47(gestor, senha);
  Linha("korda-host:   SEFAZ do MDF-e em " + local.sefaz->Url() + ", Gestor eDoc da empresa 47 em " + gestor.Host() + ":" +
        gestor.Porta());

  auto c = std::make_unique<U_ControleEdoc::TComponenteMDFeNativo>();
  local.Configurar(c->Componente());
  EmailTransporteDemo::Modelos(c->Componente());
  EmailTransporteDemo email(local.certs);
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  f->DefinirComponentes(nullptr, nullptr, std::move(c));
  // The driver the user picks in the look-up: employee 4778 of the driver job.
  f->PesquisarCondutor = [](const std::string&) { return rtl::Variant(4778); };
  std::vector<std::string> progresso;
  GuardarProgresso(*f, progresso);
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  for (const char* l : {"expect-form F_eDoc_Nativo", "click btnEnvia", "click btnInserirCondutor", "click btnEncerra",
                        "expect-message \"Deseja realmente Encerrar esta(s) MDFe(s)?\"", "answer Sim", "close"})
    usuario->Add(l);
  {
    ui::ScopedUiDriver scoped(usuario);
    U_KORDA::LimpaClausulaIn(16);
    U_KORDA::InsereClausulaIn(16, rtl::Variant(4751));
    f->gerenciarMDFe();
  }
  ui::Application()->ProcessMessages();
  for (const auto& l : progresso) Linha("korda-host:   (progresso) " + l);
  if (!usuario->Finished()) throw std::runtime_error("o roteiro do gerenciador de MDF-e não chegou ao fim");
  const std::string chave = ValorMDFe(4751, "chave_acesso");
  Linha("korda-host:   " + email.Novas("MDF-e 4751", chave + "-mdfe.xml," + chave + ".pdf", base / "email-mdfe-4751.eml"));

  const std::string xml = ValorMDFe(4751, "arquivo_mdfe");
  const fs::path arquivo = base / "mdfe-4751.xml";
  vizPaths::SaveToFile(xml, arquivo.string());
  ConferirProcessadoMDFe(arquivo, local.esquemasOficiais, "procMDFe_v3.00.xsd", "infMDFe");
  Linha("korda-host:   MDF-e 4751: situação " + ValorMDFe(4751, "situacao_mdfe") + ", protocolo " +
        ValorMDFe(4751, "numero_protocolo") + ", encerramento " + ValorMDFe(4751, "numero_protocolo_encerramento") + " em " +
        ValorMDFe(4751, "data_encerramento") + "; " + fs::relative(arquivo, fs::path(out_)).string() +
        " (assinatura conferida, procMDFe válido)");
  db::TQuery q("Data_Base");
  q.SQL.Add("select nome, cpf from korda_fis.mdfe_motorista where id_mdfe = 4751 and id_entidade = 4778");
  q.Open();
  if (q.IsEmpty()) throw std::runtime_error("o condutor 4778 não foi incluído no MDF-e 4751");
  Linha("korda-host:   condutor incluído pelo Gestor eDoc: " + q.Fields(0)->AsString() + " (CPF " +
        q.Fields(1)->AsString() + "), eventos de inclusão no Gestor: " + std::to_string(gestor.Eventos().size()));
  if (ValorMDFe(4751, "situacao_mdfe") != "E") throw std::runtime_error("o MDF-e 4751 não foi encerrado");
#else
  Linha("korda-host:   (o par da SEFAZ não faz parte desta instalação)");
#endif
}

}  // namespace host
