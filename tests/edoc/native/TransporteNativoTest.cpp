// The native manager's CT-e and MDF-e branches through the in-process components against the tax
// authority's CT-e and MDF-e peers: the components' status, modes and certificate as the screen
// reads them, and the cancellation of an authorised CT-e and MDF-e (accepted: stored cancelled with
// the event's protocol; refused: the ERP's record rolled back and the document authorised again).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "edoc/control/ComponenteCTeNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteCTe.h"
#include "tests/fiscalkit/cte_mdfe/AmbienteMDFe.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

struct TransporteNativo : ::testing::Test {
  BaseTelas telas;
  // The MDF-e folder names its files by full path; the CT-e one is the host folder (made last).
  AmbienteMDFe mdfe{true};
  AmbienteCTe cte;
  U_ControleEdoc::TComponenteCTeNativo* vizCTe = nullptr;
  U_ControleEdoc::TComponenteMDFeNativo* vizMDFe = nullptr;
  std::string chaveMDFe, protocoloCTe, protocoloMDFe;
  // The progress log of the last screen closed.
  std::string log;

  TransporteNativo() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedEnvioNFe(telas.Db().Db());
    // The events' date and time carry the zone of the company's state.
    telas.Db().Exec({"UPDATE KORDA_MAT.ESTADO SET FUSO_HORARIO = '-04:00' WHERE UF = 'MS'"});
  }
  TF_eDoc_Nativo* Tela() {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    auto c = std::make_unique<U_ControleEdoc::TComponenteCTeNativo>();
    cte.Configurar(c->Componente());
    auto m = std::make_unique<U_ControleEdoc::TComponenteMDFeNativo>();
    mdfe.Configurar(m->Componente());
    vizCTe = c.get();
    vizMDFe = m.get();
    f->DefinirComponentes(nullptr, std::move(c), std::move(m));
    return f;
  }
  // The demo CT-e authorised by the peer through the adapter, stored as CT-e 9701 of company 44.
  void CTeAutorizado(TF_eDoc_Nativo& f) {
    const std::string xml = f.vizCTe()->AssinarCT(f.vizCTe()->GerarXMLporTX2(DadoCTe("cte_rodo.tx2")));
    const std::string r = f.vizCTe()->EnviarCTSincrono(xml);
    ASSERT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
    protocoloCTe = Entre(r, "<nProt>", "</nProt>");
    telas.Db().Exec({"INSERT INTO KORDA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, "
                     "CHAVE_ACESSO, NUMERO_PROTOCOLO, EMITENTE_CNPJ, ARQUIVO_CTE) VALUES (9701, 44, 123, 'A', 1, '" +
                     kChaveCTeTeste + "', '" + protocoloCTe + "', '12345678000195', '<cteProc/>')"});
  }
  void MDFeAutorizado(TF_eDoc_Nativo& f) {
    const std::string xml = ManifestoAssinado(vizMDFe->Componente());
    chaveMDFe = Entre(xml, "Id=\"MDFe", "\"");
    const std::string r = f.vizMDFe()->EnviarMDFeSincrono(xml);
    ASSERT_NE(r.find("<cStat>100</cStat>"), std::string::npos) << r;
    protocoloMDFe = Entre(r, "<nProt>", "</nProt>");
    telas.Db().Exec({"INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO, "
                     "CHAVE_ACESSO, NUMERO_PROTOCOLO, EMITENTE_CNPJ) VALUES (9801, 44, 77, 'A', 1, '" + chaveMDFe +
                     "', '" + protocoloMDFe + "', '12345678000195')"});
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  // The CT-e tab of CT-e 9701, the user playing the actions before closing it.
  void TelaCTe(const std::string& acoes) {
    U_KORDA::LimpaClausulaIn(15);
    U_KORDA::InsereClausulaIn(15, rtl::Variant(9701));
    auto& d = telas.Usuario("expect-form F_eDoc_Nativo\n" + acoes + "close\n");
    TF_eDoc_Nativo* f = Tela();
    auto fechar = f->OnClose;
    f->OnClose = [this, f, fechar](ui::TComponent* quem, ui::TCloseAction& a) {
      log.clear();
      for (const auto& x : f->RichProgresso->Lines()) log += x.Text + "\n";
      fechar(quem, a);
    };
    f->gerenciarCTe();
    EXPECT_TRUE(d.Finished()) << d.TranscriptText() << log;
    ui::Application()->ProcessMessages();
  }
};

