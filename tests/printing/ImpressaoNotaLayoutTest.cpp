// Paper invoices by layout: the selection checks, fifty invoices in typing printed and marked on the
// 18 x 18 cm form, a category without layout stopping after the earlier ones, the number
// confirmation, the custom paper form, the layout's template imported and exported as data, and the
// cancellation of a printed invoice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/printing/TesteImpressao.h"
#include "erpdb/SeedImpressao.h"
#include "frame/U_KORDA.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/U_ImpressaoNotaLayout.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "tests/support/Command.h"

using U_ImpressaoNotaLayout::TImpressaoNotaLayout;

namespace {

namespace fs = std::filesystem;

const char* const kConfirma = "expect-form F_eDocValidaNumeroNota\ntype Edit1 1001\nclick SpeedButton2\n";

class NotaFormulario : public TesteImpressao {
 protected:
  void SetUp() override {
    TesteImpressao::SetUp();
    erpdb::SeedImpressao(db_.Db());
    // Fifty more invoices of the paper company in typing (numbers 1002 to 1051), one item each.
    for (int i = 1; i <= 50; ++i) {
      const std::string id = std::to_string(4821 + i);
      db_.Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, TIPO_DOCUMENTO, "
                "NUMERO_DOCUMENTO, SERIE, CATEGORIA, NOME_DEST, VALOR_TOTAL) VALUES (" +
                    id + ", 8, 'D', 1, " + std::to_string(1001 + i) + ", 1, 4801, 'Cliente " + id + "', 10)",
                "INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, QUANTIDADE) VALUES (" + id + "1, " + id +
                    ", 1)"});
    }
  }
  // Selects the invoices 4821.. (numbers 1001..) under IN-list key 1.
  void Seleciona(int quantas) {
    std::vector<int> ids;
    for (int i = 0; i < quantas; ++i) ids.push_back(4821 + i);
    TesteImpressao::Seleciona(1, ids);
  }
  int Impressas() {
    return db_.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 8 AND SITUACAO = 'A'").AsInteger();
  }
  std::vector<fs::path> Arquivos() {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".pdf") r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
  }
};

}  // namespace

TEST_F(NotaFormulario, FiftyInTypingPrintOnTheCustomFormAndFiftyOneAreRefusedBeforeAnyQuestion) {
  auto& recusa = Usuario("expect-message \"Atenção! Envio não permitido, selecione no máximo 50 Notas\"\nanswer OK\n");
  Seleciona(51);
  TImpressaoNotaLayout impressao;
  impressao.imprimeNotaLayout();
  EXPECT_TRUE(recusa.Finished());
  EXPECT_EQ(Impressas(), 0);
  EXPECT_TRUE(Arquivos().empty());

  auto& confirma = Usuario(kConfirma);
  Seleciona(50);
  int remarcas = 0;
  impressao.remarcaSelecao = [&] { ++remarcas; };
  impressao.imprimeNotaLayout();
  EXPECT_TRUE(confirma.Finished());
  EXPECT_EQ(Impressas(), 50);
  EXPECT_EQ(remarcas, 1);
  const auto arquivos = Arquivos();
  ASSERT_EQ(arquivos.size(), 50u);
  // The first invoice's page: 18 x 18 cm, with its fields and items.
  const std::string primeira = (dir_ / "Nota Fiscal.pdf").string();
  const std::string info = test_support::RunCommand("pdfinfo '" + primeira + "'").out;
  EXPECT_NE(info.find("510.236 x 510.236 pts"), std::string::npos) << info;
  const std::string texto = test_support::RunCommand("pdftotext -layout '" + primeira + "' -").out;
  for (const char* t : {"1001", "Frigorífico Papel Ltda", "Açougue Boi Gordo Ltda", "1122233300018-1", "Picanha",
                        "Costela", "1.297,50", "5101VENDA DE PRODUÇÃO"})
    EXPECT_NE(texto.find(t), std::string::npos) << t << "\n" << texto;
}

TEST_F(NotaFormulario, TheSelectionChecks) {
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
  EXPECT_EQ(Impressas(), 1);
}

TEST_F(NotaFormulario, ACategoryWithoutLayoutStopsAfterTheEarlierInvoices) {
  db_.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET CATEGORIA = 4802 WHERE ID_NOTA_FISCAL = 4823"});
  auto& u = Usuario(std::string(kConfirma) +
                    "expect-message \"Layout não cadastrado na Categoria Remessa sem layout! Por favor, verifique!\"\n"
                    "answer OK\n");
  Seleciona(3);
  int remarcas = 0;
  TImpressaoNotaLayout impressao;
  impressao.remarcaSelecao = [&] { ++remarcas; };
  impressao.imprimeNotaLayout();
  EXPECT_TRUE(u.Finished());
  EXPECT_EQ(Impressas(), 2);
  EXPECT_EQ(db_.Scalar("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4823").AsString(), "D");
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
  EXPECT_EQ(Impressas(), 0);
  EXPECT_TRUE(Arquivos().empty());
}

