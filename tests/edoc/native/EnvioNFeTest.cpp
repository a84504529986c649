// The native manager's NF-e road: the batch of a load manifest sent to the tax authority's peer and
// every answer applied (states, protocols, receipts, stored XML, mail, carrier notifications), the
// receipt outcomes and waits, a lost answer settled by Resolve, the cancellation with its refusal,
// and the billing undo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/events/U_CartaCorrecaoEletronicaComponente.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/SysUtils.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/forms/BaseForms.h"
#include "peers/SmtpSink.h"
#include "tests/support/Command.h"

namespace {

using U_eDoc_Nativo::TF_eDoc_Nativo;

// The steps handed over, recorded.
struct Passos : U_eDoc_Nativo::IPassosEdocNativo {
  std::vector<std::string> chamadas;
  bool falharWebhook = false;
  void enviarFaturamentoSupplierPay(TF_eDoc_Nativo&, db::TQuery&) override { chamadas.push_back("supplier"); }
  void gerarBoletosFaturamento(TF_eDoc_Nativo&, db::TQuery&) override { chamadas.push_back("boletos"); }
  void enviarArquivoExpedicao(TF_eDoc_Nativo&, db::TQuery&) override { chamadas.push_back("expedicao"); }
  void cancelarFaturamentoSupplierPay(TF_eDoc_Nativo&, double id) override {
    chamadas.push_back("cancelarSupplier " + std::to_string(static_cast<int>(id)));
  }
  void enviarReclassificacaoWebhook(TF_eDoc_Nativo&, int romaneio, const std::string& op) override {
    chamadas.push_back("webhook " + std::to_string(romaneio) + " " + op);
    if (falharWebhook) throw rtl::Exception("Erro ao comunicar com o WebHooks \rrecusado");
  }
};

struct EnvioNFe : ::testing::Test {
  BaseTelas telas;
  nfeteste::Ambiente amb;
  std::unique_ptr<peers::SmtpSink> smtp;
  std::shared_ptr<Passos> passos = std::make_shared<Passos>();
  std::vector<int> esperas;
  std::string historia, aberto;
  std::vector<std::pair<std::string, ui::TColor>> log;
  U_ControleEdoc::TComponenteNFeNativo* nfe = nullptr;
  // Run on the screen's NF-e component after the test's settings.
  std::function<void(vizNFe::TvizNFe&)> ajustarComponente;

