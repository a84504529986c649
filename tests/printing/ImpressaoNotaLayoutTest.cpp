// Paper invoices by layout: the selection checks, fifty invoices in typing printed and marked on the
// 18 x 18 cm form, a category without layout stopping after the earlier ones, the number
// confirmation, the custom paper form, the layout's template imported and exported as data, the save
// question on the first layout of an empty list, and the cancellation of a printed invoice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/printing/TesteImpressao.h"
#include "erpdb/PacotesImpressao.h"
#include "erpdb/SeedImpressao.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/U_ImpressaoNotaLayout.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "tests/support/Command.h"

using U_ImpressaoNotaLayout::TImpressaoNotaLayout;

namespace {

namespace fs = std::filesystem;

// The user types 1001, the number of the first selected invoice, and confirms. The dialog appears
// once in the script, which is enough for a whole batch: the numbers after the first are not asked
// for.
const char* const kConfirma = "expect-form F_eDocValidaNumeroNota\ntype Edit1 1001\nclick SpeedButton2\n";

// Fixture with 51 invoices of company 8 in typing: the seeded 4821 plus fifty added here. That is
// exactly one more than a single run accepts, so the limit can be tested from both sides.
class NotaFormulario : public TesteImpressao {
 protected:
  // The base set-up comes first and the seed second, because the loop adds invoices that refer to
  // the company and category the seed provides.
  void SetUp() override {
    TesteImpressao::SetUp();
    erpdb::SeedImpressao(db_.Db());
    // Fifty more invoices of the paper company in typing (numbers 1002 to 1051), one item each.
    for (int i = 1; i <= 50; ++i) {
      // Identifier and number rise together: i = 1 gives invoice 4822 with number 1002, and i = 50
      // gives 4871 with number 1051.
      const std::string id = std::to_string(4821 + i);
      // The item key is the invoice identifier with a 1 appended, so 4822 gets item 48221 and the
      // keys cannot collide between these invoices.
      db_.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, TIPO_DOCUMENTO, "
                "NUMERO_DOCUMENTO, SERIE, CATEGORIA, NOME_DEST, VALOR_TOTAL) VALUES (" +
                    id + ", 8, 'D', 1, " + std::to_string(1001 + i) + ", 1, 4801, 'Cliente " + id + "', 10)",
                "INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, QUANTIDADE) VALUES (" + id + "1, " + id +
                    ", 1)"});
    }
  }
  // Selects the invoices 4821.. (numbers 1001..) under IN-list key 1.
  void Seleciona(int quantas) {
    // Builds consecutive identifiers, so 3 selects 4821, 4822 and 4823, and 0 passes an empty
    // list. This method hides the base method of the same name, which is why the call below needs
    // the class name in front.
    std::vector<int> ids;
    for (int i = 0; i < quantas; ++i) ids.push_back(4821 + i);
    TesteImpressao::Seleciona(1, ids);
  }
  // Counts the invoices of the paper company in state 'A'. Rows that a test sets to 'A' by hand
  // are counted as well, so the expected figures must include them.
  int Impressas() {
    return db_.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 8 AND SITUACAO = 'A'").AsInteger();
  }
  std::vector<fs::path> Arquivos() {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".pdf") r.push_back(e.path());
    // Directory iteration has no defined order, so the paths are sorted to give a stable result.
    std::sort(r.begin(), r.end());
    return r;
  }
};

// The list of layouts over a database without any.
using ListaLayouts = TesteImpressao;

}  // namespace