// The CT-e and MDF-e components answer the screen's status, mode and certificate questions.
TEST_F(TransporteNativo, ComponentsAnswerStatusModesAndCertificate) {
  TF_eDoc_Nativo* f = Tela();
  EXPECT_NE(f->vizCTe()->StatusDoServico().find("<cStat>107</cStat>"), std::string::npos);
  EXPECT_NE(f->vizMDFe()->StatusDoServico().find("<cStat>107</cStat>"), std::string::npos);
  EXPECT_GT(f->vizCTe()->GetVencimentoCertificado(), U_KORDA::DataHoraServidor());
  EXPECT_GT(f->vizMDFe()->GetVencimentoCertificado(), U_KORDA::DataHoraServidor());
  EXPECT_EQ(f->vizCTe()->GetAmbiente(), 1);
  for (int m : {Edoc::moFSDA, Edoc::moSVCSP, Edoc::moNFF, Edoc::moCTeNormal}) {
    f->vizCTe()->SetModoOperacao(m);
    EXPECT_EQ(f->vizCTe()->GetModoOperacao(), m);
  }
  f->vizMDFe()->SetModoOperacao(Edoc::moContingencia);
  EXPECT_EQ(f->vizMDFe()->GetModoOperacao(), Edoc::moContingencia);
  EXPECT_THROW(f->vizCTe()->SetModoOperacao(6), rtl::Exception);
  EXPECT_THROW(f->vizMDFe()->SetModoOperacao(2), rtl::Exception);
  // "Normal" chosen on the CT-e tab puts the component back in its normal mode.
  f->alterarModoCTe("SVC-SP");
  EXPECT_EQ(f->vizCTe()->GetModoOperacao(), Edoc::moSVCSP);
  f->Free();
}

// An authorised CT-e cancelled from its tab: the event is registered at the peer, the CT-e stored
// cancelled with the event's protocol and the ERP's record made once. A refused event rolls the
// ERP's record back and, the query saying the CT-e is still authorised, leaves it authorised.
TEST_F(TransporteNativo, CTeCancellationThroughTheComponent) {
  TF_eDoc_Nativo* f = Tela();
  CTeAutorizado(*f);
  f->Free();
  ui::Application()->ProcessMessages();
  const std::string cancela =
      "tick cxGridDBTCTeAvulso 1\nclick btnCancela\nexpect-message \"Deseja realmente Cancelar esta(s) CTe(s)?\"\n"
      "answer Sim\nexpect-form TF_eDocNFeCancelamento\n"
      "type MemoJustificativaCancelamento \"Frete contratado em duplicidade pelo cliente\"\nclick B_Sair\n";
  // The screen's status queries first (normal and contingency service), then the event, refused.
  cte.sefaz->FalharProximos(
      {{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::Nenhuma}, {peers::SefazFalha::CStat, 501}});
  TelaCTe(cancela + "expect-contains \"Ocorreu um erro durante o cancelamento da CTe.\"\nanswer OK\n");
  EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"), "A");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_CTE'"), "0");

  TelaCTe(cancela);
  EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"), "C") << log;
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_CTE'"), "1");
  EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701"),
            "Frete contratado em duplicidade pelo cliente");
  const std::string xml = Valor("SELECT XML_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701");
  const std::string protocolo = Valor("SELECT NUMERO_PROTOCOLO_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701");
  EXPECT_FALSE(protocolo.empty());
  EXPECT_NE(xml.find("<cStat>135</cStat>"), std::string::npos) << xml;
  // The event with its registration as the component wrote it, valid against its schema.
  EXPECT_NE(xml.find("<procEventoCTe"), std::string::npos) << xml;
  EXPECT_EQ(ValidarResposta(xml, "procEventoCTe_v4.00.xsd"), "");
  EXPECT_NE(xml.find(protocolo), std::string::npos);
  EXPECT_FALSE(Valor("SELECT DATA_CANCELAMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = 9701").empty());
}

