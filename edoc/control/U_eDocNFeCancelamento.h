#pragma once
// TF_eDocNFeCancelamento: the cancellation dialog of the native-mode manager, given the manager's
// queries and a callback that copies the answers (InformacoesDoCancelamento).
#include "edoc/control/CancelamentoEdoc.h"
#include "platform/ui/Component.h"

namespace U_eDocNFeCancelamento {

class TF_eDocNFeCancelamento : public CancelamentoEdoc::TF_CancelamentoEdoc {
 public:
  TF_eDocNFeCancelamento(ui::TComponent* AOwner, db::TQuery* Q_NFeSelecionada, db::TQuery* Q_ParametrosVendas,
                         bool pTabRomaneioVisible, ui::TNotifyEvent pProcedure);
  // Switches the filter off and tells the manager, through the callback, that nothing is to be cancelled.
  ~TF_eDocNFeCancelamento() override;
  std::string ClassName() const override { return "TF_eDocNFeCancelamento"; }

  int vReimprime = 0;
  bool vCancelar = false;
  // The justification the manager's callback copies.
  std::string justificativa() const { return Justificativa(); }
  // Does nothing.
  void informacoesCancelamento(ui::TComponent* Sender) {}

 protected:
  db::TQuery* Selecionadas() override { return vQ_NFeSelecionada; }
  db::TQuery* ParametrosVendas() override { return vQ_ParametrosVendas; }
  bool TabRomaneioVisivel() override { return vTabRomaneioVisible; }
  void EntregaRespostas(int reimprime, bool cancelar) override;
  void Sair() override { Close(); }

 private:
  db::TQuery* vQ_NFeSelecionada;
  db::TQuery* vQ_ParametrosVendas;
  bool vTabRomaneioVisible;
  ui::TNotifyEvent vProcedure;
};

}  // namespace U_eDocNFeCancelamento
