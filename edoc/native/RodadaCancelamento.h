#pragma once
// The cancellation road of the native manager: the settings of the run in progress, what the
// transport answers for one invoice, and the road's own steps (the selection checks, the runs over
// the selected NF-e, CT-e and MDF-e, the ERP's records and the printed invoices), which reach the
// screen's lists and transport hooks.
#include <string>

#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"

namespace U_eDoc_Nativo {

class TF_eDoc_Nativo;

// The settings of the cancellation run in progress, from the dialog.
struct TConfiguracaoCancelamento {
  std::string justificativa, motivo = "D", tipoReimpressao = "0", ultimaMensagem;
  int reimprime = 0, recepcao = 0, pedidoDestino = 0;
  bool confirmado = false, variosComLeitor = false;
};

// The cancellation's transport, inside the caller's transaction (the ERP's record made).
struct TCancelamentoTransporte {
  // The invoice as the transport then knows it ("C" when cancelled there).
  U_KORDA::TRetornoManager documento;
  std::string xml;       // the cancellation XML to store with it
  std::string mensagem;  // the line the run logs, green when cancelled, red otherwise
  bool gravar = true;    // false: cancelled there, its state is brought by a later resolve
};

class TCancelamentoNativo {
 public:
  explicit TCancelamentoNativo(TF_eDoc_Nativo& tela) : t_(tela) {}

  // NF-e and NFC-e: the selection check (aborts after its warnings), the run over the selection,
  // the ERP's record of one invoice, and the printed invoices of companies without NF-e.
  void verificaSelecaoCancelamento(db::TQuery& q);
  bool VerificaBO(int AID_NFe);
  void gerenciaCancelamento(db::TQuery& q);
  void registrarCancelamentoNFe(int id, rtl::TDateTime data);
  void cancelarNotaImpressa(double id);
  void cancelarImpressao(int pImprime);
  // CT-e and MDF-e: the selection checks, the runs, the ERP's record of one CT-e.
  void validarCancelamentoCTe(db::TQuery& q);
  void gerenciaCancelamentoCTe(db::TQuery& q);
  void registrarCancelamentoCTe(int id, const std::string& data);
  void verificaSelecaoCancelamentoMDFe(db::TQuery& q);
  void gerenciaCancelamentoMDFe(db::TQuery& q);

 private:
  TF_eDoc_Nativo& t_;
};

}  // namespace U_eDoc_Nativo