  EnvioNFe() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedEnvioNFe(telas.Db().Db());
    amb.IniciarSefaz();
    // The DANFE templates the module ships, where the component looks for them.
    for (const char* pasta : {"Templates/Danfe/", "Templates/vm60/Danfe/"}) {
      std::filesystem::create_directories(amb.Pasta() + pasta);
      for (const char* m : {"retrato.rtm", "paisagem.rtm", "RetratoCanc.rtm", "resumo.rtm"})
        std::filesystem::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/" + m,
                                   amb.Pasta() + pasta + m, std::filesystem::copy_options::overwrite_existing);
    }
    peers::SmtpSinkOptions o;
    o.CertFile = amb.certs.serverCertPem;
    o.KeyFile = amb.certs.serverKeyPem;
    smtp = std::make_unique<peers::SmtpSink>(o);
    telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET PORTA_SMTP = " + std::to_string(smtp->Port()) +
                     " WHERE CODIGO_EMPRESA = 44"});
  }

  TF_eDoc_Nativo* Tela() {
    auto* f = ui::Create<TF_eDoc_Nativo>(ui::Application());
    auto c = std::make_unique<U_ControleEdoc::TComponenteNFeNativo>();
    amb.Configurar(c->Componente());
    c->Componente().SetUF("MS");
    if (ajustarComponente) ajustarComponente(c->Componente());
    nfe = c.get();
    f->DefinirComponentes(std::move(c), nullptr, nullptr);
    f->Dormir = [this](int ms) { esperas.push_back(ms); };
    f->AbrirArquivo = [this](const std::string& a) {
      aberto = a;
      return true;
    };
    f->ImprimirArquivo = [](const std::string&) { return true; };
    f->DefinirPassos(passos);
    return f;
  }
  // Manager on load manifest 4480, the user playing the given actions before closing it.
  TF_eDoc_Nativo* Romaneio(const std::string& acoes, ui::ScriptedUiDriver** u = nullptr) {
    U_KORDA::LimpaClausulaIn(14);
    U_KORDA::InsereClausulaIn(14, rtl::Variant(4480));
    auto& d = telas.Usuario("expect-form F_eDoc_Nativo\n" + acoes + "close\n");
    if (u) *u = &d;
    TF_eDoc_Nativo* f = Tela();
    // The screen clears its log when it closes: the test keeps what it showed.
    auto fechar = f->OnClose;
    f->OnClose = [this, f, fechar](ui::TComponent* c, ui::TCloseAction& a) {
      log.clear();
      for (const auto& x : f->RichProgresso->Lines()) log.push_back({x.Text, x.Color});
      fechar(c, a);
    };
    f->gerenciarRomaneio();
    EXPECT_TRUE(d.Finished()) << d.TranscriptText();
    historia = d.TranscriptText();
    return f;
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::string Situacoes() {
    std::string s;
    for (int id : {4401, 4403, 4404, 4405})
      s += Valor("SELECT SITUACAO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
    return s;
  }
  std::string Junta(TF_eDoc_Nativo&) {
    std::string s;
    for (const auto& l : log) s += l.first + "\n";
    return s;
  }
  bool TemLinha(TF_eDoc_Nativo&, const std::string& texto, ui::TColor cor) {
    for (const auto& x : log)
      if (x.first == texto && x.second == cor) return true;
    return false;
  }
};

// The manifest's four invoices go as one batch: each is authorised with the peer's protocol, the
// receipt and the signed document are stored, the recipient gets two messages per invoice (its two
// billing addresses, both files each), and the carrier's two addresses one notification each.
TEST_F(EnvioNFe, TheManifestsBatchIsAuthorisedStoredAndMailed) {
  // After the send the four rows stay ticked: the preview merges their DANFE.
  TF_eDoc_Nativo* f = Romaneio("click btnEnvia\nclick btnPreview\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Junta(*f);
  ASSERT_FALSE(aberto.empty()) << Junta(*f);
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + aberto + "' >/dev/null 2>&1; echo $?").out, "0\n");
  const std::string texto = test_support::RunCommand("pdftotext -layout '" + aberto + "' - 2>/dev/null").out;
  const std::string chave4404 = Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4404");
  std::string digitos;
  for (char ch : texto)
    if (ch >= '0' && ch <= '9') digitos += ch;
  EXPECT_NE(digitos.find(chave4404), std::string::npos);
  EXPECT_NE(texto.find("000001004"), std::string::npos);
  test_support::RunCommand("pdftoppm -r 150 -png '" + aberto + "' '" + amb.Pasta() + "danfe' 2>/dev/null");
  const std::string lidos = test_support::RunCommand("zbarimg -q --raw '" + amb.Pasta() + "'danfe*.png 2>/dev/null").out;
  EXPECT_NE(lidos.find(chave4404), std::string::npos) << lidos;
  EXPECT_EQ(esperas, (std::vector<int>{5000}));
  for (int id : {4401, 4403, 4404, 4405}) {
    const std::string w = " WHERE ID_NOTA_FISCAL = " + std::to_string(id);
    const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL" + w);
    EXPECT_EQ(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL" + w),
              vizNFeUtils::GetValueTag("nProt", amb.sefaz->ProtNFe(chave)));
    EXPECT_FALSE(Valor("SELECT NUMERO_RECIBO FROM KORDA_NFE.NOTA_FISCAL" + w).empty());
    EXPECT_EQ(Valor("SELECT USUARIO_TRANSMISSAO FROM KORDA_NFE.NOTA_FISCAL" + w), "DEMO");
    const std::string xml = Valor("SELECT ARQUIVO_NFE FROM KORDA_NFE.NOTA_FISCAL" + w);
    EXPECT_EQ(nfeteste::ValidarComXmllint(xml, "procNFe_v4.00.xsd", amb.Pasta()), "") << id;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(xml, "infNFe", amb.Pasta()), "") << id;
  }
  EXPECT_TRUE(TemLinha(*f, "NFe: 000001001 : Autorizado o uso da NF-e", ui::clGreen)) << Junta(*f);
  EXPECT_TRUE(TemLinha(*f, "Montando lote de envio NFe...", ui::clBlack));
  EXPECT_TRUE(TemLinha(*f, "NFe 1004 adicionado ao lote.", ui::clBlack));
  const auto mails = smtp->Messages();
  ASSERT_EQ(mails.size(), 8u) << Junta(*f);
  std::map<std::string, int> porEndereco;
  for (const auto& m : mails) {
    ASSERT_EQ(m.Recipients.size(), 1u);
    ++porEndereco[m.Recipients[0]];
    EXPECT_TRUE(m.OverTls);
    EXPECT_NE(m.Data.find(".xml\""), std::string::npos);
    EXPECT_NE(m.Data.find(".pdf\""), std::string::npos);
  }
  EXPECT_EQ(porEndereco["faturamento@mercadopaulista.com.br"], 4);
  EXPECT_EQ(porEndereco["fiscal@mercadopaulista.com.br"], 4);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO WHERE TABELA = 'KORDA_NFE.NOTA_FISCAL'"), "2");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO_ANEXO"), "16");
  EXPECT_EQ(passos->chamadas, (std::vector<std::string>{"supplier", "boletos", "expedicao"}));
  for (const auto& [chave, n] : amb.sefaz->AutorizacoesPorChave()) EXPECT_EQ(n, 1) << chave;
  ui::Application()->ProcessMessages();
}

