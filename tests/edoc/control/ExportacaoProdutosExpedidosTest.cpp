// Moving shipped boxes between orders, locally and behind the MASTER link: the boxes whose product
// the destination lacks stay and are named once, the replication switches run on both sides, the
// label control is kept per moved box and vanishes when a box comes back, a failure in the middle
// undoes both databases, and the managers' IN-list keys are never touched.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "edoc/control/U_ExportacaoProdutosExpedidos.h"
#include "platform/db/Database.h"
#include "erpdb/SeedExpedicao.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos;

// The screen on a pair of orders, both sides loaded with every product.
TF_ExportacaoProdutosExpedidos* Abre(double origem, double destino) {
  auto* f = ui::Create<TF_ExportacaoProdutosExpedidos>(ui::Application());
  f->nedtPedOrigem->SetValue(origem);
  f->nedtPedOrigemExit();
  f->nedtPedDestino->SetValue(destino);
  f->nedtPedDestinoExit();
  f->Edt_ItemOrigemExit();
  f->Edt_ItemDestinoExit();
  return f;
}

// The first column of the rows, joined by commas.
std::string Lista(erpdb::Fixture& fx, const std::string& sql) {
  std::string r;
  for (auto& linha : fx.Rows(sql)) r += (r.empty() ? "" : ",") + linha[0].AsString();
  return r;
}

std::string Caixas(erpdb::Fixture& fx, const std::string& sufixo, double pedido) {
  return Lista(fx, "select l.numero_caixa from korda_ven.item_pedido_lote" + sufixo + " l join korda_ven.item_pedido" +
                       sufixo + " i on i.sequencial_item_pedido = l.sequencial_item_pedido where i.sequencial_pedido = " +
                       std::to_string(static_cast<int>(pedido)) + " order by l.numero_caixa");
}

TEST(ExportacaoProdutosExpedidos, MovesBoxesToTheRemoteOrderAndBackLeavingNoLabelControl) {
  BaseTelas b;
  TempDir dir;
  erpdb::SeedExpedicao(b.Db().Db());
  erpdb::AnexaBaseRemota(b.Db().Db(), dir.Path() + "master.db");
  b.Db().Exec({"INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 9521)",
               "INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (2, 9522)"});

  b.Usuario("expect-message \"Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido "
            "origem/destino ?\"\nanswer Sim\n"
            "expect-message \"Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser "
            "transferidos.\r00096003 - Maminha\r\"\nanswer OK\n"
            "answer Sim\n");
  auto* f = Abre(96101, 96201);
  f->btnOrigemDestinoTodosClick();
  EXPECT_EQ(Caixas(b.Db(), "", 96101), "CX3,CX4");
  EXPECT_EQ(Caixas(b.Db(), "@MASTER", 96201), "CX1,CX2");
  // The copies carry the remote sequence's keys and the reset columns.
  EXPECT_EQ(Lista(b.Db(), "select id_item_pedido_lote || '/' || liberado || '/' || nvl(sequencial_conta_corrente, 0) "
                          "from korda_ven.item_pedido_lote@MASTER order by 1"),
            "2000/1/0,2001/1/0");
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda.log_replicacao").AsInteger(), 4);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda.log_replicacao@MASTER").AsInteger(), 4);
  EXPECT_EQ(Lista(b.Db(), "select numero_caixa || ':' || sequencial_pedido_origem || '>' || sequencial_pedido_destino "
                          "from korda_ven.controle_etiqueta order by numero_caixa"),
            "CX1:96101>96201,CX2:96101>96201");
  // Only the boxes that moved leave the origin's entry consistency.
  EXPECT_EQ(Lista(b.Db(), "select numero_caixa from korda_ven.consistencia_item_recepcao where sequencial_pedido = "
                          "96101 order by numero_caixa"),
            "CX3,CX4");
  EXPECT_EQ(b.Db().Scalar("select expedido || '/' || quantidade_expedida from korda_ven.item_pedido@MASTER where "
                          "sequencial_item_pedido = 96211")
                .AsString(),
            "1/1");

  f->btnDestinoOrigemTodosClick();
  EXPECT_EQ(Caixas(b.Db(), "", 96101), "CX1,CX2,CX3,CX4");
  EXPECT_EQ(Caixas(b.Db(), "@MASTER", 96201), "");
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_ven.controle_etiqueta").AsInteger(), 0);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda.log_replicacao").AsInteger(), 8);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda.log_replicacao@MASTER").AsInteger(), 8);
  // The managers' selected documents (keys 1 and 2) are untouched.
  EXPECT_EQ(Lista(b.Db(), "select chave || ':' || numero from korda.clausula_in where chave in (1, 2) order by chave"),
            "1:9521,2:9522");
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_FALSE(b.Db().Db().InTransaction());
  f->Free();
}

