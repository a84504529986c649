#pragma once
// U_CartaCorrecaoEletronica: the correction letters of one authorised NF-e of a company that
// issues through the document server: the list of its letters, a new letter (sent to the server,
// recorded with its protocol and mailed to the recipient's billing addresses), the e-mail again
// and a PDF preview. The entry dialog collects the text and calls back enviarCCE.
#include <cstdint>
#include <memory>
#include <string>

#include "edoc/common/IImplementsCCe.h"
#include "edoc/events/GestorEdoc.h"
#include "forms/C_DetailGrid5.h"
#include "forms/C_EntryGrid5.h"
#include "platform/db/Query.h"
#include "platform/net/IdHTTP.h"
#include "platform/rtl/Types.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_CartaCorrecaoEletronica {

// The server's date and time as a letter's event carries it ("yyyy-mm-ddThh:nn:ss").
std::string DataHoraEvento(rtl::TDateTime dt);

// What the entry dialog asks of the screen that opened it.
class ITelaCCe {
 public:
  virtual void enviarCCE(ui::TComponent* Sender) = 0;
  // "135" after a send that recorded the letter, else empty (or the refusal's status).
  virtual std::string getcStat() const = 0;
  // True after the letter's XML was posted to at least one address.
  virtual bool getcStatusEmail() const = 0;

 protected:
  virtual ~ITelaCCe() = default;
};

// The entry dialog: the correction text, OK (send) and the send's progress log.
class TF_CartaCorrecaoEletronicaDetalhe : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  TF_CartaCorrecaoEletronicaDetalhe(ui::TComponent* AOwner, ITelaCCe& tela);
  std::string ClassName() const override { return "TF_CartaCorrecaoEletronicaDetalhe"; }
  ui::TMemo* cxMemoTextoCorrecao = nullptr;
  ui::TRichEdit* logProgresso = nullptr;
  int vEmpresa = 0;
  void habilitarControles(bool habilitar);
  void limparFormulario();
  void B_GravaClick(ui::TComponent* Sender);

 private:
  ITelaCCe& tela_;
};

class TF_CartaCorrecaoEletronica : public C_EntryGrid5::TF_EntryGrid5, public Edoc::IImplementsCCe, public ITelaCCe {
 public:
  explicit TF_CartaCorrecaoEletronica(ui::TComponent* AOwner);
  ~TF_CartaCorrecaoEletronica() override;
  std::string ClassName() const override { return "TF_CartaCorrecaoEletronica"; }

  db::TQuery Q_NFe, Q_buscaEvento, Q_Parametros, Q_DadosEmail;
  data::TDataSource DS_NFe;
  ui::TDBGrid* cxGrid1DBTableView1 = nullptr;
  ui::TLabel *lblDataEntradaSaida = nullptr, *lblCodigoClienteFornecedor = nullptr;
  ui::TMenuItem* Preview1 = nullptr;
  net::TIdHTTP IdHTTP1;
  // The entry dialog, for the screen's life.
  TF_CartaCorrecaoEletronicaDetalhe* F_Detalhe = nullptr;

  // IImplementsCCe.
  void gerenciarCCE(int id_nota_fiscal, int16_t& qtdeCCe) override;
  void enviarCCE(ui::TComponent* Sender) override;
  void enviarCCE(double idCTeCCe, std::string& vMensagem, bool& vErro) override {}
  void EnviarXMLCCeDestinatario(bool reenviandoEmail) override;
  void SetParametroMensageiro(const std::string& vparam) override {}
  std::string getcStat() const override { return cStat_; }
  bool getcStatusEmail() const override { return statusEmail_; }

  void setaLabelsNotaEntradaSaida(int tipoDocumento);
  void exibirLog(const std::string& texto, ui::TColor cor);
  void Atualiza_Tela();
  void B_Pesquisa_PrincipalClick(ui::TComponent* Sender);
  virtual void B_FiltroClick(ui::TComponent* Sender);
  virtual void B_PrintClick(ui::TComponent* Sender);
  void B_NovoClick(ui::TComponent* Sender);
  // The next event sequence of the invoice (after a refused repeated sequence, past it).
  int idEvento() const { return idEvento_; }
  // Sets the document server's base address and cookie line on IdHTTP1 for the invoice's company;
  // the base address.
  std::string setarParametrosCookie();
  // The latest letter's PDF from the document server (only from its own address), in a private
  // temporary file; the file.
  std::string BaixarPdfCCe();

 protected:
  // The invoice's state: situacao_ "AUTORIZADA" when it may be corrected, else mensagem_ says why.
  virtual void consultarNFeGestorEdoc();
  // Sends the letter with the cleaned text: situacao_ "AUTORIZADA" (with protocolo_) when it was
  // registered, else the refusal's status and mensagem_. xml receives the letter's XML to record;
  // the result is what the log shows after the letter is recorded (nothing when empty).
  virtual std::string transmitirCCe(const std::string& correcao, std::string& xml);
  // After a refused repeated sequence (573): true, with protocolo_, when the letter the server keeps
  // under the sequence just sent is this very letter (same text): an earlier send registered it and
  // its answer was lost.
  virtual bool cartaJaRegistrada(const std::string& correcao);
  // Mails the current letter of the invoice with that key to one address.
  virtual void enviarEmailDestinatario(const std::string& chave, const std::string& email);
  void ReabreLocaliza(double id);

  int idEvento_ = 1;
  std::string situacao_, mensagem_, protocolo_;
  bool statusEmail_ = false;

 private:
  void validaRetorno(const std::string& retorno, const std::string& tipo);
  int QuantidadeCartas();
  int BuscaEvento();

  int pularAte_ = 0;  // after a 573 answer: the lowest sequence the next send may use
  char delimitador_ = '|';
  std::string cStat_;
};

}  // namespace U_CartaCorrecaoEletronica