// An authorised MDF-e cancelled through the component: 135 stores it cancelled with the event's
// protocol and date; a refusal leaves it authorised.
TEST_F(TransporteNativo, MDFeCancellationThroughTheComponent) {
  TF_eDoc_Nativo* f = Tela();
  MDFeAutorizado(*f);
  f->vCancelamento.confirmado = true;
  f->vCancelamento.justificativa = "Viagem desfeita antes da saída do veículo";
  mdfe.sefaz->FalharProximos({{peers::SefazFalha::CStat, 501}});
  EXPECT_THROW(f->executarCancelamentoMDFe(9801), rtl::Exception);
  EXPECT_EQ(Valor("SELECT SITUACAO_MDFE FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9801"), "A");
  f->executarCancelamentoMDFe(9801);
  EXPECT_EQ(Valor("SELECT SITUACAO_MDFE FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9801"), "C");
  const std::string protocolo = Valor("SELECT NUMERO_PROTOCOLO_CANCELAMENTO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9801");
  EXPECT_FALSE(protocolo.empty());
  EXPECT_NE(Valor("SELECT XML_CANCELAMENTO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9801").find(protocolo),
            std::string::npos);
  EXPECT_FALSE(Valor("SELECT DATA_CANCELAMENTO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9801").empty());
  EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9801"),
            "Viagem desfeita antes da saída do veículo");
  f->Free();
}

// The answers that accept a cancellation event differ by kind: 101 or 135 for a CT-e, only 135 for
// an MDF-e. An accepted one stores its protocol, justification and date on the row, cancelled; a
// refused one raises with the answer's message and leaves the row as it was.
TEST_F(TransporteNativo, CancellationAnswersAcceptedByKind) {
  TF_eDoc_Nativo* f = Tela();
  struct Caso {
    bool cte;
    const char* codigo;
    bool aceito;
  };
  for (const Caso& c : {Caso{true, "101", true}, Caso{true, "135", true}, Caso{true, "501", false},
                        Caso{false, "101", false}, Caso{false, "135", true}, Caso{false, "501", false}}) {
    SCOPED_TRACE(std::string(c.cte ? "CT-e " : "MDF-e ") + c.codigo);
    telas.Db().Exec({"DELETE FROM KORDA_FIS.CTE WHERE ID_CTE = 9702", "DELETE FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9802",
                     "INSERT INTO KORDA_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO) "
                     "VALUES (9702, 44, 124, 'P')",
                     "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE) "
                     "VALUES (9802, 44, 78, 'P')"});
    const std::string linha =
        c.cte ? " FROM KORDA_FIS.CTE WHERE ID_CTE = 9702" : " FROM KORDA_FIS.MDFE WHERE ID_MDFE = 9802";
    const std::string situacao = c.cte ? "SELECT SITUACAO" : "SELECT SITUACAO_MDFE";
    const std::string codigo = c.codigo, mensagem = std::string("Resposta ") + c.codigo;
    auto validar = [&] {
      return c.cte ? f->validaRetornoCancelamentoCTe("P" + codigo, codigo, mensagem, "Carga desfeita", 9702,
                                                     "03/02/2026 10:20:30")
                   : f->validaRetornoCancelamentoMDFe("P" + codigo, codigo, mensagem, "Carga desfeita", 9802,
                                                      "03/02/2026 10:20:30");
    };
    if (c.aceito) {
      EXPECT_EQ(validar(), codigo);
      EXPECT_EQ(Valor(situacao + linha), "C");
      EXPECT_EQ(Valor("SELECT NUMERO_PROTOCOLO_CANCELAMENTO" + linha), "P" + codigo);
      EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CANCELAMENTO" + linha), "Carga desfeita");
      EXPECT_FALSE(Valor("SELECT DATA_CANCELAMENTO" + linha).empty());
    } else {
      try {
        validar();
        ADD_FAILURE() << "a refused answer was taken";
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(std::string(e.what()), mensagem);
      }
      EXPECT_EQ(Valor(situacao + linha), "P");
      EXPECT_EQ(Valor("SELECT NUMERO_PROTOCOLO_CANCELAMENTO" + linha), "");
    }
  }
  f->Free();
}

}  // namespace
