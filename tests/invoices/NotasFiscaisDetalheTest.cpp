// The invoice header editor: saving a changed field (and the history it leaves), the category's
// panels, totals and rights, discounts, the tax lines and their editor, and its services.
#include <gtest/gtest.h>

#include "TelasNotas.h"
#include "erpdb/SeedItens.h"
#include "invoices/U_HistoricoAlteracaoNFSaida.h"
#include "platform/db/Catalog.h"
#include "platform/db/DbError.h"
#include "invoices/U_NotasFiscais.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "invoices/U_NotasFiscaisTributacaoDetalhe.h"
#include "platform/rtl/DateUtils.h"

using U_NotasFiscais::TF_NotasFiscais;
using U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe;

namespace {

using Editor = EditorNota;

}  // namespace

TEST(NotasFiscaisDetalhe, ChangedFieldIsSavedAndShowsInTheHistory) {
  TelasNotas t;
  Editor e(1005);
  EXPECT_EQ(t.Db()
                .Scalar("SELECT COUNT(*) FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5")
                .AsInteger(),
            0);
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nexpect-value DBEdit_Numero 1005\ntype DBEdit_Marca \"Boi Gordo\"\n"
      "click B_Grava\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(t.Db().Scalar("SELECT MARCA FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5").AsString(),
            "Boi Gordo");
  auto h = t.Db().Rows(
      "SELECT USUARIO, NOME_TABELA, NOME_CAMPO, VALOR_ANTERIOR, VALOR_NOVO FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA "
      "WHERE SEQUENCIAL_NOTA_SAIDA = 5");
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(rtl::VarToStr(h[0][2]), "MARCA");
  EXPECT_EQ(rtl::VarToStr(h[0][3]), "Frigo Demo");
  EXPECT_EQ(rtl::VarToStr(h[0][4]), "Boi Gordo");
  // The list follows: the history button is enabled for the invoice, and the screen lists the change.
  e.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1005));
  e.f->LocalizaNotaGrid();
  EXPECT_TRUE(e.f->btnHistorico->Enabled);
  e.f->LimpaFiltro();
  t.Usuario("expect-form F_HistoricoAlteracaoNFSaida\nexpect-rows DBGrid1 1\nclose\n");
  e.f->btnHistorico->Click();
  EXPECT_TRUE(t.Driver().Finished());
}

// The editor edits the invoice the list gives it:
// - it adds none: it does not offer "&Novo", and its Insert shortcut begins no record (one begun
//   there "saved" and left no trace);
// - the record is in edit, and its values still show in their display formats (the plain "500" and
//   "45100,1" showed); the totals' texts show theirs too, "0,00" for no discount (it showed "0").
TEST(NotasFiscaisDetalhe, EditsTheGivenInvoiceInItsFormatsAndOffersNoNewOne) {
  TelasNotas t;
  Editor e(1005);
  const auto notas = t.Db().Scalar("SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA").AsInteger();
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nexpect-disabled B_Novo\nexpect-disabled Novo1\nkey Ins\n"
      "expect-value DBEdit_Numero 1005\nexpect-value DBEdit_PesoLiquido \"500,000\"\n"
      "expect-value DBEdit_PesoBruto \"525,000\"\nselect PageControl1 tbValores\n"
      "expect-value DBEdit41 \"45.100,10\"\nexpect-value DBText5 \"0,00\"\nexpect-value DBEdit40 \"45.100,10\"\n"
      "click B_Grava\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_FALSE(e.d()->B_Novo->Visible);
  EXPECT_EQ(t.Db().Scalar("SELECT COUNT(*) FROM KORDA_MAT.NOTA_SAIDA").AsInteger(), notas);
}

// Two sessions on the same invoices: a save writes only the columns this user changed, on the row
// this user changed; what the other session changed meanwhile, there or on the list's first row
// (whose history flag the list keeps in its cache), stays.
TEST(NotasFiscaisDetalhe, SaveKeepsWhatAnotherSessionChanged) {
  TelasNotas t;
  t.Db().Exec(
      {"INSERT INTO KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA (SEQUENCIAL_NOTA_SAIDA, DATA, USUARIO, NOME_TABELA, "
       "NOME_CAMPO, VALOR_ANTERIOR, VALOR_NOVO) VALUES (12, TO_DATE('14/11/2026', 'DD/MM/YYYY'), 'DEMO', "
       "'NOTA_SAIDA', 'MARCA', 'a', 'b')"});
  Editor e(1005);
  ASSERT_EQ(e.f->MainTable.FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsInteger(), 12);
  auto outra = t.Db().OpenSecond("Outra_Sessao");
  outra->Execute(
      "UPDATE KORDA_MAT.NOTA_SAIDA SET OBSERVACOES = 'da outra sessão' WHERE SEQUENCIAL_NOTA_SAIDA IN (5, 12)");
  t.Usuario("expect-form F_NotasFiscaisDetalhe\ntype DBEdit_Marca \"Boi Gordo\"\nclick B_Grava\n");
  e.f->B_Altera->Click();
  e.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1003));
  t.Usuario("expect-form F_NotasFiscaisDetalhe\ntype DBEdit_Marca \"Novilho\"\nclick B_Grava\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  auto linhas = t.Db().Rows(
      "SELECT SEQUENCIAL_NOTA_SAIDA, MARCA, OBSERVACOES FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA IN (3, "
      "5, 12) "
      "ORDER BY 1");
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_EQ(rtl::VarToStr(linhas[0][1]), "Novilho");
  EXPECT_EQ(rtl::VarToStr(linhas[1][1]), "Boi Gordo");
  EXPECT_EQ(rtl::VarToStr(linhas[1][2]), "da outra sessão");
  EXPECT_EQ(rtl::VarToStr(linhas[2][2]), "da outra sessão");
}

