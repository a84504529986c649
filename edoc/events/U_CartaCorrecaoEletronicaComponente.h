#pragma once
// U_CartaCorrecaoEletronicaComponente: the correction letters of an authorised NF-e of a company
// that issues in process. Same screen, letter table, sequence rule and entry dialog as the
// document-server screen; the state query, the signed event and the letter's PDF go through the
// company's NF-e component, and the letter is recorded with the recipient file the component wrote.
#include <memory>
#include <string>

#include "edoc/common/ComponentesFiscais.h"
#include "edoc/events/U_CartaCorrecaoEletronica.h"
#include "frame/U_KORDA.h"

namespace U_CartaCorrecaoEletronicaComponente {

class TF_CartaCorrecaoEletronicaComponente : public U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica {
 public:
  explicit TF_CartaCorrecaoEletronicaComponente(ui::TComponent* AOwner);
  ~TF_CartaCorrecaoEletronicaComponente() override;
  std::string ClassName() const override { return "TF_CartaCorrecaoEletronicaComponente"; }

  void SetParametroMensageiro(const std::string& vparam) override { v_mensageiro = vparam; }
  // The preview renders the selected letter's stored XML to a PDF and opens it.
  void B_FiltroClick(ui::TComponent* Sender) override;
  void B_PrintClick(ui::TComponent* Sender) override { B_FiltroClick(Sender); }

  // The query answer normalised into a new record (the fields taken from the access key).
  static U_KORDA::TRetornoManager formatarRetornoConsulta(double id_documento, const U_KORDA::TRetornoManager& retorno);

  // The screen's NF-e component: made for the invoice's company on first show unless one was
  // given before.
  std::unique_ptr<Edoc::IvizNFe> vizNFe;

 protected:
  void consultarNFeGestorEdoc() override;
  std::string transmitirCCe(const std::string& correcao, std::string& xml) override;
  // The tax authority's 573 is not looked up here: the next send skips the sequence.
  bool cartaJaRegistrada(const std::string&) override { return false; }
  // The letter's stored XML and its PDF go to the address through the component.
  void enviarEmailDestinatario(const std::string& chave, const std::string& email) override;

 private:
  void validaRetornoTratado(const U_KORDA::TRetornoManager& retSefaz, const std::string& tipo);
  Edoc::IvizNFe& Componente();
  // The selected letter's stored XML and its PDF rendered by the component, in a private folder.
  std::pair<std::string, std::string> ArquivosDaCarta();
  std::string v_mensageiro;
};

}  // namespace U_CartaCorrecaoEletronicaComponente
