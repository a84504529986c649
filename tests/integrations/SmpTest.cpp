// Layout "A": the trip of a load manifest sent as an SMP to the loopback SMP service, searched and
// cancelled; every fault of the service reported, never taken as success.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "erpdb/SeedSmp.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/IntegracaoSMP.h"
#include "integrations/Registro.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "peers/SmpPeer.h"
#include "tests/platform/net/TestPki.h"
#include "tests/integrations/SaidaDeFerramenta.h"

namespace {

using Form = TF_IntegracaoMonitoramentoViagens;
const int kToken = 735102;

std::string Show(const rtl::Variant& v) { return v.IsNull() ? "<null>" : rtl::VarToStr(v); }

peers::SmpPeerOptions Opcoes(bool mensagemSucesso = true) {
  peers::SmpPeerOptions o;
  o.Http.Tls = true;
  o.Http.CertFile = TestPki().serverCertPem;
  o.Http.KeyFile = TestPki().serverKeyPem;
  o.Token = kToken;
  o.MensagemSucesso = mensagemSucesso;
  return o;
}

// The result of an XPath expression over a captured request, by xmllint.
std::string XPath(const std::string& xml, const std::string& expr) {
  return testes::SaidaDeFerramenta("xmllint --xpath \"" + expr + "\"", xml);
}

class Smp : public ::testing::Test {
 protected:
  void SetUp() override { Prepara(Opcoes()); }
  void Prepara(peers::SmpPeerOptions o) {
    if (!peer) erpdb::SeedSmp(fx.Db());
    peer = std::make_unique<peers::SmpPeer>(std::move(o));
    setenv("KORDA_INTEGRACAO_CA", TestPki().caPem.c_str(), 1);
    setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
    setenv("KORDA_SMP_HOST", peer->Host().c_str(), 1);
    fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET TOKEN = '" +
             integracoes::SegredoGuardado(std::to_string(kToken)) + "', SENHA = '" +
             integracoes::SegredoGuardado("senha-da-api") + "' WHERE ID_INTEGRACAO_API = 61"});
  }
  void TearDown() override {
    // The access code never reaches the integration log.
    for (auto& row : fx.Rows("SELECT JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO FROM KORDA_MAT.INTEGRACAO_LOG"))
      for (auto& v : row) EXPECT_EQ(Show(v).find(std::to_string(kToken)), std::string::npos) << Show(v);
  }
  Form& Abre(double romaneio = 1601) {
    forms_.push_back(std::make_unique<Form>(nullptr));
    Form& f = *forms_.back();
    f.vCodigoEmpresa = 6;
    f.vSequencialRomaneio = romaneio;
    ops_.push_back(std::make_unique<integracoes::smp::OperacoesSMP>(f));
    return f;
  }
  integracoes::smp::OperacoesSMP& Ops() { return *ops_.back(); }
  std::string Vinculo() {
    return Show(fx.Scalar("SELECT NVL(STATUS_MONITORAMENTO, '0') || '|' || NVL(ID_INTEGRACAO_APISUL, '-') FROM "
                          "KORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1601"));
  }
  // "identificador|situacao" of each log row.
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    for (auto& r : fx.Rows("SELECT IDENTIFICADOR, SITUACAO FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"))
      out.push_back(Show(r[0]) + "|" + Show(r[1]));
    return out;
  }
  static std::vector<std::string> Linhas(Form& f, ui::TColor cor) {
    std::vector<std::string> out;
    for (const auto& l : f.memoRetorno->Lines())
      if (l.Color == cor) out.push_back(l.Text);
    return out;
  }
  void Vincula(const std::string& smp) {
    peer->DefineStatus(smp, "Em aberto");
    fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '7', ID_INTEGRACAO_APISUL = '" + smp +
             "' WHERE SEQUENCIAL_ROMANEIO = 1601"});
  }

  erpdb::Fixture fx;
  std::unique_ptr<peers::SmpPeer> peer;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<std::unique_ptr<integracoes::smp::OperacoesSMP>> ops_;
};