// The transport tab shows the stored freight modality and keeps the plate in upper case.
TEST(NotasFiscaisDetalhe, FreightModalityShowsTheStoredValueAndThePlateIsUpperCase) {
  TelasNotas t;
  Editor e(1005);
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 \"Trans&porte\"\n"
      "expect-value DBLookup_ModalidadeFrete \"0 - Contratação do Frete por conta do Remetente (CIF)\"\n"
      "type DBEdit_Placa abc1d23\nexpect-value DBEdit_Placa ABC1D23\nclick B_Grava\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(t.Db().Scalar("SELECT PLACA_VEICULO FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5").AsString(),
            "ABC1D23");
}

// The referenced coupon's point of sale, the referenced invoice by look-up (head-office CNPJ) and
// by number, F3 in the look-up edits, the rural-property panel and the receivables query.
TEST(NotasFiscaisDetalhe, CouponReferencedInvoiceRuralPropertyAndReceivables) {
  TelasNotas t;
  t.Db().Exec(
      {"UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 3 WHERE SEQUENCIAL_NOTA_SAIDA = 3",
       "UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = 2 WHERE SEQUENCIAL_NOTA_SAIDA IN (1, 5)",
       "INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, ESPECIE, "
       "CODIGO_INDICE, ID_ESPECIE_COBRANCA, DATA_VENCIMENTO, VALOR) VALUES (1, 1, '1003-1', 'DP', 1, 1, "
       "TO_DATE('04/12/2026', 'DD/MM/YYYY'), 12450.75)",
       "INSERT INTO KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO) "
       "VALUES (1, 3)"});
  Editor e(1003);
  // Invoice 1003 (customer 101, whose entity is a rural producer): the panel shows; a coupon category.
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\n"
      "type DBEdit8 999\nfocus DBEdit_NumeroCupom\n"
      "expect-message \"ATENÇÃO: Equipamento ECF não cadastro. Por favor verifique!\"\nanswer OK\n"
      "type DBEdit8 001\nfocus DBEdit_NumeroCupom\nexpect-value DBText_NomePdv \"Caixa da loja de fábrica\"\n"
      "focus DBEdit8\nkey F3\nexpect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 1\nclick B_Cancela\n"
      "close\nanswer Não\n");
  bool visto = false;
  const auto mostra = e.d()->OnShow;
  e.d()->OnShow = [&](ui::TComponent* s) {
    mostra(s);
    visto = true;
    EXPECT_TRUE(e.d()->panel_propriedade->Visible);
    ASSERT_TRUE(e.d()->Q_Titulos.Active());
    EXPECT_EQ(e.d()->Q_Titulos.RecordCount(), 1);
    EXPECT_EQ(e.d()->Q_Titulos.FieldByName("VALOR")->DisplayText(), "12.450,75");
  };
  e.f->B_Altera->Click();
  EXPECT_TRUE(visto);
  EXPECT_TRUE(t.Driver().Finished());

  // A complementary invoice of customer 101: the look-up offers invoice 1004 of customer 103, whose
  // head office is customer 101; typing a number with the species and series finds the company's
  // invoice, a number it does not have is reported.
  e.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1001));
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nclick B_Nota_Referencia\nexpect-form TF_PesquisaGlobal5\n"
      "expect-rows DBGrid1 5\ntype Word_Search 1004\nclick B_Localiza\n"
      "expect-value DBEdtNotaRef 1004\nexpect-value DBEdit_EspecieReferenciada NFE\n"
      "type DBEdtNotaRef 1999\nfocus DBEdit27\nexpect-message \"Nota de Referência não encontrada!\"\nanswer OK\n"
      "type DBEdtNotaRef 1002\nfocus DBEdit_SeloNumero\nexpect-value DBText_DataReferenciada 03/11/2026\n"
      "click B_Grava\n");
  e.d()->OnShow = mostra;
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  auto ref = t.Db().Rows("SELECT ID_NOTA_FISCAL_REFERENCIA FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 1");
  ASSERT_EQ(ref.size(), 1u);
  EXPECT_EQ(ref[0][0].AsInteger(), 502);

  // Invoice 1005 (customer 102, no rural producer): no rural panel.
  e.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1005));
  visto = false;
  e.d()->OnShow = [&](ui::TComponent* s) {
    mostra(s);
    visto = true;
    EXPECT_FALSE(e.d()->panel_propriedade->Visible);
    EXPECT_TRUE(e.d()->panel_referencia->Visible);
  };
  t.Usuario("expect-form F_NotasFiscaisDetalhe\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(visto);
  EXPECT_TRUE(t.Driver().Finished());
}

