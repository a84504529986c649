// The item tabs of the invoice header editor: the tab and rows of each origin, the statement of
// "FRIG" companies, the record hooks of a billing item (tax lines rebuilt, weights of method B,
// refusals), the cattle item mirrored into one stand-alone item only, the services the item
// editors call, and each item editor's save question on its first item.
#include <gtest/gtest.h>

#include "TelasNotas.h"
#include "erpdb/SeedItens.h"
#include "erpdb/SeedRamos.h"
#include "invoices/U_NotasFiscaisAvulsasItensDetalhe.h"
#include "invoices/U_NotasFiscaisFaturamentoItensDetalhe.h"
#include "platform/rtl/SysUtils.h"

using U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe;

namespace {

// Opens the header editor of the invoice and closes it at once.
void AbreFecha(TelasNotas& t, EditorNota& e, const std::string& aoFechar = "") {
  t.Usuario("expect-form F_NotasFiscaisDetalhe\nclose\n" + aoFechar);
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  // The item editors work while the header shows its invoice.
  e.f->LocalizaNotaGrid();
}

std::vector<ui::TTabSheet*> AbasVisiveis(TF_NotasFiscaisDetalhe* d) {
  std::vector<ui::TTabSheet*> v;
  for (ui::TTabSheet* a : {d->tbItensAvulsa, d->tbItensFaturamento, d->tbItensDevolucao, d->tbItensGado})
    if (a->TabVisible) v.push_back(a);
  return v;
}

// A return of a "FRIG" company with no returned item entered: its cattle rows and the stand-alone
// items of the return invoice.
void DevolucaoDeGado(TelasNotas& t, const std::vector<std::string>& descricoesServico) {
  t.Db().Exec(
      {"UPDATE KORDA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG' WHERE CODIGO_EMPRESA = 1",
       "DELETE FROM KORDA_MAT.ITEM_NOTA_DEVOLUCAO",
       "INSERT INTO KORDA_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, DESCRICAO, "
       "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, SITUACAO_TRIBUTARIA_ICMS, "
       "SITUACAO_TRIBUTARIA_IPI, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1, 'Boi gordo', 'CB', 12, 3250.5, "
       "39006, '000', '53', 5.202)"});
  int seq = 120;
  for (const auto& d : descricoesServico)
    t.Db().Exec(
        {"INSERT INTO KORDA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
         "DESCRICAO, TIPO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, "
         "CODIGO_NATUREZA_OPERACAO) VALUES (" +
         std::to_string(++seq) + ", 12, '" + d + "', 'M', 'CB', 10, 3000, 30000, 5.202)"});
}

}  // namespace

TEST(NotasFiscaisItens, EachOriginShowsItsTabAndRows) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  {
    EditorNota e(1005);
    AbreFecha(t, e);
    EXPECT_TRUE(e.d()->B_Modifica->Enabled);
    EXPECT_EQ(e.d()->Q_Item_Saida.RecordCount(), 2);
    auto* d = e.d();
    EXPECT_EQ(AbasVisiveis(d), std::vector<ui::TTabSheet*>{d->tbItensFaturamento});
    EXPECT_EQ(d->tbItensFaturamento->Caption, "&Itens");
    auto& q = d->Q_Item_Saida;
    // Three weighings of 10, 20 and 30 kg: quantity 60 and the total on 60.
    ASSERT_TRUE(q.Locate("ID_ITEM_SAIDA_PRODUTO", rtl::Variant(51)));
    EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE")->AsFloat(), 60);
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL")->AsFloat(), 1950);
    EXPECT_DOUBLE_EQ(q.FieldByName("PRECO_NOTA_FISCAL")->AsFloat(), 1950);
    EXPECT_EQ(q.FieldByName("DESCRICAO_TIPO_UNIDADE")->AsString(), "Peso");
    EXPECT_EQ(q.FieldByName("NATUREZA_OPERACAO")->AsString(), "Venda de produção do estabelecimento (fora do estado)");
    EXPECT_EQ(q.FieldByName("DESCRICAO_PRODUTO")->AsString(), "Contrafilé bovino resfriado");
    EXPECT_EQ(q.FieldByName("VALOR_UNITARIO")->DisplayText(), "32,50000000");
    EXPECT_EQ(q.FieldByName("QUANTIDADE")->DisplayText(), "60,000");
    EXPECT_EQ(q.FieldByName("ALIQUOTA_ICMS_NFE")->DisplayText(), "12,0000");
    EXPECT_EQ(q.FieldByName("VALOR_ICMS_NFE")->DisplayText(), "234,00");
    EXPECT_EQ(q.FieldByName("MOTREDADREM")->AsInteger(), 9);
    ASSERT_TRUE(q.Locate("ID_ITEM_SAIDA_PRODUTO", rtl::Variant(52)));
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL")->AsFloat(), 375);
    EXPECT_EQ(q.FieldByName("DESCRICAO_TIPO_UNIDADE")->AsString(), "Unidade");
  }
  {
    EditorNota e(1004);
    // The stand-alone invoice's category takes its coupon away: the close asks about it.
    AbreFecha(t, e, "answer Não\n");
    EXPECT_TRUE(e.d()->b_modifica_item->Enabled);
    EXPECT_EQ(e.d()->Q_Item_Servico.RecordCount(), 2);
    auto* d = e.d();
    EXPECT_EQ(AbasVisiveis(d), std::vector<ui::TTabSheet*>{d->tbItensAvulsa});
    ASSERT_TRUE(d->Q_Item_Servico.Locate("SEQUENCIAL_ITEM_NOTA_SERVICO", rtl::Variant(42)));
    EXPECT_EQ(d->Q_Item_Servico.FieldByName("UNIDADE_MEDIDA")->AsString(), "Litro");
    EXPECT_EQ(d->Q_Item_Servico.FieldByName("CODIGO_PRODUTO_ANP")->AsString(), "820101034");
    EXPECT_EQ(d->Q_Item_Servico.FieldByName("ADREMICMSRET")->DisplayText(), "1,0635");
    EXPECT_DOUBLE_EQ(d->Q_Item_Servico.FieldByName("ICMS_DIFERIDO")->AsFloat(), 0);
  }
  {
    EditorNota e(1012);
    AbreFecha(t, e);
    EXPECT_TRUE(e.d()->b_modifica_item_devolucao->Enabled);
    EXPECT_EQ(e.d()->Q_Item_Devolucao.RecordCount(), 1);
    auto* d = e.d();
    EXPECT_EQ(AbasVisiveis(d), std::vector<ui::TTabSheet*>{d->tbItensDevolucao});
    auto& q = d->Q_Item_Devolucao;
    EXPECT_EQ(q.FieldByName("NOTA_ENTRADA")->AsInteger(), 9001);
    EXPECT_EQ(q.FieldByName("UNIDADE_MEDIDA")->AsString(), "Quilograma");
    EXPECT_DOUBLE_EQ(q.FieldByName("VALOR_TOTAL")->AsFloat(), 2100);
    EXPECT_EQ(q.FieldByName("NCM")->AsString(), "0201.30.00");
    EXPECT_EQ(q.FieldByName("DIFAL_ALIQUOTA_ICMS_DESTINO")->DisplayText(), "17,00");
  }
  // A "FRIG" company: billing items as stored with the billing description; a return with no
  // returned item entered shows its cattle.
  t.Db().Exec({"UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET QUANTIDADE = 58 WHERE ID_ITEM_SAIDA_PRODUTO = 51"});
  DevolucaoDeGado(t, {"Boi gordo"});
  {
    EditorNota e(1005);
    AbreFecha(t, e);
    auto& q = e.d()->Q_Item_Saida;
    ASSERT_TRUE(q.Locate("ID_ITEM_SAIDA_PRODUTO", rtl::Variant(51)));
    EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE")->AsFloat(), 58);
    EXPECT_EQ(q.FieldByName("DESCRICAO_PRODUTO")->AsString(), "CONTRAFILE BOVINO RESFRIADO KG");
  }
  {
    EditorNota e(1012);
    AbreFecha(t, e);
    EXPECT_TRUE(e.d()->b_modifica_item_gado->Enabled);
    EXPECT_EQ(e.d()->Q_Item_Gado.RecordCount(), 1);
    auto* d = e.d();
    EXPECT_EQ(AbasVisiveis(d), std::vector<ui::TTabSheet*>{d->tbItensGado});
    EXPECT_EQ(d->Q_Item_Gado.FieldByName("SEQUENCIAL_ITEM_NOTA_SERVICO")->AsInteger(), 121);
    EXPECT_EQ(d->Q_Item_Gado.FieldByName("VALOR_TOTAL")->DisplayText(), "39.006,00");
  }
}

