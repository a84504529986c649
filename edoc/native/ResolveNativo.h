#pragma once
// The "Resolve" road of the native manager (U_eDoc_NativoResolve.cpp): the dispatch of the button
// by tab, the NF-e left in processing settled by their batch's receipt (the component's) or by each
// key's query, and each answer applied to its invoice. It reaches the screen's lists, hooks and
// state setters.
#include <string>

#include "frame/U_KORDA.h"
#include "platform/db/Query.h"

namespace U_eDoc_Nativo {

class TF_eDoc_Nativo;

class TResolveNativo {
 public:
  explicit TResolveNativo(TF_eDoc_Nativo& tela) : t_(tela) {}

  // The resolve of the shown tab's selection (MDF-e, CT-e, NFS-e or NF-e).
  void resolverFacade();
  // Settles the invoices of rows left in processing, then the billing follow-ups.
  void resolverNFeFacade(db::TQuery& rows);
  // The component's road: the rows settled through their batch's receipt (true: settled).
  bool resolverPorRecibo(db::TQuery& rows);
  // One consulted invoice: the transport's work, its outcome applied and logged (in `retorno`).
  void resolverNFe(int id, const std::string& chave, U_KORDA::TRetornoManager& retorno,
                   const U_KORDA::TRetornoManager& resposta);

 private:
  TF_eDoc_Nativo& t_;
};

}  // namespace U_eDoc_Nativo