TEST(NotasFiscaisDetalhe, HistoryCutsLongValuesAndSortsByTheClickedTitle) {
  TelasNotas t;
  std::string longo(300, 'x');
  t.Db().Exec(
      {"INSERT INTO KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA (SEQUENCIAL_NOTA_SAIDA, DATA, USUARIO, NOME_TABELA, "
       "NOME_CAMPO, VALOR_ANTERIOR, VALOR_NOVO) VALUES (3, TO_DATE('06/11/2026', 'DD/MM/YYYY'), 'DEMO', "
       "'NOTA_SAIDA', 'A_CAMPO', '" +
       longo + "', 'y')"});
  auto* h = ui::Create<U_HistoricoAlteracaoNFSaida::TF_HistoricoAlteracaoNFSaida>(ui::Application());
  h->FSequencialNota = 3;
  h->Show();
  ASSERT_EQ(h->Q_Historico.RecordCount(), 2);
  h->Q_Historico.Last();
  EXPECT_EQ(h->Q_Historico.FieldByName("VALOR_ANTERIOR")->AsString().size(), 255u);
  h->DBGrid1->TitleClick(h->DBGrid1->ColumnByField("NOME_CAMPO"));
  h->Q_Historico.First();
  EXPECT_EQ(h->Q_Historico.FieldByName("NOME_CAMPO")->AsString(), "A_CAMPO");
  h->Free();
}

TEST(NotasFiscaisDetalhe, CategoryDecidesTheReferencePanelsAndClearsTheCoupon) {
  TelasNotas t;
  struct Caso {
    int categoria;
    bool referencia, cupom, documentos;
    int altura;
    bool cupomLimpo;
  } casos[] = {{1, false, false, false, 701, true},
               {2, true, false, false, 701, true},
               {3, false, true, false, 741, false},
               {4, false, false, true, 701, true}};
  for (const Caso& c : casos) {
    t.Db().Exec({"UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = " + std::to_string(c.categoria) +
                 ", NUMERO_CUPOM_FISCAL = 77 WHERE SEQUENCIAL_NOTA_SAIDA = 3"});
    Editor e(1003);
    bool visto = false;
    e.d()->OnShow = [&, base = e.d()->OnShow](ui::TComponent* s) {
      base(s);
      visto = true;
      EXPECT_EQ(e.d()->panel_referencia->Visible, c.referencia) << c.categoria;
      EXPECT_EQ(e.d()->panel_cupom->Visible, c.cupom) << c.categoria;
      EXPECT_EQ(e.d()->TabDocumentosReferenciados->TabVisible, c.documentos) << c.categoria;
      EXPECT_EQ(e.d()->Height, c.altura) << c.categoria;
      EXPECT_EQ(e.f->MainTable.FieldByName("NUMERO_CUPOM_FISCAL")->IsNull(), c.cupomLimpo) << c.categoria;
      EXPECT_EQ(e.d()->NFE_transferencia_icms, c.categoria == 4 ? 1 : 0);
    };
    t.Usuario("expect-form F_NotasFiscaisDetalhe\nclose\nanswer Não\n");
    e.f->B_Altera->Click();
    EXPECT_TRUE(visto);
  }
}

