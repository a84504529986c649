// The CT-e road of the managers in the host's tour, on company 47's demo data: the native manager on
// the trip of load manifest 4790 sends its CT-e to the tax authority played in-process (each CT-e in
// a request of its own; the stored XML checked against procCTe_v4.00 and its signature; the 3.00 one
// refused by the 4.00 component and then resolved back to typing), "Reenvia Email" mails the
// authorised CT-e 4701 to its taker's billing addresses at the in-process mail server, then it is
// cancelled from the trip tab (its procEventoCTe checked); then the company
// issues through the document server (messenger "M", modal version "4.00") and the server-mode
// manager sends the stand-alone CT-e 4708 through the in-process Gestor eDoc.
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ
#include "host/DemoCTeLocal.h"
#include "host/DemoEmailTransporte.h"
#include "host/DemoRoteiro.h"
#include "edoc/control/ComponenteCTeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/Schema.h"
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "frame/U_KORDA.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace fs = std::filesystem;

namespace host {

#if KORDA_DEMO_SEFAZ
namespace {

void Executar(const std::string& sql) {
  db::TQuery q("Data_Base");
  q.SQL.Add(sql);
  q.ExecSQL();
}

// The carrier's component (company 47, São Paulo) of the folder, with the DACTE templates.
void Configurar(const CTeLocal& local, vizCTe::TvizCTe& c) {
  local.Configurar(c, "SP", "12345678000195");
  EmailTransporteDemo::Modelos(c);
}

// Plays `acoes` on the screen the entry point shows; the red lines of its log go to `falhas`.
void Tocar(U_eDoc_Nativo::TF_eDoc_Nativo& f, const std::string& acoes, const std::function<void()>& entrada,
           std::vector<std::string>& falhas) {
  GuardarFalhas(f, falhas);
  TocarRoteiro(f.Name(), acoes, entrada);
}

// The native manager on the trip of manifest 4790 with the CT-e component of the folder.
void Viagem(const CTeLocal& local, const std::string& acoes, std::vector<std::string>& falhas) {
  auto c = std::make_unique<U_ControleEdoc::TComponenteCTeNativo>();
  Configurar(local, c->Componente());
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  f->DefinirComponentes(nullptr, std::move(c), nullptr);
  Tocar(*f, acoes, [f] {
    U_KORDA::LimpaClausulaIn(14);
    U_KORDA::InsereClausulaIn(14, rtl::Variant(4791));
    U_KORDA::InsereClausulaIn(14, rtl::Variant(4792));
    f->gerenciarViagem();
  }, falhas);
  f->Free();
  ui::Application()->ProcessMessages();
}

std::string Coluna(int id, const char* coluna) {
  return ValorSql(std::string("select ") + coluna + " from korda_fis.cte where id_cte = " + std::to_string(id));
}

}  // namespace
#endif

void DemoCamadas::CTeGerenciador() {
#if KORDA_DEMO_SEFAZ
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  const CTeLocal local(fs::path(out_) / "gerenciador-cte");
  Linha("korda-host:   SEFAZ do CT-e em " + local.sefaz->Url() + "; viagem do romaneio 4790 (CT-e 4701 e 4702)");
  std::vector<std::string> falhas;
  EmailTransporteDemo email(local.certs);
  Viagem(local, "click btnEnvia\n", falhas);
  for (const auto& l : falhas) Linha("korda-host:   (progresso) " + l);
  falhas.clear();
  xml::SchemaValidator proc(local.esquemasOficiais.string());
  proc.AddSchema("http://www.portalfiscal.inf.br/cte", "procCTe_v4.00.xsd");
  // The CT-e component speaks layout 4.00 only (the 3.00 services closed in 2023): CT-e 4702, of
  // modal 3.00, is refused by the component's send and ends the run in processing.
  for (int id : {4701, 4702}) {
    const std::string xml = Coluna(id, "arquivo_cte");
    const std::string estado = xml.empty() ? "sem XML"
                               : proc.ValidateText(xml).empty() && crypto::VerifyXmlSignature(xml).valid
                                   ? "procCTe válido e assinatura conferida"
                                   : "XML INVÁLIDO";
    Linha("korda-host:   CT-e " + std::to_string(id) + " (modal " + Coluna(id, "versao_modal") + "): situação " +
          Coluna(id, "situacao") + ", protocolo " + Coluna(id, "numero_protocolo") + ", " + estado);
  }
  if (Coluna(4701, "situacao") != "A") throw std::runtime_error("o CT-e 4701 não foi autorizado");
  // CT-e 4702 waits in processing (the send failed before any answer): "Resolve" asks the tax
  // authority, which does not know it, and it goes back to typing.
  Viagem(local, "click btnResolve\n", falhas);
  for (const auto& l : falhas) Linha("korda-host:   (progresso) " + l);
  falhas.clear();
  Linha("korda-host:   Resolve do CT-e 4702: situação " + Coluna(4702, "situacao") + ", forma de emissão " +
        Coluna(4702, "forma_emissao"));
  vizPaths::SaveToFile(Coluna(4701, "arquivo_cte"), (local.base / "cte-4701.xml").string());

  // The run ended on CT-e 4702, before its mail step: "Reenvia Email" on the trip tab mails CT-e 4701
  // to its taker (the sender) with its XML and DACTE.
  Viagem(local,
         "untick cxGridDBTViagem 2\ntick cxGridDBTViagem 1\nclick btnReenvia\n"
         "expect-message \"Deseja reenviar o email da CTe?\"\nanswer Sim\n",
         falhas);
  for (const auto& l : falhas) Linha("korda-host:   (progresso) " + l);
  falhas.clear();
  const std::string chave = Coluna(4701, "chave_acesso");
  Linha("korda-host:   " + email.Novas("CT-e 4701", chave + ".xml," + chave + ".pdf", local.base / "email-cte-4701.eml"));

  // CT-e 4701 cancelled from the trip tab (only it ticked).
  Viagem(local,
         "untick cxGridDBTViagem 2\ntick cxGridDBTViagem 1\nclick btnCancela\n"
         "expect-message \"Deseja realmente Cancelar esta(s) CTe(s)?\"\nanswer Sim\n"
         "type MemoJustificativaCancelamento \"Frete contratado em duplicidade pelo cliente\"\nclick B_Sair\n",
         falhas);
  for (const auto& l : falhas) Linha("korda-host:   (progresso) " + l);
  falhas.clear();
  const std::string canc = Coluna(4701, "xml_cancelamento");
  xml::SchemaValidator ev(local.esquemasOficiais.string());
  ev.AddSchema("http://www.portalfiscal.inf.br/cte", "procEventoCTe_v4.00.xsd");
  const bool cancValido = !canc.empty() && ev.ValidateText(canc).empty() && crypto::VerifyXmlSignature(canc).valid;
  Linha("korda-host:   CT-e 4701 cancelado: situação " + Coluna(4701, "situacao") + ", protocolo " +
        Coluna(4701, "numero_protocolo_cancelamento") + ", XML " +
        (cancValido ? "procEventoCTe válido e assinatura conferida" : "INVÁLIDO"));
  if (!cancValido) throw std::runtime_error("cancelamento do CT-e 4701 não registrado");
  vizPaths::SaveToFile(canc, (local.base / "cte-4701-cancelamento.xml").string());

  // The company now issues through the document server: CT-e 4708 by the server-mode manager.
  peers::GestorEdocPeer gestor;
  const std::string senha = SegredoDaExecucao();
  gestor.CadastraEmpresa("12345678000195", {"TRANSP", "edoc", senha});
  gestor.UsarEmissorCTe(std::make_shared<peers::EmissorKitCTe>([&local](vizCTe::TvizCTe& c) { Configurar(local, c); }));
  Executar("UPDATE KORDA_NFE.PARAMETROS SET MENSAGEIRO = 'M', EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" +
           gestor.Porta() + "', EDOC_GRUPO = 'TRANSP', EDOC_USUARIO = 'edoc', EDOC_SENHA = '" +
           GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "EDOC_SENHA", senha) +
           "', EDOC_DELIMITADOR = '|', "
           "VERSAO_CTE_MODAL = '4.00' WHERE CODIGO_EMPRESA = 47");
  Linha("korda-host:   empresa 47 pelo Gestor eDoc em " + gestor.Host() + ":" + gestor.Porta() +
        " (mensageiro \"M\", modal 4.00)");
  U_eDoc::RegistrarGerenciadorServidor();
  auto* f = dynamic_cast<U_eDoc::TF_eDoc*>(U_ControleEdoc::criarGerenciadorEdoc(47));
  if (!f) throw std::runtime_error("o controlador não criou o gerenciador do Gestor eDoc");
  Tocar(*f, "click btnEnvia\n", [f] {
    U_KORDA::LimpaClausulaIn(15);
    U_KORDA::InsereClausulaIn(15, rtl::Variant(4708));
    f->gerenciarCTe();
  }, falhas);
  f->Free();
  ui::Application()->ProcessMessages();
  U_ControleEdoc::RegistrarGerenciadorServidor({});
  for (const auto& l : falhas) Linha("korda-host:   (progresso) " + l);
  const std::string xml = Coluna(4708, "arquivo_cte");
  const bool valido = !xml.empty() && proc.ValidateText(xml).empty() && crypto::VerifyXmlSignature(xml).valid;
  Linha("korda-host:   CT-e 4708 pelo Gestor eDoc: situação " + Coluna(4708, "situacao") + ", protocolo " +
        Coluna(4708, "numero_protocolo") + ", XML " + (valido ? "procCTe válido e assinatura conferida" : "INVÁLIDO") +
        "; pedidos de envio ao servidor: " + std::to_string(gestor.EnviosCTe().size()));
  if (!valido) throw std::runtime_error("o CT-e 4708 não foi autorizado pelo Gestor eDoc");
  vizPaths::SaveToFile(xml, (local.base / "cte-4708-gestor.xml").string());
#else
  Linha("korda-host:   (o par da SEFAZ não faz parte desta instalação)");
#endif
}

}  // namespace host
