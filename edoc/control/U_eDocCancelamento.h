#pragma once
// TF_eDocCancelamento: the cancellation dialog of the document-server manager, which reaches the
// manager's queries through its single instance and hands the answers to dadosCancelamento.
#include "edoc/control/CancelamentoEdoc.h"
#include "edoc/common/GerenteEventos.h"

namespace U_eDocCancelamento {

class TF_eDocCancelamento : public CancelamentoEdoc::TF_CancelamentoEdoc {
 public:
  explicit TF_eDocCancelamento(ui::TComponent* AOwner) : TF_CancelamentoEdoc(AOwner) {}
  std::string ClassName() const override { return "TF_eDocCancelamento"; }

 protected:
  db::TQuery* Selecionadas() override;
  db::TQuery* ParametrosVendas() override;
  bool TabRomaneioVisivel() override;
  void EntregaRespostas(int reimprime, bool cancelar) override;
  // Tells the manager that nothing is to be cancelled, switches the filter off and closes.
  void Sair() override;
};

}  // namespace U_eDocCancelamento