// The connection drops after the peer authorised the batch: every invoice stays in processing;
// Resolve queries each key and takes the peer's protocol, with no second authorisation.
TEST_F(EnvioNFe, ADroppedAnswerIsSettledByResolveWithoutASecondAuthorisation) {
  amb.sefaz->FalharProximos({{peers::SefazFalha::QuedaAposGravar}});
  TF_eDoc_Nativo* f = Romaneio("click btnEnvia\nclick btnResolve\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Junta(*f);
  const auto aut = amb.sefaz->AutorizacoesPorChave();
  EXPECT_EQ(aut.size(), 4u);
  for (const auto& [chave, n] : aut) {
    EXPECT_EQ(n, 1) << chave;
    EXPECT_EQ(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL WHERE CHAVE_ACESSO = '" + chave + "'"),
              vizNFeUtils::GetValueTag("nProt", amb.sefaz->ProtNFe(chave)));
  }
  ui::Application()->ProcessMessages();
}

// The database refuses the authorisation of one invoice of the receipt: the answers before it are
// stored with their protocols and log lines, its error is shown, and it and the answers after it
// stay in processing with the batch's receipt, for Resolve to settle once the database takes them.
TEST_F(EnvioNFe, AnAuthorisationTheDatabaseRefusesKeepsThoseBeforeItAndLeavesTheRestToResolve) {
  telas.Db().Exec(
      {"CREATE TRIGGER KORDA_NFE.TG_RECUSA_AUTORIZACAO BEFORE UPDATE OF SITUACAO ON KORDA_NFE.NOTA_FISCAL "
       "FOR EACH ROW WHEN (NEW.SITUACAO = 'A' AND NEW.ID_NOTA_FISCAL = 4404) BEGIN "
       "RAISE_APPLICATION_ERROR(-20001, 'Autorização recusada pela base'); END;"});
  TF_eDoc_Nativo* f = Romaneio("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "AAPP") << Junta(*f);
  for (int id : {4401, 4403, 4404, 4405}) {
    const std::string w = " WHERE ID_NOTA_FISCAL = " + std::to_string(id);
    EXPECT_FALSE(Valor("SELECT NUMERO_RECIBO FROM KORDA_NFE.NOTA_FISCAL" + w).empty()) << id;
    EXPECT_EQ(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL" + w).empty(), id == 4404 || id == 4405) << id;
  }
  EXPECT_TRUE(TemLinha(*f, "NFe: 000001001 : Autorizado o uso da NF-e", ui::clGreen)) << Junta(*f);
  EXPECT_TRUE(TemLinha(*f, "NFe: 000001003 : Autorizado o uso da NF-e", ui::clGreen)) << Junta(*f);
  EXPECT_FALSE(TemLinha(*f, "NFe: 000001005 : Autorizado o uso da NF-e", ui::clGreen)) << Junta(*f);
  bool mostrada = false;
  for (const auto& [texto, cor] : log)
    mostrada = mostrada || (texto.rfind("Problemas ao setar a NFe para Autorizada\r", 0) == 0 &&
                            texto.find("Autorização recusada pela base") != std::string::npos);
  EXPECT_TRUE(mostrada) << Junta(*f);
  ui::Application()->ProcessMessages();
  telas.Db().Exec({"DROP TRIGGER KORDA_NFE.TG_RECUSA_AUTORIZACAO"});
  Romaneio("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "AAAA");
  for (const auto& [chave, n] : amb.sefaz->AutorizacoesPorChave()) {
    EXPECT_EQ(n, 1) << chave;
    EXPECT_EQ(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL WHERE CHAVE_ACESSO = '" + chave + "'"),
              vizNFeUtils::GetValueTag("nProt", amb.sefaz->ProtNFe(chave)));
  }
  ui::Application()->ProcessMessages();
}

// A cancellation the peer refuses leaves the invoice authorised and the ERP as it was, and the user
// reads the refusal's status and text, whether the batch's (its retEnvEvento without an event:
// before, two empty red lines) or the event's; an accepted one records the ERP's cancellation once
// and stores the event's document.
TEST_F(EnvioNFe, RefusedCancellationRollsBackAcceptedOneIsRecordedOnce) {
  Romaneio("click btnEnvia\n");
  ASSERT_EQ(Situacoes(), "AAAA");
  ui::Application()->ProcessMessages();
  const std::string cancela =
      "answer Sim\nexpect-form TF_eDocNFeCancelamento\n"
      "type MemoJustificativaCancelamento \"Pedido cancelado pelo cliente antes da entrega\"\n"
      "click B_Sair\n";
  const std::string protocolo = Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401");
  struct Recusa {
    const char* nome;
    peers::SefazFalha falha;
    int cStat;
    const char* protocolo;  // the protocol the ERP sends, when not the authorised one
    const char* linha;
  };
  for (const Recusa& c :
       {Recusa{"lote", peers::SefazFalha::CStat, 501, nullptr, "Código 501  Rejeição: serviço indisponível no momento"},
        Recusa{"evento", peers::SefazFalha::Nenhuma, 0, "135999999999999",
               "Código 222  Rejeição: Protocolo de Autorização de Uso difere do cadastrado. Cancelamento"}}) {
    SCOPED_TRACE(c.nome);
    telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET PROTOCOLO = '" +
                     std::string(c.protocolo ? c.protocolo : protocolo) + "' WHERE ID_NOTA_FISCAL = 4401"});
    // Only invoice 4401 ticked: the others are authorised and start unticked.
    // The screen's status query comes first, then the event.
    amb.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {c.falha, c.cStat}});
    TF_eDoc_Nativo* f = Romaneio("tick cxGridDBTRomaneio 1\nclick btnCancela\n" + cancela);
    EXPECT_EQ(Situacoes(), "AAAA") << Junta(*f);
    EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 4401"), "F");
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE'"), "0");
    EXPECT_TRUE(TemLinha(*f, c.linha, ui::clRed)) << Junta(*f);
    ui::Application()->ProcessMessages();
  }
  telas.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET PROTOCOLO = '" + protocolo + "' WHERE ID_NOTA_FISCAL = 4401"});

  TF_eDoc_Nativo* f = Romaneio("tick cxGridDBTRomaneio 1\nclick btnCancela\n" + cancela);
  EXPECT_EQ(Situacoes(), "CAAA") << Junta(*f) << historia;
  EXPECT_EQ(Valor("SELECT SITUACAO FROM KORDA_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 4401"), "C");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE'"), "1");
  EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"),
            "Pedido cancelado pelo cliente antes da entrega");
  const std::string xml = Valor("SELECT XML_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401");
  EXPECT_EQ(nfeteste::ValidarComXmllint(xml, "procEventoCancNFe_v1.00.xsd", amb.Pasta()), "");
  EXPECT_FALSE(Valor("SELECT PROTOCOLO_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401").empty());
  EXPECT_TRUE(amb.sefaz->Cancelada(Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401")));
  ui::Application()->ProcessMessages();
}

// A batch in each contingency mode goes through the peer with the stamp's date and reason in the
// document (dhCont, xJust: the authority refuses a contingency document without them), then the
// screen goes back to normal and settles what was left in processing, each invoice authorised once
// with its signed document stored.
TEST_F(EnvioNFe, AContingencyBatchIsIssuedInEachModeAndSettledBackInNormal) {
  struct Caso {
    const char* modo;
    const char* uf;     // the company's state decides its virtual contingency service
    const char* tpEmis;
  };
  // EPEC: the batch is stamped and built and its EPEC events are registered by the national
  // environment (before, nothing was sent: the component has no reception address in that mode);
  // the invoices wait in processing with the event in their event list, and Resolve in normal mode
  // sends each on its own, with its EPEC key and stamp (the authority takes an NF-e of emission
  // type 4 only once its EPEC is registered).
  for (const Caso& c : {Caso{"SVC-RS", "MS", "7"}, Caso{"SVC-AN", "SP", "6"}, Caso{"EPEC", "MS", "4"}}) {
    SCOPED_TRACE(c.modo);
    telas.Db().Exec({std::string("UPDATE KORDA_FIS.EMPRESA SET UF = '") + c.uf + "' WHERE CODIGO_EMPRESA = 44",
                     "UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, NUMERO_RECIBO = NULL, "
                     "PROTOCOLO = NULL, ARQUIVO_NFE = NULL, DATA_CONTINGENCIA = NULL, JUSTIFICATIVA_CONTINGENCIA = NULL "
                     "WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405)"});
    const std::string motivo = "Falha de comunicação com a SEFAZ";
    TF_eDoc_Nativo* f = Romaneio(std::string("select comboModo ") + c.modo + "\nanswer Sim\nanswer OK\n" +
                                 "select ComboBoxMotivoContingencia \"" + motivo + "\"\nclick btnEnvia\n");
    const bool epec = c.tpEmis == std::string("4");
    EXPECT_EQ(Situacoes(), epec ? "PPPP" : "AAAA") << Junta(*f) << historia;
    if (epec) {
      EXPECT_TRUE(TemLinha(*f, "NFe: 000001001 : NFe emitida em Contingência EPEC", ui::clGreen)) << Junta(*f);
      for (int id : {4401, 4403, 4404, 4405}) {
        const std::string w = " WHERE ID_NOTA_FISCAL = " + std::to_string(id);
        const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL" + w);
        EXPECT_EQ(chave.substr(34, 1), "4") << id;
        EXPECT_EQ(amb.sefaz->EventosRegistrados()[chave + ":110140"], 1) << id;
        EXPECT_EQ(Valor("SELECT FORMA_EMISSAO FROM KORDA_NFE.NOTA_FISCAL" + w), "4") << id;
        EXPECT_EQ(Valor("SELECT TIPO || ' ' || SITUACAO FROM KORDA_NFE.NOTA_FISCAL_EVENTOS" + w), "EPEC 136") << id;
        EXPECT_FALSE(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL_EVENTOS" + w).empty()) << id;
        const std::string evento = Valor("SELECT XML FROM KORDA_NFE.NOTA_FISCAL_EVENTOS" + w);
        EXPECT_EQ(nfeteste::ValidarComXmllint(evento, "procEPEC_v1.00.xsd", amb.Pasta()), "") << id;
      }
    }
    ui::Application()->ProcessMessages();
    // Back in normal mode, Resolve settles what is left in processing.
    f = Romaneio("click btnResolve\n");
    EXPECT_EQ(Situacoes(), "AAAA") << Junta(*f) << historia;
    if (epec) {
      // The log tells the outcome of each EPEC invoice's send, not the query's "217" that led to it
      // (before, a red "Rejeição" line stood under each authorised invoice).
      EXPECT_TRUE(TemLinha(*f, "NFe: 000001001 : Autorizado o uso da NF-e", ui::clGreen)) << Junta(*f);
      for (const auto& [texto, cor] : log) EXPECT_NE(cor, ui::clRed) << texto;
    }
    for (int id : {4401, 4403, 4404, 4405}) {
      const std::string w = " WHERE ID_NOTA_FISCAL = " + std::to_string(id);
      const std::string xml = Valor("SELECT ARQUIVO_NFE FROM KORDA_NFE.NOTA_FISCAL" + w);
      EXPECT_EQ(nfeteste::ValidarComXmllint(xml, "procNFe_v4.00.xsd", amb.Pasta()), "") << id;
      EXPECT_EQ(nfeteste::VerificarComXmlsec(xml, "infNFe", amb.Pasta()), "") << id;
      EXPECT_EQ(vizNFeUtils::GetValueTag("tpEmis", xml), c.tpEmis) << id;
      // The document's text is written without accents.
      EXPECT_EQ(vizNFeUtils::GetValueTag("xJust", xml), "Falha de comunicacao com a SEFAZ") << id;
      EXPECT_EQ(vizNFeUtils::GetValueTag("dhCont", xml).size(), 25u) << id;
    }
    for (const auto& [chave, n] : amb.sefaz->AutorizacoesPorChave()) EXPECT_EQ(n, 1) << chave;
    ui::Application()->ProcessMessages();
  }
}

// The national environment does not receive the EPEC batch (108): nothing stands at the authority
// for those keys, so the invoices go back to typing and to the normal emission (left in processing
// under emission type 4 they could never be authorised) and the user is told what it answered.
// When only the answer is lost, the registered EPEC lets Resolve have them authorised.
TEST_F(EnvioNFe, AnEpecBatchNotRegisteredGoesBackToTypingOneWhoseAnswerIsLostIsResolved) {
  const std::string motivo = "Falha de comunicação com a SEFAZ";
  const std::string epec = "select comboModo EPEC\nanswer Sim\nanswer OK\nselect ComboBoxMotivoContingencia \"" +
                           motivo + "\"\nclick btnEnvia\n";
  amb.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::CStat, 108}});
  TF_eDoc_Nativo* f = Romaneio(epec + "expect-message \"EPEC não recebido pelo Ambiente Nacional: Código 108  "
                                      "Rejeição: serviço indisponível no momento\"\nanswer OK\n");
  EXPECT_EQ(Situacoes(), "DDDD") << Junta(*f) << historia;
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405) "
                  "AND FORMA_EMISSAO = 1"),
            "4");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_EVENTOS"), "0");
  ui::Application()->ProcessMessages();
  // The answer is lost after the national environment registered the events: the invoices wait in
  // processing under emission type 4, and Resolve in normal mode has each authorised once.
  amb.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::QuedaAposGravar}});
  f = Romaneio(epec);
  EXPECT_EQ(Situacoes(), "PPPP") << Junta(*f) << historia;
  EXPECT_EQ(amb.sefaz->EventosRegistrados().size(), 4u);
  ui::Application()->ProcessMessages();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_EVENTOS"), "0");
  f = Romaneio("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Junta(*f) << historia;
  for (const auto& [chave, n] : amb.sefaz->AutorizacoesPorChave()) {
    EXPECT_EQ(n, 1) << chave;
    EXPECT_EQ(chave.substr(34, 1), "4") << chave;
  }
  // The events the national environment registered join each invoice's list as a 136 answer does,
  // from the key's query (before, an EPEC whose answer was lost was never listed).
  for (int id : {4401, 4403, 4404, 4405}) {
    const std::string w = " WHERE ID_NOTA_FISCAL = " + std::to_string(id);
    EXPECT_EQ(Valor("SELECT TIPO || ' ' || SITUACAO || ' ' || COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_EVENTOS" + w +
                    " GROUP BY TIPO, SITUACAO"),
              "EPEC 136 1")
        << id << Junta(*f);
    const std::string evento = Valor("SELECT XML FROM KORDA_NFE.NOTA_FISCAL_EVENTOS" + w);
    EXPECT_EQ(nfeteste::ValidarComXmllint(evento, "procEPEC_v1.00.xsd", amb.Pasta()), "") << id;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(evento, "infEvento", amb.Pasta()), "") << id;
    EXPECT_EQ(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL_EVENTOS" + w), vizNFeUtils::GetValueTag("nProt", evento))
        << id;
    EXPECT_EQ(vizNFeUtils::GetValueTag("tpEvento", evento), "110140") << id;
    EXPECT_FALSE(Valor("SELECT PROTOCOLO FROM KORDA_NFE.NOTA_FISCAL_EVENTOS" + w).empty()) << id;
  }
  ui::Application()->ProcessMessages();
}