TEST_F(NotaFormulario, FiftyInTypingPrintOnTheCustomFormAndFiftyOneAreRefusedBeforeAnyQuestion) {
  // The script contains only the refusal and no number dialog, because the limit is checked before
  // the user is asked anything.
  auto& recusa = Usuario("expect-message \"Atenção! Envio não permitido, selecione no máximo 50 Notas\"\nanswer OK\n");
  Seleciona(51);
  TImpressaoNotaLayout impressao;
  impressao.imprimeNotaLayout();
  EXPECT_TRUE(recusa.Finished());
  // The refusal covers the whole selection: the first 50 are not printed either, and no file is
  // left behind.
  EXPECT_EQ(Impressas(), 0);
  EXPECT_TRUE(Arquivos().empty());

  auto& confirma = Usuario(kConfirma);
  Seleciona(50);
  int remarcas = 0;
  // Counts the calls that ask the screen to mark its selection again. The expected value is 1 for
  // 50 invoices, so the callback belongs to the run and not to the single invoice.
  impressao.remarcaSelecao = [&] { ++remarcas; };
  impressao.imprimeNotaLayout();
  EXPECT_TRUE(confirma.Finished());
  EXPECT_EQ(Impressas(), 50);
  EXPECT_EQ(remarcas, 1);
  const auto arquivos = Arquivos();
  // Fifty separate files show that the invoices do not overwrite one another, even though the
  // first one has the plain name "Nota Fiscal.pdf".
  ASSERT_EQ(arquivos.size(), 50u);
  // The first invoice's page: 18 x 18 cm, with its fields and items.
  const std::string primeira = (dir_ / "Nota Fiscal.pdf").string();
  const std::string info = test_support::RunCommand("pdfinfo '" + primeira + "'").out;
  // PDF sizes are in points, 72 to the inch: 18 cm / 2.54 x 72 = 510.236. Another paper size would
  // change these figures.
  EXPECT_NE(info.find("510.236 x 510.236 pts"), std::string::npos) << info;
  const std::string texto = test_support::RunCommand("pdftotext -layout '" + primeira + "' -").out;
  // Looks for a sample of header fields and items in the extracted text. The total 1.297,50 is
  // checked in Brazilian format, with a point for thousands and a comma for decimals.
  for (const char* t : {"1001", "Frigorífico Papel Ltda", "Açougue Boi Gordo Ltda", "1122233300018-1", "Picanha",
                        "Costela", "1.297,50", "5101VENDA DE PRODUÇÃO"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
}

TEST_F(NotaFormulario, TheSelectionChecks) {
  // Invoice 4823 is the third in the selection, so the second case has two invoices that could be
  // printed and one that could not.
  db_.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 4823"});
  const struct {
    int quantas;
    const char* aviso;
  } casos[] = {
      {0, "Atenção! Selecione uma nota para prosseguir! "},
      {3, "Atenção! Somente é permitido imprimir Notas em Digitação!"},
  };
  for (const auto& c : casos) {
    auto& u = Usuario(std::string("expect-message \"") + c.aviso + "\"\nanswer OK\n");
    Seleciona(c.quantas);
    TImpressaoNotaLayout().imprimeNotaLayout();
    EXPECT_TRUE(u.Finished()) << c.aviso;
  }
  // The single 'A' is the one set by hand above. One printed invoice in the selection stops the
  // whole run, so 4821 and 4822 stay in typing.
  EXPECT_EQ(Impressas(), 1);
}

TEST_F(NotaFormulario, ACategoryWithoutLayoutStopsAfterTheEarlierInvoices) {
  // Category 4802 has no layout, and the invoice that gets it is the last of the three selected.
  db_.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET CATEGORIA = 4802 WHERE ID_NOTA_FISCAL = 4823"});
  // The number is confirmed first and the missing layout is reported afterwards, because the
  // layout is looked up when the run reaches that invoice and not for the whole selection in
  // advance.
  auto& u = Usuario(std::string(kConfirma) +
                    "expect-message \"Layout não cadastrado na Categoria Remessa sem layout! Por favor, verifique!\"\n"
                    "answer OK\n");
  Seleciona(3);
  int remarcas = 0;
  TImpressaoNotaLayout impressao;
  impressao.remarcaSelecao = [&] { ++remarcas; };
  impressao.imprimeNotaLayout();
  EXPECT_TRUE(u.Finished());
  // Invoices 4821 and 4822 were printed before the stop and keep their new state; nothing is
  // rolled back. A caller cannot read the error message as "nothing was printed".
  EXPECT_EQ(Impressas(), 2);
  EXPECT_EQ(db_.Scalar("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4823").AsString(), "D");
  // The selection is marked again even when the run ends early, since the earlier invoices have
  // changed state.
  EXPECT_EQ(remarcas, 1);
}

TEST_F(NotaFormulario, TheNumberConfirmation) {
  // 1002 for the paper form of 1001: the mismatch names both and the dialog stays; closed, nothing prints.
  auto& u = Usuario(
      "expect-form F_eDocValidaNumeroNota\ntype Edit1 1002\nclick SpeedButton2\n"
      "expect-message \"O Número de Documento informado (1002) não corresponde com a Sequencia correta de Numeração "
      "das Notas (1001). Por favor, verifique!\"\nanswer OK\n"
      "type Edit1 \"\"\nclick SpeedButton2\nexpect-message \"É necessário informar o número da Nota!\"\nanswer OK\n"
      "close\n");
  Seleciona(1);
  TImpressaoNotaLayout().imprimeNotaLayout();
  EXPECT_TRUE(u.Finished());
  // Closing the dialog without a valid number cancels the run: the invoice stays in typing and no
  // file is written.
  EXPECT_EQ(Impressas(), 0);
  EXPECT_TRUE(Arquivos().empty());
}

TEST_F(NotaFormulario, TheCustomFormIsReplacedNotAddedTwice) {
  auto& p = ImpressoraAplicacao::Printer();
  auto* f = ui::Create<U_LayoutNotaFiscal::TF_LayoutNotaFiscal>(ui::Application());
  // The first call registers the 18 x 18 cm form and selects it. The count and number are taken
  // only after it, so the comparisons below measure the second call alone.
  f->SetCustomForm("Custom", 18, 18);
  const std::size_t formularios = p.Formularios().size();
  const int numero = p.FormularioSelecionado()->numero;
  f->SetCustomForm("Custom", 18, 18);
  EXPECT_EQ(p.Formularios().size(), formularios);
  // Stops the test if no form is selected, since the lines that follow read through this pointer.
  ASSERT_NE(p.FormularioSelecionado(), nullptr);
  EXPECT_EQ(p.FormularioSelecionado()->numero, numero);
  // The printer keeps form sizes in thousandths of a millimetre: 18 cm = 180 mm = 180000.
  EXPECT_EQ(p.FormularioSelecionado()->largura, 180000);
  EXPECT_NO_THROW(f->SetFormToPrinter("Custom"));
  // A form name the printer does not know raises an error instead of silently leaving the previous
  // paper selected.
  EXPECT_ANY_THROW(f->SetFormToPrinter("Inexistente"));
  f->Free();
}

TEST_F(NotaFormulario, TheLayoutsTemplateIsImportedAsDataAndExported) {
  const std::string bom = (dir_ / "bom.json").string(), arquivo = (dir_ / "arquivo.json").string(),
                    saida = (dir_ / "saida.json").string();
  // The temporary stream is closed at the end of the statement, so the content is on disk before
  // the import opens the file.
  std::ofstream(bom) << erpdb::LayoutNotaFormulario();
  std::ofstream(arquivo) << R"({"name": "X", "bands": [{"kind": "detail", "height": 10, "elements": [
      {"type": "image", "name": "Segredo", "file": "/etc/passwd", "x": 0, "y": 0, "width": 10, "height": 10}]}]})";
  auto* lista = ui::Create<U_LayoutNotaFiscal::TF_LayoutNotaFiscal>(ui::Application());
  db::TQuery& q = lista->MainTable;
  q.Open();
  q.Edit();
  // The description is filled in first because the import refuses to work without one, as the last
  // part of this test shows.
  q.FieldByName("DESCRICAO")->SetValue(rtl::Variant(std::string("NOTA FORMULARIO 18X18")));
  auto* tela = lista->F_LayoutNotaFiscalDetalhe;
  // The detail screen works through a pointer to the list's own query, so both see the same record
  // and the list must stay alive while the detail is used.
  tela->MainTable = &q;
  // Empties the stored template first. Without this, the null check after the refused import could
  // not tell "nothing stored" from a template that was there before.
  db_.Exec({"UPDATE KORDA_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = NULL"});
  // A template that reads a file is refused and nothing is stored; a good one is kept; the export
  // writes it back.
  Usuario("choose-file " + arquivo + "\n");
  EXPECT_ANY_THROW(tela->B_ImportarModeloClick(nullptr));
  EXPECT_TRUE(db_.Scalar("SELECT LAYOUT FROM KORDA_FIS.LAYOUT_NOTA_FISCAL").IsNull());
  // The script follows the two clicks in order: choose the file to import, answer the message box
  // with OK, then choose the file to export to.
  auto& u = Usuario("choose-file " + bom + "\nanswer OK\nchoose-file " + saida + "\n");
  tela->B_ImportarModeloClick(nullptr);
  tela->B_ExportarModeloClick(nullptr);
  EXPECT_TRUE(u.Finished());
  // The stored text equals the source exactly, so the import keeps the template as it is and does
  // not reformat it. The exported file is held to the same rule below.
  EXPECT_EQ(db_.Scalar("SELECT LAYOUT FROM KORDA_FIS.LAYOUT_NOTA_FISCAL").AsString(), erpdb::LayoutNotaFormulario());
  std::ifstream in(saida);
  // The extra parentheses around the first iterator matter: without them the line would declare a
  // function instead of a string.
  std::string lido((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lido, erpdb::LayoutNotaFormulario());
  // Without a description the template is not touched.
  q.Edit();
  q.FieldByName("DESCRICAO")->SetValue(rtl::Variant(std::string()));
  // The script offers no file choice, because the missing description is reported before a file is
  // asked for.
  auto& v = Usuario("expect-message \"É necessário preencher o campo Descrição! Por favor, verifique!\"\nanswer OK\n");
  tela->B_ImportarModeloClick(nullptr);
  EXPECT_TRUE(v.Finished());
  lista->Free();
}