TEST(ExportacaoProdutosExpedidos, AFailureInTheMiddleUndoesBothDatabases) {
  BaseTelas b;
  TempDir dir;
  erpdb::SeedExpedicao(b.Db().Db());
  erpdb::AnexaBaseRemota(b.Db().Db(), dir.Path() + "master.db");
  // The remote sequence's second key is taken: the second copy fails after the first one went in.
  b.Db().Exec({"INSERT INTO KORDA_VEN.ITEM_PEDIDO_LOTE@MASTER (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
               "NUMERO_CAIXA) VALUES (2001, 96212, 'CXR')"});
  b.Usuario("answer Sim\n");
  auto* f = Abre(96101, 96201);
  EXPECT_THROW(f->btnOrigemDestinoTodosClick(), rtl::Exception);
  EXPECT_EQ(Caixas(b.Db(), "", 96101), "CX1,CX2,CX3,CX4");
  EXPECT_EQ(Caixas(b.Db(), "@MASTER", 96201), "CXR");
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda.log_replicacao").AsInteger(), 0);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda.log_replicacao@MASTER").AsInteger(), 0);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_ven.controle_etiqueta").AsInteger(), 0);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_ven.consistencia_item_recepcao where sequencial_pedido = 96101")
                .AsInteger(),
            4);
  EXPECT_FALSE(b.Db().Db().InTransaction());
  // The lists show the databases as they are.
  EXPECT_EQ(f->Q_Origem.RecordCount(), 4);
  f->Free();
}

TEST(ExportacaoProdutosExpedidos, SelectedBoxesThroughACompositionAndTheCancellationRun) {
  BaseTelas b;
  erpdb::SeedExpedicao(b.Db().Db());
  // Order 96102 sells a product made of the one it lacks: those boxes find an item there.
  b.Db().Exec({"INSERT INTO KORDA_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_FILHO) VALUES (96004, "
               "96003)"});
  b.Usuario("answer Sim\n");
  auto* f = Abre(96101, 96102);
  f->cxGridOrigemDBTableView1->SelectRow(2);  // CX3
  f->btnOrigemDestinoClick();
  EXPECT_EQ(Caixas(b.Db(), "", 96102), "CX3");
  EXPECT_EQ(b.Db().Scalar("select sequencial_item_pedido from korda_ven.item_pedido_lote where numero_caixa = 'CX3'")
                .AsInteger(),
            96123);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_ven.controle_etiqueta where numero_caixa = 'CX3'").AsInteger(),
            1);
  f->Free();

  // Cancellation mode: every box goes to 96102 by itself; the undo brings all back without a question.
  b.Usuario("expect-form F_ExportacaoProdutosExpedidos\nexpect-disabled btnOrigemDestinoTodos\nclick B_Sair\n");
  auto* c = ui::Create<TF_ExportacaoProdutosExpedidos>(ui::Application());
  c->SetarPedidoOrigemDestino(96101, 96102);
  EXPECT_TRUE(c->vFinalizadaTransferencia);
  EXPECT_EQ(Caixas(b.Db(), "", 96101), "");
  EXPECT_EQ(Caixas(b.Db(), "", 96102), "CX1,CX2,CX3,CX4");
  c->Free();
  auto* d = ui::Create<TF_ExportacaoProdutosExpedidos>(ui::Application());
  EXPECT_TRUE(d->DesfazerTransferenciaPedidoOrigemDestino(96101, 96102));
  d->Free();
  EXPECT_EQ(Caixas(b.Db(), "", 96101), "CX1,CX2,CX3,CX4");
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_ven.controle_etiqueta").AsInteger(), 0);
  EXPECT_TRUE(b.Driver().Finished());
}

