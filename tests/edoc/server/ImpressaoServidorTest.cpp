// The prints of the server-mode screen: the freight letter of its ticked CT-e through the
// documents run (first print recorded without draft marks, the reprint of a user without
// second-copy rights a draft, nothing recorded), the fuelling orders by the native screen's report,
// the paper invoice of the print panel marked printed with the selection ticked again and then
// cancelled (a refusal shown in the error dialog), and the certificate print parameters opened for
// each selected invoice with the export called with them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedImpressao.h"
#include "erpdb/SeedItens.h"
#include "erpdb/SeedNotas.h"
#include "frame/KordaCertificateForm.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/SysUtils.h"
#include "printing/ImpressoraAplicacao.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "platform/report/Report.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/forms/BaseForms.h"
#include "tests/support/Command.h"

namespace {

using U_eDoc::TF_eDoc;
namespace fs = std::filesystem;

// What the recording print export saw of the parameters screen.
std::vector<std::string>& Chamadas() {
  static std::vector<std::string> v;
  return v;
}

void ExportacaoQueGrava(KordaCertificateForm** f) {
  auto* ops = reinterpret_cast<const KordaCertificateFormOps2*>((*f)->ops);
  const char* lacre = nullptr;
  Chamadas().push_back(ops->text(*f, "edNumeroLacre", &lacre) == 0 && lacre ? lacre : "?");
}

struct ImpressaoServidor : ::testing::Test {
  BaseTelas telas;
  TempDir pasta;
  std::vector<bool> abastecimentos;

  ImpressaoServidor() {
    erpdb::SeedNotas(telas.Db().Db());
    erpdb::SeedItens(telas.Db().Db());
    erpdb::SeedImpressao(telas.Db().Db());
    // The server of companies 1 and 8 does not answer: the screen opens without its control.
    telas.Db().Exec(
        {"UPDATE KORDA_NFE.PARAMETROS SET MENSAGEIRO = 'M', EDOC_HOST = '127.0.0.1', EDOC_PORTA = '1', "
         "EDOC_GRUPO = 'G', EDOC_USUARIO = 'u', EDOC_SENHA = 's', EDOC_DELIMITADOR = '|'",
         // Only the freight letter and the fuelling report for CT-e 4831.
         "UPDATE KORDA_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = NULL",
         "DELETE FROM KORDA_VEN.DOCUMENTOS_TRANSPORTADORA",
         "INSERT INTO KORDA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, CIDADE) VALUES "
         "(4851, 'Posto Trevo Norte Ltda', 'MS', 'Dourados')",
         "INSERT INTO KORDA_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, DATA, "
         "CODIGO_ORDEM_ABASTECIMENTO, CODIGO_FORNECEDOR, GERENTE, MOTORISTA, PLACA, COMBUSTIVEL, "
         "QUANTIDADE) VALUES (4831, 4831, SYSDATE, 8301, 4851, 'Marcos Tavares', 'Motorista da Carta', "
         "'QAB1C23', 'Diesel S10', 250)"});
    auto& p = ImpressoraAplicacao::Printer();
    fs::create_directories(pasta.Path() + "spool");
    p.PastaSaida = pasta.Path() + "spool";
    p.Spooler.clear();
  }
  ~ImpressaoServidor() override {
    ui::Application()->ProcessMessages();
    U_Rel_Nota_Avulsa_Certificado_Inspecao::DefineTabelaExportacoes({});
  }

  // The screen with the module's own steps: the reports they print (true) or preview become PDF
  // files of the test's folder, in order.
  TF_eDoc* Tela() {
    auto* f = ui::Create<TF_eDoc>(ui::Application());
    U_eDoc_Nativo::TServicosPosFaturamento s;
    s.SaidaRelatorio = [this](report::Report& r, const std::string& nome, bool visualizar) {
      const std::string arquivo = pasta.Path() + nome + "-" + std::to_string(relatorios.size()) + ".pdf";
      r.RenderPdf(arquivo);
      relatorios.push_back({nome, arquivo});
      abastecimentos.push_back(!visualizar);
    };
    f->DefinirPassos(std::make_shared<U_eDoc_Nativo::TPassosPosFaturamento>(s));
    return f;
  }
  std::vector<std::pair<std::string, std::string>> relatorios;
  std::vector<std::string> Impressos() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(pasta.Path() + "spool")) r.push_back(e.path().string());
    return r;
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
};

}  // namespace