TEST_F(NotaFormulario, TheCustomFormIsReplacedNotAddedTwice) {
  auto& p = ImpressoraAplicacao::Printer();
  auto* f = ui::Create<U_LayoutNotaFiscal::TF_LayoutNotaFiscal>(ui::Application());
  f->SetCustomForm("Custom", 18, 18);
  const std::size_t formularios = p.Formularios().size();
  const int numero = p.FormularioSelecionado()->numero;
  f->SetCustomForm("Custom", 18, 18);
  EXPECT_EQ(p.Formularios().size(), formularios);
  ASSERT_NE(p.FormularioSelecionado(), nullptr);
  EXPECT_EQ(p.FormularioSelecionado()->numero, numero);
  EXPECT_EQ(p.FormularioSelecionado()->largura, 180000);
  EXPECT_NO_THROW(f->SetFormToPrinter("Custom"));
  EXPECT_ANY_THROW(f->SetFormToPrinter("Inexistente"));
  f->Free();
}

TEST_F(NotaFormulario, TheLayoutsTemplateIsImportedAsDataAndExported) {
  const std::string bom = (dir_ / "bom.json").string(), arquivo = (dir_ / "arquivo.json").string(),
                    saida = (dir_ / "saida.json").string();
  std::ofstream(bom) << erpdb::LayoutNotaFormulario();
  std::ofstream(arquivo) << R"({"name": "X", "bands": [{"kind": "detail", "height": 10, "elements": [
      {"type": "image", "name": "Segredo", "file": "/etc/passwd", "x": 0, "y": 0, "width": 10, "height": 10}]}]})";
  auto* lista = ui::Create<U_LayoutNotaFiscal::TF_LayoutNotaFiscal>(ui::Application());
  db::TQuery& q = lista->MainTable;
  q.Open();
  q.Edit();
  q.FieldByName("DESCRICAO")->SetValue(rtl::Variant(std::string("NOTA FORMULARIO 18X18")));
  auto* tela = lista->F_LayoutNotaFiscalDetalhe;
  tela->MainTable = &q;
  db_.Exec({"UPDATE KORDA_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = NULL"});
  // A template that reads a file is refused and nothing is stored; a good one is kept; the export
  // writes it back.
  Usuario("choose-file " + arquivo + "\n");
  EXPECT_ANY_THROW(tela->B_ImportarModeloClick(nullptr));
  EXPECT_TRUE(db_.Scalar("SELECT LAYOUT FROM KORDA_FIS.LAYOUT_NOTA_FISCAL").IsNull());
  auto& u = Usuario("choose-file " + bom + "\nanswer OK\nchoose-file " + saida + "\n");
  tela->B_ImportarModeloClick(nullptr);
  tela->B_ExportarModeloClick(nullptr);
  EXPECT_TRUE(u.Finished());
  EXPECT_EQ(db_.Scalar("SELECT LAYOUT FROM KORDA_FIS.LAYOUT_NOTA_FISCAL").AsString(), erpdb::LayoutNotaFormulario());
  std::ifstream in(saida);
  std::string lido((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(lido, erpdb::LayoutNotaFormulario());
  // Without a description the template is not touched.
  q.Edit();
  q.FieldByName("DESCRICAO")->SetValue(rtl::Variant(std::string()));
  auto& v = Usuario("expect-message \"É necessário preencher o campo Descrição! Por favor, verifique!\"\nanswer OK\n");
  tela->B_ImportarModeloClick(nullptr);
  EXPECT_TRUE(v.Finished());
  lista->Free();
}

TEST_F(NotaFormulario, CancellingAPrintedInvoiceOnly) {
  db_.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 4822"});
  auto& u = Usuario(
      "expect-message \"Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação "
      "\\\"Impressa\\\"!\"\nanswer OK\n");
  TImpressaoNotaLayout impressao;
  impressao.cancelaNotaImpressa(4821, true, "");
  EXPECT_TRUE(u.Finished());
  EXPECT_EQ(db_.Scalar("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4821").AsString(), "D");
  impressao.cancelaNotaImpressa(4822, true, "");
  // The package records the cancellation with the default justification; the screen leaves the
  // NF-e's own state letter alone.
  EXPECT_EQ(db_.Scalar("SELECT SITUACAO || '|' || JUSTIFICATIVA_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL "
                       "WHERE ID_NOTA_FISCAL = 4822").AsString(),
            "A|Erro na Digitação da Nota Fiscal");
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE' AND "
                       "ID_DOCUMENTO = 4822").AsInteger(),
            1);
}