// The first layout typed into the empty list and left with "&Sair" is asked about as any other
// change: "Sim" stores it, "Não" stores nothing (it was dropped without a question).
TEST_F(ListaLayouts, TheFirstLayoutOfAnEmptyListIsAskedAboutOnLeaving) {
  // Comes before the scripts run, as they use the expect-rows command on the grid.
  ui::RegisterGridScripting();
  const struct {
    const char* resposta;
    int gravados;
  } casos[] = {{"Sim", 1}, {"Não", 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.resposta);
    // Both passes must start from an empty list. Without the delete, the row stored by "Sim" would
    // still be there when "Não" is tried.
    db_.Exec({"DELETE FROM KORDA_FIS.LAYOUT_NOTA_FISCAL"});
    // The user opens a new layout, types a description and leaves without saving. The number of
    // rows is then checked in the list itself, so the grid has to reflect the answer before the
    // window closes.
    auto& u =
        Usuario(std::string("expect-form F_LayoutNotaFiscal\nexpect-rows cxGrid 0\nclick B_Novo\n"
                            "expect-form F_LayoutNotaFiscalDetalhe\ntype DBEdit_Descricao \"nota 18x18\"\n"
                            "click B_Sair\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer ") +
                c.resposta + "\nexpect-rows cxGrid " + std::to_string(c.gravados) + "\nclose\n");
    auto* lista = ui::Create<U_LayoutNotaFiscal::TF_LayoutNotaFiscal>(ui::Application());
    lista->ShowModal();
    lista->Free();
    EXPECT_TRUE(u.Finished());
    const auto linhas = db_.Rows("SELECT DESCRICAO FROM KORDA_FIS.LAYOUT_NOTA_FISCAL");
    // Stops the test on a wrong count, which also protects the access to the first row below.
    ASSERT_EQ(static_cast<int>(linhas.size()), c.gravados);
    if (c.gravados) {
      // The text was typed in lower case and is stored in capitals.
      EXPECT_EQ(linhas[0][0].AsString(), "NOTA 18X18");
    }
  }
}