// An EPEC invoice whose normal send does not go through stays in processing under emission form 4
// with its key, its stored document and the reason in red: its EPEC stands at the authority under
// that key (before, it went back to typing under the normal emission, a new key, the EPEC lost).
// The send cannot be converted (4404: its nature of operation is longer than its field), or the
// authority refuses it (4403: its recipient was changed after the EPEC declared another, 467; before,
// the refusal put it back to typing as a normal invoice's does). Once each is mended, the next
// Resolve has it authorised under its EPEC key.
TEST_F(EnvioNFe, AnEpecInvoiceWhoseNormalSendDoesNotGoThroughKeepsItsKey) {
  struct Caso {
    int id;
    const char* tabela;
    const char* coluna;
    const char* valor;  // what the invoice is given after its EPEC
    const char* linha;  // the start of the red line
    const char* contem;
  };
  const Caso casos[] = {
      {4404, "NOTA_FISCAL_NFE", "NATUREZA_OPERACAO",
       "'VENDA DE PRODUCAO DO ESTABELECIMENTO COM ENTREGA FUTURA E SUBSTITUICAO'",
       "NFe 000001004 em Contingência EPEC continua em Processamento: Não foi possível converter a Linha", "natOp_B04"},
      {4403, "NOTA_FISCAL", "CNPJ_CPF_DEST", "'11222333000181'",
       "NFe 000001003 em Contingência EPEC continua em Processamento: Código 467  Rejeição: Dados da NF-e "
       "divergentes do EPEC",
       ""}};
  const std::string motivo = "Falha de comunicação com a SEFAZ";
  TF_eDoc_Nativo* f = Romaneio("select comboModo EPEC\nanswer Sim\nanswer OK\nselect ComboBoxMotivoContingencia \"" +
                               motivo + "\"\nclick btnEnvia\n");
  ASSERT_EQ(Situacoes(), "PPPP") << Junta(*f) << historia;
  ui::Application()->ProcessMessages();
  auto onde = [](const Caso& c) {
    return " FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(c.id);
  };
  auto mudar = [this](const Caso& c, const std::string& valor) {
    telas.Db().Exec({std::string("UPDATE KORDA_NFE.") + c.tabela + " SET " + c.coluna + " = " + valor +
                     " WHERE ID_NOTA_FISCAL = " + std::to_string(c.id)});
  };
  std::map<int, std::string> chaves, xmls, originais;
  for (const Caso& c : casos) {
    chaves[c.id] = Valor("SELECT CHAVE_ACESSO" + onde(c));
    ASSERT_EQ(chaves[c.id].substr(34, 1), "4");
    xmls[c.id] = Valor("SELECT ARQUIVO_NFE" + onde(c));
    originais[c.id] = Valor(std::string("SELECT ") + c.coluna + " FROM KORDA_NFE." + c.tabela +
                            " WHERE ID_NOTA_FISCAL = " + std::to_string(c.id));
    mudar(c, c.valor);
  }
  f = Romaneio("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "APPA") << Junta(*f) << historia;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.id);
    const std::string w = onde(c);
    EXPECT_EQ(Valor("SELECT FORMA_EMISSAO" + w), "4");
    EXPECT_EQ(Valor("SELECT CHAVE_ACESSO" + w), chaves[c.id]);
    EXPECT_EQ(Valor("SELECT ARQUIVO_NFE" + w), xmls[c.id]);
    EXPECT_FALSE(telas.Db().Scalar("SELECT DATA_CONTINGENCIA" + w).IsNull());
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_EVENTOS WHERE TIPO = 'EPEC' AND ID_NOTA_FISCAL = " +
                    std::to_string(c.id)),
              "1");
    bool mostrado = false;
    for (const auto& [texto, cor] : log)
      mostrado =
          mostrado || (cor == ui::clRed && texto.rfind(c.linha, 0) == 0 && texto.find(c.contem) != std::string::npos);
    EXPECT_TRUE(mostrado) << Junta(*f);
    EXPECT_EQ(amb.sefaz->AutorizacoesPorChave().count(chaves[c.id]), 0u);
  }
  // The query's "not there" that led to each send is not the outcome, nor is the refusal told twice.
  for (const auto& [texto, cor] : log) {
    EXPECT_EQ(texto.find("Código 217"), std::string::npos) << texto;
    EXPECT_NE(texto.rfind("NFe: 000001003 : Código 467", 0), 0u) << texto;
  }
  ui::Application()->ProcessMessages();
  for (const Caso& c : casos) mudar(c, "'" + originais[c.id] + "'");
  f = Romaneio("tick cxGridDBTRomaneio 2\ntick cxGridDBTRomaneio 3\nclick btnResolve\n");
  EXPECT_EQ(Situacoes(), "AAAA") << Junta(*f) << historia;
  for (const Caso& c : casos) {
    EXPECT_EQ(Valor("SELECT CHAVE_ACESSO" + onde(c)), chaves[c.id]) << c.id;
    EXPECT_EQ(amb.sefaz->AutorizacoesPorChave()[chaves[c.id]], 1) << c.id;
    const std::string xml = Valor("SELECT ARQUIVO_NFE" + onde(c));
    EXPECT_EQ(vizNFeUtils::GetValueTag("tpEmis", xml), "4") << c.id;
    EXPECT_EQ(vizNFeUtils::GetValueTag("chNFe", xml), chaves[c.id]) << c.id;
  }
  ui::Application()->ProcessMessages();
}

