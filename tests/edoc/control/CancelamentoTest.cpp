// The cancellation dialogs of both managers: the justification's length, a reader document moved
// to a new order before "Novo Faturamento" is confirmed, withdrawal moving it back, and the
// answers handed to each manager its own way.
#include <gtest/gtest.h>

#include <string>

#include "edoc/common/GerenteEventos.h"
#include "edoc/control/U_eDocCancelamento.h"
#include "edoc/control/U_eDocNFeCancelamento.h"
#include "erpdb/SeedExpedicao.h"
#include "platform/ui/ComCtrls.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_eDocNFeCancelamento::TF_eDocNFeCancelamento;

// One selected invoice of order 96101, with the reader items its order shipped.
void Selecionadas(db::TQuery& q, int qtdLeitor) {
  q.SQL.Add("select 5501 numero_documento, 5501 sequencial_nota, 1 codigo_empresa, 96101 sequencial_pedido, " +
            std::to_string(qtdLeitor) +
            " qtd_itens_leitor, 0 id_recepcao_produto, 0 sequencial_pedido_destino, 0 finalizada_tranferencia_pedido, "
            "0 botao_tranferencia_pedido from dual");
  q.CachedUpdates = true;
  q.Open();
}

// What the native manager's callback copies.
struct Copia {
  std::string justificativa, motivo;
  int reimprime = -1, recepcao = -1, destino = -1;
  bool cancelar = false;
  int chamadas = 0;
};

ui::TNotifyEvent Callback(Copia& c) {
  return [&c](ui::TComponent* s) {
    auto* f = dynamic_cast<TF_eDocNFeCancelamento*>(s);
    if (!f) return;
    c = {f->justificativa(), f->vMotivoCancelamento, f->vReimprime, f->vRecepcaoFisica,
         f->vPedidoDestino, f->vCancelar, c.chamadas + 1};
  };
}

std::string Caixas(BaseTelas& b, int pedido) {
  std::string r;
  for (auto& l : b.Db().Rows("select l.numero_caixa from korda_ven.item_pedido_lote l join korda_ven.item_pedido i on "
                             "i.sequencial_item_pedido = l.sequencial_item_pedido where i.sequencial_pedido = " +
                             std::to_string(pedido) + " order by 1"))
    r += (r.empty() ? "" : ",") + l[0].AsString();
  return r;
}

TEST(eDocCancelamento, JustificationNeedsFifteenCharacters) {
  BaseTelas b;
  db::TQuery sel("Data_Base"), par("Data_Base");
  Selecionadas(sel, 0);
  par.SQL.Add("select utiliza_nfe from korda_ven.parametros where codigo_empresa = 1");
  par.Open();
  Copia copia;
  // The memo and the motive have their captions (the memo had none).
  b.Usuario("expect-value lblJustificativa Justificativa\n"
            "type MemoJustificativaCancelamento \"Preço incorret\"\nclick B_Sair\n"  // 14 characters
            "expect-message \"A justificativa deve conter mais de 15 caracteres!\"\nanswer OK\n"
            "type MemoJustificativaCancelamento \"Preço incorreto\"\nclick B_Sair\n");  // 15
  auto* f = new TF_eDocNFeCancelamento(ui::Application(), &sel, &par, false, Callback(copia));
  f->imprime = 1;
  f->ShowModal();
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_EQ(copia.justificativa, "Preço incorreto");
  EXPECT_TRUE(copia.cancelar);
  EXPECT_EQ(copia.motivo, "D");
  EXPECT_EQ(copia.reimprime, 1);  // the company does not use NF-e in sales: the reprint flag stays
  // No reader document: the goods panels stay hidden.
  EXPECT_FALSE(f->pnlMotivoCancelamento->Visible);
  f->Free();
  // Once the dialog is gone the manager's copy says nothing is to be cancelled.
  EXPECT_FALSE(copia.cancelar);
  EXPECT_EQ(copia.chamadas, 2);
}