// The demo's companies of the "FRIG" and "SOAP" branches, as seeded: their billing items come from
// the statement without the batch branch (the quantity as stored, not the batches' weight, and the
// product's billing description when it has one); the "FRIG" company's return with no returned item
// entered shows its cattle; the producer's invoices (an entity relationship of type code 5) show the
// rural-property panel once the billing method is not METODO_A, under which the type code 9 rules.
TEST(NotasFiscaisItens, TheDemoCompaniesOfTheFrigAndSoapBranchesReachTheirItemsCattleAndRuralProperty) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  erpdb::SeedRamosAtividade(t.Db().Db());
  const std::string frig = "( 60) Frigorífico Campo Verde Ltda", soap = "( 61) Saboaria Campo Verde Ltda";
  struct Caso {
    const std::string& empresa;
    int nota;
    const char* aba;
    int linhas;
    double quantidade;      // of the first row
    const char* descricao;  // of the first row
    bool propriedade;       // under METODO_C
  } casos[] = {
      {frig, 6001, "tbItensFaturamento", 1, 40, "CONTRAFILE BOVINO RESFRIADO KG", true},
      {frig, 6002, "tbItensFaturamento", 1, 52, "Acém bovino congelado", false},
      {frig, 6003, "tbItensGado", 2, 1, "Boi magro", true},
      {soap, 6101, "tbItensFaturamento", 1, 24, "CONTRAFILE BOVINO RESFRIADO KG", true},
      {soap, 6102, "tbItensFaturamento", 1, 20, "Acém bovino congelado", false},
  };
  for (const char* metodo : {"METODO_A", "METODO_C"}) {
    t.Db().Exec({std::string("UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = '") + metodo + "'"});
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(metodo) + " " + std::to_string(c.nota));
      EditorNota e(c.nota, c.empresa);
      ASSERT_EQ(e.f->Q_Grid.FieldByName("NOTA_SAIDA")->AsInteger(), c.nota);
      AbreFecha(t, e);
      auto* d = e.d();
      const auto abas = AbasVisiveis(d);
      ASSERT_EQ(abas.size(), 1u);
      EXPECT_EQ(abas[0]->Name(), c.aba);
      const bool gado = std::string(c.aba) == "tbItensGado";
      db::TQuery& q = gado ? d->Q_Item_Gado : d->Q_Item_Saida;
      EXPECT_EQ(q.RecordCount(), c.linhas);
      q.First();
      EXPECT_DOUBLE_EQ(q.FieldByName("QUANTIDADE")->AsFloat(), c.quantidade);
      EXPECT_EQ(q.FieldByName(gado ? "DESCRICAO" : "DESCRICAO_PRODUTO")->AsString(), c.descricao);
      EXPECT_EQ(d->panel_propriedade->Visible, c.propriedade && std::string(metodo) == "METODO_C");
    }
  }
}

