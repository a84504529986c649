// The CF-e SAT step of the host's tour: the plant's shop in Campinas (company 36) issues the
// coupon of a consumer who gave no CPF through the SAT host of its terminal 1, whose document
// server is played in-process with a password of the run. The coupon is sent as TX2 text, issued
// by the SAT, queried, written back to the coupon row and its PDF, fetched from the SAT host,
// printed on the tour's printer, which keeps the pages in memory (nothing is written to the output
// folder, no real printer is used).
#include <stdexcept>

#include "host/DemoCamadas.h"

#ifdef KORDA_HOST_GESTOR_PEER
#include <memory>

#include "edoc/control/U_SAT.h"
#include "erpdb/Schema.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "platform/db/Query.h"
#include "platform/report/OutputDevice.h"
#include "peers/GestorEdocPeer.h"
#endif

namespace host {

#ifdef KORDA_HOST_GESTOR_PEER
namespace {

// The tour's printer: it keeps the last job it printed.
class ImpressoraDaDemo : public report::OutputDevice {
 public:
  static std::string& Ultimo() {
    static std::string pdf;
    return pdf;
  }
  std::string Output(report::PrintJob& job, const report::PrintSettings&) override {
    Ultimo() = job.PdfBytes();
    return "";
  }
};

}  // namespace
#endif

void DemoCamadas::CupomSat() {
#ifdef KORDA_HOST_GESTOR_PEER
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base", "DEMO", "36");
  peers::GestorEdocPeer sat;
  const std::string senha = SegredoDaExecucao();
  sat.CadastraEmpresa("12345678003615", {"LOJA", "caixa01", senha});
  {
    db::TQuery q("Data_Base");
    q.SQL.SetText("update korda_pdv.pdv set sat_porta = :porta, sat_senha = :senha where sequencial_pdv = 1");
    q.ParamByName("porta").SetAsString(sat.Porta());
    q.ParamByName("senha").SetAsString(vizGov::SegredoGuardado(senha));
    q.ExecSQL();
  }
  report::RegisterDevice("Printer", [] { return std::make_unique<ImpressoraDaDemo>(); });
  ImpressoraDaDemo::Ultimo().clear();
  Linha("  SAT do Caixa 01 da loja (empresa 36) em " + sat.Host() + ":" + sat.Porta() + ", homologação");

  U_KORDA::TRetornoManager r;
  std::string linhasTx2;
  {
    U_SAT::TSAT cupom(3601, Edoc::tcDBE);
    Edoc::TNFCe cfe;
    cfe.id_NFCe = 3601;
    cfe.TipoEnvio = Edoc::TeCFE;
    r = cupom.enviarCFESat(0, cfe, nullptr, nullptr);
    linhasTx2 = std::to_string(cfe.NFCe->Count());
    Linha("  cupom 3601 (consumidor sem CPF, 3 itens, 135,45): TX2 de " + linhasTx2 + " linhas enviado; SAT " +
          cupom.Stat() + ", protocolo " + r.protocolo);
  }
  if (r.situacao != "A") throw std::runtime_error("o SAT não autorizou o cupom 3601");
  Linha("  " + r.descricaoRetorno + " Chave " + r.chaveAcesso + ", CF-e nº " + r.numero_documento);
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "select situacao || ' | ' || chave_acesso || ' | ' || numero_documento || ' | ' || serie_nfe || ' | ' || "
      "to_char(data_autorizacao, 'DD/MM/YYYY HH24:MI:SS') || ' | TX2 de ' || length(txt2) || ' caracteres' "
      "from korda_pdv.cupom where id_cupom = 3601");
  q.Open();
  Linha("  cupom no banco (situação | chave | número | série | autorização): " + q.Fields(0)->AsString());
  const std::string& pdf = ImpressoraDaDemo::Ultimo();
  if (pdf.rfind("%PDF-", 0) != 0) throw std::runtime_error("o PDF do cupom não foi impresso");
  Linha("  PDF do cupom pelo endereço do SAT impresso na impressora da demonstração (" + std::to_string(pdf.size()) +
        " bytes)");
#else
  Linha("  SAT de teste não disponível nesta compilação");
#endif
}

}  // namespace host