TEST(NotasFiscaisDetalhe, TotalsDiscountsAndRights) {
  TelasNotas t;
  struct Caso {
    int autorizado;
    int utilizaNfe;
  } casos[] = {{1, 0}, {0, 1}};
  for (const Caso& c : casos) {
    t.Db().Exec({"UPDATE KORDA_RH.FUNCIONARIO SET ALTERAR_VALOR_NOTA = " + std::to_string(c.autorizado),
                 "UPDATE KORDA_VEN.PARAMETROS SET UTILIZA_NFE = " + std::to_string(c.utilizaNfe)});
    Editor e(1003);
    t.Usuario("expect-form F_NotasFiscaisDetalhe\nclose\n");
    bool visto = false;
    e.d()->OnShow = [&, base = e.d()->OnShow](ui::TComponent* s) {
      base(s);
      visto = true;
      // "Especial" discounts do not count in the invoice's discounts.
      EXPECT_DOUBLE_EQ(e.d()->Q_Totais.FieldByName("TOTAL_DESCONTOS")->AsFloat(), 299.02);
      EXPECT_EQ(e.d()->DBEdit41->Enabled, c.autorizado == 1);
      EXPECT_EQ(e.d()->DBEdit40->Enabled, c.autorizado == 1);
      EXPECT_EQ(e.d()->btnAdicionaTributacao->Enabled, c.utilizaNfe != 1);
      EXPECT_EQ(e.d()->btnExcluiTributacao->Enabled, c.utilizaNfe != 1);
      EXPECT_FALSE(e.d()->DBEdit_Frete->Enabled);
      EXPECT_EQ(e.d()->Q_Tributacao_Saida.RecordCount(), 2);
    };
    e.f->B_Altera->Click();
    EXPECT_TRUE(visto);
  }
}

TEST(NotasFiscaisDetalhe, DiscountTypeFollowsItsDescriptionAndOtherCodesStay) {
  using U_NotasFiscaisDetalhe::DescricaoPorTecla;
  using U_NotasFiscaisDetalhe::TipoDesconto;
  struct Caso {
    char tecla;
    std::string descricao;
  } teclas[] = {{'C', "Concedido"}, {'e', "Especial"}, {'P', "Promocional"}, {'t', "Troca"}, {'X', ""}, {'1', ""}};
  for (const Caso& c : teclas) EXPECT_EQ(DescricaoPorTecla(c.tecla), c.descricao) << c.tecla;
  EXPECT_EQ(TipoDesconto("Troca", "PR"), "TR");
  EXPECT_EQ(TipoDesconto("Concedido", "PR"), "CO");
  EXPECT_EQ(TipoDesconto("Suframa", "SF"), "SF");
  EXPECT_EQ(TipoDesconto(" ICMS Dispensado", "IC"), "IC");

  TelasNotas t;
  Editor e(1003);
  t.Usuario("expect-form F_NotasFiscaisDetalhe\nclose\n");
  e.d()->OnShow = [&, base = e.d()->OnShow](ui::TComponent* s) {
    base(s);
    auto& q = e.d()->Q_Desconto_Nota;
    ASSERT_TRUE(q.Locate("TIPO", rtl::Variant("SF")));
    q.Edit();
    q.FieldByName("VALOR")->SetAsFloat(60);
    q.Post();
  };
  e.f->B_Altera->Click();
  auto r = t.Db().Rows("SELECT TIPO, VALOR FROM KORDA_MAT.NOTA_SAIDA_DESCONTO WHERE ID_NOTA_SAIDA_DESCONTO = 3");
  EXPECT_EQ(rtl::VarToStr(r[0][0]), "SF");
  EXPECT_DOUBLE_EQ(r[0][1].AsFloat(), 60);
}

TEST(NotasFiscaisDetalhe, NewTaxLineTakesItsSequenceAndDefaultsAndClosingValidates) {
  TelasNotas t;
  bool validou = false;
  auto cat = db::CatalogFor(t.Db().Key());
  auto original = cat->Find("KORDA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA");
  ASSERT_TRUE(original);
  db::Routine r = *original;
  auto fn = r.fn;
  r.fn = [&validou, fn](db::CallContext& x) {
    validou = true;
    return fn(x);
  };
  cat->Register(r);
  Editor e(1003);
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 \"&Valores\"\nclick btnAdicionaTributacao\n"
      "expect-form F_NotasFiscaisTributacaoDetalhe\ntype DBEdit1 \"5,101\"\n"
      "type DBEdit3 2\ntype DBEdit4 \"1000\"\ntype DBEdit5 \"10\"\nclick B_Grava\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  auto linhas = t.Db().Rows(
      "SELECT SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, "
      "BASE_CALCULO, ALIQUOTA, IMPOSTO_DEBITADO FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_TRIBUTACAO_SAIDA >= "
      "1000");
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0][0].AsInteger(), 1000);  // the sequence's first value
  EXPECT_EQ(linhas[0][1].AsInteger(), 3);
  EXPECT_EQ(linhas[0][2].AsInteger(), 2);
  EXPECT_EQ(linhas[0][3].AsInteger(), 1);
  EXPECT_DOUBLE_EQ(linhas[0][4].AsFloat(), 1000);
  EXPECT_DOUBLE_EQ(linhas[0][5].AsFloat(), 10);
  // On a new line the amount is not computed from the rate.
  EXPECT_DOUBLE_EQ(linhas[0][6].AsFloat(), 0);
  EXPECT_TRUE(validou);
}