TEST(NotasFiscaisItens, BillingItemSaveRebuildsTheTaxLinesAndTheWeightsOfMethodB) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  t.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = 'METODO_B'"});
  EditorNota e(1005);
  AbreFecha(t, e);
  auto* d = e.d();
  auto& q = d->Q_Item_Saida;
  ASSERT_TRUE(q.Locate("ID_ITEM_SAIDA_PRODUTO", rtl::Variant(52)));
  q.Edit();
  q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->SetAsString("040");
  q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->SetAsString("06");
  q.FieldByName("VALOR_ICMS_INTER_UF_REM")->SetAsFloat(-3);
  q.Post();
  auto item = t.Db().Rows(
      "SELECT CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_ICMS, SITUACAO_TRIBUTARIA_COFINS, "
      "VALOR_ICMS_INTER_UF_REM, VALOR_UNITARIO_PAUTA, BASE_CALCULO, MOTREDADREM FROM KORDA_VEN.ITEM_SAIDA_PRODUTO "
      "WHERE ID_ITEM_SAIDA_PRODUTO = 52");
  EXPECT_EQ(rtl::VarToStr(item[0][0]), "040");
  EXPECT_EQ(rtl::VarToStr(item[0][1]), "040");
  EXPECT_EQ(rtl::VarToStr(item[0][2]), "06");
  EXPECT_DOUBLE_EQ(item[0][3].AsFloat(), 0);
  EXPECT_DOUBLE_EQ(item[0][4].AsFloat(), 0);    // no tariff price for the product
  EXPECT_DOUBLE_EQ(item[0][5].AsFloat(), 375);  // kept as stored
  EXPECT_EQ(item[0][6].AsInteger(), 9);
  // The tax lines follow the items: the exempt item on a line of its own.
  auto linhas = t.Db().Rows(
      "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_DEBITADO FROM "
      "KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5 ORDER BY CODIGO_TIPO_IMPOSTO, "
      "CODIGO_TIPO_TRIBUTACAO");
  ASSERT_EQ(linhas.size(), 4u);
  EXPECT_EQ(linhas[0][1].AsInteger(), 1);
  EXPECT_DOUBLE_EQ(linhas[0][2].AsFloat(), 1950);
  EXPECT_EQ(linhas[1][1].AsInteger(), 2);
  EXPECT_DOUBLE_EQ(linhas[1][2].AsFloat(), 375);
  EXPECT_EQ(linhas[2][0].AsInteger(), 3);
  EXPECT_DOUBLE_EQ(linhas[2][4].AsFloat(), 38.37);
  EXPECT_EQ(d->Q_Tributacao_Saida.RecordCount(), 4);
  // Method B: the invoice's weights from the items, the batches counting for the weighed one.
  EXPECT_DOUBLE_EQ(
      t.Db().Scalar("SELECT PESO_LIQUIDO FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5").AsFloat(), 460);

  // A header being edited keeps what was typed and takes the new weights.
  auto& n = e.f->MainTable;
  n.Edit();
  n.FieldByName("MARCA")->SetAsString("Marca digitada");
  t.Db().Exec({"UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE SET PESO = 40 WHERE ID_ITEM_SAIDA_PRODUTO_LOTE = 3"});
  q.Edit();
  q.FieldByName("VALOR_ICMS_INTER_UF_REM")->SetAsFloat(1);
  q.Post();
  EXPECT_EQ(n.State(), data::TDataSetState::dsEdit);
  EXPECT_EQ(n.FieldByName("MARCA")->AsString(), "Marca digitada");
  EXPECT_DOUBLE_EQ(n.FieldByName("PESO_LIQUIDO")->AsFloat(), 470);
  n.Cancel();

  // Refusals keep the row in edit and write nothing.
  struct Recusa {
    const char* campo;
    double valor;
    const char* mensagem;
  } recusas[] = {
      {"ICMS_DIFERIDO", 101, "Atenção! Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
      {"ICMS_DIFERIDO", -1,
       "Atenção! Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"},
      {"VALOR_ICMS_ST", -0.01, "O Valor do imposto ICMS-ST não pode ser negativo! Por favor verifique!"},
  };
  for (const auto& r : recusas) {
    q.Edit();
    q.FieldByName(r.campo)->SetAsFloat(r.valor);
    t.Usuario("expect-message \"" + std::string(r.mensagem) + "\"\nanswer OK\n");
    EXPECT_THROW(q.Post(), rtl::EAbort) << r.campo;
    EXPECT_TRUE(t.Driver().Finished()) << r.campo;
    EXPECT_EQ(q.State(), data::TDataSetState::dsEdit);
    q.Cancel();
  }
  q.Edit();
  q.FieldByName("CODIGO_NCM")->SetAsString("9999.99.99");
  t.Usuario("expect-contains \"NCM desconhecido!\"\nanswer OK\n");
  EXPECT_THROW(q.Post(), rtl::EAbort);
  q.Cancel();
}

