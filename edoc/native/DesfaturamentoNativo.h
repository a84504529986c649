#pragma once
// The number voiding and billing-undo road of the native manager (U_eDoc_NativoDesfaturamento.cpp):
// the voiding dialog of the shown tab, the selection check of an undo, the retained ICMS-ST control
// of an outgoing note given back, and the billing of a CT-e undone. It reaches the screen's lists
// and hooks.
#include "platform/db/Query.h"

namespace U_eDoc_Nativo {

class TF_eDoc_Nativo;

class TDesfaturamentoNativo {
 public:
  explicit TDesfaturamentoNativo(TF_eDoc_Nativo& tela) : t_(tela) {}

  // The voiding of the shown tab (the NF-e and NFS-e dialog, the CT-e notice or dialog).
  void inutilizarFacade();
  // Only documents in typing (or billed, imported, re-delivered) may be undone; aborts after its
  // warnings.
  void verificaSelecaoFaturamento(db::TQuery& q);
  // The outgoing note's retained ICMS-ST control: the units given back, then its rows removed.
  void estornarControleICMSST(double sequencial_nota_saida);
  void excluirControleICMSST(double sequencial_nota_saida);
  // The billing of a CT-e of a trip undone.
  void desfaturarCTe(int id_viagem, int id_cte);

 private:
  TF_eDoc_Nativo& t_;
};

}  // namespace U_eDoc_Nativo
