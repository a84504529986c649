// The server screen's steps after billing on load manifest 5320 of company 53: the carrier mail of
// its 23 invoices delivered to the SMTP sink in groups of 10, 10 and 3 per address; the slips of the
// slip registration service's account registered once and stored once, also when the service's
// answer is lost, the receivable left without an our-number reported and not sent; the remittance
// type of the tab's receivables; the insurer's outcomes on the CT-e's insurance, its trip order and
// its MDF-e, and the pending cancellations within and past the insurer's days; the suspended-service
// answers and the MDF-e that carry a document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edoc/control/U_ControleEdoc.h"
#include "edoc/events/GestorEdoc.h"
#include "edoc/native/PassosPosFaturamento.h"
#include "edoc/server/U_eDoc.h"
#include "erpdb/SeedPosFaturamentoServidor.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "frame/U_KORDA.h"
#include "host/EnvioNotificacoes.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_RegBoleto.h"
#include "slips/U_RegBoletoServicos.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "tests/edoc/native/TelaRomaneio.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocPeer.h"
#include "peers/RegBoletoPeer.h"
#include "peers/SeguradoraPeer.h"
#include "peers/SmtpSink.h"
#include "tests/platform/net/TestPki.h"
#include "tests/support/Command.h"

namespace {

using U_eDoc::TF_eDoc;
using U_eDoc_Nativo::TPassosPosFaturamento;
using U_eDoc_Nativo::TServicosPosFaturamento;

size_t Conta(const std::string& texto, const std::string& parte) {
  size_t n = 0;
  for (size_t p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

struct PosFaturamentoServidor : ::testing::Test {
  BaseTelas telas;
  TempDir pasta;
  std::vector<std::string> chamadas;
  TF_eDoc* f = nullptr;

  PosFaturamentoServidor() {
    erpdb::SeedPosFaturamentoServidor(telas.Db().Db());
    U_eDoc_Nativo::RegistrarGeracaoBoletos([this](const U_eDoc_Nativo::TPedidoBoletos& p) {
      chamadas.push_back("tela de boletos operação " + std::to_string(p.operacao));
      return true;
    });
    f = teste::TelaRomaneio<TF_eDoc>(5320);
  }
  ~PosFaturamentoServidor() override {
    f->Free();
    U_eDoc_Nativo::RegistrarGeracaoBoletos({});
    ui::Application()->ProcessMessages();
  }

  // The steps with the given services bound as the screen's.
  TPassosPosFaturamento& Passos(TServicosPosFaturamento s) {
    s.Esperar = [this](int ms) { chamadas.push_back("espera " + std::to_string(ms)); };
    auto p = std::make_shared<TPassosPosFaturamento>(std::move(s));
    f->DefinirPassos(p);
    return *p;
  }
  std::string Valor(const std::string& sql) { return rtl::VarToStr(telas.Db().Scalar(sql)); }
  std::vector<std::string> Linhas(ui::TColor cor) {
    std::vector<std::string> r;
    for (const auto& l : f->RichProgresso->Lines())
      if (l.Color == cor && !l.Text.empty()) r.push_back(l.Text);
    return r;
  }
};

// The 23 invoices go out in groups of 10, 10 and 3, each to both carrier addresses: six messages
// at the SMTP sink, the first two groups "CONTINUE...", without attachments; each outbox row names
// the first invoice of its own group and the manifest's company.
// The trip-monitoring form's lines reach this screen's log as they happen while it is shown, and
// stay in the form's own log otherwise; for a company of country 5860 every line that is not empty
// also comes up in the warning box.
TEST_F(PosFaturamentoServidor, TripFormLinesGoToTheShownScreensLog) {
  auto* viagem = ui::Create<TF_IntegracaoMonitoramentoViagens>(ui::Application());
  viagem->exibirLog("Buscando veículo", ui::clBlack);  // the screen hidden
  EXPECT_EQ(viagem->memoRetorno->PlainText().find("Buscando veículo"), 0u);
  EXPECT_EQ(f->RichProgresso->PlainText().find("Buscando veículo"), std::string::npos);
  f->Show();
  EXPECT_EQ(TF_eDoc::Atual(), f);
  viagem->exibirLog("Buscando motorista", ui::clBlack);
  viagem->exibirLog("Viagem enviado com sucesso!", ui::clGreen);
  EXPECT_EQ(Linhas(ui::clBlack).back(), "Buscando motorista");
  EXPECT_EQ(Linhas(ui::clGreen).back(), "Viagem enviado com sucesso!");
  EXPECT_EQ(viagem->memoRetorno->PlainText().find("Buscando motorista"), std::string::npos);

  telas.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CODIGO_PAIS_EMPRESA = 5860"});
  auto driver = ui::ScriptedUiDriver::FromText("answer OK\nanswer OK\n");
  auto anterior = ui::Application()->SetDriver(driver);
  viagem->exibirLog("Enviando Viagem", ui::clBlack);
  viagem->exibirLog("", ui::clBlack);
  viagem->exibirLog("Atenção! Falha no Envio de Viagem - x", ui::clRed);
  ui::Application()->SetDriver(anterior);
  EXPECT_EQ(driver->Messages(),
            (std::vector<std::string>{"Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro "
                                      "retornado.\rEnviando Viagem",
                                      "Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro "
                                      "retornado.\rAtenção! Falha no Envio de Viagem - x"}));
  f->Hide();
  viagem->exibirLog("Depois", ui::clBlack);
  EXPECT_NE(viagem->memoRetorno->PlainText().find("Depois"), std::string::npos);
  viagem->Free();
}

TEST_F(PosFaturamentoServidor, CarrierMailOf23InvoicesReachesTheSinkInGroupsPerAddress) {
  f->EnviarEmailTransportadora(*f->selecionarNFe());
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO_ANEXO"), "0");
  std::string chaves;
  for (const auto& r : telas.Db().Rows("SELECT DISTINCT CHAVE, CODIGO_EMPRESA FROM KORDA.NOTIFICACAO ORDER BY CHAVE"))
    chaves += rtl::VarToStr(r[0]) + "/" + rtl::VarToStr(r[1]) + " ";
  EXPECT_EQ(chaves, "5301/53 5311/53 5321/53 ");
  EXPECT_EQ(Linhas(ui::clBlack).back(), "Envio de email para Transportadora finalizado.");

  peers::SmtpSink sink;
  net::TIdSMTP smtp;
  smtp.Host = "127.0.0.1";
  smtp.Port = sink.Port();
  smtp.ConnectTimeout = 3000;
  smtp.ReadTimeout = 3000;
  const host::EnvioNotificacoes envio = host::EnviaNotificacoesPendentes("Data_Base", smtp);
  EXPECT_EQ(envio.enviadas, 6);
  EXPECT_TRUE(envio.erros.empty());
  const auto recebidas = sink.Messages();
  ASSERT_EQ(recebidas.size(), 6u);
  std::map<std::string, std::vector<std::string>> porEndereco;
  for (const auto& m : recebidas) {
    ASSERT_EQ(m.Recipients.size(), 1u);
    EXPECT_EQ(m.From, "faturamento@valearaguaia.example");
    EXPECT_NE(m.Data.find("Subject: Carga do romaneio 5320 - placa PQA5F31"), std::string::npos);
    const std::string corpo = host::TextoRecebido(m.Data);
    EXPECT_EQ(corpo.rfind("Transportes Rio Araguaia Ltda, as notas da carga de Frigorífico Vale do Araguaia Ltda:", 0),
              0u)
        << corpo;
    porEndereco[m.Recipients[0]].push_back(std::to_string(Conta(corpo, "     Nota: ")) +
                                           (corpo.find("CONTINUE...") != std::string::npos ? "+" : ""));
  }
  const std::vector<std::string> grupos = {"10+", "10+", "3"};
  EXPECT_EQ(porEndereco["coleta@rioaraguaia.example"], grupos);
  EXPECT_EQ(porEndereco["trafego@rioaraguaia.example"], grupos);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.NOTIFICACAO WHERE ENVIADO = 0"), "0");
}

// The account the slip registration service holds gives "PG" whatever its remittance type; without
// it the account's type, "SM" when it has none; and with no receivable the server screen takes the
// slip screen's path even though the company's default account is the service's. "SM" goes to the
// slip screen, "PG" and "PA" to the service.
TEST_F(PosFaturamentoServidor, RemittanceTypeOfTheTabsReceivables) {
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;
    const char* tipo;
    const char* caminho;
  };
  const std::vector<Caso> casos = {
      {"conta do RegBoleto",
       {"UPDATE KORDA_FIN.CONTA_CORRENTE SET ID_CONTA_REGBOLETO = 5330, TIPO_REMESSA = 'SM'"},
       "PG",
       "regboleto"},
      {"tipo PA",
       {"UPDATE KORDA_FIN.CONTA_CORRENTE SET ID_CONTA_REGBOLETO = NULL, TIPO_REMESSA = 'PA'"},
       "PA",
       "regboleto"},
      {"sem tipo",
       {"UPDATE KORDA_FIN.CONTA_CORRENTE SET ID_CONTA_REGBOLETO = NULL, TIPO_REMESSA = NULL"},
       "SM",
       "tela de boletos operação 0"},
      {"sem títulos", {"DELETE FROM KORDA_FIN.RELACIONAMENTO_TITULO_RECEBER"}, "SM", "tela de boletos operação 0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    telas.Db().Exec(c.sql);
    chamadas.clear();
    TServicosPosFaturamento s;
    s.IncluiBoletosRegBoleto = [this](data::TDataSet&, data::TDataSet&, ui::TRichEdit*) {
      chamadas.push_back("regboleto");
    };
    TPassosPosFaturamento& p = Passos(s);
    EXPECT_EQ(f->tipoRemessaBoleto(), c.tipo);
    p.gerarBoletosFaturamento(*f, *f->selecionarNFe());
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas.front(), c.caminho);
  }
}

// The service registers slips 5341 and 5342 once: the first run loses the service's answer after it
// registered 5341, the second sends both again and the service keeps the one it had; their PDFs are
// stored once each and the first one is opened. Receivable 5343 finds the account's range exhausted:
// the failure is in red and its slip never reaches the service.
TEST_F(PosFaturamentoServidor, ServiceAccountSlipsRegisteredAndStoredOnceAfterALostAnswer) {
  peers::RegBoletoPeer peer(TestPki().serverCertPem, TestPki().serverKeyPem);
  slips::TConfiguracaoRegBoleto& c = slips::ConfiguracaoRegBoleto();
  const slips::TConfiguracaoRegBoleto antes = c;
  c = slips::TConfiguracaoRegBoleto{};
  c.HostPrincipalHomologacao = peer.UrlPrincipal();
  c.HostSecundarioHomologacao = peer.UrlSecundario();
  c.HostPrincipalProducao = "https://127.0.0.1:1";
  c.HostSecundarioProducao = "https://127.0.0.1:1";
  c.Tls.CAFile = TestPki().caPem;
  c.ConnectTimeoutMs = 2000;
  c.ReadTimeoutMs = 1000;
  c.PausaPdfMs = 1;
  std::vector<double> vistos;
  TServicosPosFaturamento s;
  s.IncluiBoletosRegBoleto = [](data::TDataSet& p, data::TDataSet& obs, ui::TRichEdit* log) {
    printing::IncluiBoletosRegBoleto(p, obs, log);
  };
  s.ImprimeBoletosRegBoleto = [](data::TDataSet& t, const std::string& origem, const std::string& origemArquivo,
                                 ui::TRichEdit* log) {
    printing::ImprimeBoletosRegBoleto(t, origem, origemArquivo, "", log);
  };
  s.VisualizarBoletoGerado = [&vistos](double titulo) {
    vistos.push_back(titulo);
    return true;
  };
  Passos(s);
  ASSERT_EQ(f->tipoRemessaBoleto(), "PG");

  peer.Falha(peers::RegBoletoFalha::Derruba);
  EXPECT_ANY_THROW(f->gerenciaBoletosRegBoleto());
  EXPECT_EQ(peer.Registros().size(), 1u);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO"), "0");
  f->RichProgresso->Clear();
  f->gerenciaBoletosRegBoleto();
  c = antes;

  const auto registros = peer.Registros();
  ASSERT_EQ(registros.size(), 2u);
  std::vector<std::string> nossos;
  for (const auto& [id, r] : registros) nossos.push_back(r.nossoNumero);
  EXPECT_EQ(nossos, (std::vector<std::string>{"53001", "53002"}));
  for (const char* t : {"5341", "5342"}) {
    const std::string w = std::string(" WHERE SEQUENCIAL_TITULO_RECEBER = ") + t;
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO" + w), "1") << t;
    EXPECT_EQ(Valor("SELECT SUBSTR(BOLETO_IMPRESSO, 1, 5) FROM KORDA_FIN.TITULO_RECEBER_BOLETO" + w), "%PDF-") << t;
    EXPECT_FALSE(Valor("SELECT ID_INTEGRACAO_REGBOLETO FROM KORDA_FIN.TITULO_RECEBER" + w).empty()) << t;
  }
  EXPECT_EQ(Valor("SELECT NVL(NOSSO_NUMERO, '-') FROM KORDA_FIN.TITULO_RECEBER_COBRANCA WHERE "
                  "SEQUENCIAL_TITULO_RECEBER = 5343"),
            "-");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 5343"), "0");
  const auto vermelhas = Linhas(ui::clRed);
  ASSERT_FALSE(vermelhas.empty());
  EXPECT_EQ(vermelhas.front().rfind("Integração RegBoleto. Não foi possível gerar o Nosso Número do título 5343: ", 0),
            0u)
      << vermelhas.front();
  EXPECT_EQ(Linhas(ui::clBlack).front(), "Incluindo Boletos no RegBoleto. Por Favor, Aguarde...");
  EXPECT_EQ(vistos, (std::vector<double>{5341}));
  EXPECT_EQ(ui::Screen()->Cursor, ui::crDefault);
  for (int k : {9, 10, 12, 13})
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA.CLAUSULA_IN WHERE CHAVE = " + std::to_string(k)), "0") << k;
}

struct Seguro : PosFaturamentoServidor {
  peers::SeguradoraPeer peer{"valearaguaia", "s3nh@", Tls()};

  static peers::HttpPeerOptions Tls() {
    peers::HttpPeerOptions o;
    o.Tls = true;
    o.CertFile = TestPki().serverCertPem;
    o.KeyFile = TestPki().serverKeyPem;
    return o;
  }
  Seguro() {
    U_ControleEdoc::DefinirDiretorioConfiguracao(pasta.Path());
    pasta.Write("averbacaoConfig.ini", "[Servico]\nHost=" + peer.Host() + "\nCA=" + TestPki().caPem +
                                           "\nTempoConexao=2000\nTempoLeitura=1000\n");
    telas.Db().Exec({"UPDATE KORDA_FIS.SEGURADORA SET SENHA_WEB_SERVICE = '" + vizGov::SegredoGuardado("s3nh@") +
                     "' WHERE ID_SEGURADORA = 5360"});
    Passos(TServicosPosFaturamento{});
    f->FSemControle = false;
  }
  ~Seguro() override { U_ControleEdoc::DefinirDiretorioConfiguracao(""); }
  std::string Registros() {
    std::string r;
    for (const auto& l : telas.Db().Rows("SELECT ID_MDFE_SEGURO, NUMERO_AVERBACAO FROM KORDA_FIS.MDFE_SEGURO_AVERBACAO "
                                         "ORDER BY ID_MDFE_SEGURO_AVERBACAO"))
      r += rtl::VarToStr(l[0]) + " " + rtl::VarToStr(l[1]) + "; ";
    return r;
  }
};

// One CT-e through the insurer's outcomes in turn: registered (the protocol on the insurance, the
// trip order and one MDF-e registration, the insurer's date stored), registered again (the insurer
// answers "001" with the first protocol: nothing added to the MDF-e), another error (pending, in
// red), a test registration; a CT-e whose insurer has no web service changes nothing.
TEST_F(Seguro, InsurerOutcomesOnTheInsuranceTripOrderAndManifest) {
  struct Caso {
    const char* nome;
    peers::SeguradoraModo modo;
    int cte;
    const char* situacao;
    const char* numero;
    const char* registros;
    const char* linha;
  };
  const std::vector<Caso> casos = {
      {"averbado", peers::SeguradoraModo::Averba, 5351, "A", "0600100001", "5381 0600100001; ",
       "Averbação Seguro. CTe 000005351 Averbado com Sucesso! Protocolo Averbação: 0600100001"},
      {"001", peers::SeguradoraModo::Averba, 5351, "A", "0600100001", "5381 0600100001; ",
       "Averbação Seguro. CTe 000005351 Averbado com Sucesso! Protocolo Averbação: 0600100001"},
      {"outro erro", peers::SeguradoraModo::Erro, 5351, "P", "0600100001", "5381 0600100001; ",
       "Averbação Seguro. CTe 5351. Erro: 031 | Valor da mercadoria acima do limite da apólice"},
      {"teste", peers::SeguradoraModo::Teste, 5351, "A", "", "", ""},
      {"sem serviço", peers::SeguradoraModo::Averba, 5352, "P", "", "", ""},
  };
  size_t pedidos = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    peer.Modo(c.modo);
    f->RichProgresso->Clear();
    db::TQuery q("Data_Base");
    q.SQL.SetText("SELECT ID_CTE, SITUACAO, NUMERO_DOCUMENTO FROM KORDA_FIS.CTE WHERE ID_CTE = :id");
    q.ParamByName("id").SetAsInteger(c.cte);
    q.Open();
    dynamic_cast<TPassosPosFaturamento&>(f->Passos()).processarAverbacaoCTe(*f, q);
    const std::string w = " FROM KORDA_FIS.CTE_SEGURO WHERE ID_CTE = " + std::to_string(c.cte);
    EXPECT_EQ(Valor("SELECT SITUACAO_AVERBACAO" + w), c.situacao);
    if (std::string(c.nome) == "teste") {
      EXPECT_EQ(Valor("SELECT NUMERO_AVERBACAO" + w).empty(), false);
      pedidos = peer.Requisicoes().size();
      continue;
    }
    EXPECT_EQ(Valor("SELECT NVL(NUMERO_AVERBACAO, '')" + w), c.numero);
    if (c.cte == 5352) {
      EXPECT_TRUE(f->RichProgresso->Lines().empty());
      EXPECT_EQ(peer.Requisicoes().size(), pedidos);
      continue;
    }
    pedidos = peer.Requisicoes().size();
    EXPECT_EQ(Registros(), c.registros);
    bool tem = false;
    for (const auto& l : f->RichProgresso->Lines()) tem = tem || l.Text == c.linha;
    EXPECT_TRUE(tem) << c.linha;
    if (std::string(c.nome) == "averbado") {
      EXPECT_EQ(Valor("SELECT NUMERO_AVERBACAO FROM KORDA_FIS.CTE_VIAGEM_PEDIDO_SEGURO WHERE "
                      "ID_CTE_VIAGEM_PEDIDO_SEGURO = 5355"),
                "0600100001");
      EXPECT_EQ(Valor("SELECT TO_CHAR(DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS')" + w), "18/12/2026 10:15:00");
      EXPECT_EQ(Valor("SELECT USUARIO_AVERBACAO" + w), rtl::Trim(U_KORDA::UsuarioAtual()));
    }
  }
}

// "Averbar Seguro" refuses without the server's control; with it and no CT-e selected it still retries
// the pending cancellations: CT-e 5356, 5 days old, within the insurer's 10 days, is cancelled at the
// insurer; 5357, 40 days old, is left alone.
TEST_F(Seguro, PendingCancellationsWithinTheInsurersDays) {
  U_KORDA::LimpaClausulaIn(1);
  // Without the document server's control the button refuses before anything reaches the insurer.
  f->FSemControle = true;
  auto& u = telas.Usuario(
      "expect-message \"Atenção! \\\"Não poder ser efetuada a Averbação do Documento Fiscal\\\"! Processo sem "
      "Controle.\"\nanswer OK\n");
  EXPECT_THROW(f->btnAverbarSeguroClick(), rtl::EAbort);
  EXPECT_TRUE(u.Finished());
  EXPECT_TRUE(peer.Requisicoes().empty());
  f->FSemControle = false;
  f->btnAverbarSeguroClick();
  const auto reqs = peer.Requisicoes();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_NE(reqs[0].Xml.find("<procEventoCTe"), std::string::npos);
  EXPECT_NE(reqs[0].Xml.find("0000053561"), std::string::npos);
  EXPECT_EQ(Valor("SELECT SITUACAO_AVERBACAO FROM KORDA_FIS.CTE_SEGURO WHERE ID_CTE = 5356"), "C");
  EXPECT_FALSE(Valor("SELECT XML_RETORNO_CANCELAMENTO FROM KORDA_FIS.CTE_SEGURO WHERE ID_CTE = 5356").empty());
  EXPECT_EQ(Valor("SELECT SITUACAO_AVERBACAO FROM KORDA_FIS.CTE_SEGURO WHERE ID_CTE = 5357"), "P");
  EXPECT_TRUE(Linhas(ui::clRed).empty()) << Linhas(ui::clRed).front();
}

// The suspended service is told by the answer's own status code, never by the same digits inside a
// key or a number.
TEST_F(PosFaturamentoServidor, SuspendedServiceByItsOwnCode) {
  const std::string chave = "52261253123456000153570010000051081000051080";
  struct Caso {
    std::string resposta;
    bool paralisado;
    const char* linha;
  };
  const std::vector<Caso> casos = {
      {"108 - Serviço Paralisado Momentaneamente (curto prazo)", true, "SEFAZ: Serviço paralizado Momentaneamente"},
      {"|109|Serviço Paralisado sem Previsão|" + chave, true, "SEFAZ: Serviço paralizado sem Previsão"},
      {"Rejeição: serviço paralisado para a chave " + chave, false, nullptr},
      {"108|Serviço em operação", false, nullptr},
  };
  for (const Caso& c : casos) {
    f->RichProgresso->Clear();
    EXPECT_EQ(f->servicoParalisado(c.resposta), c.paralisado) << c.resposta;
    const auto r = Linhas(ui::clRed);
    EXPECT_EQ(r, c.linha ? std::vector<std::string>{c.linha} : std::vector<std::string>{}) << c.resposta;
  }
}

// A document counts as carried while any of its MDF-e is neither in typing nor cancelled.
TEST_F(PosFaturamentoServidor, LiveManifestOfADocument) {
  EXPECT_TRUE(f->existeMDFeAtivo(5351, 0));
  EXPECT_FALSE(f->existeMDFeAtivo(0, 5301));
  telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET SITUACAO_MDFE = 'C' WHERE ID_MDFE = 5371"});
  EXPECT_FALSE(f->existeMDFeAtivo(5351, 0));
  telas.Db().Exec(
      {"INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO) "
       "VALUES (5373, 53, 5373, 'E', 1)",
       "INSERT INTO KORDA_FIS.MDFE_DOCUMENTO (ID_MDFE_DOCUMENTO, ID_MDFE, MODELO_TIPO, ID_CTE, "
       "ID_NOTA_FISCAL, MUNICIPIO_DESCARREGAMENTO_ID) VALUES (5374, 5373, 1, 5351, 5301, 1)"});
  EXPECT_TRUE(f->existeMDFeAtivo(5351, 0));
  EXPECT_TRUE(f->existeMDFeAtivo(0, 5301));
  for (const auto& [nome, sql] : U_eDoc::SqlViagem()) {
    db::TQuery q("Data_Base");
    q.SQL.SetText(sql);
    for (const char* p : {"id_cte", "id_nota_fiscal", "sequencial_romaneio", "id_cte_viagem"})
      if (q.Params().FindParam(p)) q.ParamByName(p).SetAsInteger(0);
    EXPECT_NO_THROW(q.Open()) << nome;
  }
}

// The CT-e mode at the document server: FS-DA is the contingency, with the server's environment on the
// label, the mode box on its second item and the reason box shown; any other mode leaves the screen.
TEST_F(PosFaturamentoServidor, CTeModeAtTheServer) {
  peers::GestorEdocPeer gestor;
  gestor.CadastraEmpresa(Valor("SELECT CGC FROM KORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 53"),
                         {"ARAGUAIA", "faturamento", "gestor"});
  telas.Db().Exec({"UPDATE KORDA_NFE.PARAMETROS SET EDOC_PORTA = '" + gestor.Porta() + "', EDOC_SENHA = '" +
                   GestorEdoc::SenhaGuardada("KORDA_NFE.PARAMETROS", "EDOC_SENHA", "gestor") +
                   "' WHERE CODIGO_EMPRESA = 53"});
  f->configurarConexaoEdoc();
  f->carregarModosCTe();
  f->comboModo->SetItemIndex(0);
  f->lblAmbiente->Caption = "Produção";
  f->GroupBoxMotivoContingencia->Visible = false;
  std::string modo;
  gestor.ModoOperacao("NORMAL");
  f->retornaModoCTe(modo);
  EXPECT_EQ(modo, "NORMAL");
  EXPECT_EQ(f->lblAmbiente->Caption, "Produção");
  EXPECT_EQ(f->comboModo->ItemIndex(), 0);
  gestor.ModoOperacao("FSDA");
  f->retornaModoCTe(modo);
  EXPECT_EQ(modo, "CONTINGENCIA");
  EXPECT_EQ(f->lblAmbiente->Caption, "Homologação");
  EXPECT_EQ(f->comboModo->ItemIndex(), 1);
  EXPECT_TRUE(f->GroupBoxMotivoContingencia->Visible);
}

// The MDF-e of a load manifest (through its master manifest) or of a trip: the tab shows the closed
// MDF-e of the manifest with those of the trip; a trip without MDF-e leaves the tab as it was.
TEST_F(PosFaturamentoServidor, ManifestsOfALoadManifestOrTrip) {
  telas.Db().Exec({"UPDATE KORDA_FIS.MDFE SET SEQUENCIAL_ROMANEIO = 5320, SITUACAO_FECHAMENTO = 'F' WHERE ID_MDFE = 5371",
                   "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, NUMERO_MDFE, SITUACAO_MDFE, FORMA_EMISSAO, "
                   "SITUACAO_FECHAMENTO, ID_CTE_VIAGEM) VALUES (5375, 53, 5375, 'D', 1, NULL, 5353), "
                   "(5376, 53, 5376, 'D', 1, NULL, NULL)",
                   "UPDATE KORDA_FIS.MDFE SET SEQUENCIAL_ROMANEIO = 5320 WHERE ID_MDFE = 5376",
                   "INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO_MESTRE) "
                   "VALUES (5321, 53, 5320)"});
  auto lista = [this] {
    std::string r;
    for (f->Q_MDFe.First(); !f->Q_MDFe.Eof(); f->Q_MDFe.Next()) r += f->Q_MDFe.FieldByName("ID_MDFE")->AsString() + " ";
    return r;
  };
  struct Caso {
    int romaneio, viagem;
    const char* mdfe;
  };
  for (const Caso& c : {Caso{5320, 0, "5371 "}, Caso{5321, 0, "5371 "}, Caso{0, 5353, "5375 "},
                        Caso{5321, 5353, "5371 5375 "}}) {
    f->TabSheetMDFe->TabVisible = false;
    f->verificarMDFeRomaneioViagem(c.romaneio, c.viagem);
    EXPECT_TRUE(f->TabSheetMDFe->TabVisible) << c.romaneio << "/" << c.viagem;
    EXPECT_EQ(lista(), c.mdfe) << c.romaneio << "/" << c.viagem;
  }
  f->TabSheetMDFe->TabVisible = false;
  f->verificarMDFeRomaneioViagem(0, 9999);
  EXPECT_FALSE(f->TabSheetMDFe->TabVisible);
  EXPECT_EQ(lista(), "5371 5375 ");
}

// The manifest's grid goes to the spreadsheet the user names, one row per invoice; the term of
// commitment prints the sales parameters' document model, in preview, with the manifests of the
// ticked invoices, after a warning while no model is set, and nothing without a ticked invoice.
TEST_F(PosFaturamentoServidor, GridExportAndTermOfCommitment) {
  const std::string planilha = pasta.Path() + "romaneio-5320.xlsx";
  auto& u = telas.Usuario("choose-file " + planilha + "\nexpect-message \"Exportação do grid concluída.\"\nanswer OK\n");
  f->btnExportaRomaneioExcelClick();
  EXPECT_TRUE(u.Finished());
  const std::string folha = test_support::RunCommand("unzip -p " + planilha + " xl/worksheets/sheet1.xml").out;
  EXPECT_EQ(Conta(folha, "<row "), 24u) << folha.substr(0, 400);

  struct Impressao {
    std::vector<std::pair<std::string, std::string>> parametros;
    double documento;
    bool visualizar;
  };
  std::vector<Impressao> impressos;
  TServicosPosFaturamento s;
  s.ImprimeDocumentoSemTela = [&impressos](const std::vector<std::pair<std::string, std::string>>& p, double d,
                                           bool v) { impressos.push_back({p, d, v}); };
  Passos(s);
  auto& aviso = telas.Usuario(
      "expect-message \"É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros "
      "Comerciais aba Faturamento. Verifique!\"\nanswer OK\n");
  EXPECT_THROW(f->Passos().btnTermoCompromissoClick(*f), rtl::EAbort);
  EXPECT_TRUE(aviso.Finished());
  EXPECT_TRUE(impressos.empty());

  telas.Db().Exec({"UPDATE KORDA_VEN.PARAMETROS SET ID_DOCUMENTO_TERMO_COMPROMISSO = 5390 WHERE CODIGO_EMPRESA = 53"});
  f->Q_ParametrosVendas.Close();
  f->Passos().btnTermoCompromissoClick(*f);
  ASSERT_EQ(impressos.size(), 1u);
  EXPECT_EQ(impressos[0].parametros,
            (std::vector<std::pair<std::string, std::string>>{{"SEQUENCIAL_ROMANEIO", "5320"}}));
  EXPECT_EQ(impressos[0].documento, 5390);
  EXPECT_TRUE(impressos[0].visualizar);
  for (f->Q_Romaneio.First(); !f->Q_Romaneio.Eof(); f->Q_Romaneio.Next()) {
    f->Q_Romaneio.Edit();
    f->Q_Romaneio.FieldByName("SEL")->SetAsInteger(0);
    f->Q_Romaneio.Post();
  }
  f->Passos().btnTermoCompromissoClick(*f);
  EXPECT_EQ(impressos.size(), 1u);
}

}  // namespace