TEST(NotasFiscaisItens, CattleItemIsMirroredIntoTheOneStandAloneItemOfItsDescription) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  DevolucaoDeGado(t, {"Boi gordo", "Vaca"});
  {
    EditorNota e(1012);
    AbreFecha(t, e);
    auto& q = e.d()->Q_Item_Gado;
    q.Edit();
    q.FieldByName("QUANTIDADE")->SetAsFloat(12);
    q.FieldByName("VALOR_TOTAL")->SetAsFloat(39006);
    q.Post();
    auto s = t.Db().Rows(
        "SELECT QUANTIDADE, VALOR_TOTAL, VALOR_UNITARIO FROM KORDA_MAT.ITEM_NOTA_SERVICO WHERE "
        "SEQUENCIAL_ITEM_NOTA_SERVICO = 121");
    EXPECT_DOUBLE_EQ(s[0][0].AsFloat(), 12);
    EXPECT_DOUBLE_EQ(s[0][1].AsFloat(), 39006);
    EXPECT_DOUBLE_EQ(s[0][2].AsFloat(), 3250.5);
  }
  // A second stand-alone item of the same description: the cattle row names neither.
  t.Db().Exec(
      {"INSERT INTO KORDA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
       "DESCRICAO, TIPO, QUANTIDADE) VALUES (130, 12, 'Boi gordo', 'M', 1)"});
  EditorNota e(1012);
  AbreFecha(t, e);
  auto& q = e.d()->Q_Item_Gado;
  EXPECT_EQ(q.FieldByName("ITENS_SERVICO_IGUAIS")->AsInteger(), 2);
  EXPECT_TRUE(q.FieldByName("SEQUENCIAL_ITEM_NOTA_SERVICO")->IsNull());
  q.Edit();
  q.FieldByName("QUANTIDADE")->SetAsFloat(6);
  t.Usuario("expect-contains \"corresponde a mais de um item da nota fiscal\"\nanswer OK\n");
  EXPECT_THROW(q.Post(), rtl::EAbort);
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(t.Db().Scalar("SELECT COUNT(*) FROM KORDA_MAT.ITEM_NOTA_SERVICO WHERE QUANTIDADE = 6").AsInteger(), 0);
}

TEST(NotasFiscaisItens, IcmsThroughTheDatabaseAndTheUnitWarning) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  EditorNota e(1005);
  AbreFecha(t, e);
  double aliquota = 12, reducao = 0, base = 0, desconto = 0, despesas = 0, valor = 0;
  e.d()->CalculoIcms(100, 1000, 2000, 50, 10, 0, 1, true, true, aliquota, reducao, base, desconto, despesas, valor);
  EXPECT_DOUBLE_EQ(base, 985);
  EXPECT_DOUBLE_EQ(valor, 118.2);
  EXPECT_DOUBLE_EQ(desconto, 50);
  EXPECT_DOUBLE_EQ(despesas, 25);

  // A product of the returned material sold in another unit than the material's.
  t.Db().Exec(
      {"INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES "
       "(799, 501, 'CX')"});
  t.Usuario(
      "expect-message \"Os item(s) 501 não serão listados, pois a unidade de medida no cadastro de material diverge da "
      "unidade de medida no cadastro de produto!\"\nanswer OK\n");
  TF_NotasFiscaisDetalhe::validaUnidadeMedida(1);
  EXPECT_TRUE(t.Driver().Finished());
}

// The application owns the item editor and the header editor frees it too: whichever goes first,
// it is released once.
TEST(NotasFiscaisItens, ItemEditorIsReleasedOnceWhicheverGoesFirst) {
  TelasNotas t;
  {
    EditorNota e(1005);
    ASSERT_NE(e.d()->F_Faturamento, nullptr);
    e.d()->F_Faturamento->Free();
    EXPECT_EQ(e.d()->F_Faturamento, nullptr);
    ASSERT_NE(e.d()->F_Avulsa, nullptr);
    e.d()->F_Avulsa->Free();
    EXPECT_EQ(e.d()->F_Avulsa, nullptr);
  }
  {
    EditorNota e(1005);
    ASSERT_NE(e.d()->F_Faturamento, nullptr);
    ASSERT_NE(e.d()->F_Avulsa, nullptr);
  }
  ui::Application()->FreeReleased();
}

// The cattle item editor: 12 head at 3.250,5 give 39.006,00, saved and mirrored into the
// stand-alone item of the same description; an in-state CFOP is refused for a return that leaves
// the state; a user who may not change invoice values cannot touch quantity or price.
TEST(NotasFiscaisItens, CattleItemEditor) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  DevolucaoDeGado(t, {"Boi gordo"});
  t.Db().Exec({"UPDATE KORDA_PEC.ITEM_NOTA_DEVOLUCAO SET QUANTIDADE = 10, VALOR_TOTAL = 32505"});
  const std::string abre =
      "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensGado\nclick b_modifica_item_gado\n"
      "expect-form F_NotasFiscaisGadoItensDetalhe\n";
  {
    EditorNota e(1012);
    t.Usuario(abre +
              "expect-value DBText4 \"Cabeça\"\nexpect-value DBText3 \"Devolução de compra para comercialização\"\n"
              "type DBEdit2 \"5,202\"\nfocus DBEdit5\n"
              "expect-message \"Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!\"\n"
              "answer OK\ntype DBEdit2 \"6,202\"\n"
              "type DBEdit5 12\ntype DBEdit3 \"3.250,5\"\nfocus DBEdit8\nexpect-value DBText1 \"39.006,00\"\n"
              "click B_Grava\nclose\n");
    e.f->B_Altera->Click();
    EXPECT_TRUE(t.Driver().Finished());
  }
  auto s = t.Db().Rows(
      "SELECT QUANTIDADE, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO FROM KORDA_MAT.ITEM_NOTA_SERVICO WHERE "
      "SEQUENCIAL_ITEM_NOTA_SERVICO = 121");
  EXPECT_DOUBLE_EQ(s[0][0].AsFloat(), 12);
  EXPECT_DOUBLE_EQ(s[0][1].AsFloat(), 39006);
  EXPECT_DOUBLE_EQ(s[0][2].AsFloat(), 6.202);
  EXPECT_DOUBLE_EQ(t.Db().Scalar("SELECT VALOR_TOTAL FROM KORDA_PEC.ITEM_NOTA_DEVOLUCAO").AsFloat(), 39006);

  t.Db().Exec({"UPDATE KORDA_RH.FUNCIONARIO SET ALTERAR_VALOR_NOTA = 0"});
  EditorNota e(1012);
  t.Usuario(abre + "expect-disabled DBEdit5\nexpect-disabled DBEdit3\nclose\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
}