TEST_F(NotaFormulario, CancellingAPrintedInvoiceOnly) {
  // Invoice 4822 is put into the printed state directly, while 4821 stays in typing, so one run
  // covers both the refusal and the cancellation.
  db_.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 4822"});
  auto& u = Usuario(
      "expect-message \"Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação "
      "\\\"Impressa\\\"!\"\nanswer OK\n");
  TImpressaoNotaLayout impressao;
  // The state is checked before anything is recorded: the user gets the message and 4821 keeps its
  // 'D'.
  impressao.cancelaNotaImpressa(4821, true, "");
  EXPECT_TRUE(u.Finished());
  EXPECT_EQ(db_.Scalar("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4821").AsString(), "D");
  // The justification is passed empty, and the row then holds the default text "Erro na Digitação
  // da Nota Fiscal". The state remains 'A', so a cancelled invoice cannot be recognised by that
  // letter.
  impressao.cancelaNotaImpressa(4822, true, "");
  // The package records the cancellation with the default justification; the screen leaves the
  // NF-e's own state letter alone.
  EXPECT_EQ(db_.Scalar("SELECT SITUACAO || '|' || JUSTIFICATIVA_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL "
                       "WHERE ID_NOTA_FISCAL = 4822").AsString(),
            "A|Erro na Digitação da Nota Fiscal");
  // Exactly one log row shows that the cancellation went through the package routine, and only
  // once for this invoice.
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE' AND "
                       "ID_DOCUMENTO = 4822").AsInteger(),
            1);
}