// The first tax line of an invoice without lines is a change as on any other invoice: left with
// "&Sair" the editor asks whether to save it (it was dropped without a question), and saved with
// "&Grava" it marks the taxes changed, so the header validates the invoice again when it closes
// (it did not: only the save's own validation ran).
TEST(NotasFiscaisDetalhe, FirstTaxLineOfAnInvoiceWithoutLinesIsAskedAboutAndValidatedOnClosing) {
  struct Caso {
    const char* saida;  // how the user leaves the tax-line editor
    int linhas;
    int validacoes;  // the save's validation, then the header's on closing
  } casos[] = {
      {"click B_Sair\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer Sim\n", 1, 1},
      {"click B_Sair\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer Não\n", 0, 0},
      {"click B_Grava\n", 1, 2},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.saida);
    TelasNotas t;
    t.Db().Exec({"DELETE FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 3"});
    auto cat = db::CatalogFor(t.Db().Key());
    db::Routine r = *cat->Find("KORDA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA");
    int validacoes = 0;
    r.fn = [&validacoes, fn = r.fn](db::CallContext& x) {
      ++validacoes;
      return fn(x);
    };
    cat->Register(r);
    Editor e(1003);
    t.Usuario(std::string("expect-form F_NotasFiscaisDetalhe\nselect PageControl1 \"&Valores\"\n"
                          "expect-rows DBGrid2 0\nclick btnAdicionaTributacao\n"
                          "expect-form F_NotasFiscaisTributacaoDetalhe\ntype DBEdit1 \"5,101\"\ntype DBEdit3 2\n"
                          "type DBEdit4 \"1000\"\ntype DBEdit5 \"10\"\n") +
              c.saida + "close\n");
    e.f->B_Altera->Click();
    EXPECT_TRUE(t.Driver().Finished());
    auto linhas = t.Db().Rows(
        "SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA FROM KORDA_FIS.TRIBUTACAO_SAIDA "
        "WHERE SEQUENCIAL_NOTA_SAIDA = 3");
    ASSERT_EQ(static_cast<int>(linhas.size()), c.linhas);
    if (c.linhas == 1) {
      EXPECT_DOUBLE_EQ(linhas[0][0].AsFloat(), 5.101);
      EXPECT_EQ(linhas[0][1].AsInteger(), 2);
      EXPECT_DOUBLE_EQ(linhas[0][2].AsFloat(), 1000);
      EXPECT_DOUBLE_EQ(linhas[0][3].AsFloat(), 10);
    }
    EXPECT_EQ(validacoes, c.validacoes);
  }
}

// A tax line with which the invoice no longer validates is not committed: the tax-line editor
// stays open with the database's error, and so does the header editor while the invoice does not
// validate.
TEST(NotasFiscaisDetalhe, InvoiceThatDoesNotValidateKeepsTheEditorsOpenAndCommitsNothing) {
  TelasNotas t;
  Editor e(1003);
  const char* erro = "ORA-20002: Tributação da nota fiscal com base ou valor negativo.";
  t.Usuario(
      std::string("expect-form F_NotasFiscaisDetalhe\nselect PageControl1 \"&Valores\"\nclick btnAdicionaTributacao\n"
                  "expect-form F_NotasFiscaisTributacaoDetalhe\ntype DBEdit1 \"5,101\"\ntype DBEdit3 2\n"
                  "type DBEdit4 \"-1000\"\nclick B_Grava\nexpect-contains \"") +
      erro +
      "\"\nanswer OK\n"
      "expect-value DBEdit4 -1000\nclose\nanswer Não\nclick B_Sair\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(
      t.Db().Scalar("SELECT COUNT(*) FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 3").AsInteger(), 2);
  // An invoice that does not validate when the header closes (here: the second validation of the
  // database fails): the header shows the error and stays open until it validates.
  auto cat = db::CatalogFor(t.Db().Key());
  db::Routine r = *cat->Find("KORDA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA");
  int chamadas = 0;
  r.fn = [&chamadas](db::CallContext&) {
    if (++chamadas == 2) db::RaiseOra(20002, "Tributação da nota fiscal com base ou valor negativo.");
    return rtl::Variant::Null();
  };
  cat->Register(r);
  e.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1003));
  t.Usuario(std::string("expect-form F_NotasFiscaisDetalhe\nselect PageControl1 \"&Valores\"\n"
                        "click btnModificaTributacao\nexpect-form F_NotasFiscaisTributacaoDetalhe\n"
                        "type DBEdit5 \"12,5\"\nclick B_Grava\nclick B_Sair\nexpect-contains \"") +
            erro + "\"\nanswer OK\nexpect-value DBEdit_Numero 1003\nclick B_Sair\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(chamadas, 3);
}