// The return item editor: an in-state CFOP is refused for a return that leaves the state; "Calcular" on the DIFAL tab
// takes the supplier's form and the database's base and value, asks before computing again, and the save writes the
// DIFAL and rebuilds the tax lines; a PIS/COFINS situation the table lacks clears both situations.
TEST(NotasFiscaisItens, ReturnItemEditorComputesTheDifal) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  EditorNota e(1012);
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensDevolucao\nclick b_modifica_item_devolucao\n"
      "expect-form F_NotasFiscaisDevolucaoItensDetalhe\nexpect-value DBEdit15 \"6,202\"\n"
      "select PageControl3 TabPISCOFINS\ntype DBEdit29 99\nfocus DBEdit15\n"
      "expect-message \"Situação Tributária Inválida.\"\nanswer OK\ntype DBEdit29 01\n"
      "focus DBEdit15\ntype DBEdit15 \"5,101\"\nfocus NCM\n"
      "expect-message \"Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!\"\nanswer OK\n"
      "type DBEdit15 \"6,202\"\nfocus NCM\n"
      "select PageControl3 TabDIFAL\nclick btnCalculoDifal\nexpect-value edtDifalValorDestino 105\n"
      "expect-value edtDifalBaseDestino 2100\nexpect-value edtDifalValorInicio 0\n"
      "click btnCalculoDifal\nexpect-message \"Deseja recalcular o DIFAL? Os valores da aba DIFAL serão "
      "atualizados.\"\n"
      "answer Não\nclick B_Grava\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  auto r = t.Db().Rows(
      "SELECT DIFAL_VALOR_ICMS_DESTINO, DIFAL_BASE_ICMS_DESTINO, FORMA_CALCULO_DIFAL, DIFAL_PERCENTUAL_PARTILHA, "
      "SITUACAO_TRIBUTARIA_COFINS FROM KORDA_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1");
  EXPECT_DOUBLE_EQ(r[0][0].AsFloat(), 105);
  EXPECT_DOUBLE_EQ(r[0][1].AsFloat(), 2100);
  EXPECT_EQ(rtl::VarToStr(r[0][2]), "U");
  EXPECT_DOUBLE_EQ(r[0][3].AsFloat(), 100);
  EXPECT_EQ(rtl::VarToStr(r[0][4]), "01");
  EXPECT_EQ(t.Db()
                .Scalar("SELECT COUNT(*) FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 12 AND "
                        "CODIGO_NATUREZA_OPERACAO = 6.202")
                .AsInteger(),
            1);
}

// What the return editor computes for monophasic fuel and the highlighted ICMS is saved with the item.
TEST(NotasFiscaisItens, ReturnItemSaveWritesTheMonophasicColumnsAndTheHighlightedIcms) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  EditorNota e(1012);
  AbreFecha(t, e);
  auto& q = e.d()->Q_Item_Devolucao;
  q.Edit();
  const std::pair<const char*, double> valores[] = {{"VALOR_ICMS_DESTACADO_NFE", 252},
                                                    {"QBCMONORET", 400},
                                                    {"ADREMICMSRET", 1.0635},
                                                    {"VICMSMONORET", 425.4},
                                                    {"PERCENTUAL_DESTINO", 60}};
  for (auto [c, v] : valores) q.FieldByName(c)->SetAsFloat(v);
  q.Post();
  for (auto [c, v] : valores)
    EXPECT_DOUBLE_EQ(
        t.Db()
            .Scalar(std::string("SELECT ") + c + " FROM KORDA_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1")
            .AsFloat(),
        v)
        << c;
}

// The return item of a supplier whose court injunction takes the ICMS out of the PIS/COFINS base:
// a new ICMS rate recomputes the ICMS (2,100 × 10 % = 210), which becomes the highlighted ICMS and
// leaves the bases the company's flags deduct it from; without the injunction the bases stay.
TEST(NotasFiscaisItens, ReturnItemOfAnInjunctionSupplierTakesTheHighlightedIcmsOutOfThePisCofinsBases) {
  struct Caso {
    int liminar, deduzPis, deduzCofins;
    const char *destacado, *basePis, *valorPis, *baseCofins;
  };
  const Caso casos[] = {
      {1, 1, 1, "210", "1890", "31,185", "1890"},
      {1, 1, 0, "210", "1890", "31,185", "2100"},
      {0, 1, 1, "", "1000", "16,5", "1000"},
  };
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.liminar) + std::to_string(c.deduzPis) + std::to_string(c.deduzCofins));
    t.Db().Exec({"UPDATE KORDA_MAT.FORNECEDOR SET LIMINAR_EXCLUIR_ICMS_BASE_PIS = " + std::to_string(c.liminar),
                 "UPDATE KORDA_FIS.EMPRESA SET DEDUZ_ICMS_PIS = " + std::to_string(c.deduzPis) +
                     ", DEDUZ_ICMS_COFINS = " + std::to_string(c.deduzCofins),
                 "UPDATE KORDA_MAT.ITEM_NOTA_DEVOLUCAO SET BASE_CALCULO_PIS = 1000, ALIQUOTA_PERCENTUAL_PIS = 1.65, "
                 "VALOR_PIS_NFE = 16.5, BASE_CALCULO_COFINS = 1000, ALIQUOTA_PERCENTUAL_COFINS = 7.6, "
                 "VALOR_COFINS_NFE = 76, VALOR_ICMS_DESTACADO_NFE = NULL WHERE ID_ITEM_NOTA_DEVOLUCAO = 1"});
    EditorNota e(1012);
    t.Usuario("expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensDevolucao\n"
              "click b_modifica_item_devolucao\nexpect-form F_NotasFiscaisDevolucaoItensDetalhe\n"
              "type DBEdit21 10\nfocus NCM\nexpect-value DBEdit_ValorIcms 210\n"
              "expect-value Edt_ValorIcmsDestacadoNfe \"" + std::string(c.destacado) + "\"\n"
              "select PageControl3 TabPISCOFINS\nexpect-value DBEdit31 " + c.basePis + "\nexpect-value DBEdit33 \"" +
              c.valorPis + "\"\nexpect-value DBEdit6 " + c.baseCofins +
              "\nclose\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer No\nclose\n");
    e.f->B_Altera->Click();
    std::string resto;
    for (const auto& l : t.Driver().Remaining()) resto += l + "|";
    EXPECT_TRUE(t.Driver().Finished()) << resto;
  }
}

