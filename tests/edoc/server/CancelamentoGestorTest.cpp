// The server-mode manager's cancellations against the document server's peer: an NF-e and a CT-e
// cancelled with the ERP's record made once and the server's cancellation XML stored, whatever
// the cancellation request meets (an answer lost after the work, one that comes too late, a 5xx,
// a refusal): the server's word on the document decides, so no cancellation is lost and none is
// asked for twice.
#include <gtest/gtest.h>

#include <string>

#include "edoc/common/GerenteEventos.h"
#include "edoc/control/CancelamentoEdoc.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocPeer.h"

namespace {

using peers::GestorEdocFalha;

// The screen with its cancellation dialog's maker in reach.
struct TF_eDoc : U_eDoc::TF_eDoc {
  using U_eDoc::TF_eDoc::TF_eDoc;
  using U_eDoc::TF_eDoc::criarDialogoCancelamento;
  using U_eDoc::TF_eDoc::mostrarSomenteAba;
};

constexpr const char* kChaveNFe = "50261244332211000105550010000044011000044012";
constexpr const char* kChaveCTe = "50261244332211000105570010000097011000097013";

struct CancelamentoGestor : ::testing::Test {
  BaseTelas telas;
  peers::GestorEdocPeer gestor;
  TF_eDoc* f = nullptr;

  CancelamentoGestor() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedEnvioNFe(telas.Db().Db());
    gestor.CadastraEmpresa("44332211000105", {"MATRIZ", "edoc", "s3nh@"});
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET MENSAGEIRO = 'M', EDOC_HOST = '127.0.0.1', EDOC_PORTA = '" +
                         gestor.Porta() +
                         "', EDOC_GRUPO = 'MATRIZ', EDOC_USUARIO = 'edoc', EDOC_SENHA = 's3nh@', "
                         "EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 44",
                     std::string("UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A', PROTOCOLO = '150260000000001', "
                                 "CHAVE_ACESSO = '") +
                         kChaveNFe + "' WHERE ID_NOTA_FISCAL = 4401",
                     std::string("INSERT INTO KORDA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, "
                                 "FORMA_EMISSAO, CHAVE_ACESSO, NUMERO_PROTOCOLO, EMITENTE_CNPJ) VALUES (9701, 44, "
                                 "9701, 'A', 1, '") +
                         kChaveCTe + "', '150260000000002', '44332211000105')"});
    Autorizados();
    f = ui::Create<TF_eDoc>(ui::Application());
    // The load manifest's list names the company whose server is reached.
    U_KORDA::LimpaClausulaIn(14);
    U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
    f->Q_Romaneio.Open();
    f->configurarConexaoEdoc();
    // A late answer is one that comes after the client gave up.
    f->IdHTTP1.ReadTimeout = 700;
    // The invoice selected on its tab, as the cancellation run reads it.
    U_KORDA::LimpaClausulaIn(1);
    U_KORDA::InsereClausulaIn(1, rtl::Variant(4401));
    f->Q_NFeSelecionada.Open();
  }
  ~CancelamentoGestor() override {
    f->Free();
    ui::Application()->ProcessMessages();
  }
  // Both documents authorised at the server and in the ERP.
  void Autorizados() {
    peers::GestorEdocPeer::Documento d;
    d.protocolo = "150260000000001";
    gestor.CadastraDocumento(kChaveNFe, d);
    gestor.CadastraDocumentoCTe(kChaveCTe, d);
    telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'A', XML_CANCELAMENTO = NULL WHERE ID_NOTA_FISCAL = 4401",
                     "UPDATE KORDA_FIS.CTE SET SITUACAO = 'A', XML_CANCELAMENTO = NULL WHERE ID_CTE = 9701",
                     "UPDATE KORDA_MAT.NOTA_SAIDA SET SITUACAO = NULL WHERE ID_NOTA_FISCAL = 4401",
                     "DELETE FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA IN ('CANCELAR_NFE', 'CANCELAR_CTE')"});
  }
  void Confirmar() {
    f->vCancelamento.confirmado = true;
    f->vCancelamento.justificativa = "Pedido cancelado & refeito pelo cliente";
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  int CancelamentosNoGestor(const std::string& chave) {
    int n = 0;
    for (const auto& [k, j] : gestor.Cancelamentos()) n += k == chave;
    return n;
  }
};

struct Caso {
  const char* nome;
  GestorEdocFalha falha;
  int atraso;
  bool cancelada;  // the server made the cancellation
};
const Caso kCasos[] = {{"resposta", GestorEdocFalha::Nenhuma, 0, true},
                       {"perdida", GestorEdocFalha::Derruba, 0, true},
                       {"atrasada", GestorEdocFalha::Atrasa, 1500, true},
                       {"erro 500", GestorEdocFalha::Erro500, 0, false}};

// The NF-e: cancelled at the server once, stored cancelled with the server's protocol and XML and
// the ERP's record made once; a 5xx leaves it authorised in both, and the next try cancels it.
TEST_F(CancelamentoGestor, NFeCancellationSurvivesLostLateAnd5xxAnswers) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nome);
    Autorizados();
    Confirmar();
    const int antes = CancelamentosNoGestor(kChaveNFe);
    gestor.Falha(c.falha, c.atraso, "/EdocAPIWeb/nfe/cancela");
    EXPECT_NO_THROW(f->executarCancelamentoNFe(4401)) << f->RichProgresso->PlainText();
    if (!c.cancelada) {
      EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"), "A");
      EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE'"), "0");
      EXPECT_EQ(CancelamentosNoGestor(kChaveNFe), antes);
      EXPECT_EQ(f->RichProgresso->Lines().back().Color, ui::clRed);
      Confirmar();
      f->executarCancelamentoNFe(4401);
    }
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"), "C")
        << f->RichProgresso->PlainText();
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE'"), "1");
    EXPECT_EQ(CancelamentosNoGestor(kChaveNFe), antes + 1);
    const auto doc = gestor.Documentos().at(kChaveNFe);
    EXPECT_EQ(Valor("SELECT XML_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"),
              doc.xmlCancelamento);
    EXPECT_NE(Valor("SELECT PROTOCOLO_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401")
                  .find(doc.nprotcanc),
              std::string::npos);
  }
  // The justification went URL-encoded: the server read it whole.
  EXPECT_EQ(gestor.Cancelamentos().back().second, "Pedido cancelado & refeito pelo cliente");
  EXPECT_TRUE(gestor.Recusas().empty());
}

