#pragma once
// The cancellation dialog that both e-document managers show before cancelling their selected
// invoices: the justification and, for invoices whose order was shipped by barcode reader, what
// becomes of the goods (withdrawal with a closed physical reception, or new billing on another
// order to which the shipped boxes are moved first, provisionally until OK). The two managers'
// dialogs (U_eDocNFeCancelamento, U_eDocCancelamento) differ only in how they reach the manager's
// queries and how they hand the answers back.
#include <string>

#include "forms/C_Form5.h"
#include "forms/C_PesquisaGlobal5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace CancelamentoEdoc {

class TF_CancelamentoEdoc : public C_Form5::TF_Single_Form5 {
 public:
  explicit TF_CancelamentoEdoc(ui::TComponent* AOwner);
  ~TF_CancelamentoEdoc() override;

  ui::TSpeedButton* SpeedButton3 = nullptr;
  ui::TPanel *pnlJustificativa = nullptr, *pnlMotivoCancelamento = nullptr, *pnlRecepcaoFisica = nullptr;
  ui::TPanel *pnlPedidoDestino = nullptr, *pnlRealizouTransferencia = nullptr, *pnlDocumentosItensLeitor = nullptr;
  ui::TMemo* MemoJustificativaCancelamento = nullptr;
  ui::TRadioButton *rdbDesistenciaVenda = nullptr, *rdbNovoFaturamento = nullptr;
  ui::TEdit *edtRecepcaoFisica = nullptr, *edtPedidoDestino = nullptr;
  ui::TSpeedButton *spBtnPesquisaRecepFisica = nullptr, *spBtnPesquisaPedidoDestino = nullptr;
  ui::TButton* btnTranferenciaExpedicao = nullptr;
  ui::TCheckBox* ckbRealizaTransferencia = nullptr;
  ui::TGroupBox* grpBoxVariasNotasSelecionadas = nullptr;
  ui::TDBGrid* cxGrid2Level1NotasFat = nullptr;
  data::TDataSource dtsDocumentosComLeitor;

  std::string vMotivoCancelamento = "D";
  int vRecepcaoFisica = 0;
  int vPedidoDestino = 0;
  bool vExigeRecepcaoFisicaDesistencia = false;
  bool vNotaFaturamento = false;
  bool vRecepcaoAutomatica = false;
  bool vVariosDocumentosComLeitor = false;
  int imprime = 0;

  // Does nothing: the managers call it before showing the dialog.
  void validaReimpressao(const std::string& tipo) {}
  // Refuses a justification of fewer than 15 characters.
  void validaJustificativa(const std::string& justificativa);
  // False, with the reason shown, when the destination order cannot take the origin's boxes.
  bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
  // The destination order's checks (valid, approved, not shipped, no similar or composite items).
  void ValidaPedidoDestino();
  // The physical reception must be closed and belong to the invoice.
  void ValidarRecepcaoFisica();
  // Handlers the form binds.
  void SpeedButton3Click();
  void btnTranferenciaExpedicaoClick();
  // The transfer button of a row of the reader-documents grid.
  void TransferirLinhaGrade();
  void edtPedidoDestinoExit();
  void MotivoClick(bool desistencia);
  // The look-up buttons beside the edits: the choice goes into the edit and its exit runs.
  void spBtnPesquisaRecepFisicaClick();
  void spBtnPesquisaPedidoDestinoClick();
  // The buttons of the grid's "Recepção Física" (campo "id_recepcao_produto") and "Pedido Destino"
  // ("sequencial_pedido_destino") columns: the choice goes into the current row.
  void PesquisaLinha(const char* campo);
  // The look-ups: closed receptions of the current row's invoice, newest first; approved orders of
  // its company on a load manifest without boxes, highest first. Null when cancelled.
  rtl::Variant SqlPesquisaRecepcaoFisica(int campoPadrao);
  rtl::Variant SqlPesquisaPedidoDestino(int campoPadrao);

 protected:
  // The manager's selected-invoice query and its sales parameters.
  virtual db::TQuery* Selecionadas() = 0;
  virtual db::TQuery* ParametrosVendas() = 0;
  // Whether the manager's load-manifest tab is in use.
  virtual bool TabRomaneioVisivel() = 0;
  // Hands the answers to the manager.
  virtual void EntregaRespostas(int reimprime, bool cancelar) = 0;
  // "&Sair": the manager's way of leaving.
  virtual void Sair() = 0;
  void ColetaRespostas();
  // The memo's text as typed: without the line break that ends its last line.
  std::string Justificativa() const;
  bool vConfirma = false;

 private:
  void FormShowCancelamento();
  void CarregaParametrosCancelamento();
  void AjustaControlesMotivo();
  void AjustaControlesTransferencia();
  bool DesfazerTransferencias();
  bool DesfazerTransferencia(double origem, double destino);
  bool Transferir(double origem, double destino);
  bool VerificaTransferenciaConcluida();
  int QtdLeitor() const { return vQtdNfeSelecComLeitor; }
  static int Numero(const std::string& texto);
  static C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores ValoresRecepcao(db::TQuery& q);
  rtl::Variant Pesquisa(const std::string& sql, int campoPadrao,
                        const C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores& valores);

  double oldPedido = 0, newPedido = 0;
  bool vExistePedidoItensLeitor = false;
  int vQtdNfeSelecComLeitor = 0;
};

}  // namespace CancelamentoEdoc