TEST_F(Smp, SendWritesOnlyTheSetFieldsOfThreeVehiclesDriverAndPointsAndLinksTheAcceptedSmp) {
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  Form& f = Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_EQ(Vinculo(), "7|4711/2024");
  EXPECT_EQ(Linhas(f, ui::clGreen),
            (std::vector<std::string>{"Código: 1 - SMP inserida com sucesso", "SMP Inserido"}));
  EXPECT_EQ(Linhas(f, ui::clBlue), (std::vector<std::string>{"Código: 5 - Rastreador sem posição recente"}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"InsereSMP INCLUSÃO|Integração Concluida"}));

  // One call: the SMP goes (the service's list is read only to settle a lost answer).
  ASSERT_EQ(peer->Requests().size(), 1u);
  const auto pedido = peer->Requests()[0];
  EXPECT_EQ(pedido.Header("SOAPAction"), "\"http://tempuri.org/ISMP/InsereSMP\"");
  EXPECT_NE(pedido.Header("Content-Type").find("charset=utf-8"), std::string::npos);
  const std::string xml = pedido.Body;
  const std::string M = "http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo";
  struct Caso {
    std::string expr, esperado;
  };
  const std::vector<Caso> casos = {
      {"string(//*[local-name()='InsereSMP']/*[1]/self::*[local-name()='token'])", std::to_string(kToken)},
      {"namespace-uri(//*[local-name()='InsereSMP'])", "http://tempuri.org/"},
      {"namespace-uri(//*[local-name()='smp'])", "http://tempuri.org/"},
      // Only the fields the send sets, in the contract's order, in the model namespace.
      {"count(//*[local-name()='smp']/*)", "8"},
      {"count(//*[local-name()='smp']/*[namespace-uri()='" + M + "'])", "8"},
      {"count(//*[local-name()='smp']/*[local-name()='DocumentoControle'])", "0"},
      {"string(//*[local-name()='smp']/*[1]/self::*[local-name()='CNPJEmbarcador'])", "07526557000100"},
      {"string(//*[local-name()='DataInicioViagem'])", "2026-12-17T05:30:15"},
      {"string(//*[local-name()='IdTipoOperacao'])", "14"},
      {"string(//*[local-name()='CNPJTransportadora'])", "18.236.120/0001-58"},
      {"count(//*[local-name()='IdSMP'] | //*[local-name()='NumeroSMP'] | //*[local-name()='Manifesto'])", "0"},
      // Three vehicles: the tractor with classification 1 and its tracker, two trailers without.
      {"count(//*[local-name()='Veiculos']/*[local-name()='VeiculoModeloIntegracao'])", "3"},
      {"count(//*[local-name()='VeiculoModeloIntegracao'][1]/*)", "8"},
      {"string(//*[local-name()='VeiculoModeloIntegracao'][1]/*[local-name()='Placa'])", "QRS1T23"},
      {"string(//*[local-name()='VeiculoModeloIntegracao'][2]/*[local-name()='Placa'])", "TUV4W56"},
      {"string(//*[local-name()='VeiculoModeloIntegracao'][3]/*[local-name()='Placa'])", "XYZ7A89"},
      {"string(//*[local-name()='VeiculoModeloIntegracao'][1]/*[local-name()='IdTipoClassificacao'])", "1"},
      {"string(//*[local-name()='VeiculoModeloIntegracao'][3]/*[local-name()='IdTipoClassificacao'])", "2"},
      {"count(//*[local-name()='Rastreadores'])", "1"},
      {"string(//*[local-name()='RastreadorModeloIntegracao']/*[local-name()='Numero'])", "880012345"},
      {"string(//*[local-name()='RastreadorModeloIntegracao']/*[local-name()='IdTipoComunicacao'])", "3"},
      {"string(//*[local-name()='MotoristaModeloIntegracao']/*[local-name()='NumeroDocumento'])", "39053344705"},
      // The origin point: the company, type 1, no cargo; the destinations by loading order, highest first.
      {"count(//*[local-name()='SMPPontoModeloIntegracao'])", "3"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][1]/*[local-name()='IdTipoPontoSMP'])", "1"},
      {"count(//*[local-name()='SMPPontoModeloIntegracao'][1]/*[local-name()='Cargas'])", "0"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][2]/*[local-name()='Identificador'])",
       "9602 - Supermercado Planalto Ltda"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][2]/*[local-name()='IdTipoPontoSMP'])", "2"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][2]//*[local-name()='ValorCarga'])", "8500.25"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][3]//*[local-name()='ValorCarga'])", "1234.5"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][3]/*[local-name()='Apelido'])", "ACOUGUE CONCEICAO LTDA"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][3]/*[local-name()='Endereco'])",
       "RUA BARAO DO RIO BRANCO,120,120"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][3]/*[local-name()='CEP'])", "74010010"},
      {"string(//*[local-name()='SMPPontoModeloIntegracao'][3]//*[local-name()='Projeto'])", "DEMAIS PERCURSOS"},
  };
  for (const auto& c : casos) EXPECT_EQ(XPath(xml, c.expr), c.esperado) << c.expr;

  // A further send is refused here: no second SMP for the manifest.
  Form& g = Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_EQ(Linhas(g, ui::clGreen), (std::vector<std::string>{"Romaneio já possui SMP"}));
  EXPECT_EQ(peer->Requests().size(), 1u);
  EXPECT_EQ(peer->Smps().size(), 1u);
}

// An SMP accepted without a success message: the send is told as done ("SMP Inserido", the form's
// flag, the 200 row), but the manifest is linked only by a confirmed SMP, so it stays unlinked. (The
// test that stood here, "...IsStillLinked", asserted the link the code made.)
TEST_F(Smp, AnAcceptedSmpWithoutSuccessMessagesIsToldInsertedAndLeavesTheManifestUnlinked) {
  Prepara(Opcoes(false));
  Form& f = Abre();
  f.FormShow(nullptr);
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_TRUE(Linhas(f, ui::clRed).empty()) << f.memoRetorno->PlainText();
  EXPECT_EQ(Linhas(f, ui::clGreen), (std::vector<std::string>{"SMP Inserido"}));
  EXPECT_EQ(Linhas(f, ui::clBlue), (std::vector<std::string>{"Código: 5 - Rastreador sem posição recente"}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"InsereSMP INCLUSÃO|Integração Concluida"}));
  EXPECT_EQ(Vinculo(), "0|-");
  EXPECT_EQ(peer->Smps().size(), 1u);
}

TEST_F(Smp, AnAcceptedAnswerWithoutTheSmpNumberIsAFailureAndLinksNothing) {
  auto o = Opcoes();
  o.SemNumero = true;
  Prepara(o);
  Form& f = Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_FALSE(f.vViagemFaturada);
  EXPECT_EQ(Linhas(f, ui::clRed),
            (std::vector<std::string>{"Erro: Resposta do serviço SMP sem o número ou o ano da SMP aceita."}));
  EXPECT_EQ(Vinculo(), "0|-");
  EXPECT_EQ(Log(), (std::vector<std::string>{"InsereSMP INCLUSÃO|Integração Pendente (Servidor)"}));
}

TEST_F(Smp, RefusalsAreLoggedLineByLineAndNothingIsLinked) {
  peer->RecusaInsercao({{12, "Placa TUV4W56 sem cadastro"}, {31, "Motorista bloqueado"}});
  Form& f = Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_FALSE(f.vViagemFaturada);
  EXPECT_EQ(Linhas(f, ui::clRed), (std::vector<std::string>{"Código: 12 - Mensagem: Placa TUV4W56 sem cadastro",
                                                            "Código: 31 - Mensagem: Motorista bloqueado"}));
  EXPECT_EQ(Vinculo(), "0|-");
  EXPECT_EQ(Log(), (std::vector<std::string>{"InsereSMP INCLUSÃO|Integração Pendente (Cliente)"}));
}

TEST_F(Smp, AWrongTokenIsARefusal) {
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET TOKEN = '" + integracoes::SegredoGuardado("1") +
           "' WHERE ID_INTEGRACAO_API = 61"});
  Form& f = Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_FALSE(f.vViagemFaturada);
  EXPECT_EQ(Linhas(f, ui::clRed), (std::vector<std::string>{"Código: 401 - Mensagem: Token de integração inválido"}));
  EXPECT_EQ(Vinculo(), "0|-");
}

TEST_F(Smp, EveryFaultOfTheServiceIsReportedAndNeverTakenAsSuccess) {
  struct Caso {
    peers::FalhaSmp falha;
    int status;
    const char* trecho;
  };
  const std::vector<Caso> casos = {
      {peers::FalhaSmp::Erro5xx, 0, "503"},
      {peers::FalhaSmp::Malformado, 0, "Resposta SOAP inválida"},
      {peers::FalhaSmp::Fault, 0, "Erro interno do serviço SMP"},
      {peers::FalhaSmp::Recusa, 403, "403"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.trecho);
    peer->Falhar(c.falha, c.status);
    Form& f = Abre();
    EXPECT_THROW(Ops().btnApisulEnviaClick(), rtl::EAbort);
    EXPECT_FALSE(f.vViagemFaturada);
    const auto vermelhas = Linhas(f, ui::clRed);
    ASSERT_EQ(vermelhas.size(), 1u);
    EXPECT_EQ(vermelhas[0].rfind("Erro: ", 0), 0u) << vermelhas[0];
    EXPECT_NE(vermelhas[0].find(c.trecho), std::string::npos) << vermelhas[0];
    EXPECT_EQ(Vinculo(), "0|-");
    EXPECT_EQ(Log().back(), "InsereSMP INCLUSÃO|Integração Pendente (Servidor)");
  }
  // A late answer is still an answer.
  peer->Falhar(peers::FalhaSmp::Atraso, 0, 300);
  Form& f = Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_TRUE(f.vViagemFaturada);
}

// The service opened the SMP but its answer was lost: the send finds it in the service's list by
// what it sent and links it, whatever year the service numbers it in (here one older than ours);
// a cancelled SMP of the same trip is not taken, and nothing is listed before a send.
TEST_F(Smp, AnSmpWhoseAnswerWasLostIsSettledByTheServicesList) {
  peer->Falhar(peers::FalhaSmp::DerrubaDepois);  // the SMP is opened, its answer dropped
  Form& f = Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_EQ(Vinculo(), "7|4711/2024");
  EXPECT_EQ(peer->Smps().size(), 1u);
  EXPECT_EQ(Linhas(f, ui::clGreen).at(0), "SMP 4711/2024 aberta no serviço para o romaneio 1601 (resposta perdida): vinculada");
  EXPECT_EQ(peer->Requests().at(1).Header("SOAPAction"), "\"http://tempuri.org/ISMP/BuscaListaSMP\"");
  EXPECT_EQ(Log().back(), "InsereSMP INCLUSÃO|Integração Concluida");

  // Cancelled at the service and unlinked: the next send opens a new SMP, with one call.
  peer->DefineStatus("4711/2024", "Cancelada");
  fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '0', ID_INTEGRACAO_APISUL = NULL "
           "WHERE SEQUENCIAL_ROMANEIO = 1601"});
  const size_t chamadas = peer->Requests().size();
  Abre();
  Ops().btnApisulEnviaClick();
  EXPECT_EQ(Vinculo(), "7|4712/2024");
  EXPECT_EQ(peer->Smps().size(), 2u);
  EXPECT_EQ(peer->Requests().size(), chamadas + 1);

  // Lost again, and the list cannot be read either: a failure, nothing linked.
  fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '0', ID_INTEGRACAO_APISUL = NULL "
           "WHERE SEQUENCIAL_ROMANEIO = 1601"});
  peer->DefineStatus("4712/2024", "Cancelada");
  peer->Falhar(peers::FalhaSmp::DerrubaDepois);
  peer->Falhar(peers::FalhaSmp::Erro5xx);
  Form& h = Abre();
  EXPECT_THROW(Ops().btnApisulEnviaClick(), rtl::EAbort);
  EXPECT_FALSE(h.vViagemFaturada);
  EXPECT_EQ(Vinculo(), "0|-");
  EXPECT_EQ(Log().back().rfind("InsereSMP INCLUSÃO|Integração Pendente (Servidor)", 0), 0u) << Log().back();
}

// A service that numbers its SMPs in a year far from ours (here 1998): the SMP whose answer was lost
// is found in that year and linked, and the re-send opens no second one.
TEST_F(Smp, AnSmpWhoseAnswerWasLostIsSettledWhateverYearTheServiceNumbersItIn) {
  auto o = Opcoes();
  o.Ano = 1998;
  Prepara(o);
  peer->Falhar(peers::FalhaSmp::DerrubaDepois);
  Form& f = Abre();
  f.FormShow(nullptr);
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_TRUE(Linhas(f, ui::clRed).empty()) << f.memoRetorno->PlainText();
  EXPECT_EQ(Vinculo(), "7|4711/1998");
  EXPECT_EQ(Log().back(), "InsereSMP INCLUSÃO|Integração Concluida");

  Form& g = Abre();
  g.FormShow(nullptr);
  g.btn_EnviaClick(nullptr);
  EXPECT_EQ(Linhas(g, ui::clGreen), (std::vector<std::string>{"Romaneio já possui SMP"}));
  EXPECT_EQ(peer->Smps(), (std::map<std::string, std::string>{{"4711/1998", "Em aberto"}}));
  // The link is the service's own: the search finds the SMP by it.
  g.btnCorrigeClick(nullptr);
  EXPECT_EQ(Linhas(g, ui::clGreen).back(), "Em aberto");
  EXPECT_EQ(Vinculo(), "7|4711/1998");
}

TEST_F(Smp, SearchUnlinksOnlyTheExactClosingStatuses) {
  struct Caso {
    const char* status;
    std::string vinculo;
  };
  const std::vector<Caso> casos = {
      {"Em aberto", "7|4711/2024"},
      {"cancelada", "7|4711/2024"},
      {"Cancelada", "0|-"},
      {"Não aprovada", "0|-"},
      {"Recusada", "0|-"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.status);
    Vincula("4711/2024");
    peer->DefineStatus("4711/2024", c.status);
    Form& f = Abre();
    Ops().btnApisulBuscaClick();
    EXPECT_EQ(Linhas(f, ui::clGreen).at(0), c.status);
    EXPECT_EQ(Vinculo(), c.vinculo);
    EXPECT_EQ(Log().back(), "BuscaSMP INCLUSÃO|Integração Concluida");
    const auto pedido = peer->Requests().back();
    EXPECT_EQ(pedido.Header("SOAPAction"), "\"http://tempuri.org/ISMP/BuscaSMP\"");
    EXPECT_EQ(XPath(pedido.Body, "count(//*[local-name()='buscaSMPModeloIntegracao']/*)"), "2");
  }
}

TEST_F(Smp, CancelUnlinksWhenTheServiceCancelsAndLeavesTheLinkOtherwise) {
  Vincula("4711/2024");
  peer->NaoCancela();
  Abre();
  Ops().btnApisulCancelaClick();
  EXPECT_EQ(Vinculo(), "7|4711/2024");
  EXPECT_TRUE(Log().empty());

  Form& f = Abre();
  Ops().btnApisulCancelaClick();
  EXPECT_EQ(Vinculo(), "0|-");
  EXPECT_EQ(Linhas(f, ui::clGreen), (std::vector<std::string>{"Cancelamento SMP Concluído"}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"CancelamentoSMP INCLUSÃO|Integração Concluida"}));
  EXPECT_EQ(peer->Smps().at("4711/2024"), "Cancelada");
  EXPECT_EQ(peer->Requests().back().Header("SOAPAction"), "\"http://tempuri.org/ISMP/CancelaSMP\"");

  // A failed call: a red line, a 400 row and a silent abort.
  Vincula("4712/2024");
  peer->Falhar(peers::FalhaSmp::Erro5xx);
  Form& g = Abre();
  EXPECT_THROW(Ops().btnApisulCancelaClick(), rtl::EAbort);
  EXPECT_EQ(Linhas(g, ui::clRed).size(), 1u);
  EXPECT_EQ(Vinculo(), "7|4712/2024");
}

TEST_F(Smp, TheFormRunsLayoutAAfterItsRegistryCheckWithoutAnyTokenRequest) {
  Form& f = Abre();
  f.FormShow(nullptr);
  EXPECT_EQ(f.vIdApi, 61);
  EXPECT_EQ(f.Caption, "Integração Monioramento de Viagem - ApisulLog");
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_EQ(f.memoRetorno->Lines().at(0).Text, "Executando Autenticação");
  EXPECT_EQ(Vinculo(), "7|4711/2024");
  peer->DefineStatus("4711/2024", "Recusada");
  f.btnCorrigeClick(nullptr);
  EXPECT_EQ(Vinculo(), "0|-");
  EXPECT_EQ(peer->Requests().size(), 2u);

  // Without the API's login the registry check stops the send before any call.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET SENHA = NULL WHERE ID_INTEGRACAO_API = 61"});
  Form& g = Abre();
  g.FormShow(nullptr);
  g.btn_EnviaClick(nullptr);
  EXPECT_FALSE(g.vViagemFaturada);
  EXPECT_EQ(Linhas(g, ui::clRed).at(0), "Atenção, recurso login não parametrizado no Console de Integração");
  EXPECT_EQ(peer->Requests().size(), 2u);
}

TEST_F(Smp, AnUnlinkedManifestIsNeitherSearchedNorCancelled) {
  for (int i = 0; i < 2; ++i) {
    Form& f = Abre();
    i == 0 ? Ops().btnApisulBuscaClick() : Ops().btnApisulCancelaClick();
    EXPECT_EQ(Linhas(f, ui::clBlue), (std::vector<std::string>{"Romaneio não possui SMP, necessita ser enviado"}));
  }
  EXPECT_TRUE(peer->Requests().empty());
  EXPECT_TRUE(Log().empty());
}

}  // namespace