TEST(NotasFiscaisDetalhe, TaxTypeNotForOutputIsRefusedAndTheLineStaysOpen) {
  TelasNotas t;
  Editor e(1003);
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 \"&Valores\"\nclick btnAdicionaTributacao\nexpect-form "
      "F_NotasFiscaisTributacaoDetalhe\n"
      "type DBEdit1 \"5,101\"\ntype DBEdit3 9\nclick B_Grava\nexpect-message \"Tipo imposto inválido !\"\nanswer OK\n"
      "close\nanswer Não\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(t.Db().Scalar("SELECT COUNT(*) FROM KORDA_FIS.TRIBUTACAO_SAIDA").AsInteger(), 2);
}

TEST(NotasFiscaisDetalhe, TaxLineEditorRules) {
  TelasNotas t;
  // Line 1: ICMS taxed at 12 % on 12.450,75; line 2: PIS (type 3).
  struct Caso {
    std::string nome;
    int linha;
    std::string acoes;
    double aliquota, imposto;
    int tipoTributacao;
  } casos[] = {
      {"rate of an existing taxed line recomputes the amount", 1, "type DBEdit5 10\n", 10, 1245.075, 1},
      {"Isentas zeroes rate and amount", 1,
       "select AdrockDBRadioGroup2 Isentas\nexpect-value Label4 \"Valor Isentas\"\n", 0, 0, 2},
      {"Tributado again keeps the zeroes", 1,
       "select AdrockDBRadioGroup2 Isentas\nselect AdrockDBRadioGroup2 Tributado\nexpect-enabled DBEdit5\n", 0, 0, 1},
      {"no tax substitution outside ICMS", 2,
       "select AdrockDBRadioGroup2 \"Substituição Tributária\"\nexpect-value AdrockDBRadioGroup2 Tributado\n", 1.65,
       205.44, 1},
      // F3 opens the CFOP and the tax type look-ups (it did nothing); a cancelled look-up changes nothing.
      {"F3 opens both look-ups", 1,
       "focus DBEdit1\nkey F3\nexpect-form TF_PesquisaGlobal5\nclick B_Cancela\n"
       "focus DBEdit3\nkey F3\nexpect-form TF_PesquisaGlobal5\nclick B_Cancela\n"
       "type DBEdit1 \"5,101\"\nfocus DBEdit4\nexpect-value DBText1 \"Venda de produção do estabelecimento\"\n",
       12, 1494.09, 1},
  };
  for (const Caso& c : casos) {
    t.Db().Exec(
        {"UPDATE KORDA_FIS.TRIBUTACAO_SAIDA SET ALIQUOTA = 12, IMPOSTO_DEBITADO = 1494.09, "
         "CODIGO_TIPO_TRIBUTACAO = 1 WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = 1",
         "UPDATE KORDA_FIS.TRIBUTACAO_SAIDA SET ALIQUOTA = 1.65, IMPOSTO_DEBITADO = 205.44, "
         "CODIGO_TIPO_TRIBUTACAO = 1 WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = 2"});
    Editor e(1003);
    t.Usuario(
        "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 \"&Valores\"\nclick btnModificaTributacao\nexpect-form "
        "F_NotasFiscaisTributacaoDetalhe\n" +
        c.acoes + "click B_Grava\nclose\n");
    e.d()->OnShow = [&, base = e.d()->OnShow](ui::TComponent* s) {
      base(s);
      e.d()->Q_Tributacao_Saida.Locate("SEQUENCIAL_TRIBUTACAO_SAIDA", rtl::Variant(c.linha));
    };
    e.f->B_Altera->Click();
    EXPECT_TRUE(t.Driver().Finished()) << c.nome;
    auto r = t.Db().Rows(
        "SELECT ALIQUOTA, IMPOSTO_DEBITADO, CODIGO_TIPO_TRIBUTACAO FROM KORDA_FIS.TRIBUTACAO_SAIDA "
        "WHERE SEQUENCIAL_TRIBUTACAO_SAIDA = " +
        std::to_string(c.linha));
    EXPECT_NEAR(r[0][0].AsFloat(), c.aliquota, 1e-9) << c.nome;
    EXPECT_NEAR(r[0][1].AsFloat(), c.imposto, 0.006) << c.nome;
    EXPECT_EQ(r[0][2].AsInteger(), c.tipoTributacao) << c.nome;
  }
}

