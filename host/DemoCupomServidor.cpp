// The point of sale's step through the server-mode manager: terminal 51 of company 44's counter
// drives the "Gestor eDoc" screen against the document server played in-process: the NFC-e 5101
// and the coupon 5102 sent as NF-e (model 55) authorised, the log panel shown, the NFC-e 5103 left
// in processing by the server and settled by the resend, the NFC-e 5101 cancelled, and the DANFCE
// the workstation prints kept as a PDF.
#include <stdexcept>

#include "host/DemoCamadas.h"

#if KORDA_DEMO_SEFAZ && defined(KORDA_HOST_GESTOR_PEER)
#include <filesystem>
#include <fstream>
#include <memory>

#include "edoc/server/U_eDoc.h"
#include "erpdb/Schema.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "host/DemoCupomNFCe.h"
#include "host/DemoNFeHomologacao.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace host {

#if KORDA_DEMO_SEFAZ && defined(KORDA_HOST_GESTOR_PEER)
namespace {

// The column name is joined into the SQL because a bind parameter can't stand for an identifier,
// so callers pass fixed names; only the id is bound. A missing row gives an empty string, which
// matches none of the states checked below and so fails like a wrong state.
std::string ColunaCupom(int id, const std::string& coluna) {
  db::TQuery q("Data_Base");
  q.SQL.SetText("select " + coluna + " from korda_pdv.cupom where id_cupom = :id");
  q.ParamByName("id").SetAsInteger(id);
  q.Open();
  return q.IsEmpty() ? std::string() : q.Fields(0)->AsString();
}

}  // namespace
#endif

// The steps depend on their order: 5101 must be authorised before it can be cancelled, and 5103
// must be left pending before the resend can settle it. Each result is read back from the coupon
// row, and a mismatch throws and ends the step.
void DemoCamadas::CupomServidor() {
#if KORDA_DEMO_SEFAZ && defined(KORDA_HOST_GESTOR_PEER)
  namespace fs = std::filesystem;
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  const fs::path pasta = fs::path(out_) / "cupom-servidor";
  HomologacaoLocal h = PrepararHomologacao(pasta, [this](const std::string& l) { Linha("korda-host: " + l); });
  peers::GestorEdocPeer servidor;
  GestorDoBalcao(servidor, h);
  Linha("  Gestor eDoc do Balcão 2 (empresa 44) em " + servidor.Host() + ":" + servidor.Porta() +
        ", pela tela do gerenciador em modo servidor");
  auto* f = ui::Create<U_eDoc::TF_eDoc>(ui::Application());
  ui::TRichEdit* fita = f->RichProgresso;
  // Filled by the print callback below while a coupon is being sent; still empty afterwards means
  // that nothing was printed.
  std::string danfce;
  // The terminal prints at the workstation: the server's PDF is what goes to the printer.
  f->ImprimirPdfCupom = [&](const std::string& arquivo) {
    // Only the file name is kept, so the copy lands in this step's folder. Another print would
    // replace the path, which is why the DANFCE of 5101 is checked before 5102 is sent.
    danfce = (pasta / fs::path(arquivo).filename()).string();
    fs::copy_file(arquivo, danfce, fs::copy_options::overwrite_existing);
    return true;
  };
  // Reports success without opening a viewer, so the tour runs unattended.
  f->AbrirPdfCupom = [](const std::string&) { return true; };
  f->setarParametrosEDocNFCe(44, Edoc::tcDBE, 51, Edoc::oePDV);
  const Edoc::TFormaEmissao normal{1, "Normal", ""};
  // If 5103 were already at "A" when "P" is required, this would throw "o cupom 5103 não ficou em
  // processamento (situação A)".
  auto exigir = [&](int id, const char* situacao, const std::string& o_que) {
    if (ColunaCupom(id, "situacao") != situacao)
      throw std::runtime_error("o cupom " + std::to_string(id) + " " + o_que + " (situação " +
                               ColunaCupom(id, "situacao") + ")");
  };
  f->EnviarNFCe(5101, fita, normal, Edoc::teNFCE);
  exigir(5101, "A", "não foi autorizado");
  Linha("  NFC-e 5101: autorizada, protocolo " + ColunaCupom(5101, "numero_protocolo"));
  Linha("  painel do cupom 5101:");
  for (const auto& l : fita->Lines())
    if (!l.Text.empty()) Linha("    " + l.Text);
  // get() returns the first byte, or end-of-file when the copy is empty or can't be opened, so one
  // comparison with the "%" that starts a PDF covers all these cases.
  if (danfce.empty() || std::ifstream(danfce, std::ios::binary).get() != '%')
    throw std::runtime_error("o DANFCE do cupom 5101 não foi impresso");
  Linha("  DANFCE do cupom 5101 impresso na estação: cupom-servidor/" + fs::path(danfce).filename().string());
  fita->Clear();
  f->EnviarNFCe(5102, fita, normal, Edoc::TeNFE);
  exigir(5102, "A", "não foi autorizado como NF-e");
  Linha("  cupom 5102 como NF-e modelo 55: autorizado, protocolo " + ColunaCupom(5102, "numero_protocolo"));
  // Must come before 5103 is sent, since the next check requires that coupon to be in state "P".
  servidor.ProcessamentoPendente(1);
  f->EnviarNFCe(5103, fita, normal, Edoc::teNFCE);
  exigir(5103, "P", "não ficou em processamento");
  Linha("  NFC-e 5103: o servidor a deixou em processamento; reenvio:");
  // A false return alone is not a failure: the row then decides, and a coupon already at "A"
  // passes.
  if (!f->ReenviarNFCe(5103, fita, normal, "CAIXA2", Edoc::teNFCE, 0)) exigir(5103, "A", "não foi resolvido");
  Linha("  NFC-e 5103 resolvida: protocolo " + ColunaCupom(5103, "numero_protocolo"));
  // The cancellation needs the access key, read here from the row of the authorised coupon.
  f->CancelarNFCe(5101, ColunaCupom(5101, "chave_acesso"), "Cliente desistiu da compra", fita, "CAIXA2",
                  Edoc::teNFCE);
  exigir(5101, "C", "não foi cancelado");
  Linha("  NFC-e 5101 cancelada: protocolo " + ColunaCupom(5101, "cancelamento_protocolo"));
  // Proves that the resend of 5103 caused no second authorisation: a count of 2 for any key stops
  // the tour.
  for (const auto& [chave, n] : servidor.AutorizacoesPorChave())
    if (n != 1) throw std::runtime_error("a chave " + chave + " foi autorizada " + std::to_string(n) + " vezes");
  Linha("  veja: korda-host sql \"select id_cupom, situacao, numero_protocolo, cancelamento_protocolo from "
        "korda_pdv.cupom where id_cupom between 5101 and 5103\"");
  f->Free();
#else
  Linha("  Gestor eDoc de teste não disponível nesta compilação");
#endif
}

}  // namespace host
