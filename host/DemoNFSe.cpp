// The service-invoice step of the host's tour: company 44, issuing through the document server
// ("Gestor eDoc", played in-process), sends the RPS of its service invoices 5401 and 5402 as one
// batch from the server-mode manager. The server answers one line per RPS; for each the user sees
// the key dialog with that line's RPS (and closes it: the municipality returned its key); the
// invoices are authorised with the NFS-e numbers the server gave, then 5402 is cancelled through
// the server and its cancelled state comes back with the next resolve; 5401 is mailed again to the
// recipient's billing addresses and previewed as the server's PDF.
#include <stdexcept>

#include "host/DemoCamadas.h"

#if defined(KORDA_HOST_GESTOR_PEER)
#include <memory>
#include <vector>

#include "edoc/events/GestorEdoc.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedNFSe.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace host {

#if defined(KORDA_HOST_GESTOR_PEER)
namespace {

std::string Nota(const std::string& coluna, int id) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("select " + coluna + " from korda_nfe.nota_fiscal where id_nota_fiscal = :id");
  q.ParamByName("id").SetAsInteger(id);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

void Executa(const std::string& sql, const std::string& porta = "", const std::string& senha = "") {
  db::TQuery q("Data_Base");
  q.SQL.SetText(sql);
  if (!porta.empty()) q.ParamByName("porta").SetAsString(porta);
  if (!senha.empty()) q.ParamByName("senha").SetAsString(senha);
  q.ExecSQL();
}

}  // namespace
#endif