TEST(NotasFiscaisDetalhe, Services) {
  using D = TF_NotasFiscaisDetalhe;
  struct Arredonda {
    double valor;
    int casas;
    double esperado;
  } arredondamentos[] = {{0.125, 2, 0.12}, {0.375, 2, 0.38},  {2.5, 0, 2},
                         {3.5, 0, 4},      {1.2345, 2, 1.23}, {-0.125, 2, -0.12}};
  for (const Arredonda& a : arredondamentos)
    EXPECT_DOUBLE_EQ(D::ArredondaValores(a.valor, static_cast<unsigned char>(a.casas)), a.esperado) << a.valor;

  TelasNotas t;
  t.Db().Exec({"INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_TRIBUTARIA, OPERACAO, DESCRICAO, "
               "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('01', 'S', 'Tributável', 1, 0)",
               "INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_TRIBUTARIA, OPERACAO, DESCRICAO, "
               "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('06', 'S', 'Alíquota zero', 1, 1)",
               "INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_TRIBUTARIA, OPERACAO, DESCRICAO, "
               "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('07', 'S', 'Isenta', 2, 0)",
               "INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_TRIBUTARIA, OPERACAO, DESCRICAO, "
               "CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) VALUES ('07', 'E', 'Isenta na entrada', 1, 0)",
               "INSERT INTO KORDA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, UNIDADE_TRIBUTAVEL) "
               "VALUES (1, '0201.30.00', 'KG')"});
  struct Natureza {
    std::string codigo, esperado;
  } naturezas[] = {{"", "N"}, {"01", "N"}, {"06", "O"}, {"07", "O"}, {"99", "N"}};
  for (const Natureza& n : naturezas) EXPECT_EQ(D::obrigaNaturezaReceitaNTributada(n.codigo), n.esperado) << n.codigo;

  EXPECT_NO_THROW(D::validaNCM("02013000"));
  t.Usuario("expect-contains \"NCM desconhecido!\"\nanswer OK\n");
  EXPECT_THROW(D::validaNCM("0201.99.99"), rtl::EAbort);
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_TRUE(D::Usuario_Autorizado_Alterar_Notas());
}

// After a save the list shows the invoice as it is stored: what this user saved and what another
// session saved meanwhile in the columns this user left alone. Opened again from the same row, the
// header showed the values of the search, and a change of such a column was refused as changed by
// another user until the list was searched again. Each way the header is saved (its "&Grava",
// leaving it with "Sim", opening a tax line, which saves it first) reads it again, and the grid's
// row follows, its tick kept. A change another session makes while the header is open is still
// refused.
// A double-click on a row of the list opens the header of that row's invoice, as "&Altera" does.
TEST(NotasFiscaisDetalhe, ADoubleClickOnTheListOpensTheHeaderOfItsInvoice) {
  TelasNotas t;
  Editor e(1005);
  t.Usuario("expect-form F_NotasFiscaisDetalhe\nexpect-value DBEdit_Numero 1005\nclick B_Sair\n");
  e.f->gridNotas->DblClick();
  EXPECT_TRUE(t.Driver().Finished()) << t.Driver().TranscriptText();
}