TEST_F(ImpressaoServidor, TheDocumentsRunPrintsTheTickedCtesLetterAndFuellingWithTheScreensOwnReport) {
  U_KORDA::LimpaClausulaIn(15);
  U_KORDA::InsereClausulaIn(15, rtl::Variant(4831));
  auto& abre = telas.Usuario("expect-form F_eDoc\ntick cxGridDBTCTeAvulso 1\nclose\n");
  TF_eDoc* f = Tela();
  f->gerenciarCTe();
  ASSERT_TRUE(abre.Finished()) << abre.TranscriptText();
  const std::string documentos =
      "expect-form F_eDocImpressaoDocumentos\nexpect-enabled chkCartaFrete\nexpect-enabled chkAbastecimento\n"
      "click B_Imprime\nexpect-message \"Processo Concluído!\"\nanswer OK\nclose\n";
  auto& u = telas.Usuario(documentos);
  f->btnDocumentos->Click();
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  ASSERT_EQ(Impressos().size(), 1u);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = 4831"), "1");
  EXPECT_FALSE(f->CartaFrete().ppCartaFrete().FindElement("lblSemValor1")->visible);
  // The fuelling orders of the CT-e's trip printed by the native screen's report.
  EXPECT_EQ(abastecimentos, std::vector<bool>{true});
  ASSERT_EQ(relatorios.size(), 1u);
  EXPECT_EQ(relatorios[0].first, "abastecimento");
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + relatorios[0].second + "' >/dev/null 2>&1").rc, 0);
  const std::string ordem = test_support::RunCommand("pdftotext -layout '" + relatorios[0].second + "' -").out;
  for (const char* t :
       {"ORDEM DE ABASTECIMENTO", "8301", "Posto Trevo Norte Ltda", "Dourados - MS", "Diesel S10", "QAB1C23"})
    EXPECT_NE(ordem.find(t), std::string::npos) << t << "\n" << ordem;
  // Printed before, by a user without second-copy rights: a draft, previewed from the same report.
  auto& v = telas.Usuario("expect-form F_eDocImpressaoDocumentos\nuncheck chkAbastecimento\nclick B_Visualiza\n"
                          "expect-form F_Preview\nclose\nexpect-message \"Processo Concluído!\"\nanswer OK\nclose\n");
  f->btnDocumentos->Click();
  EXPECT_TRUE(v.Finished()) << v.TranscriptText();
  EXPECT_TRUE(f->CartaFrete().ppCartaFrete().FindElement("lblSemValor1")->visible);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIS.CTE_CARTA_FRETE_EMISSAO WHERE ID_CTE_CARTA_FRETE = 4831"), "1");
  EXPECT_EQ(relatorios.size(), 1u);
  // A trip without fuelling orders: the warning, and no report.
  telas.Db().Exec({"DELETE FROM KORDA_FIS.CTE_VIAGEM_ABASTECIMENTO"});
  auto& sem = telas.Usuario("expect-message \"Não foi Encontrado Dados para a Impressão!\"\nanswer OK\n");
  f->previewAbastecimentoViagem(true);
  EXPECT_TRUE(sem.Finished()) << sem.TranscriptText();
  EXPECT_EQ(relatorios.size(), 1u);
  f->Free();
}