// The contingency stamp (dhCont) is the moment the mode was stamped on the document, on the clock
// of the company's state and with that state's offset, whatever zone the machine's clock runs in
// (before, the database's time with a fixed "-03:00": under a clock in UTC, three hours ahead of
// the authority; under any zone but Brasília's, a wrong offset).
TEST_F(EnvioNFe, TheContingencyStampIsTheMomentOnTheCompanysClock) {
  struct Fuso {
    std::string antes;
    bool tinha;
    Fuso() : tinha(std::getenv("TZ") != nullptr) {
      if (tinha) antes = std::getenv("TZ");
    }
    void Usar(const char* tz) {
      setenv("TZ", tz, 1);
      tzset();
    }
    ~Fuso() {
      if (tinha) setenv("TZ", antes.c_str(), 1);
      else unsetenv("TZ");
      tzset();
    }
  } fuso;
  // The moment a dhCont names (its date and time less its offset).
  auto instante = [](const std::string& d) -> std::time_t {
    if (d.size() != 25) return 0;
    std::tm t{};
    t.tm_year = std::stoi(d.substr(0, 4)) - 1900;
    t.tm_mon = std::stoi(d.substr(5, 2)) - 1;
    t.tm_mday = std::stoi(d.substr(8, 2));
    t.tm_hour = std::stoi(d.substr(11, 2));
    t.tm_min = std::stoi(d.substr(14, 2));
    t.tm_sec = std::stoi(d.substr(17, 2));
    const int desvio = (std::stoi(d.substr(20, 2)) * 60 + std::stoi(d.substr(23, 2))) * 60;
    return timegm(&t) - (d[19] == '-' ? -desvio : desvio);
  };
  // Each case sends under its own virtual contingency service, so under keys of its own.
  struct Caso {
    const char* tz;      // the machine's clock
    const char* uf;      // the company's state
    const char* estado;  // that state's zone in the ERP, nullptr: none set
    const char* modo;
    const char* desvio;  // the offset dhCont carries
  };
  for (const Caso& c :
       {Caso{"UTC0", "MS", "-04:00", "SVC-RS", "-04:00"}, Caso{"JST-9", "SP", nullptr, "SVC-AN", "-03:00"}}) {
    SCOPED_TRACE(std::string(c.tz) + " " + c.uf);
    fuso.Usar(c.tz);
    telas.Db().Exec(
        {std::string("UPDATE KORDA_FIS.EMPRESA SET UF = '") + c.uf + "' WHERE CODIGO_EMPRESA = 44",
         std::string("UPDATE KORDA_MAT.ESTADO SET FUSO_HORARIO = ") +
             (c.estado ? "'" + std::string(c.estado) + "'" : "NULL") + " WHERE UF = '" + c.uf + "'",
         "UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'D', FORMA_EMISSAO = 1, NUMERO_RECIBO = NULL, "
         "PROTOCOLO = NULL, ARQUIVO_NFE = NULL, DATA_CONTINGENCIA = NULL, JUSTIFICATIVA_CONTINGENCIA = NULL "
         "WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405)"});
    const std::time_t antes = std::time(nullptr);
    TF_eDoc_Nativo* f =
        Romaneio(std::string("select comboModo ") + c.modo +
                 "\nanswer Sim\nanswer OK\n"
                 "select ComboBoxMotivoContingencia \"Falha de comunicação com a SEFAZ\"\nclick btnEnvia\n");
    const std::time_t depois = std::time(nullptr);
    ASSERT_EQ(Situacoes(), "AAAA") << Junta(*f) << historia;
    for (int id : {4401, 4403, 4404, 4405}) {
      const std::string xml =
          Valor("SELECT ARQUIVO_NFE FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
      const std::string dhCont = vizNFeUtils::GetValueTag("dhCont", xml);
      ASSERT_EQ(dhCont.size(), 25u) << id << " " << dhCont;
      EXPECT_EQ(dhCont.substr(19), c.desvio) << id;
      EXPECT_GE(instante(dhCont), antes - 1) << id << " " << dhCont;
      EXPECT_LE(instante(dhCont), depois + 1) << id << " " << dhCont;
    }
    ui::Application()->ProcessMessages();
  }
}

// The authority answers the batch 108 (service paralysed): no receipt exists, so none is queried
// (before, a query with an empty receipt number went out and the user saw nothing of the 108); the
// user is told what the authority said and the invoices wait in processing for Resolve.
TEST_F(EnvioNFe, ABatchAnswered108IsShownAndNoEmptyReceiptIsQueried) {
  // The screen's status query comes first, then the batch.
  amb.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::CStat, 108}});
  TF_eDoc_Nativo* f = Romaneio(
      "click btnEnvia\nexpect-message \"Lote não recebido pela SEFAZ: Código 108  Rejeição: serviço indisponível no "
      "momento\"\nanswer OK\n");
  EXPECT_EQ(Situacoes(), "PPPP") << Junta(*f) << historia;
  EXPECT_TRUE(TemLinha(*f, "Lote não recebido pela SEFAZ: Código 108  Rejeição: serviço indisponível no momento",
                       ui::clRed))
      << Junta(*f);
  for (const auto& t : amb.sefaz->Trocas()) EXPECT_NE(t.Servico, "NFeRetAutorizacao4");
  EXPECT_TRUE(esperas.empty());
  ui::Application()->ProcessMessages();
  // Once the service is back, Resolve finds nothing there and brings them back to typing.
  Romaneio("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "DDDD");
  ui::Application()->ProcessMessages();
}