// The data the layouts read: an outgoing invoice with its order, payment terms, load manifest,
// vehicle, driver, carrier and export order; an entry invoice through its return occurrence; the
// items' quantity and weight by unit and their tax bases by rate.
TEST_F(NotaFormulario, TheInvoiceDataOfBothKindsForTheLayouts) {
  // Sets up one chain of rows. Invoice 4821 leads through outgoing note 4898 to order 4894 and
  // export order 4893, and through manifest 4897 to driver, carrier and vehicle. Entry invoice
  // 4899 has no order of its own: it reaches 4893 through the return occurrence, which points back
  // to note 4898.
  db_.Exec({
      "INSERT INTO KORDA_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (4891, '30/60')",
      "INSERT INTO KORDA_VEN.CONDICAO_PAGAMENTO_PARCELA (SEQUENCIAL_CONDICAO_PAGAMENTO, PARCELA, DIAS) VALUES "
      "(4891, 1, 30), (4891, 2, 60)",
      "INSERT INTO KORDA_VEN.INCOTERMS (ID_INCOTERMS, CODIGO, DESCRICAO) VALUES (4892, 'FOB', 'Free On Board')",
      "INSERT INTO KORDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO, NUMERO_REFERENCIA_FRIGORIFICO, "
      "VALOR_ADIANTAMENTO, NOME_NAVIO, ID_INCOTERMS, NUMERO_CONTAINER, NUMERO_INVOICE) VALUES (4893, 'OV Chile 12', "
      "'REF-77', 297.5, 'Atlantic Star', 4892, 'MSCU1234567', 'INV-2024-9')",
      "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, ID_ORDEM_VENDA) VALUES "
      "(4894, 8, 77001, 4893)",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, RG_INSCRICAO, ENDERECO, NUMERO_ENDERECO) VALUES "
      "(4895, 'Pedro Motorista', '4455667', 'Rua do Porto', '12')",
      "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CNPJ) VALUES "
      "(4896, 'Translago Ltda', '11.111.111/0001-91')",
      "INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, DATA_SAIDA, "
      "ID_ENTIDADE_MOTORISTA, SEQUENCIAL_TRANSPORTADORA) VALUES (4897, 8, 4844, TO_DATE('2024-03-06', 'YYYY-MM-DD'), "
      "4895, 4896)",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ID_NOTA_FISCAL, "
      "SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, SEQUENCIAL_CONDICAO_PAGAMENTO, OBSERVACOES_CORPO) VALUES "
      "(4898, 8, 1001, 4821, 4894, 4897, 4891, 'Mercadoria refrigerada')",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, "
      "QUANTIDADE) VALUES (48981, 4898, 96001, 4)",
      "UPDATE KORDA_NFE.ITEM_NOTA SET SEQUENCIAL_PRODUTO = 96001 WHERE ID_ITEM_NOTA = 48211",
      "UPDATE KORDA_NFE.ITEM_NOTA SET UNIDADE_MEDIDA = 'CX', QUANTIDADE_VOLUMES = 70 WHERE ID_ITEM_NOTA = 48212",
      "UPDATE KORDA_NFE.ITEM_NOTA_NFE SET ALIQUOTA_ICMS = 10, VALOR_ICMS = 99.75, CST_ICMS = '10' WHERE ID_ITEM_NOTA = 48211",
      "UPDATE KORDA_NFE.ITEM_NOTA_NFE SET ALIQUOTA_ICMS = 5, VALOR_ICMS = 15, CST_ICMS = '0' WHERE ID_ITEM_NOTA = 48212",
      // The return of invoice 1001 entered as invoice 4899 of the entry category 4801.
      "INSERT INTO KORDA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES "
      "(4801, 'Devolução de venda')",
      "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, TIPO_DOCUMENTO, NUMERO_DOCUMENTO, "
      "CATEGORIA, VALOR_TOTAL) VALUES (4899, 8, 'D', 0, 3001, 4801, 1000)",
      "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL) VALUES (4899, 4899)",
      "INSERT INTO KORDA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_SAIDA, "
      "SEQUENCIAL_NOTA_ENTRADA) VALUES (4899, 4898, 4899)",
  });
  TImpressaoNotaLayout impressao;
  auto valor = [](db::TQuery& q, const char* campo) { return q.FieldByName(campo)->AsString(); };
  // The parameter has to be set before the query is opened, since it chooses the invoice.
  impressao.Q_NotaFiscal.ParamByName("id_nota_fiscal").SetAsFloat(4821);
  impressao.Q_NotaFiscal.Open();
  ASSERT_EQ(impressao.Q_NotaFiscal.RecordCount(), 1);
  // Several values are derived. PRAZO is 60 from instalments at 30 and 60 days. VALOR_IVA is 99,75
  // + 15,00 = 114,75. VALOR_LIQUIDO is the total less the advance, 1.297,50 - 297,50 = 1.000,00.
  // RODAPE joins the numbers of manifest, order and invoice.
  const std::pair<const char*, const char*> saida[] = {
      {"TIPO", "Saída"}, {"SAIDA", "X"}, {"ENTRADA", ""}, {"DESC_CATEGORIA", "Venda em formulário"},
      {"ID_LAYOUT_NOTA_FISCAL", "4801"}, {"CONDICAO_VENDA", "CREDITO"}, {"PRAZO", "60"},
      {"VALOR_TOTAL_EXTENSO", "MIL DOSCIENTOS NOVENTA Y SIETE CON 50/100"},
      {"VALOR_TOTAL_EXTENSO_INGLES", "ONE THOUSAND TWO HUNDRED NINETY-SEVEN AND 50/100"},
      {"VALOR_IVA_5", "15,00"}, {"VALOR_IVA_10", "99,75"}, {"VALOR_IVA", "114,75"},
      {"DESC_MARCA_VEICULO", "Volvo"}, {"RAZAO_SOCIAL_TRANSP", "Translago Ltda"},
      {"CNPJ_TRANSP", "11.111.111/0001-91"}, {"NOME_MOTORISTA", "Pedro Motorista"}, {"RG_MOTORISTA", "4455667"},
      {"ENDERECO_MOTORISTA", "Rua do Porto, 12"}, {"RODAPE", "EMBARQUE No.: 4897 Pedido: 77001 NF: 1001"},
      {"VALOR_LIQUIDO", "1.000,00"}, {"NUMERO_REFERENCIA_FRIGORIFICO", "REF-77"},
      {"DESC_ORDEM_VENDA", "OV Chile 12"}, {"VALOR_ADIANTAMENTO", "297,50"}, {"NOME_NAVIO", "Atlantic Star"},
      {"CODIGO_INCOTERMS", "FOB"}, {"DESC_INCOTERMS", "Free On Board"}, {"NUMERO_CONTAINER", "MSCU1234567"},
      {"NUMERO_INVOICE", "INV-2024-9"}, {"OBSERVACOES_CORPO", "Mercadoria refrigerada"},
      {"CODIGO_NATUREZA_OPERACAO", "5101"}, {"DESC_NATUREZA_OPERACAO", "VENDA DE PRODUÇÃO"},
      {"CNPJ_CPF_DEST", "1122233300018-1"}, {"ENDERECO_DEST", "Rua Central, 9"}, {"MODO", "Normal"}};
  for (const auto& [campo, esperado] : saida) EXPECT_EQ(valor(impressao.Q_NotaFiscal, campo), esperado) << campo;
  EXPECT_EQ(impressao.Q_NotaFiscal.FieldByName("DATA_SAIDA_ROMANEIO")->AsDateTime(), rtl::EncodeDate(2024, 3, 6));
  // The time depends on the data, so only its length is checked; eight characters fit hh:mm:ss.
  EXPECT_EQ(valor(impressao.Q_NotaFiscal, "HORA_EMISSAO").size(), 8u);
  // The items: in "KG" the pieces are the quantity and the quantity the weight; in boxes the reverse.
  impressao.Q_ItemNota.ParamByName("id_nota_fiscal").SetAsFloat(4821);
  impressao.Q_ItemNota.Open();
  ASSERT_EQ(impressao.Q_ItemNota.RecordCount(), 2);
  // The tax bases agree with tax divided by rate: 99,75 at 10% gives 997,5, and 15 at 5% gives
  // 300. Each base stands in the column of its rate and the other columns show 0. The tax codes
  // '10' and '0' come out padded to three digits, as 010 and 000.
  const std::vector<std::vector<std::string>> itens = {
      {"4", "25", "4 UNID. Picanha 25,00 KG.", "0", "0", "997,5", "010"},
      {"35", "70", "35 UNID. Costela 70,00 KG.", "0", "300", "0", "000"}};
  db::TQuery& q = impressao.Q_ItemNota;
  for (const auto& e : itens) {
    const std::vector<std::string> visto = {valor(q, "QUANTIDADE"), valor(q, "PESO"), valor(q, "DESC_ITEM"),
                                            valor(q, "BASE_IVA_ISENTAS"), valor(q, "BASE_IVA_5"),
                                            valor(q, "BASE_IVA_10"), valor(q, "SITUACAO_TRIBUTARIA")};
    EXPECT_EQ(visto, e);
    // The totals cover the whole invoice and are repeated on both rows; they are not running sums,
    // so a layout may take them from either row.
    EXPECT_EQ(valor(q, "TOTAL_IVA_5"), "300");
    EXPECT_EQ(valor(q, "TOTAL_IVA_10"), "997,5");
    q.Next();
  }
  // The entry invoice: its entry category, and the order of the invoice it returns.
  impressao.Q_NotaFiscal.Close();
  // The query was closed first, so that opening it again reads the new invoice and not the rows of
  // 4821.
  impressao.Q_NotaFiscal.ParamByName("id_nota_fiscal").SetAsFloat(4899);
  impressao.Q_NotaFiscal.Open();
  ASSERT_EQ(impressao.Q_NotaFiscal.RecordCount(), 1);
  // Category 4801 exists for entries and for outgoing notes, and here the entry description is
  // used, with layout 0. The net value takes the advance from the order of the returned invoice:
  // 1.000,00 - 297,50 = 702,50. With no cents, the words are just "MIL".
  for (const auto& [campo, esperado] : std::initializer_list<std::pair<const char*, const char*>>{
           {"TIPO", "Entrada"}, {"ENTRADA", "X"}, {"SAIDA", ""}, {"DESC_CATEGORIA", "Devolução de venda"},
           {"ID_LAYOUT_NOTA_FISCAL", "0"}, {"OBSERVACOES_CORPO", ""}, {"DESC_ORDEM_VENDA", "OV Chile 12"},
           {"VALOR_TOTAL_EXTENSO", "MIL"}, {"VALOR_LIQUIDO", "702,50"}})
    EXPECT_EQ(valor(impressao.Q_NotaFiscal, campo), esperado) << campo;
}