TEST_F(ImpressaoServidor, ThePrintPanelPrintsThePaperInvoiceAndTicksTheSelectionAgain) {
  // The manager lists the invoices of model 55.
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET ID_MODELO_DOCUMENTO_EFD = 1 WHERE ID_NOTA_FISCAL = 4821"});
  auto& abre = telas.Usuario("expect-form F_eDoc\nclose\n");
  TF_eDoc* f = Tela();
  f->gerenciarNFe(4821);
  ASSERT_TRUE(abre.Finished()) << abre.TranscriptText();
  // Company 8 prints on paper: the print panel, "Formulário" off outside the load-manifest tab.
  EXPECT_TRUE(f->Pnl_Impressao->Visible);
  EXPECT_FALSE(f->Panel1->Visible);
  auto& u = telas.Usuario("expect-form F_eDocValidaNumeroNota\ntype Edit1 1001\nclick SpeedButton2\n");
  f->btnImprimeNota->Click();
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  ASSERT_EQ(Impressos().size(), 1u);
  EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4821"), "A");
  EXPECT_EQ(f->Q_NFe.FieldByName("SITUACAO")->AsString(), "A");
  f->habilitaControlesImpressao(true, false);
  EXPECT_TRUE(f->BtnCancelaIntegral->Enabled);
  EXPECT_FALSE(f->BtnCancelaFormulario->Enabled);
  // A printed invoice is not printed again: the selection check refuses it before any question.
  auto& de_novo = telas.Usuario("expect-message \"Atenção! Somente é permitido imprimir Notas em Digitação!\"\n"
                                "answer OK\n");
  f->btnImprimeNota->Click();
  EXPECT_TRUE(de_novo.Finished()) << de_novo.TranscriptText();
  EXPECT_EQ(Impressos().size(), 1u);
  // "Integral" cancels the printed invoice through the package with the dialog's answers; when the
  // package refuses, the error dialog shows (outside country 5860), nothing stays done and the log
  // tells why.
  const std::string cancela =
      "expect-message \"Deseja realmente Cancelar esta(s) Nota(s)?\"\nanswer Sim\n"
      "expect-form TF_eDocCancelamento\n"
      "type MemoJustificativaCancelamento \"Cliente desistiu da compra\"\nclick B_Sair\n";
  telas.Db().Exec({"INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, "
                   "ID_NOTA_FISCAL, SITUACAO) VALUES (4898, 8, 1001, 4821, 'C')"});
  auto& recusa = telas.Usuario(cancela + "answer OK\n");
  f->BtnCancelaIntegral->Click();
  EXPECT_TRUE(recusa.Finished()) << recusa.TranscriptText();
  ASSERT_FALSE(recusa.Messages().empty());
  EXPECT_EQ(recusa.Messages().back().rfind("Ocorreu um erro durante o cancelamento da Nota.", 0), 0u)
      << recusa.TranscriptText();
  EXPECT_NE(f->RichProgresso->PlainText().find("já está cancelada"), std::string::npos);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE'"), "0");
  telas.Db().Exec({"UPDATE KORDA_MAT.NOTA_SAIDA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_SAIDA = 4898"});
  auto& aceita = telas.Usuario(cancela);
  f->BtnCancelaIntegral->Click();
  EXPECT_TRUE(aceita.Finished()) << aceita.TranscriptText();
  EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 4898"), "C");
  EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4821"),
            "Cliente desistiu da compra");
  EXPECT_EQ(Valor("SELECT SUBSTR(DETALHE, 1, 11) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE'"),
            "reimprime=0");
  f->Free();
}

TEST_F(ImpressaoServidor, CertificatesOpenThePrintParametersOfTheSelectedInvoice) {
  U_Rel_Nota_Avulsa_Certificado_Inspecao::DefineTabelaExportacoes(
      [](const std::string& nome) -> U_Rel_Nota_Avulsa_Certificado_Inspecao::TExportacaoImpressao {
        return nome == "ex_impressao_guia_transito_ostrel" ? &ExportacaoQueGrava : nullptr;
      });
  Chamadas().clear();
  auto& abre = telas.Usuario("expect-form F_eDoc\nclose\n");
  TF_eDoc* f = Tela();
  f->gerenciarNFe(504);
  ASSERT_TRUE(abre.Finished()) << abre.TranscriptText();
  auto& u = telas.Usuario(
      "expect-form F_Rel_Nota_Avulsa_Certificado_Inspecao\nselect rgTipoDocumento \"Guia Trânsito\"\n"
      "type edNumeroLacre L-504\nclick B_Imprime\nclose\n");
  f->BtnCertificados->Click();
  EXPECT_TRUE(u.Finished()) << u.TranscriptText();
  EXPECT_EQ(Chamadas(), std::vector<std::string>{"L-504"}) << u.TranscriptText();
  f->Free();
}