// The certificate cannot sign: nothing reached the tax authority, so the batch goes back to typing
// (and to the normal emission) instead of waiting in processing for an answer that cannot come.
TEST_F(EnvioNFe, ABatchWhoseSigningFailsGoesBackToTyping) {
  ajustarComponente = [](vizNFe::TvizNFe& c) { c.SenhaCertificado = "nao-e-a-senha"; };
  TF_eDoc_Nativo* f = Romaneio("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "DDDD") << Junta(*f);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405) "
                  "AND FORMA_EMISSAO = 1"),
            "4");
  for (const auto& t : amb.sefaz->Trocas()) EXPECT_NE(t.Servico, "NFeAutorizacao4");
  ui::Application()->ProcessMessages();
}

// A rule refuses the text of one invoice of the batch (its customer's order is too long for the
// layout): the batch never goes out, and every invoice goes back to typing and to the normal
// emission, the refusal shown in red. (Before, the invoices built up to the refused one were left
// in processing, waiting for an answer to a batch that was never sent.)
TEST_F(EnvioNFe, ABatchWhoseTextARuleRefusesGoesBackToTyping) {
  telas.Db().Exec({"UPDATE KORDA_NFE.ITEM_NOTA_NFE SET PEDIDO_CLIENTE = 'PC-88123-2026-AB' WHERE ID_ITEM_NOTA IN "
                   "(SELECT ID_ITEM_NOTA FROM KORDA_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = 4404)"});
  TF_eDoc_Nativo* f = Romaneio("click btnEnvia\n");
  EXPECT_EQ(Situacoes(), "DDDD") << Junta(*f);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (4401, 4403, 4404, 4405) "
                  "AND FORMA_EMISSAO = 1"),
            "4");
  bool mostrada = false;
  for (const auto& [texto, cor] : log)
    mostrada = mostrada || (cor == ui::clRed && texto.rfind("Atenção! O Pedido do Cliente \"PC-88123-2026-AB\"", 0) == 0);
  EXPECT_TRUE(mostrada) << Junta(*f);
  for (const auto& t : amb.sefaz->Trocas()) EXPECT_NE(t.Servico, "NFeAutorizacao4");
  ui::Application()->ProcessMessages();
}