TEST(NotasFiscaisDetalhe, AfterASaveTheListShowsTheInvoiceAsStored) {
  const std::string salvo = "expect-form F_NotasFiscaisDetalhe\ntype DBEdit_Marca \"Boi Gordo\"\n";
  struct Caso {
    const char* nome;
    std::string grava;
  } casos[] = {
      {"Grava", "click B_Grava\n"},
      {"Sair, Sim", "click B_Sair\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer Sim\n"},
      {"tax line",
       "select PageControl1 \"&Valores\"\nclick btnModificaTributacao\n"
       "expect-form F_NotasFiscaisTributacaoDetalhe\nclose\n"
       "expect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer Não\nclick B_Grava\n"},
  };
  auto coluna = [](TelasNotas& t, const char* c) {
    return t.Db().Scalar(std::string("SELECT ") + c + " FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5");
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TelasNotas t;
    Editor e(1005);
    e.f->Q_Grid.Edit();
    e.f->Q_Grid.FieldByName("SELECAO_EDOC")->SetAsInteger(1);
    e.f->Q_Grid.Post();
    t.Db()
        .OpenSecond("Outra_Sessao")
        ->Execute(
            "UPDATE KORDA_MAT.NOTA_SAIDA SET OBSERVACOES = 'da outra sessão', DATA_SAIDA = "
            "TO_DATE('20/11/2026', 'DD/MM/YYYY') WHERE SEQUENCIAL_NOTA_SAIDA = 5");
    t.Usuario(salvo + c.grava);
    e.f->B_Altera->Click();
    EXPECT_TRUE(t.Driver().Finished()) << t.Driver().TranscriptText();
    EXPECT_EQ(e.f->Q_Grid.FieldByName("NOTA_SAIDA")->AsInteger(), 1005);
    EXPECT_EQ(e.f->Q_Grid.FieldByName("DATA_SAIDA")->AsString(), "20/11/2026");
    EXPECT_EQ(e.f->ColetaNotasMarcadas(), 1);
    t.Usuario(
        "expect-form F_NotasFiscaisDetalhe\nexpect-value DBEdit_Marca \"Boi Gordo\"\n"
        "expect-value DBMemo_Observacoes \"da outra sessão\"\ntype DBMemo_Observacoes \"Conferida\"\nclick B_Grava\n");
    e.f->B_Altera->Click();
    EXPECT_TRUE(t.Driver().Finished()) << t.Driver().TranscriptText();
    EXPECT_EQ(coluna(t, "MARCA").AsString(), "Boi Gordo");
    EXPECT_EQ(coluna(t, "OBSERVACOES").AsString(), "Conferida");
  }
  TelasNotas t;
  Editor e(1005);
  auto outra = t.Db().OpenSecond("Outra_Sessao");
  e.d()->OnShow = [&, base = e.d()->OnShow](ui::TComponent* s) {
    base(s);
    outra->Execute("UPDATE KORDA_MAT.NOTA_SAIDA SET OBSERVACOES = 'enquanto aberta' WHERE SEQUENCIAL_NOTA_SAIDA = 5");
  };
  t.Usuario(
      "expect-form F_NotasFiscaisDetalhe\ntype DBMemo_Observacoes \"Minha\"\nclick B_Grava\n"
      "expect-contains \"O registro foi alterado ou excluído por outro usuário; a gravação não foi feita\"\n"
      "answer OK\nexpect-value DBMemo_Observacoes \"Minha\"\nclick B_Sair\n"
      "expect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer Não\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(t.Driver().Finished()) << t.Driver().TranscriptText();
  EXPECT_EQ(coluna(t, "OBSERVACOES").AsString(), "enquanto aberta");
}

// Billing method B: saving a billing item writes the invoice's weights from its items (net 60 + 400,
// the gross keeping its tare of 25) while the header is still open. The header's save then
// writes what the user typed, before or after the item, and the weights stay as stored; before, the
// header held the new weights as if typed and its save, finding them no longer as read, was refused
// as changed by another user. A brand changed by another session meanwhile is still refused.
TEST(NotasFiscaisDetalhe, HeaderSaveAfterTheWeightsOfMethodB) {
  const std::string item =
      "select PageControl1 tbItensFaturamento\nrow DBGrid1 2\nclick B_Modifica\n"
      "expect-form F_NotasFiscaisFaturamentoItensDetalhe\ntype DBEdit47 040\nclick B_Grava\n"
      "expect-value DBEdit_PesoLiquido \"460,000\"\n"
      "expect-value DBEdit_PesoBruto \"485,000\"\n";
  const std::string marca = "select PageControl1 TbCorpoNota\ntype DBEdit_Marca \"Boi Gordo\"\n";
  const std::string recusa =
      "expect-contains \"O registro foi alterado ou excluído por outro usuário; a gravação não foi feita\"\n"
      "answer OK\nexpect-value DBEdit_Marca \"Boi Gordo\"\nclick B_Sair\n"
      "expect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer Não\n";
  struct Caso {
    const char* nome;
    std::string roteiro;
    const char* outraSessao;  // the brand another session saves while the header is open
    const char* marca;        // the brand stored at the end
  } casos[] = {
      {"typed after the item", item + marca + "click B_Grava\n", nullptr, "Boi Gordo"},
      {"typed before the item", marca + item + "click B_Grava\n", nullptr, "Boi Gordo"},
      {"another session's brand", marca + item + "click B_Grava\n" + recusa, "Novilho", "Novilho"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TelasNotas t;
    erpdb::SeedItens(t.Db().Db());
    t.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = 'METODO_B'"});
    Editor e(1005);
    auto outra = t.Db().OpenSecond("Outra_Sessao");
    if (c.outraSessao)
      e.d()->OnShow = [&, base = e.d()->OnShow](ui::TComponent* s) {
        base(s);
        outra->Execute(std::string("UPDATE KORDA_MAT.NOTA_SAIDA SET MARCA = '") + c.outraSessao +
                       "' WHERE SEQUENCIAL_NOTA_SAIDA = 5");
      };
    t.Usuario("expect-form F_NotasFiscaisDetalhe\n" + c.roteiro);
    e.f->B_Altera->Click();
    EXPECT_TRUE(t.Driver().Finished()) << t.Driver().TranscriptText();
    auto nota =
        t.Db().Rows("SELECT PESO_LIQUIDO, PESO_BRUTO, MARCA FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5");
    ASSERT_EQ(nota.size(), 1u);
    EXPECT_DOUBLE_EQ(nota[0][0].AsFloat(), 460);
    EXPECT_DOUBLE_EQ(nota[0][1].AsFloat(), 485);
    EXPECT_EQ(rtl::VarToStr(nota[0][2]), c.marca);
    EXPECT_EQ(
        t.Db()
            .Scalar(
                "SELECT SITUACAO_TRIBUTARIA_ICMS FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = 52")
            .AsString(),
        "040");
  }
}
