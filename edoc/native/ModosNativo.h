#pragma once
// The emission-mode road of the native manager (U_eDoc_NativoModos.cpp): the mode lists of the
// kinds without a choice, the application of the chosen mode to the visible kind's component, the
// service status of each kind, the EPEC contingency indicators, and the environment and motive
// captions of a tab. It reaches the screen's boxes, labels and components.
#include <string>

#include "edoc/common/ComponentesFiscais.h"
#include "edoc/common/EdocTypes.h"

namespace U_eDoc_Nativo {

class TF_eDoc_Nativo;

class TModosNativo {
 public:
  explicit TModosNativo(TF_eDoc_Nativo& tela) : t_(tela) {}

  // The NFC-e and NFS-e lists hold "Normal" only.
  void carregarModosNFCe();
  void carregarModosNFSe();
  // Applies the chosen mode to the visible kind's component.
  void aplicarModoEmissao();
  void alterarModoNFe(const std::string& nome);
  // Service status of each kind into lblSefaz and lblScan.
  void atualizarStatusServicoNFe();
  void verificarStatusServicoNFe();
  void verificarStatusServicoCTe();
  void verificarStatusServicoMDFe();
  void verificarStatusServicoNFCe();
  // The strip of unauthorised EPEC invoices for the mode shown.
  void TrataIndicadoresContingencia(const Edoc::TFormaEmissao& forma);
  // Runs when TimerStandBy fires (the contingency control).
  void atualizarContingencia();
  // The environment caption of a component's Ambiente (0 production, 1 homologation).
  void mostrarAmbiente(Edoc::IComponenteFiscal* componente);
  // The contingency box is shown only when the component is not in normal mode.
  void mostrarMotivoContingencia(Edoc::IComponenteFiscal* componente);
  // Selects the first item of the mode combo.
  void selecionarPrimeiroModo();

 private:
  TF_eDoc_Nativo& t_;
};

}  // namespace U_eDoc_Nativo