TEST(ValorPorExtenso, SpanishAndEnglishWords) {
  // The Spanish cases cover its irregular forms. 100 alone is CIEN but 101 is CIENTO UNO; UNO is
  // shortened before MIL, as in VEINTIÚN MIL; 1000 is MIL without a "one"; and a thousand million
  // is MIL MILLONES where English says ONE BILLION. Cents appear as two digits over 100 and are
  // left out when zero.
  const struct {
    double valor;
    const char *espanhol, *ingles;
  } casos[] = {
      {0, "CERO", "ZERO"},
      {1, "UNO", "ONE"},
      {0.05, "CERO CON 05/100", "ZERO AND 05/100"},
      {16, "DIECISÉIS", "SIXTEEN"},
      {21, "VEINTIUNO", "TWENTY-ONE"},
      {45.9, "CUARENTA Y CINCO CON 90/100", "FORTY-FIVE AND 90/100"},
      {100, "CIEN", "ONE HUNDRED"},
      {101, "CIENTO UNO", "ONE HUNDRED ONE"},
      {1000, "MIL", "ONE THOUSAND"},
      {21000, "VEINTIÚN MIL", "TWENTY-ONE THOUSAND"},
      {31500, "TREINTA Y UN MIL QUINIENTOS", "THIRTY-ONE THOUSAND FIVE HUNDRED"},
      {1000000, "UN MILLÓN", "ONE MILLION"},
      {2501001, "DOS MILLONES QUINIENTOS UN MIL UNO", "TWO MILLION FIVE HUNDRED ONE THOUSAND ONE"},
      {1000000000, "MIL MILLONES", "ONE BILLION"},
      {-12.5, "MENOS DOCE CON 50/100", "MINUS TWELVE AND 50/100"},
      {999999999999.99,
       "NOVECIENTOS NOVENTA Y NUEVE MIL NOVECIENTOS NOVENTA Y NUEVE MILLONES NOVECIENTOS NOVENTA Y NUEVE MIL "
       "NOVECIENTOS NOVENTA Y NUEVE CON 99/100",
       "NINE HUNDRED NINETY-NINE BILLION NINE HUNDRED NINETY-NINE MILLION NINE HUNDRED NINETY-NINE THOUSAND NINE "
       "HUNDRED NINETY-NINE AND 99/100"},
  };
  // Both languages get the same amount, and the amount is printed on failure because the loop
  // would otherwise not show which case broke.
  for (const auto& c : casos) {
    EXPECT_EQ(erpdb::ExtensoEspanhol(c.valor), c.espanhol) << c.valor;
    EXPECT_EQ(erpdb::ExtensoIngles(c.valor), c.ingles) << c.valor;
  }
  // Beyond the words' reach: an error, never a cut amount.
  EXPECT_THROW(erpdb::ExtensoEspanhol(1e12), std::exception);
}