TEST(ExportacaoProdutosExpedidos, RefusesOrdersThatCannotTakePart) {
  struct Caso {
    const char* nome;
    double origem, destino;
    const char* script;
  };
  const Caso casos[] = {
      {"destino faturado", 96101, 96103,
       "expect-message \"Pedido Inexistente, Cancelado ou já Faturado!\"\nanswer OK\n"},
      {"origem e destino iguais", 96101, 96101,
       "expect-message \"Pedido de Origem e Destino iguais, verifique!\"\nanswer OK\n"},
      {"origem inexistente", 96199, 96102, "expect-message \"Pedido Inexistente ou já Faturado!\"\nanswer OK\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    BaseTelas b;
    TempDir dir;
    erpdb::SeedExpedicao(b.Db().Db());
    erpdb::AnexaBaseRemota(b.Db().Db(), dir.Path() + "master.db");
    b.Usuario(c.script);
    auto* f = ui::Create<TF_ExportacaoProdutosExpedidos>(ui::Application());
    f->nedtPedOrigem->SetValue(c.origem);
    f->nedtPedDestino->SetValue(c.destino);
    EXPECT_THROW(
        {
          f->nedtPedOrigemExit();
          f->nedtPedDestinoExit();
        },
        rtl::EAbort);
    EXPECT_TRUE(b.Driver().Finished());
    f->Free();
  }
}


// The look-ups of the screen: billed orders are offered on the origin side only in cancellation
// mode and never on the destination side; a chosen order or product goes into its edit and the
// edit's exit runs; F3 in an edit opens its look-up.
TEST(ExportacaoProdutosExpedidos, LookUpsOfOrdersAndProducts) {
  BaseTelas b;
  erpdb::SeedExpedicao(b.Db().Db());
  auto* f = ui::Create<TF_ExportacaoProdutosExpedidos>(ui::Application());
  b.Usuario("expect-form TF_PesquisaGlobal2\nexpect-rows DBGrid1 2\nclick B_Cancela\n"
            "expect-form TF_PesquisaGlobal2\nexpect-rows DBGrid1 3\nclick B_Cancela\n"
            "expect-form TF_PesquisaGlobal2\nexpect-rows DBGrid1 2\ntype Word_Search 96101\nclick B_Pesquisa\n"
            "expect-rows DBGrid1 1\nclick B_OK\n"
            "expect-form TF_PesquisaGlobal2\nexpect-rows DBGrid1 2\nrow DBGrid1 2\nclick B_OK\n"
            "expect-form TF_PesquisaGlobal2\nexpect-rows DBGrid1 3\nrow DBGrid1 3\nclick B_OK\n");
  f->btnPsqPedOrigemClick();
  f->executandoCancelamentoNFe = true;
  f->btnPsqPedOrigemClick();
  f->executandoCancelamentoNFe = false;
  f->btnPsqPedOrigemClick();
  EXPECT_EQ(f->nedtPedOrigem->Value(), 96101);
  EXPECT_EQ(f->lblPedidoOrigem->Caption, "Açougue Boi Gordo Ltda");
  std::uint16_t f3 = ui::VK_F3;
  f->nedtPedDestino->OnKeyDown(f->nedtPedDestino, f3, {});
  EXPECT_EQ(f->nedtPedDestino->Value(), 96102);
  f->b_item_destinoClick();
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_EQ(f->Edt_ItemDestino->Value(), 96004);
  EXPECT_EQ(f->Lb_ItemDestino->Caption, "Costela");
  f->Free();
}

}  // namespace
