#pragma once
// TF_ExportacaoProdutosExpedidos: moves shipped boxes (KORDA_VEN.ITEM_PEDIDO_LOTE) from one sales
// order to another, in the local database or behind the MASTER link, keeping the order items'
// shipped totals, the entry-consistency rows and the label control (KORDA_VEN.CONTROLE_ETIQUETA)
// in step. The cancellation dialog drives it in cancellation mode to move a cancelled invoice's
// boxes to a new order and back.
#include <string>
#include <vector>

#include "forms/C_Form.h"
#include "forms/NumEdit.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

namespace U_ExportacaoProdutosExpedidos {

class TF_ExportacaoProdutosExpedidos : public C_Form::TF_Single_Form {
 public:
  explicit TF_ExportacaoProdutosExpedidos(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_ExportacaoProdutosExpedidos"; }

  NumEdit::TNumEdit *nedtPedOrigem = nullptr, *nedtPedDestino = nullptr;
  NumEdit::TNumEdit *Edt_ItemOrigem = nullptr, *Edt_ItemDestino = nullptr;
  ui::TLabel *lblPedidoOrigem = nullptr, *lblPedidoDestino = nullptr;
  ui::TLabel *lb_ItemOrigem = nullptr, *Lb_ItemDestino = nullptr;
  ui::TSpeedButton *btnPsqPedOrigem = nullptr, *btnPsqPedDestino = nullptr;
  ui::TSpeedButton *b_item_origem = nullptr, *b_item_destino = nullptr;
  ui::TSpeedButton *btnOrigemDestino = nullptr, *btnOrigemDestinoTodos = nullptr;
  ui::TSpeedButton *btnDestinoOrigem = nullptr, *btnDestinoOrigemTodos = nullptr;
  ui::TDBGrid *cxGridOrigemDBTableView1 = nullptr, *cxGridDestinoDBTableView1 = nullptr;
  db::TQuery Q_Origem{"Data_Base"}, Q_Destino{"Data_Base"};
  data::TDataSource DS_Origem{&Q_Origem}, DS_Destino{&Q_Destino};

  // Set by a caller that returns goods: no billed-order check, no origin item recalculation.
  bool executandoDevolucao = false;
  // Cancellation mode (the cancellation dialog's runs).
  bool executandoCancelamentoNFe = false;
  // Set on close in cancellation mode: no box is left in the origin order.
  bool vFinalizadaTransferencia = false;

  // Cancellation-mode entry: shows the screen on the pair, which moves every box by itself when
  // the origin order has no composite or similar products. Nothing when either order is 0.
  void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
  // Moves every box of the destination order back to the origin without showing the screen; false
  // when the move must be done by hand (composite or similar products, boxes left).
  bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);

  // Edit exits (also run by the look-ups and the cancellation mode).
  void nedtPedOrigemExit();
  void nedtPedDestinoExit();
  void Edt_ItemOrigemExit();
  void Edt_ItemDestinoExit();
  // The look-ups: an order of either side (billed ones left out, on the origin side except in
  // cancellation mode) and a product of the order typed on that side; the choice goes into the
  // edit and its exit runs.
  void btnPsqPedOrigemClick();
  void btnPsqPedDestinoClick();
  void b_item_origemClick();
  void b_item_destinoClick();
  // The arrows: ">" ">>" "<" "<<".
  void btnOrigemDestinoClick();
  void btnOrigemDestinoTodosClick();
  void btnDestinoOrigemClick();
  void btnDestinoOrigemTodosClick();

  // IN-list keys of the moved boxes' old items and receiving items (kept apart from the keys the
  // managers use for their selected documents).
  static constexpr int kChaveItensOrigem = 61741;
  static constexpr int kChaveItensDestino = 61742;

 private:
  enum class Sentido { OrigemDestino, DestinoOrigem };
  void TransferirCaixas(Sentido sentido, bool todos);
  bool RemoveControleEtiqueta(const std::string& NumeroCaixa, double Origem, double Destino);
  void GravaControleEtiqueta(const std::string& numeroCaixa, double origem, double destino);
  void AtualizaBotoesTransferencia();
  bool OrigemComSimilarComposicao(const std::string& link);
  void AbreLista(db::TQuery& q, const std::string& link, double pedido, double produto);
  void FormShowCancelamento();
  void FormCloseCancelamento();
  bool Pergunta(const std::string& texto);
  // Runs a look-up and, on a choice, puts it in the edit and runs the edit's exit.
  void Pesquisa(NumEdit::TNumEdit* edit, const std::string& sql, const std::vector<std::pair<std::string, double>>& valores,
                void (TF_ExportacaoProdutosExpedidos::*saida)());

  double pedidoOrigemAntigo = 0, pedidoDestinoAntigo = 0;
  double nSeqItemPedidoOrigem = 0, nSeqItemPedidoDestino = 0;
  std::string link_PedidoOrigem, link_PedidoDestino;
  std::string link_ItensOrigem, link_ItensDestino;
  bool vSimilarComposicao = true;
  bool vDesfazerTransferenciaPedido = false;
};

// The order's first item is judged composite (ROMANEIO_COMPOSICAO or a virtual composition); `l`
// is "" for the local database or "@MASTER".
bool Composto(const std::string& l, double pedido);
// Some product of the order stands in a group of similar (substitutable) products.
bool Similar(const std::string& l, double pedido);

}  // namespace U_ExportacaoProdutosExpedidos
