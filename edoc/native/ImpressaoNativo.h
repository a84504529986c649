#pragma once
// The printing road of the native manager (U_eDoc_NativoImpressao.cpp): the print and preview runs
// of the shown tab, which documents of a selection print, and the invoice's DANFE from its stored
// XML. It reaches the screen's lists, components and the print hooks the server screen overrides.
#include <string>

#include "platform/db/Query.h"

namespace U_eDoc_Nativo {

class TF_eDoc_Nativo;

class TImpressaoNativo {
 public:
  explicit TImpressaoNativo(TF_eDoc_Nativo& tela) : t_(tela) {}

  // The print and preview runs of the shown tab.
  void imprimeFacade();
  void previewFacade();
  // The row prints: authorised, or not in normal form, or its state one of the letters of `outros`.
  bool imprimivel(db::TQuery& q, const char* situacao, const char* forma, const char* outros);
  // The company's DANFE template (empty when it is the component's default and that is missing).
  std::string caminhoDanfe();
  // The stored XML of an invoice, or its recipient file (then stored with the invoice).
  std::string xmlDaNota(db::TQuery& q);
  // Prints the selected NF-e.
  void imprimirNFe();

 private:
  TF_eDoc_Nativo& t_;
};

}  // namespace U_eDoc_Nativo