// The cancellation's answer is lost after the authority registered it: the run rolls back, and
// Resolve brings the invoice to cancelled with the justification the authority registered (before,
// "Erro na Digitação da Nota Fiscal": the ERP and the authority disagreed).
TEST_F(EnvioNFe, ACancellationSettledByResolveKeepsTheRegisteredJustification) {
  Romaneio("click btnEnvia\n");
  ASSERT_EQ(Situacoes(), "AAAA");
  ui::Application()->ProcessMessages();
  amb.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::QuedaAposGravar}});
  TF_eDoc_Nativo* f = Romaneio(
      "tick cxGridDBTRomaneio 1\nclick btnCancela\nanswer Sim\nexpect-form TF_eDocNFeCancelamento\n"
      "type MemoJustificativaCancelamento \"Pedido cancelado pelo cliente antes da entrega\"\n"
      "click B_Sair\nanswer OK\n");
  const std::string chave = Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401");
  ASSERT_TRUE(amb.sefaz->Cancelada(chave)) << Junta(*f) << historia;
  // Without the answer the invoice waits in processing for Resolve.
  EXPECT_EQ(Situacoes(), "PAAA") << Junta(*f);
  ui::Application()->ProcessMessages();

  f = Romaneio("click btnResolve\n");
  EXPECT_EQ(Situacoes(), "CAAA") << Junta(*f) << historia;
  EXPECT_EQ(Valor("SELECT JUSTIFICATIVA_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 4401"),
            "Pedido cancelado pelo cliente antes da entrega");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_NFE.LOG_PACOTE_NFE WHERE ROTINA = 'CANCELAR_NFE'"), "1");
  ui::Application()->ProcessMessages();
}