// Opens the return item of invoice 1012 from the header editor, runs the user's steps on it, saves
// it and checks the columns written.
static void GravaItemDevolucao(TelasNotas& t, const std::string& roteiro,
                               const std::vector<std::pair<const char*, double>>& gravados) {
  EditorNota e(1012);
  t.Usuario("expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensDevolucao\n"
            "click b_modifica_item_devolucao\nexpect-form F_NotasFiscaisDevolucaoItensDetalhe\n" +
            roteiro + "click B_Grava\nclose\n");
  e.f->B_Altera->Click();
  std::string resto;
  for (const auto& l : t.Driver().Remaining()) resto += l + "|";
  EXPECT_TRUE(t.Driver().Finished()) << resto;
  for (auto [coluna, valor] : gravados)
    EXPECT_NEAR(t.Db()
                    .Scalar(std::string("SELECT ") + coluna +
                            " FROM KORDA_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1")
                    .AsFloat(),
                valor, 1e-9)
        << coluna;
}

// The return item of diesel (1,000 L, taxable unit L) by monophasic situation: the rate left, the
// deferral left (which loads the fuel's ad-rem rate first) and the panel's edits recompute base and
// values rounded by the database; an unchanged ad-rem rate recomputes nothing. Then the ICMS ST value
// from its rate and base, and the share of the goods returned when the returned IPI is typed.
TEST(NotasFiscaisItens, ReturnItemEditorRecomputesMonophasicStAndReturnedIpi) {
  struct Caso {
    const char* nome;
    const char* unidadeTributavel;  // of diesel's fiscal classification
    std::string ajuste;             // the item row before opening
    std::string roteiro;
    std::vector<std::pair<const char*, double>> gravados;  // after "Grava"
    const char* anp = "820101034";                         // diesel's ANP code
  };
  const Caso casos[] = {
      {"002: ad-rem rate times the quantity", "L", "SITUACAO_TRIBUTARIA_ICMS = '002'",
       "type DBEdit21 \"1,47\"\nfocus NCM\nexpect-value DBEdit_BaseIcms 1000\nexpect-value DBEdit_ValorIcms 1470\n",
       {{"BASE_CALCULO_ICMS", 1000}, {"VALOR_ICMS_NFE", 1470}}},
      {"002: 25,000 KG in TON", "TON", "SITUACAO_TRIBUTARIA_ICMS = '002', CODIGO_UNIDADE_MEDIDA = 'KG', QUANTIDADE = 25000",
       "type DBEdit21 2\nfocus NCM\nexpect-value DBEdit_BaseIcms 25\nexpect-value DBEdit_ValorIcms 50\n",
       {{"BASE_CALCULO_ICMS", 25}}},
      {"015: blend 12 keeps 880 and retains on 120", "L",
       "SITUACAO_TRIBUTARIA_ICMS = '015', PERCENTUAL_INDICE_MISTURA = 12, ADREMICMSRETEN = 1.47",
       "type DBEdit21 \"1,47\"\nfocus NCM\nexpect-value DBEdit_BaseIcms 880\nexpect-value BEdt_qBCMonoReten 120\n"
       "expect-value Edt_vICMSMonoReten \"176,4\"\n",
       {{"VALOR_ICMS_NFE", 1293.6}, {"QBCMONORETEN", 120}, {"VICMSMONORETEN", 176.4}}},
      {"015: destination share as percentage and as fraction", "L",
       "SITUACAO_TRIBUTARIA_ICMS = '015', PERCENTUAL_INDICE_MISTURA = 12, ADREMICMSRETEN = 1.47, "
       "ALIQUOTA_ICMS_NFE = 1.47",
       "type Edt_PercentualDestino 50\nfocus NCM\nexpect-value Edt_vICMSMonoReten \"88,2\"\n"
       "type Edt_PercentualDestino \"0,5\"\nfocus NCM\nexpect-value Edt_vICMSMonoReten \"88,2\"\n",
       {{"PERCENTUAL_DESTINO", 0.5}, {"VICMSMONORETEN", 88.2}},
       "420105001"},
      {"053: deferral 40 of the operation's 1,000", "L", "SITUACAO_TRIBUTARIA_ICMS = '053'",
       "type DBEditdiferido 40\nfocus NCM\nexpect-value DBEdit21 1\nexpect-value DBEdit_ValorIcms 600\n",
       {{"VICMSMONOOP", 1000}, {"VICMSMONODIF", 400}, {"VALOR_ICMS_NFE", 600}, {"MOTREDADREM", 9}}},
      {"061: retained before on the quantity", "L", "SITUACAO_TRIBUTARIA_ICMS = '061', ADREMICMSRET = 1.0635",
       "type Edt_adRemICMSRet 2\nfocus NCM\nexpect-value Edt_qBCMonoRet 1000\nexpect-value Edt_vICMSMonoRet 2000\n"
       "expect-value DBEdit_ValorIcms 0\n",
       {{"QBCMONORET", 1000}, {"VICMSMONORET", 2000}, {"BASE_CALCULO_ICMS", 0}}},
      {"ST: rate times base less the own ICMS; rate 0 leaves it", "L",
       "SITUACAO_TRIBUTARIA_ICMS = '010', CODIGO_MATERIAL = 501, VALOR_ICMS_NFE = 252, VALOR_ICMS_ST = 7",
       "select PageControl3 TabICMSST\ntype DBEdit_AliquotaIcmsSt 0\nfocus DBEdit_BaseIcmsSt\nexpect-value DBEdit41 7\n"
       "type DBEdit_BaseIcmsSt 2000\ntype DBEdit_AliquotaIcmsSt 18\nfocus DBEdit_BaseIcmsSt\nexpect-value DBEdit41 108\n",
       {{"VALOR_ICMS_ST", 108}}},
      {"returned IPI: 40 of 120 entry units, then cleared", "L",
       "CODIGO_MATERIAL = 501, QUANTIDADE_DIGITADA = 40, ID_ENTRADA_NOTA_DEVOLUCAO = 1",
       "select PageControl3 TabIPI\ntype Edt_ValorIPIDevolvido 5\nfocus NCM\n"
       "expect-value Edt_PercMercadoriaDevolvida \"33,33\"\ntype Edt_ValorIPIDevolvido 0\nfocus NCM\n"
       "expect-value Edt_PercMercadoriaDevolvida 0\ntype Edt_ValorIPIDevolvido 5\nfocus NCM\n",
       {{"PERC_MERCADORIA_DEVOLVIDA", 33.33}, {"VALOR_IPI_DEVOLVIDO", 5}}},
  };
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  t.Db().Exec({"UPDATE KORDA_FIS.COMBUSTIVEIS_TRIB_MONOFASIC SET ADREM_ICMS = 1",
               "INSERT INTO KORDA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
               "CODIGO_MATERIAL, QUANTIDADE) VALUES (1, 1, 501, 120)"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_DEVOLUCAO SET CODIGO_MATERIAL = 504, CODIGO_UNIDADE_MEDIDA = 'L', "
                 "QUANTIDADE = 1000, QUANTIDADE_DIGITADA = 1000, ALIQUOTA_ICMS_NFE = 0, ICMS_DIFERIDO = 0, "
                 "REDUCAO_BASE_ICMS = 0, QBCMONORETEN = NULL, ADREMICMSRETEN = NULL, VICMSMONORETEN = NULL, "
                 "QBCMONORET = NULL, ADREMICMSRET = NULL, VICMSMONORET = NULL, VICMSMONOOP = NULL, VICMSMONODIF = "
                 "NULL, PERCENTUAL_INDICE_MISTURA = NULL, PERCENTUAL_DESTINO = NULL, VALOR_ICMS_ST = NULL, "
                 "VALOR_IPI_DEVOLVIDO = NULL, PERC_MERCADORIA_DEVOLVIDA = NULL, ID_ENTRADA_NOTA_DEVOLUCAO = NULL "
                 "WHERE ID_ITEM_NOTA_DEVOLUCAO = 1",
                 std::string("UPDATE KORDA_VEN.PRODUTO SET CODIGO_PRODUTO_ANP = '") + c.anp +
                     "' WHERE SEQUENCIAL_PRODUTO = 703",
                 std::string("UPDATE KORDA_FIS.CLASSIFICACAO_FISCAL SET UNIDADE_TRIBUTAVEL = '") +
                     c.unidadeTributavel + "' WHERE ID_CLASSIFICACAO_FISCAL = 12",
                 "UPDATE KORDA_MAT.ITEM_NOTA_DEVOLUCAO SET " + c.ajuste + " WHERE ID_ITEM_NOTA_DEVOLUCAO = 1"});
    GravaItemDevolucao(t, c.roteiro, c.gravados);
  }
}

