// The coupon step of the host's tour: the shop counter of company 44 sends its coupon 4601 as
// NFC-e to the document server ("Gestor eDoc"), played in-process, which issues it through the
// fiscal kit with the tour's test certificate. The point of sale drives the manager as it would:
// set-up from its parameters, send (the coupon's TX2 text stored, the server's signed NFC-e kept
// with the coupon), query by key and cancellation together with the database.
#include <stdexcept>

#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ && defined(KORDA_HOST_GESTOR_PEER)
#include <filesystem>
#include <fstream>
#include <memory>

#include "edoc/events/GestorEdoc.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Schema.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "host/DemoCupomNFCe.h"
#include "host/DemoNFeHomologacao.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/xml/SchemaValidator.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace host {

#if KORDA_DEMO_SEFAZ && defined(KORDA_HOST_GESTOR_PEER)
namespace {

// Reads one value of coupon 4601 afresh from the database on each call, so the steps below see
// what the manager has stored by then. The argument is pasted into the SELECT as it stands, so it
// must be a column name or expression, not a value. A missing row gives an empty string, as the
// caller's checks for "A" and "C" then fail.
std::string Cupom(const std::string& coluna) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("select " + coluna + " from korda_pdv.cupom where id_cupom = 4601");
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

}  // namespace

// Makes both ends agree before the manager is set up: the server learns the company and its
// password, and the company's parameter row gets the same password and the server's port.
void GestorDoBalcao(peers::GestorEdocPeer& servidor, HomologacaoLocal& h) {
  const std::string senha = SegredoDaExecucao();
  servidor.CadastraEmpresa("44332211000105", {"LOJA", "balcao", senha});
  // The emitter's callback holds h by reference, so h must outlive the server that uses it.
  servidor.UsarEmissor(std::make_shared<peers::EmissorKitFiscal>(
      [&h](vizNFe::TvizNFe& n) { ConfigurarComponenteDemo(n, h); }));
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "update korda_pdv.parametro_empresa set edoc_porta = :porta, edoc_senha = :senha where codigo_empresa = 44");
  q.ParamByName("porta").SetAsString(servidor.Porta());
  // The row takes the password in the form SenhaGuardada gives for this table and column, while
  // the server above was given the plain one.
  q.ParamByName("senha").SetAsString(GestorEdoc::SenhaGuardada("KORDA_PDV.PARAMETRO_EMPRESA", "EDOC_SENHA", senha));
  q.ExecSQL();
}
#endif

// Sends, queries and then cancels one coupon; the order matters, since the query and the
// cancellation use the key read back from the coupon's row. A failed check throws and ends the
// step.
void DemoCamadas::CupomNFCe() {
#if KORDA_DEMO_SEFAZ && defined(KORDA_HOST_GESTOR_PEER)
  namespace fs = std::filesystem;
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  HomologacaoLocal h = PrepararHomologacao(fs::path(out_) / "cupom-nfce", [this](const std::string& l) {
    Linha("korda-host: " + l);
  });
  // Declared after h, so it is destroyed first and its callback never outlasts what it refers to.
  peers::GestorEdocPeer servidor;
  GestorDoBalcao(servidor, h);
  Linha("  Gestor eDoc do balcão da empresa 44 em " + servidor.Host() + ":" + servidor.Porta() + ", homologação");
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  ui::TRichEdit* fita = f->RichProgresso;
  f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 46, Edoc::oePDV);
  const bool emitido = f->EnviarNFCe(4601, fita, Edoc::TFormaEmissao{1, "Normal", ""}, Edoc::teNFCE);
  // Of the progress lines, only the red ones with text are shown, before the check below can
  // throw.
  for (const auto& l : fita->Lines())
    if (l.Color == ui::clRed && !l.Text.empty()) Linha("  (progresso) " + l.Text);
  // The manager's result alone is not enough: the row must also read "A".
  if (!emitido || Cupom("situacao") != "A") throw std::runtime_error("o cupom 4601 não foi autorizado");
  const std::string xml = Cupom("xml_sefaz");
  xml::SchemaValidator proc(h.esquemasOficiais.string());
  proc.AddSchema("http://www.portalfiscal.inf.br/nfe", "procNFe_v4.00.xsd");
  const bool valido = proc.ValidateText(xml).empty() && crypto::VerifyXmlSignature(xml).valid;
  if (!valido) throw std::runtime_error("o XML do cupom 4601 é inválido");
  fs::path arquivo = fs::path(out_) / "cupom-nfce" / ("nfce-" + Cupom("chave_acesso") + ".xml");
  {
    // Binary mode keeps the line ends as they are, so the file holds the same bytes that were
    // verified.
    std::ofstream(arquivo, std::ios::binary) << xml;
  }
  // The items, total and payments are fixed text, to be changed by hand if the demo coupon
  // changes; the rest is read from the row.
  Linha("  cupom 4601 (3 itens, 135,45, cartão no TEF e dinheiro com troco): TX2 de " +
        std::to_string(Cupom("txt2").size()) + " caracteres enviado; protocolo " + Cupom("numero_protocolo") +
        "; NFC-e procNFe válido e assinatura conferida: cupom-nfce/" + arquivo.filename().string());
  // This answer is only shown; it does not decide whether the step passes.
  const U_KORDA::TRetornoManager r = f->ConsultarNFCe(4601, Cupom("chave_acesso"), fita, Edoc::teNFCE);
  Linha("  consulta pela chave: " + r.descricaoRetorno + " (" + r.descricaoSituacao + ")");
  f->CancelarNFCe(4601, Cupom("chave_acesso"), "Cliente desistiu da compra & pediu estorno", fita, "CAIXA",
                  Edoc::teNFCE);
  // The same column that read "A" after the send must now read "C".
  if (Cupom("situacao") != "C") throw std::runtime_error("o cupom 4601 não foi cancelado");
  Linha("  cancelado no servidor e no banco: protocolo " + Cupom("cancelamento_protocolo") + ", motivo \"" +
        Cupom("cancelamento_motivo") + "\"");
  f->Free();
#else
  Linha("  Gestor eDoc de teste não disponível nesta compilação");
#endif
}

}  // namespace host