void DemoCamadas::NFSeGestor() {
#if defined(KORDA_HOST_GESTOR_PEER)
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  // The service invoices join the demo database here (the NF-e steps before read every invoice of
  // company 44 as an NF-e).
  if (Nota("id_nota_fiscal", 5401).empty()) erpdb::SeedNFSe(*banco);
  peers::GestorEdocPeer servidor;
  const std::string senha = SegredoDaExecucao();
  servidor.CadastraEmpresa("44332211000105", {"MATRIZ", "edoc", senha});
  db::TQuery cidade("Data_Base");
  cidade.SQL.SetText("select cidade from korda_fis.empresa where codigo_empresa = 44");
  cidade.Open();
  servidor.CadastraCidadeNFSe("44332211000105", cidade.Fields(0)->AsString());
  // Company 44 issues through the server for this step; its parameters are put back after it.
  db::TQuery antes("Data_Base");
  antes.SQL.SetText("select mensageiro, edoc_host, edoc_porta, edoc_grupo, edoc_usuario, edoc_senha, edoc_delimitador "
                    "from korda_nfe.parametros where codigo_empresa = 44");
  antes.Open();
  std::vector<rtl::Variant> guardados;
  for (int i = 0; i < antes.FieldCount(); ++i) guardados.push_back(antes.Fields(i)->Value());
  Executa(
      "update korda_nfe.parametros set mensageiro = 'M', edoc_host = '127.0.0.1', edoc_porta = :porta, "
      "edoc_grupo = 'MATRIZ', edoc_usuario = 'edoc', edoc_senha = :senha, edoc_delimitador = '|' "
      "where codigo_empresa = 44",
      servidor.Porta(), GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "EDOC_SENHA", senha));
  Linha("  Gestor eDoc da empresa 44 em " + servidor.Host() + ":" + servidor.Porta() + ", cidade " +
        cidade.Fields(0)->AsString());
  auto* f = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
  U_KORDA::LimpaClausulaIn(14);
  U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
  f->Q_Romaneio.Open();
  f->configurarConexaoEdoc();
  f->mostrarAbaNFSe();
  U_KORDA::LimpaClausulaIn(1);
  U_KORDA::InsereClausulaIn(1, rtl::Variant(5401));
  U_KORDA::InsereClausulaIn(1, rtl::Variant(5402));
  {
    // The user closes the key dialog of each answer line; it shows that line's RPS.
    auto usuario = std::make_shared<ui::ScriptedUiDriver>();
    for (const char* rps : {"5401", "5402"}) {
      usuario->Add("expect-form F_eDocSetaChaveNFSe");
      usuario->Add(std::string("expect-value edNFSe \"") + rps + "\"");
      usuario->Add("close");
    }
    ui::ScopedUiDriver scoped(usuario);
    f->enviarNFSeFacade(*f->selecionarNFSe());
    if (!usuario->Finished()) throw std::runtime_error("o diálogo da chave não mostrou o RPS de cada linha");
  }
  for (const auto& l : f->RichProgresso->Lines())
    if (l.Color == ui::clRed && !l.Text.empty()) Linha("  (progresso) " + l.Text);
  for (int id : {5401, 5402}) {
    if (Nota("situacao", id) != "A") throw std::runtime_error("a NFS-e " + std::to_string(id) + " não foi autorizada");
    Linha("  RPS " + Nota("numero_documento", id) + " série " + Nota("serie", id) +
          ": chave conferida no diálogo, NFS-e " + Nota("protocolo", id) + " autorizada");
  }
  f->Q_NFeSelecionada.Close();
  U_KORDA::LimpaClausulaIn(1);
  U_KORDA::InsereClausulaIn(1, rtl::Variant(5402));
  f->Q_NFeSelecionada.Open();
  f->vCancelamento.confirmado = true;
  f->vCancelamento.justificativa = "Serviço faturado em duplicidade";
  f->executarCancelamentoNFe(5402);
  f->resolverNFSeFacade(*f->selecionarNFSe());
  if (Nota("situacao", 5402) != "C") throw std::runtime_error("a NFS-e 5402 não foi cancelada");
  Linha("  NFS-e " + Nota("protocolo", 5402) + " cancelada pelo Gestor eDoc (\"Cancelamento de NFSe feito com "
        "sucesso!\"), a situação trazida pelo Resolve");
  // The authorised NFS-e mailed again through the server and previewed as the server's PDF.
  U_KORDA::LimpaClausulaIn(1);
  U_KORDA::InsereClausulaIn(1, rtl::Variant(5401));
  {
    auto usuario = std::make_shared<ui::ScriptedUiDriver>();
    usuario->Add("expect-message \"Deseja reenviar o email da NFS-e?\"");
    usuario->Add("answer Sim");
    ui::ScopedUiDriver scoped(usuario);
    f->gerenciaReenvioemailsNFSe(*f->selecionarNFSe());
  }
  if (servidor.Emails().empty()) throw std::runtime_error("o e-mail da NFS-e 5401 não foi enviado");
  for (const auto& m : servidor.Emails()) Linha("  e-mail da NFS-e " + Nota("protocolo", 5401) + " para " + m.destinatario);
  std::string pdf;
  f->AbrirArquivo = [&](const std::string& a) {
    pdf = a;
    return true;
  };
  f->previewNFSe();
  if (pdf.empty()) throw std::runtime_error("o PDF da NFS-e 5401 não foi baixado");
  Linha("  visualização da NFS-e " + Nota("protocolo", 5401) + ": PDF do Gestor eDoc em " + pdf);
  f->Free();
  ui::Application()->ProcessMessages();
  db::TQuery volta("Data_Base");
  volta.SQL.SetText("update korda_nfe.parametros set mensageiro = :p0, edoc_host = :p1, edoc_porta = :p2, "
                    "edoc_grupo = :p3, edoc_usuario = :p4, edoc_senha = :p5, edoc_delimitador = :p6 "
                    "where codigo_empresa = 44");
  for (std::size_t i = 0; i < guardados.size(); ++i)
    volta.ParamByName("p" + std::to_string(i)).SetValue(guardados[i]);
  volta.ExecSQL();
#else
  Linha("  Gestor eDoc de teste não disponível nesta compilação");
#endif
}

}  // namespace host