// Leaving the ad-rem rate of the retention unchanged recomputes nothing (the stale value stays).
TEST(NotasFiscaisItens, ReturnItemAdRemRateLeftUnchangedRecomputesNothing) {
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  t.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_DEVOLUCAO SET CODIGO_MATERIAL = 504, CODIGO_UNIDADE_MEDIDA = 'L', "
               "QUANTIDADE = 1000, SITUACAO_TRIBUTARIA_ICMS = '015', PERCENTUAL_INDICE_MISTURA = 12, "
               "ADREMICMSRETEN = 1.47, VICMSMONORETEN = 5 WHERE ID_ITEM_NOTA_DEVOLUCAO = 1"});
  EditorNota e(1012);
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensDevolucao\nclick b_modifica_item_devolucao\n"
      "expect-form F_NotasFiscaisDevolucaoItensDetalhe\nfocus BEdt_adRemICMSReten\nfocus NCM\n"
      "expect-value Edt_vICMSMonoReten 5\nclose\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
}

// The radio groups of the return item: the ICMS pricing mode is shown only; the ST pricing mode is
// open for a taxed ST situation; the ad-rem reduction reason follows the destination share (open for
// 015 only). A choice is stored with the item and recomputes nothing (the stale values stay).
TEST(NotasFiscaisItens, ReturnItemRadioGroupsStoreTheChoiceWhereTheSituationOpensThem) {
  struct Caso {
    const char* nome;
    std::string ajuste;  // the item row before opening
    std::string roteiro;
    std::vector<std::pair<const char*, double>> gravados;  // after "Grava"
  };
  const Caso casos[] = {
      {"010: ST mode chosen, ICMS mode shown", "SITUACAO_TRIBUTARIA_ICMS = '010', CODIGO_MATERIAL = 501",
       "expect-value RdG_ModalidadeIcms Não\nexpect-disabled RdG_ModalidadeIcms\nselect PageControl3 TabICMSST\n"
       "expect-enabled RdG_ModalidadeIcmsSt\nexpect-value RdG_ModalidadeIcmsSt Não\nselect RdG_ModalidadeIcmsSt Sim\n"
       "expect-value DBEdit41 7\n",
       {{"MODALIDADE_ICMS", 3}, {"MODALIDADE_ICMS_ST", 1}, {"VALOR_ICMS_ST", 7}}},
      {"000: no ST, its mode closed and kept", "SITUACAO_TRIBUTARIA_ICMS = '000', CODIGO_MATERIAL = 501",
       "select PageControl3 TabICMSST\nexpect-disabled RdG_ModalidadeIcmsSt\n",
       {{"MODALIDADE_ICMS_ST", 3}}},
      {"015: reduction reason chosen", "SITUACAO_TRIBUTARIA_ICMS = '015', PERCENTUAL_INDICE_MISTURA = 12, "
       "ADREMICMSRETEN = 1.47, VICMSMONORETEN = 5, MOTREDADREM = 9",
       "expect-enabled RdG_MotivoReducaoAdRem\nexpect-value RdG_MotivoReducaoAdRem Outros\n"
       "select RdG_MotivoReducaoAdRem \"Transporte coletivo de passageiros\"\nexpect-value Edt_vICMSMonoReten 5\n",
       {{"MOTREDADREM", 1}, {"VICMSMONORETEN", 5}}},
      {"053: reason closed", "SITUACAO_TRIBUTARIA_ICMS = '053', MOTREDADREM = 9",
       "expect-disabled RdG_MotivoReducaoAdRem\nexpect-value RdG_MotivoReducaoAdRem Outros\n",
       {{"MOTREDADREM", 9}}},
  };
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_DEVOLUCAO SET CODIGO_MATERIAL = 504, CODIGO_UNIDADE_MEDIDA = 'L', "
                 "QUANTIDADE = 1000, MODALIDADE_ICMS = 3, MODALIDADE_ICMS_ST = 3, VALOR_ICMS_ST = 7 "
                 "WHERE ID_ITEM_NOTA_DEVOLUCAO = 1",
                 "UPDATE KORDA_MAT.ITEM_NOTA_DEVOLUCAO SET " + c.ajuste + " WHERE ID_ITEM_NOTA_DEVOLUCAO = 1"});
    GravaItemDevolucao(t, c.roteiro, c.gravados);
  }
}