// The manager's whole road as its users run it, every batch and letter numbered "1": the manifest's
// invoices in two batches, a correction letter of an invoice of the first, cancellations whose
// answers are lost and Resolve, which settles them. Every authorised invoice and registered event ends with its
// recipient file, valid against the official schema and with its signature verified (before, the
// second batch's logs took the first's names and the first batch's files could not be made again).
TEST_F(EnvioNFe, TwoBatchesALetterAndLostCancellationsEachEndWithTheirRecipientFiles) {
  TF_eDoc_Nativo* f = Romaneio("untick cxGridDBTRomaneio 3\nuntick cxGridDBTRomaneio 4\nclick btnEnvia\n");
  EXPECT_EQ(Situacoes(), "AADD") << Junta(*f) << historia;
  ui::Application()->ProcessMessages();
  Romaneio("click btnEnvia\n");
  ASSERT_EQ(Situacoes(), "AAAA");
  ui::Application()->ProcessMessages();

  // The letter of invoice 4403, from its letter screen with the same component (its print, mailed
  // with it, from the definition the module ships).
  std::filesystem::create_directories(amb.Pasta() + "Danfe");
  std::filesystem::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/ModeloCCe.rtm",
                             amb.Pasta() + "Danfe/ModeloCCe.rtm");
  {
    auto usuario = ui::ScriptedUiDriver::FromText(
        "expect-form F_CartaCorrecaoEletronicaComponente\nclick B_Novo\n"
        "type cxMemoTextoCorrecao \"Peso bruto correto: 1.040,500 kg em 40 volumes\"\nclick B_Grava\n"
        "expect-message \"Carta de Correção enviada com sucesso! \"\nanswer OK\n");
    ui::ScopedUiDriver scoped(usuario);
    auto* carta =
        ui::Create<U_CartaCorrecaoEletronicaComponente::TF_CartaCorrecaoEletronicaComponente>(ui::Application());
    auto c = std::make_unique<U_ControleEdoc::TComponenteNFeNativo>();
    amb.Configurar(c->Componente());
    c->Componente().SetUF("MS");
    carta->vizNFe = std::move(c);
    int16_t cartas = 0;
    carta->gerenciarCCE(4403, cartas);
    carta->Free();
    EXPECT_TRUE(usuario->Finished()) << usuario->TranscriptText();
    EXPECT_EQ(cartas, 1);
    ui::Application()->ProcessMessages();
  }

  // Two cancellations whose answers are lost, each settled by Resolve, which asks whether to settle
  // the whole batch by its receipt: 4401 by its key (the user says no), 4404 with its batch by the
  // receipt, which still says authorised (before, that made the cancelled invoice authorised again).
  const struct {
    int linha;
    const char* resposta;
    const char* perdida;
    const char* resolvidas;
  } cancelamentos[] = {{1, "Não", "PAAA", "CAAA"}, {3, "Sim", "CAPA", "CACA"}};
  for (const auto& c : cancelamentos) {
    SCOPED_TRACE(c.resposta);
    amb.sefaz->FalharProximos({{peers::SefazFalha::Nenhuma}, {peers::SefazFalha::QuedaAposGravar}});
    Romaneio("tick cxGridDBTRomaneio " + std::to_string(c.linha) +
             "\nclick btnCancela\nanswer Sim\nexpect-form TF_eDocNFeCancelamento\n"
             "type MemoJustificativaCancelamento \"Pedido cancelado pelo cliente antes da entrega\"\n"
             "click B_Sair\nanswer OK\n");
    EXPECT_EQ(Situacoes(), c.perdida) << historia;
    ui::Application()->ProcessMessages();
    f = Romaneio(std::string("click btnResolve\nanswer ") + c.resposta + "\n");
    EXPECT_EQ(Situacoes(), c.resolvidas) << Junta(*f) << historia;
    EXPECT_NE(historia.find("Deseja resolver todos os documentos"), std::string::npos) << historia;
    ui::Application()->ProcessMessages();
  }

  const std::string pasta = amb.Pasta() + "XmlDestinatario/";
  auto confere = [&](const std::string& arquivo, const char* esquema, const char* id) {
    SCOPED_TRACE(arquivo);
    ASSERT_TRUE(std::filesystem::exists(pasta + arquivo));
    const std::string xml = vizPaths::LoadFromFile(pasta + arquivo);
    EXPECT_EQ(nfeteste::ValidarComXmllint(xml, esquema, amb.Pasta()), "");
    EXPECT_EQ(nfeteste::VerificarComXmlsec(xml, id, amb.Pasta()), "");
  };
  auto chave = [&](int id) {
    return Valor("SELECT CHAVE_ACESSO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
  };
  for (int id : {4401, 4403, 4404, 4405}) confere(chave(id) + "-nfe.xml", "procNFe_v4.00.xsd", "infNFe");
  confere(chave(4403) + "-cce.xml", "procCCeNFe_v1.00.xsd", "infEvento");
  for (int id : {4401, 4404}) {
    confere(chave(id) + "-caneve.xml", "procEventoCancNFe_v1.00.xsd", "infEvento");
    // The invoice settled cancelled keeps that registered event (before, the query's answer).
    const std::string cancelamento =
        Valor("SELECT XML_CANCELAMENTO FROM KORDA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = " + std::to_string(id));
    EXPECT_EQ(nfeteste::ValidarComXmllint(cancelamento, "procEventoCancNFe_v1.00.xsd", amb.Pasta()), "") << id;
    EXPECT_EQ(nfeteste::VerificarComXmlsec(cancelamento, "infEvento", amb.Pasta()), "") << id;
  }
  for (const auto& [k, n] : amb.sefaz->AutorizacoesPorChave()) EXPECT_EQ(n, 1) << k;
  EXPECT_EQ(amb.sefaz->AutorizacoesPorChave().size(), 4u);
}

// Number voiding through the NF-e component: the range is voided at the peer with its protocol; a
// range overlapping it is refused there (256) and nothing more is voided.
TEST_F(EnvioNFe, NumberVoidingThroughTheComponent) {
  TF_eDoc_Nativo* f = Tela();
  const std::string cnpj = nfe->Componente().CNPJ;
  const U_KORDA::TRetornoManager r =
      f->InutilizarNFe("26", cnpj, "55", "1", "2001", "2003", "Numeracao pulada por falha no sistema emissor");
  EXPECT_EQ(r.codigoRetorno, "102") << r.descricaoRetorno;
  EXPECT_EQ(r.descricaoRetorno, "Inutilização de número homologado");
  EXPECT_EQ(r.protocolo.size(), 15u);
  const U_KORDA::TRetornoManager s =
      f->InutilizarNFe("26", cnpj, "55", "1", "2003", "2005", "Numeracao pulada por falha no sistema emissor");
  EXPECT_EQ(s.codigoRetorno, "256");
  EXPECT_TRUE(s.protocolo.empty());
  EXPECT_EQ(amb.sefaz->Inutilizacoes(), (std::vector<std::string>{"1:2001-2003"}));
  f->Free();
}

}  // namespace