TEST(eDocCancelamento, NewBillingMovesTheBoxesAndWithdrawalMovesThemBack) {
  BaseTelas b;
  erpdb::SeedExpedicao(b.Db().Db());
  // The new order takes every product the cancelled one shipped, so every box has an item to go to.
  b.Db().Exec({"INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
               "QUANTIDADE, MODO_EMBARQUE) VALUES (96124, 96102, 96003, 2, 'L')"});
  db::TQuery sel("Data_Base"), par("Data_Base");
  Selecionadas(sel, 4);
  par.SQL.Add("select utiliza_nfe from korda_ven.parametros where codigo_empresa = 1");
  par.Open();
  const std::string transfere =
      "type MemoJustificativaCancelamento \"Cliente pediu outro pedido\"\n"
      "click rdbNovoFaturamento\n"
      "type edtPedidoDestino 96102\n"
      "click btnTranferenciaExpedicao\n"
      "expect-form F_ExportacaoProdutosExpedidos\n"
      "click B_Sair\n"
      "expect-message \"Transferência Concluída\"\nanswer OK\n";
  {
    Copia copia;
    b.Usuario(transfere + "expect-value ckbRealizaTransferencia \"[x]\"\nclick B_Sair\n");
    auto* f = new TF_eDocNFeCancelamento(ui::Application(), &sel, &par, true, Callback(copia));
    f->ShowModal();
    EXPECT_TRUE(b.Driver().Finished());
    EXPECT_EQ(copia.motivo, "N");
    EXPECT_EQ(copia.destino, 96102);
    EXPECT_TRUE(copia.cancelar);
    EXPECT_EQ(Caixas(b, 96102), "CX1,CX2,CX3,CX4");
    // OK clears the reader filter: the manager walks every selected invoice afterwards.
    EXPECT_FALSE(sel.Filtered());
    f->Free();
    EXPECT_EQ(Caixas(b, 96102), "CX1,CX2,CX3,CX4");  // after OK nothing is undone
  }
  // Back to the start, then withdrawal after the transfer.
  b.Db().Exec({"UPDATE KORDA_VEN.ITEM_PEDIDO_LOTE SET SEQUENCIAL_ITEM_PEDIDO = CASE NUMERO_CAIXA WHEN 'CX1' THEN 96111 "
               "WHEN 'CX2' THEN 96112 ELSE 96113 END", "DELETE FROM KORDA_VEN.CONTROLE_ETIQUETA"});
  {
    Copia copia;
    b.Usuario(transfere + "click rdbDesistenciaVenda\nclick SpeedButton3\n");
    auto* f = new TF_eDocNFeCancelamento(ui::Application(), &sel, &par, true, Callback(copia));
    f->ShowModal();
    EXPECT_TRUE(b.Driver().Finished());
    EXPECT_EQ(Caixas(b, 96101), "CX1,CX2,CX3,CX4");
    EXPECT_EQ(b.Db().Scalar("select count(*) from korda_ven.controle_etiqueta").AsInteger(), 0);
    f->Free();
    EXPECT_FALSE(copia.cancelar);
  }
}

// The document-server manager as the dialog reaches it.
class Gerente : public Edoc::IGerenteEventos {
 public:
  db::TQuery sel{"Data_Base"}, par{"Data_Base"};
  std::string recebido;
  db::TQuery* Q_NFeSelecionada() override { return &sel; }
  db::TQuery* Q_ParametrosVendas() override { return &par; }
  bool TabSheetRomaneioVisivel() const override { return false; }
  void dadosCancelamento(const std::string& j, const std::string& m, int reimprime, int recepcao, int destino,
                         bool cancelar) override {
    recebido += j + "|" + m + "|" + std::to_string(reimprime) + "|" + std::to_string(recepcao) + "|" +
                std::to_string(destino) + "|" + (cancelar ? "1" : "0") + ";";
  }
  void resolverNFeFacade(db::TQuery&) override {}
  ui::TRichEdit* RichProgresso() override { return nullptr; }
};