// Each item editor on the first (here the only) item of its invoice: a change left with "&Sair" is
// asked about and "Sim" stores it. The item editors only change listed items (their "&Modifica"
// does nothing on an empty list), so their question always meets a record in edit.
TEST(NotasFiscaisItens, EachItemEditorAsksAboutItsFirstItemOnLeaving) {
  struct Caso {
    const char* editor;
    int nota;
    bool gado;  // a "FRIG" return with its cattle and no returned item entered
    std::vector<std::string> preparo;
    std::string abre, altera, aoFechar, consulta, esperado;
  };
  const Caso casos[] = {
      {"F_NotasFiscaisFaturamentoItensDetalhe",
       1005,
       false,
       {"DELETE FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = 52"},
       "select PageControl1 tbItensFaturamento\nclick B_Modifica\n",
       "type DBEdit47 040\nfocus DBEdit21\n",
       "",
       "SELECT SITUACAO_TRIBUTARIA_ICMS FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = 51",
       "040"},
      {"F_NotasFiscaisAvulsasItensDetalhe",
       1004,
       false,
       {"DELETE FROM KORDA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 42"},
       "select PageControl1 tbItensAvulsa\nclick b_modifica_item\n",
       "type DBEdit47 000\nfocus edtAliquotaDesoneracao\n",
       "",
       "SELECT SITUACAO_TRIBUTARIA_ICMS FROM KORDA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 41",
       "000"},
      {"F_NotasFiscaisDevolucaoItensDetalhe",
       1012,
       false,
       {},
       "select PageControl1 tbItensDevolucao\nclick b_modifica_item_devolucao\n",
       "type DBEdit25 040\nfocus DBEdit15\n",
       "",
       "SELECT SITUACAO_TRIBUTARIA_ICMS FROM KORDA_MAT.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1",
       "040"},
      {"F_NotasFiscaisGadoItensDetalhe",
       1012,
       true,
       {},
       "select PageControl1 tbItensGado\nclick b_modifica_item_gado\n",
       "type DBEdit5 10\nfocus DBEdit8\n",
       "",
       "SELECT QUANTIDADE FROM KORDA_PEC.ITEM_NOTA_DEVOLUCAO WHERE ID_ITEM_NOTA_DEVOLUCAO = 1",
       "10"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.editor);
    TelasNotas t;
    erpdb::SeedItens(t.Db().Db());
    if (c.gado) DevolucaoDeGado(t, {"Boi gordo"});
    t.Db().Exec(c.preparo);
    EditorNota e(c.nota);
    t.Usuario("expect-form F_NotasFiscaisDetalhe\n" + c.abre + "expect-form " + c.editor + "\n" + c.altera +
              "click B_Sair\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer Sim\nclose\n" +
              c.aoFechar);
    e.f->B_Altera->Click();
    std::string resto;
    for (const auto& l : t.Driver().Remaining()) resto += l + "|";
    EXPECT_TRUE(t.Driver().Finished()) << resto;
    EXPECT_EQ(rtl::VarToStr(t.Db().Scalar(c.consulta)), c.esperado);
  }
  // An invoice without items: "&Modifica" is off and a double click on the grid opens nothing.
  TelasNotas t;
  erpdb::SeedItens(t.Db().Db());
  t.Db().Exec({"DELETE FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 5"});
  EditorNota e(1005);
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensFaturamento\n"
      "expect-disabled B_Modifica\ndblclick DBGrid1\nexpect-value DBEdit_Numero 1005\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(
      t.Db().Scalar("SELECT COUNT(*) FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_NOTA_SAIDA = 5").AsInteger(),
      0);
}
