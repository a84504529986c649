/*
 * Runs the cancellation dialog on queries and a callback given by its creator, leaving the answers
 * in public members for the callback to read.
 */
#include "edoc/control/U_eDocNFeCancelamento.h"

namespace U_eDocNFeCancelamento {

TF_eDocNFeCancelamento::TF_eDocNFeCancelamento(ui::TComponent* AOwner, db::TQuery* Q_NFeSelecionada,
                                               db::TQuery* Q_ParametrosVendas, bool pTabRomaneioVisible,
                                               ui::TNotifyEvent pProcedure)
    : TF_CancelamentoEdoc(AOwner),
      vQ_NFeSelecionada(Q_NFeSelecionada),
      vQ_ParametrosVendas(Q_ParametrosVendas),
      vTabRomaneioVisible(pTabRomaneioVisible),
      vProcedure(std::move(pProcedure)) {}

TF_eDocNFeCancelamento::~TF_eDocNFeCancelamento() {
  if (vQ_NFeSelecionada) vQ_NFeSelecionada->SetFiltered(false);
  ColetaRespostas();
  // Both values are set before the callback runs because it reads them from this object. An empty
  // callback is accepted and skipped.
  vReimprime = 0;
  vCancelar = false;
  if (vProcedure) vProcedure(this);
}

void TF_eDocNFeCancelamento::EntregaRespostas(int reimprime, bool cancelar) {
  vReimprime = reimprime;
  vCancelar = cancelar;
  if (vProcedure) vProcedure(this);
}

}  // namespace U_eDocNFeCancelamento