TEST(eDocCancelamento, DocumentServerDialogHandsTheAnswersToTheManager) {
  BaseTelas b;
  Gerente g;
  Selecionadas(g.sel, 0);
  g.par.SQL.Add("select 1 utiliza_nfe from dual");
  g.par.Open();
  Edoc::F_eDoc() = &g;
  b.Usuario("type MemoJustificativaCancelamento \"Nota emitida em duplicidade\"\nclick B_Sair\n"
            "click SpeedButton3\n");
  auto* f = ui::Create<U_eDocCancelamento::TF_eDocCancelamento>(ui::Application());
  f->imprime = 1;
  f->ShowModal();  // OK
  f->ShowModal();  // "&Sair"
  f->Free();
  Edoc::F_eDoc() = nullptr;
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_EQ(g.recebido, "Nota emitida em duplicidade|D|0|0|0|1;Nota emitida em duplicidade|D|0|0|0|0;");
}


// The look-ups: F3 in the reception edit lists the closed receptions of the invoice (not the open
// one, not one without items, not another invoice's), the button beside the destination edit
// lists the approved orders without boxes searching by client, and a choice runs the edit's exit
// (the destination's checks); the grid column's look-up writes into the row.
TEST(eDocCancelamento, LookUpsOfReceptionAndDestinationOrder) {
  BaseTelas b;
  erpdb::SeedExpedicao(b.Db().Db());
  b.Db().Exec({"INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, EXIGE_RECEPCAO_CANCELAMENTO) VALUES "
               "(1, 0, 1)",
               "INSERT INTO KORDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, "
               "DATA_RECEPCAO, DATA_ENCERRAMENTO, SEQUENCIAL_NOTA_SAIDA) VALUES "
               "(7001, 1, 'N', TO_DATE('02/05/2023', 'DD/MM/YYYY'), TO_DATE('03/05/2023', 'DD/MM/YYYY'), 5501), "
               "(7002, 1, 'N', TO_DATE('02/05/2023', 'DD/MM/YYYY'), NULL, 5501), "
               "(7003, 1, 'N', TO_DATE('02/05/2023', 'DD/MM/YYYY'), TO_DATE('03/05/2023', 'DD/MM/YYYY'), 5501), "
               "(7004, 1, 'N', TO_DATE('02/05/2023', 'DD/MM/YYYY'), TO_DATE('03/05/2023', 'DD/MM/YYYY'), 5502)",
               "INSERT INTO KORDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO) VALUES "
               "(1, 7001), (2, 7002), (3, 7004)",
               "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE, FANTASIA) VALUES "
               "(96100, 'Casa de Carnes Central Ltda', 96100, 'Açougue Central')"});
  db::TQuery sel("Data_Base"), par("Data_Base");
  Selecionadas(sel, 4);
  par.SQL.Add("select utiliza_nfe from korda_ven.parametros where codigo_empresa = 1");
  par.Open();
  Copia copia;
  b.Usuario("focus edtRecepcaoFisica\nkey F3\n"
            "expect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 1\nclick B_OK\n"
            "expect-value edtRecepcaoFisica 7001\n"
            "click rdbNovoFaturamento\n"
            "click spBtnPesquisaPedidoDestino\n"
            "expect-form TF_PesquisaGlobal5\nexpect-value ComboBox1 Cliente\nexpect-value ComboBox2 Contendo\n"
            "type Word_Search 9610\nclick B_Localiza\n"  // one row found: it is the choice
            "expect-value edtPedidoDestino 96102\n"
            "click spBtnPesquisaPedidoDestino\nexpect-form TF_PesquisaGlobal5\nclick B_Cancela\n"
            "expect-value edtPedidoDestino 96102\n"
            "click SpeedButton3\n");
  auto* f = new TF_eDocNFeCancelamento(ui::Application(), &sel, &par, true, Callback(copia));
  f->ShowModal();
  EXPECT_TRUE(b.Driver().Finished());
  // The grid's column: the choice goes into the current row.
  b.Usuario("expect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 1\nclick B_OK\n");
  f->PesquisaLinha("sequencial_pedido_destino");
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_EQ(sel.FieldByName("sequencial_pedido_destino")->AsInteger(), 96102);
  f->Free();
}

}  // namespace