// The CT-e: the same faults; the server's refusal shows the CT-e error and leaves it authorised.
TEST_F(CancelamentoGestor, CTeCancellationSurvivesLostLateAnd5xxAnswersAndRefusals) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.nome);
    Autorizados();
    Confirmar();
    const int antes = CancelamentosNoGestor(kChaveCTe);
    gestor.Falha(c.falha, c.atraso, "/EdocAPIWeb/cte/cancela");
    if (!c.cancelada) {
      telas.Usuario("expect-contains \"Ocorreu um erro durante o cancelamento da CTe.\"\nanswer OK\n");
      EXPECT_THROW(f->executarCancelamentoCTe(9701), rtl::Exception);
      EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"), "A");
      EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_CTE'"), "0");
      EXPECT_EQ(CancelamentosNoGestor(kChaveCTe), antes);
      Confirmar();
    }
    f->executarCancelamentoCTe(9701);
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"), "C") << f->RichProgresso->PlainText();
    EXPECT_EQ(CancelamentosNoGestor(kChaveCTe), antes + 1);
    const auto doc = gestor.DocumentosCTe().at(kChaveCTe);
    const std::string xml = Valor("SELECT XML_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701");
    EXPECT_EQ(rtl::TrimRight(xml), doc.xmlCancelamento);
    EXPECT_NE(xml.find("</procEventoCTe>"), std::string::npos);
    EXPECT_EQ(Valor("SELECT NUMERO_PROTOCOLO_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"), doc.nprotcanc);
    EXPECT_FALSE(Valor("SELECT DATA_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701").empty());
    EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"),
              "Pedido cancelado & refeito pelo cliente");
  }
  // Refused by the server: the error dialog, the server's text in red, the CT-e authorised.
  Autorizados();
  Confirmar();
  const int antes = CancelamentosNoGestor(kChaveCTe);
  gestor.RecusaCupomSat("501", "Rejeição: Prazo de cancelamento superior ao previsto na Legislação");
  telas.Usuario("expect-contains \"Ocorreu um erro durante o cancelamento da CTe.\"\nanswer OK\n");
  EXPECT_THROW(f->executarCancelamentoCTe(9701), rtl::Exception);
  EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"), "A");
  EXPECT_EQ(CancelamentosNoGestor(kChaveCTe), antes);
  EXPECT_TRUE(gestor.Recusas().empty());
}

// Cancelled from the load manifest's tab: the server's own dialog, owned by the screen, hands the
// justification typed there to the screen, which sends it to the server; the invoice ends "C".
TEST_F(CancelamentoGestor, NFeCancellationThroughTheServersDialog) {
  CancelamentoEdoc::TF_CancelamentoEdoc* dialogo = f->criarDialogoCancelamento();
  EXPECT_EQ(dialogo->ClassName(), "TF_eDocCancelamento");
  EXPECT_EQ(dialogo->Owner(), f);
  dialogo->Free();
  // The screen as it opens on a load manifest: only its tab shown.
  f->mostrarSomenteAba(f->TabSheetRomaneio);
  f->Q_Romaneio.Close();
  f->Q_Romaneio.Open();
  // Only the authorised invoice of the manifest ticked.
  for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next()) {
    f->Q_Romaneio.Edit();
    f->Q_Romaneio.FieldByName("SEL")->SetAsInteger(f->Q_Romaneio.FieldByName("ID_NOTA_FISCAL")->AsInteger() == 4401);
    f->Q_Romaneio.Post();
  }
  const int antes = CancelamentosNoGestor(kChaveNFe);
  auto& d = telas.Usuario(
      "expect-message \"Deseja realmente Cancelar esta(s) NFe(s)?\"\nanswer Sim\nexpect-form TF_eDocCancelamento\n"
      "type MemoJustificativaCancelamento \"Mercadoria devolvida & nota refeita\"\nclick B_Sair\n");
  f->btnCancelaClick();
  EXPECT_TRUE(d.Finished()) << f->RichProgresso->PlainText();
  EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"), "C")
      << f->RichProgresso->PlainText();
  EXPECT_EQ(CancelamentosNoGestor(kChaveNFe), antes + 1);
  EXPECT_EQ(gestor.Cancelamentos().back(), std::make_pair(std::string(kChaveNFe), std::string("Mercadoria devolvida & nota refeita")));
  EXPECT_TRUE(f->vCancelamento.confirmado);
  // The screen is the single instance only while its dialog is open.
  EXPECT_EQ(Edoc::F_eDoc(), nullptr);
}

// On a CT-e tab the voiding button opens the CT-e voiding dialog, which voids through the server,
// instead of the native screen's notice that the service is gone.
TEST_F(CancelamentoGestor, CTeVoidingOpensTheVoidingDialog) {
  f->TabSheetCTe->TabVisible = true;
  auto& d = telas.Usuario("expect-form F_Inutilizacao_CTe\nclose\n");
  f->btnInutilizaClick();
  EXPECT_TRUE(d.Finished());
}

}  // namespace
