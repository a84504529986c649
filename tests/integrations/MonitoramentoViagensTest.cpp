// The trip-monitoring form against the loopback Pathfind and Trafegus platforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "erpdb/Schema.h"
#include "erpdb/SeedViagens.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/Registro.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "peers/PlataformaViagemPeer.h"
#include "tests/platform/net/TestPki.h"

namespace {

using peers::FalhaPlataforma;
using peers::PlataformaViagemPeer;
using peers::TipoFalha;
using Form = TF_IntegracaoMonitoramentoViagens;

const char* const kSenhaPathfind = "uuid-Pf-5e6f7a8b";
const char* const kSenhaTrafegus = "tr@fegus-9c8d7e";

std::string Show(const rtl::Variant& v) { return v.IsNull() ? "<null>" : rtl::VarToStr(v); }

peers::PlataformaViagemOptions Opcoes(const std::string& usuario, const std::string& senha) {
  peers::PlataformaViagemOptions o;
  o.Http.Tls = true;
  o.Http.CertFile = TestPki().serverCertPem;
  o.Http.KeyFile = TestPki().serverKeyPem;
  o.Usuario = usuario;
  o.Senha = senha;
  o.Dominio = "FRIGO-ROTA";
  o.Aplicacao = "217";
  return o;
}

ui::TRichLine Ultima(Form& f) {
  return f.memoRetorno->Lines().empty() ? ui::TRichLine{} : f.memoRetorno->Lines().back();
}

std::vector<std::string> Vermelhas(Form& f) {
  std::vector<std::string> out;
  for (const auto& l : f.memoRetorno->Lines())
    if (l.Color == ui::clRed) out.push_back(l.Text);
  return out;
}

// A database with the demo rows of trip monitoring whose API `api` points at a platform.
void Prepara(erpdb::Fixture& fx, int api, const std::string& base, const std::string& senha) {
  setenv("KORDA_INTEGRACAO_CA", TestPki().caPem.c_str(), 1);
  setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET URL = '" + base + "', SENHA = '" + integracoes::SegredoGuardado(senha) +
           "' WHERE ID_INTEGRACAO_API = " + std::to_string(api)});
}

// No password or token in the clear: log rows, the registry, the forms' logs.
void SemSegredos(erpdb::Fixture& fx, const std::vector<std::unique_ptr<Form>>& forms,
                 const std::vector<std::string>& segredos) {
  std::vector<std::string> textos;
  for (auto& row : fx.Rows("SELECT * FROM KORDA_MAT.INTEGRACAO_LOG"))
    for (auto& v : row) textos.push_back(Show(v));
  for (auto& row : fx.Rows("SELECT SENHA, TOKEN FROM KORDA_MAT.INTEGRACAO_API"))
    for (auto& v : row) textos.push_back(Show(v));
  for (auto& f : forms) textos.push_back(f->memoRetorno->PlainText());
  for (const auto& t : textos)
    for (const auto& s : segredos) EXPECT_EQ(t.find(s), std::string::npos) << s << " em " << t;
}

class Viagens : public ::testing::Test {
 protected:
  void SetUp() override {
    erpdb::SeedViagens(fx.Db());
    Prepara(fx, 31, pathfind.Base(), kSenhaPathfind);
    Prepara(fx, 41, trafegus.Base(), kSenhaTrafegus);
  }
  void TearDown() override {
    Form::RegistraLogGerenciador(nullptr);
    std::vector<std::string> segredos = {kSenhaPathfind, kSenhaTrafegus};
    for (int i = 1; i <= pathfind.TokensEmitidos(); ++i) segredos.push_back("pf-token-" + std::to_string(i) + "-ç");
    SemSegredos(fx, forms_, segredos);
  }

  // The manifest's vehicle, driver and carrier already registered at Trafegus.
  void JaConhecidos() {
    trafegus.Cadastra("veiculo", "GHI7J89", 55);
    trafegus.Cadastra("motorista", "11144477735", 40);
    trafegus.Cadastra("transportador", "33000167000101", 60);
  }
  Form& Abre(int empresa, double romaneio) {
    forms_.push_back(std::make_unique<Form>(nullptr));
    Form& f = *forms_.back();
    f.vCodigoEmpresa = empresa;
    f.vSequencialRomaneio = romaneio;
    f.FormShow(nullptr);
    return f;
  }
  std::string Estado(int romaneio) {
    return Show(fx.Scalar("SELECT NVL(STATUS_MONITORAMENTO, '0') FROM KORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = " +
                          std::to_string(romaneio)));
  }
  // The platform's one trip linked to manifest 1101 and activated, its insertion and activation
  // logged as concluded.
  void ViagemVinculada(const PlataformaViagemPeer& plataforma) {
    ASSERT_EQ(plataforma.Viagens().size(), 1u);
    const auto [id, viagem] = *plataforma.Viagens().begin();
    EXPECT_EQ(viagem.Status, 1);
    EXPECT_EQ(Estado(1101), "2");
    EXPECT_EQ(Show(fx.Scalar("SELECT ID_VIAGEM_TRAFEGUS FROM KORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1101")),
              std::to_string(id));
    const auto log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"InserirViagem Romaneio: 1101 INCLUSÃO|Integração Concluida|Sucesso",
                                        "Efetivando viagem INCLUSÃO|Integração Concluida|Sucesso"}));
  }
  // "identificador|situacao|mensagem" of each log row, in order.
  std::vector<std::string> Log() {
    std::vector<std::string> out;
    for (auto& r : fx.Rows("SELECT IDENTIFICADOR, SITUACAO, MENSAGEM_RETORNO FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY "
                           "ID_INTEGRACAO_LOG"))
      out.push_back(Show(r[0]) + "|" + Show(r[1]) + "|" + Show(r[2]));
    return out;
  }

  erpdb::Fixture fx{"Data_Base", false};
  PlataformaViagemPeer pathfind{PlataformaViagemPeer::Layout::Pathfind, Opcoes("erp.rota", kSenhaPathfind)};
  PlataformaViagemPeer trafegus{PlataformaViagemPeer::Layout::Trafegus, Opcoes("erp.trilha", kSenhaTrafegus)};
  std::vector<std::unique_ptr<Form>> forms_;
};

TEST_F(Viagens, TrafegusSendRegistersWhatItLacksThenInsertsAndActivatesTheTrip) {
  trafegus.Cadastra("motorista", "11144477735", 40);  // the driver is known: searched, not sent
  // The invoice to the RJ customer travels under two authorised CT-e; a cancelled one stays out.
  fx.Exec({"UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = 94011 WHERE SEQUENCIAL_NOTA_SAIDA = 9411",
           "INSERT INTO KORDA_FIS.CTE (ID_CTE, SEQUENCIAL_NOTA_SAIDA, SITUACAO, NUMERO_DOCUMENTO, "
           "VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (1, 9411, 'A', 8801, 350.4)",
           "INSERT INTO KORDA_FIS.CTE (ID_CTE, SEQUENCIAL_NOTA_SAIDA, SITUACAO, NUMERO_DOCUMENTO, "
           "VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (2, 9411, 'A', 8802, 10)",
           "INSERT INTO KORDA_FIS.CTE (ID_CTE, SEQUENCIAL_NOTA_SAIDA, SITUACAO, NUMERO_DOCUMENTO, "
           "VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (3, 9411, 'C', 8803, 10)"});
  Form& f = Abre(4, 1101);
  EXPECT_EQ(f.Caption, "Integração Monioramento de Viagem - Trafegus");
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  EXPECT_EQ(Ultima(f).Text, "Viagem Efetivada com sucesso!");
  EXPECT_EQ(Estado(1101), "2");

  auto viagens = trafegus.Viagens();
  ASSERT_EQ(viagens.size(), 1u);
  const auto& [id, viagem] = *viagens.begin();
  EXPECT_EQ(viagem.Status, 1);
  EXPECT_EQ(Show(fx.Scalar("SELECT ID_VIAGEM_TRAFEGUS FROM KORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1101")),
            std::to_string(id));
  EXPECT_EQ(Show(fx.Scalar("SELECT ID_INTEGRACAO_TRAFEGUS FROM KORDA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 52")),
            std::to_string(trafegus.Cadastros("veiculo").at("GHI7J89")));
  EXPECT_EQ(Show(fx.Scalar("SELECT ID_MOTORISTA_TRAFEGUS FROM KORDA_RH.FUNCIONARIO WHERE ID_ENTIDADE = 8102")), "40");
  EXPECT_EQ(trafegus.Cadastros("motorista").size(), 1u);
  EXPECT_TRUE(trafegus.Cadastros("ajudante").empty());  // no assistant on the manifest: never searched

  const auto corpo = nlohmann::ordered_json::parse(viagem.Corpo)["viagem"][0];  // members in their order
  EXPECT_EQ(corpo["viag_codigo_externo"], "1101");
  EXPECT_EQ(corpo["viag_ttra_codigo"], "2");  // an invoice to another state
  EXPECT_EQ(corpo["viag_pgpg_codigo"], "1550");
  EXPECT_EQ(corpo["viag_valor_carga"], "1234.5");
  EXPECT_EQ(corpo["veiculos"][0]["placa"], "GHI7J89");
  EXPECT_EQ(corpo["motoristas"][0]["cpf_moto"], "11144477735");
  EXPECT_EQ(corpo["coordenadas"], "nf~hCdz{xH");
  EXPECT_EQ(corpo["origem"]["cida_descricao_ibge"], "Presidente Prudente");
  ASSERT_EQ(corpo["locais"].size(), 2u);
  EXPECT_EQ(corpo["locais"][0]["vloc_descricao"], "ACOUGUE E CASA DE CARNES SAO J");  // loading order 1 first
  EXPECT_EQ(corpo["locais"][0]["logradouro"], "Rua Tenente Nicolau Maffei,88");
  EXPECT_EQ(corpo["locais"][0]["cep"], "19010040");
  EXPECT_EQ(corpo["locais"][1]["vloc_descricao"], "Supermercado Ipê");
  EXPECT_FALSE(corpo["locais"][0].contains("conhecimentos"));
  EXPECT_FALSE(corpo["destino"].contains("conhecimentos"));
  const auto& ctes = corpo["locais"][1]["conhecimentos"];
  ASSERT_EQ(ctes.size(), 2u);
  EXPECT_EQ(ctes[0].dump(), R"({"vlco_numero":"8801","vlco_valor":"350.4","notas_fiscais":[{"vnfi_numero":"411",)"
                            R"("vnfi_pedido":"94011","vnfi_valor":"1000.25"}]})");
  EXPECT_EQ(corpo["destino"]["logradouro"], "Rua Tenente Nicolau Maffei");
  EXPECT_EQ(corpo["destino"]["cida_descricao_ibge"], "3541406");
  for (const auto& r : trafegus.Requests()) EXPECT_EQ(r.Header("X-App-Trafegus"), "217");

  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "EnviarVeiculo Placa: GHI7J89 INCLUSÃO|Integração Concluida|Sucesso",
                       "BuscarMotorista Romaneio: 1101 CONSULTA|Integração Concluida|Sucesso",
                       "EnviarTransportador Romaneio: 1101 INCLUSÃO|Integração Concluida|Sucesso",
                       "InserirViagem Romaneio: 1101 INCLUSÃO|Integração Concluida|Sucesso",
                       "Efetivando viagem INCLUSÃO|Integração Concluida|Sucesso",
                   }));

  // Sent already: a new send stops; a resolve has nothing to do; the cancel closes the trip.
  Form& g = Abre(4, 1101);
  g.btn_EnviaClick(nullptr);
  EXPECT_EQ(Vermelhas(g), std::vector<std::string>{"Atenção Viagem Enviada!"});
  auto driver = ui::ScriptedUiDriver::FromText("answer Não\n");
  auto anterior = ui::Application()->SetDriver(driver);
  g.btnCancelaClick(nullptr);
  EXPECT_EQ(Estado(1101), "2");
  ui::Application()->SetDriver(ui::ScriptedUiDriver::FromText("answer Sim\n"));
  g.btnCancelaClick(nullptr);
  ui::Application()->SetDriver(anterior);
  EXPECT_EQ(Estado(1101), "3");
  EXPECT_EQ(trafegus.Viagens().begin()->second.Status, 2);
  EXPECT_EQ(Ultima(g).Text, "Viagem Cancelada com sucesso!");
}

TEST_F(Viagens, TrafegusKnownItemsAreOnlySearchedAndAFailedActivationIsResolvedLater) {
  JaConhecidos();
  trafegus.Falhar({"PUT", "/ws/viagem/", TipoFalha::Erro5xx});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  // The trip was inserted but not activated: the platform holds it, so the send counts as taken over.
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_EQ(Estado(1101), "1");
  EXPECT_EQ(trafegus.Cadastros("veiculo").size(), 1u);
  EXPECT_EQ(Show(fx.Scalar("SELECT ID_INTEGRACAO_TRAFEGUS FROM KORDA_FRO.EQUIPAMENTO WHERE CODIGO_EQUIPAMENTO = 52")),
            "55");
  EXPECT_EQ(Ultima(f).Color, ui::clRed);
  EXPECT_EQ(Log().back(), "Efetivando viagem INCLUSÃO|Integração Pendente (Servidor)|Falha");

  Form& g = Abre(4, 1101);
  g.btn_EnviaClick(nullptr);
  EXPECT_EQ(Vermelhas(g), std::vector<std::string>{"Atenção Viagem Agendada, utilize a opção resolve!"});
  g.btnCorrigeClick(nullptr);
  EXPECT_EQ(Estado(1101), "2");
  EXPECT_EQ(trafegus.Viagens().size(), 1u);
}

// Only 201 activates or cancels: an answer of 200 is shown in red and leaves the state; the
// activation's row keeps the status it was answered with, the cancel writes none.
TEST_F(Viagens, TrafegusActivationAndCancelAnsweredWithoutCreatedLeaveTheState) {
  JaConhecidos();
  trafegus.Falhar({"PUT", "/ws/viagem/", TipoFalha::Recusa, 200});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_EQ(Estado(1101), "1");
  EXPECT_EQ(Ultima(f).Text, R"({"error":["Recusado pelo teste"]})");
  EXPECT_EQ(Ultima(f).Color, ui::clRed);
  EXPECT_EQ(Log().back(), "Efetivando viagem INCLUSÃO|Integração Concluida|Falha");
  EXPECT_EQ(trafegus.Viagens().begin()->second.Status, 0);

  const size_t linhas = Log().size();
  trafegus.Falhar({"PUT", "/ws/viagem/", TipoFalha::Recusa, 200});
  Form& g = Abre(4, 1101);
  auto anterior = ui::Application()->SetDriver(ui::ScriptedUiDriver::FromText("answer Sim\n"));
  g.btnCancelaClick(nullptr);
  ui::Application()->SetDriver(anterior);
  EXPECT_EQ(Estado(1101), "1");
  EXPECT_EQ(Ultima(g).Color, ui::clRed);
  EXPECT_EQ(Log().size(), linhas);
  EXPECT_EQ(trafegus.Viagens().begin()->second.Status, 0);
}

// Each fault of the trip insertion: a red line, a failure row, the state and ids unchanged.
TEST_F(Viagens, TrafegusInsertionFaultsLeaveTheManifestAsItWas) {
  JaConhecidos();
  struct Caso {
    const char* nome;
    FalhaPlataforma falha;
    const char* linha;     // the handler's closing red line
    const char* situacao;  // of the failure row
  } casos[] = {
      {"5xx", {"POST", "/ws/viagem", TipoFalha::Erro5xx}, "Falha de Comunicação", "Integração Pendente (Servidor)"},
      // The malformed answer came with 200: the failure row keeps that status (it was logged as 999,
      // "(Falha)", a status that says no exchange took place).
      {"malformado", {"POST", "/ws/viagem", TipoFalha::Malformado}, nullptr, "Integração Concluida"},
      {"recusa 401",
       {"POST", "/ws/viagem", TipoFalha::Recusa, 401},
       "Acesso não Autorizado, verifique as Credenciais no Cadastro de API",
       "Integração Pendente (Cliente)"},
      {"recusa 422", {"POST", "/ws/viagem", TipoFalha::Recusa, 422}, "Falha de Comunicação", "ERRO DESCONHECIDO"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    trafegus.Falhar(c.falha);
    Form& f = Abre(4, 1101);
    f.btn_EnviaClick(nullptr);
    EXPECT_FALSE(f.vViagemFaturada);
    EXPECT_EQ(Ultima(f).Color, ui::clRed);
    if (c.linha) {
      EXPECT_EQ(Ultima(f).Text, c.linha);
    }
    EXPECT_EQ(Log().back(), std::string("InserirViagem Romaneio: 1101 INCLUSÃO|") + c.situacao + "|Falha");
    EXPECT_EQ(Estado(1101), "0");
    EXPECT_EQ(Show(fx.Scalar("SELECT ID_VIAGEM_TRAFEGUS FROM KORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1101")),
              "<null>");
    EXPECT_TRUE(trafegus.Viagens().empty());
  }
  // A late answer is still taken.
  trafegus.Falhar({"POST", "/ws/viagem", TipoFalha::Atraso, 0, 300});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_EQ(Estado(1101), "2");
}

// The platform keeps a trip whose answer was lost and refuses a second one of the manifest: the trip
// found under the manifest's external code is linked and activated, never inserted twice.
TEST_F(Viagens, TrafegusLostInsertionAnswerIsSettledByTheTripsExternalCode) {
  JaConhecidos();
  trafegus.Falhar({"POST", "/ws/viagem", TipoFalha::DerrubaDepois});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  ViagemVinculada(trafegus);
}

// The platform refuses a second trip of the manifest, with a 200 without the code or with a client
// error: any refusal is looked up, and the trip it holds is linked, never inserted twice.
TEST_F(Viagens, TrafegusTripLeftAtThePlatformByAnEarlierSendIsLinkedWhenItsInsertionIsRefused) {
  JaConhecidos();
  // The answer is lost and so is the look-up's: the manifest stays at 0 with the trip at the platform.
  trafegus.Falhar({"POST", "/ws/viagem", TipoFalha::DerrubaDepois});
  trafegus.Falhar({"GET", "/ws/viagem/externo/", TipoFalha::Erro5xx});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  EXPECT_FALSE(f.vViagemFaturada);
  EXPECT_EQ(Ultima(f).Color, ui::clRed);
  EXPECT_EQ(Estado(1101), "0");
  EXPECT_EQ(Log().back(), "InserirViagem Romaneio: 1101 INCLUSÃO|ERRO DESCONHECIDO|Falha");
  ASSERT_EQ(trafegus.Viagens().size(), 1u);
  for (int status : {200, 400, 409, 422}) {
    SCOPED_TRACE(status);
    trafegus.StatusViagemDuplicada(status);
    fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL, ID_VIAGEM_TRAFEGUS = NULL WHERE "
             "SEQUENCIAL_ROMANEIO = 1101"});
    // The re-send is refused ("Viagem já cadastrada..."), and the trip it names is linked and activated.
    Form& g = Abre(4, 1101);
    g.btn_EnviaClick(nullptr);
    EXPECT_TRUE(g.vViagemFaturada);
    EXPECT_TRUE(Vermelhas(g).empty()) << g.memoRetorno->PlainText();
    ViagemVinculada(trafegus);
  }
}

// A registry without the look-up (a database of an earlier version): the lost insertion cannot be
// settled, and the red lines say which resource is missing. The database's update brings the look-up,
// once, and the re-send then links the trip the platform kept.
TEST_F(Viagens, TrafegusLookUpMissingFromTheRegistryIsToldAndTheUpdateBringsIt) {
  JaConhecidos();
  fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = 'BuscarViagem'"});
  trafegus.Falhar({"POST", "/ws/viagem", TipoFalha::DerrubaDepois});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  EXPECT_FALSE(f.vViagemFaturada);
  const auto vermelhas = Vermelhas(f);
  ASSERT_FALSE(vermelhas.empty());
  EXPECT_EQ(vermelhas.front(),
            "Atenção, recurso BuscarViagem não parametrizado na API 41, verifique no console de Integração.");
  EXPECT_EQ(Estado(1101), "0");
  EXPECT_EQ(Log().back(), "InserirViagem Romaneio: 1101 INCLUSÃO|ERRO DESCONHECIDO|Falha");
  for (const auto& r : trafegus.Requests()) EXPECT_EQ(r.Path.rfind("/ws/viagem/externo/", 0), std::string::npos);

  erpdb::ApplyUpdates(fx.Db());
  erpdb::ApplyUpdates(fx.Db());
  EXPECT_EQ(Show(fx.Scalar("SELECT COUNT(*) || '|' || MAX(STORED_PROCEDURE) FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE "
                           "ID_INTEGRACAO_API = 41 AND UPPER(NOME_RECURSO) = 'BUSCARVIAGEM'")),
            "1|viagem/externo/");
  Form& g = Abre(4, 1101);
  g.btn_EnviaClick(nullptr);
  EXPECT_TRUE(g.vViagemFaturada);
  EXPECT_TRUE(Vermelhas(g).empty()) << g.memoRetorno->PlainText();
  ViagemVinculada(trafegus);
}

// The delivery place of an order, not its buyer's address, is where the trip goes; the remittance
// customer stands for the buyer; a place whose city code cannot be found is not sent.
TEST_F(Viagens, TrafegusTripGoesToTheOrdersDeliveryPlace) {
  JaConhecidos();
  fx.Exec({"INSERT INTO KORDA_FIN.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_MUNICIPIO_IBGE) VALUES (3543402, "
           "'Ribeirão Preto', 'SP', 3543402)",
           "INSERT INTO KORDA_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('14015-000', 3543402)",
           "INSERT INTO KORDA_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, "
           "CEP, CIDADE, UF, LATITUDE, LONGITUDE) VALUES (77, 9402, 'Avenida Independência', '1500', 'Jardim Sumaré', "
           "'14015-000', 'Ribeirão Preto', 'SP', '-21.1920001', '-47.8100002')",
           "UPDATE KORDA_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = 77 WHERE SEQUENCIAL_PEDIDO = 94012",
           "UPDATE KORDA_VEN.PEDIDO SET CODIGO_CLIENTE_REMESSA = 9302 WHERE SEQUENCIAL_PEDIDO = 94011"});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  ASSERT_EQ(trafegus.Viagens().size(), 1u);
  const auto corpo = nlohmann::ordered_json::parse(trafegus.Viagens().begin()->second.Corpo)["viagem"][0];
  ASSERT_EQ(corpo["locais"].size(), 2u);
  const auto& local = corpo["locais"][0];
  EXPECT_EQ(local["vloc_descricao"], "ACOUGUE E CASA DE CARNES SAO J");  // the customer's trade name
  EXPECT_EQ(local["logradouro"], "Avenida Independência,1500");
  EXPECT_EQ(local["numero"], "1500");
  EXPECT_EQ(local["bairro"], "Jardim Sumaré");
  EXPECT_EQ(local["cep"], "14015000");
  EXPECT_EQ(local["cida_descricao_ibge"], "3543402");
  EXPECT_EQ(local["sigla_estado"], "SP");
  EXPECT_EQ(local["refe_latitude"], "-21.192000");
  EXPECT_EQ(local["refe_longitude"], "-47.810000");
  EXPECT_EQ(corpo["destino"]["logradouro"], "Avenida Independência");
  EXPECT_EQ(corpo["destino"]["cida_descricao_ibge"], "3543402");
  EXPECT_EQ(corpo["destino"]["cep"], "14015000");
  // The remittance customer, not the buyer (Supermercado Ipê, RJ).
  EXPECT_EQ(corpo["locais"][1]["vloc_descricao"], "Mercado Conceição");
  EXPECT_EQ(corpo["locais"][1]["sigla_estado"], "MS");
  EXPECT_EQ(corpo["locais"][1]["cida_descricao_ibge"], "5002704");

  // A place of an unknown postal code and city: refused before anything is sent.
  fx.Exec({"UPDATE KORDA_FIN.LOCAL_ENTREGA SET CEP = '99999-999', CIDADE = 'Lugar Nenhum' "
           "WHERE SEQUENCIAL_LOCAL_ENTREGA = 77",
           "UPDATE KORDA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL, ID_VIAGEM_TRAFEGUS = NULL "
           "WHERE SEQUENCIAL_ROMANEIO = 1101"});
  const size_t pedidos = trafegus.Requests().size();
  Form& g = Abre(4, 1101);
  g.btn_EnviaClick(nullptr);
  EXPECT_FALSE(g.vViagemFaturada);
  EXPECT_EQ(Ultima(g).Text,
            "Local de entrega 77 sem código IBGE do município (CEP e cidade não cadastrados); a viagem não foi "
            "enviada.");
  size_t insercoes = 0;
  for (size_t i = pedidos; i < trafegus.Requests().size(); ++i)
    if (trafegus.Requests()[i].Method == "POST") ++insercoes;
  EXPECT_EQ(insercoes, 0u);
  EXPECT_EQ(trafegus.Viagens().size(), 1u);
}

TEST_F(Viagens, PathfindWalksFromLoadingToReleaseAndBack) {
  // A second route on the manifest: one object goes, with the first order's route and every POI; a
  // POI repeated on the route goes once.
  fx.Exec({"UPDATE KORDA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = 'R-78' WHERE SEQUENCIAL_PEDIDO = 93012",
           "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_ROMANEIO, "
           "ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI, ORDEM_CARREGAMENTO) VALUES (93013, 3, 9301, 1201, 'R-77', "
           "'POI-A', 3)"});
  Form& f = Abre(3, 1201);
  EXPECT_EQ(f.Caption, "Integração Monioramento de Viagem - PathFind");
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  EXPECT_EQ(Estado(1201), "2");
  ASSERT_EQ(pathfind.Carregamentos().size(), 1u);
  EXPECT_EQ(pathfind.Carregamentos()[0], R"([{"idRoute":"R-77","pois":["POI-A","POI-B"]}])");
  EXPECT_EQ(pathfind.Rotas().at("R-77"), "RELEASING");
  EXPECT_EQ(pathfind.TokensEmitidos(), 1);
  // The token is kept protected and reused by the next operations.
  const std::string guardado = Show(fx.Scalar("SELECT TOKEN FROM KORDA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 31"));
  EXPECT_EQ(integracoes::SegredoLido(guardado), "pf-token-1-ç");

  Form& g = Abre(3, 1201);
  g.btnCorrigeClick(nullptr);
  EXPECT_EQ(Ultima(g).Text, "Processo de Liberação Viagem pendente no Pathfind");
  EXPECT_EQ(Estado(1201), "2");
  pathfind.LiberacaoConcluida(true);
  g.btnCorrigeClick(nullptr);
  EXPECT_EQ(Estado(1201), "3");
  EXPECT_EQ(pathfind.TokensEmitidos(), 1);

  auto anterior = ui::Application()->SetDriver(ui::ScriptedUiDriver::FromText("answer Sim\nanswer Sim\n"));
  pathfind.RespostaReversao("FAILED");
  const size_t linhas = Log().size();
  g.btnCancelaClick(nullptr);
  EXPECT_EQ(Estado(1201), "3");
  EXPECT_EQ(Ultima(g).Text, "statuscode: 200 error: {\"status\":\"FAILED\"}");
  EXPECT_EQ(Ultima(g).Color, ui::clRed);
  EXPECT_EQ(Log().size(), linhas);  // nothing changed: no row
  pathfind.RespostaReversao("REVERTED");
  g.btnCancelaClick(nullptr);
  ui::Application()->SetDriver(anterior);
  EXPECT_EQ(Estado(1201), "0");
  EXPECT_EQ(Ultima(g).Text, "Liberação de Viagem Cancelada");
}

TEST_F(Viagens, PathfindFaultsLeaveTheStateAndLogAFailure) {
  struct Caso {
    const char* nome;
    FalhaPlataforma falha;
  } casos[] = {{"5xx", {"POST", "/pf/carregamento", TipoFalha::Erro5xx}},
               {"derrubada", {"POST", "/pf/carregamento", TipoFalha::DerrubaDepois}},
               {"recusa", {"POST", "/pf/carregamento", TipoFalha::Recusa, 409}},
               {"recusa 401", {"POST", "/pf/carregamento", TipoFalha::Recusa, 401}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    pathfind.Falhar(c.falha);
    Form& f = Abre(3, 1201);
    f.btn_EnviaClick(nullptr);
    EXPECT_EQ(Estado(1201), "0");
    auto vermelhas = Vermelhas(f);
    ASSERT_FALSE(vermelhas.empty());
    EXPECT_EQ(vermelhas[0].rfind("Atenção! Falha na Confirmação do Carregamento de Pedidos - ", 0), 0u);
    const std::string ultima = Log().back();
    EXPECT_EQ(ultima.rfind("Confirmação de Careregamento Pendente INCLUSÃO|", 0), 0u) << ultima;
    EXPECT_EQ(ultima.find("Concluida"), std::string::npos) << ultima;
  }
  // The release answered 200 is not a release; its failure row keeps the 200 it was answered with
  // (it was logged as 999, "(Falha)", a status that says no exchange took place).
  pathfind.Falhar({"POST", "/pf/rotas/", TipoFalha::Recusa, 200});
  Form& f = Abre(3, 1201);
  f.btn_EnviaClick(nullptr);
  EXPECT_EQ(Estado(1201), "1");
  EXPECT_EQ(Ultima(f).Color, ui::clRed);
  EXPECT_EQ(Log().back().rfind("Liberação de Viagem Pendente INCLUSÃO|Integração Concluida", 0), 0u) << Log().back();
}

TEST_F(Viagens, TheTokenIsReusedForTwoHoursFromItsStamp) {
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET TOKEN = '" + integracoes::SegredoGuardado("tok-antigo") +
               "' WHERE ID_INTEGRACAO_API = 31",
           "UPDATE KORDA_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = '01/12/2026 10:00:00' WHERE "
           "ID_INTEGRACAO_RECURSO = 311"});
  Form& f = Abre(3, 1201);
  f.Relogio = [] { return rtl::EncodeDateTime(2026, 12, 1, 11, 59, 0, 0); };
  EXPECT_TRUE(f.Autenticacao(31, "Authenticate"));
  EXPECT_EQ(f.accessToken, "tok-antigo");
  EXPECT_EQ(pathfind.TokensEmitidos(), 0);

  // A failed request leaves the old token's stamp where it was.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET SENHA = '" + integracoes::SegredoGuardado("outra-senha") +
           "' WHERE ID_INTEGRACAO_API = 31"});
  f.Relogio = [] { return rtl::EncodeDateTime(2026, 12, 1, 12, 1, 0, 0); };
  EXPECT_FALSE(f.Autenticacao(31, "Authenticate"));
  EXPECT_TRUE(f.vErro);
  EXPECT_EQ(Show(fx.Scalar("SELECT PONTEIRO_INTEGRACAO FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE "
                           "ID_INTEGRACAO_RECURSO = 311")),
            "01/12/2026 10:00:00");
  EXPECT_EQ(Log().back().rfind("Atualização Token Falha INCLUSÃO|Integração Pendente (Falha)|", 0), 0u);
  // The masked request: the password never leaves in a row.
  EXPECT_NE(Show(fx.Scalar("SELECT JSON_ENVIO FROM KORDA_MAT.INTEGRACAO_LOG")).find("\"uuid\":\"***\""),
            std::string::npos);

  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET SENHA = '" + integracoes::SegredoGuardado(kSenhaPathfind) +
           "' WHERE ID_INTEGRACAO_API = 31"});
  f.vErro = false;
  EXPECT_TRUE(f.Autenticacao(31, "Authenticate"));
  EXPECT_EQ(pathfind.TokensEmitidos(), 1);
  EXPECT_EQ(f.accessToken, "pf-token-1-ç");
  EXPECT_NE(Show(fx.Scalar("SELECT PONTEIRO_INTEGRACAO FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE "
                           "ID_INTEGRACAO_RECURSO = 311")),
            "01/12/2026 10:00:00");
  EXPECT_EQ(Log().back(), "Atualização Token INCLUSÃO|Integração Concluida|{\"token\":\"***\",\"expiresIn\":7200}");
}

// The checks before each operation, by layout, state and action: no request, no row.
TEST(ViagensValidacao, ByLayoutStateAndAction) {
  struct Caso {
    const char* nome;
    int empresa, romaneio;
    const char* preparo;  // SQL run first (empty: none)
    const char* estado;
    const char* acao;
    std::vector<std::string> vermelhas;
  } casos[] = {
      {"P sem API", 3, 1201, "UPDATE KORDA_VEN.PARAMETROS SET ID_API_CARGA_PATHFIND = NULL WHERE CODIGO_EMPRESA = 3",
       "0", "Envia",
       {"Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
        "Comerciais, aba Sistema Monitoramento"}},
      {"P em liberação", 3, 1201, "", "2", "Envia", {"Viagem em Liberação, utilize a opção Resolve"}},
      {"P cancela não liberada", 3, 1201, "", "2", "Cancela", {"Atenção viagem não liberada!"}},
      {"P liberada", 3, 1201, "", "3", "Resolve", {"Viagem Liberada"}},
      {"P pedido sem rota", 3, 1201,
       "UPDATE KORDA_VEN.PEDIDO SET ROTA_MONITORAMENTO_ID = NULL WHERE SEQUENCIAL_PEDIDO = 93012", "0", "Envia",
       {"Atenção, pedido 93012 não possui id de monitoramento informado "}},
      {"P sem POI", 3, 1201, "UPDATE KORDA_VEN.PEDIDO SET ROTA_MONITORAMENTO_POI = NULL", "0", "Envia",
       {"Atenção, pedido 93011 não possui poi de monitoramento informado "}},
      {"T sem PGR", 4, 1101, "UPDATE KORDA_VEN.PARAMETROS SET CODIGO_PGR_PADRAO = NULL WHERE CODIGO_EMPRESA = 4", "0",
       "Envia",
       {"Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique nos "
        "Parâmetros Comerciais, aba Sistema Monitoramento"}},
      {"T agendada", 4, 1101, "", "1", "Envia", {"Atenção Viagem Agendada, utilize a opção resolve!"}},
      {"T enviada", 4, 1101, "", "2", "Envia", {"Atenção Viagem Enviada!"}},
      {"T não enviada", 4, 1101, "", "0", "Resolve", {"Atenção, viagem não enviada, utilize o botão Envia"}},
      {"T cancelada", 4, 1101, "", "3", "Cancela", {"Atenção, Viagem Cancelada"}},
      {"T cancelada reenviada", 4, 1101, "", "3", "Envia", {"Atenção Viagem Cancelada"}},
  };
  erpdb::Fixture limpo{"Data_Base", false};
  erpdb::SeedViagens(limpo.Db());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case in a transaction of its own, undone after it.
    limpo.Db().StartTransaction();
    if (*c.preparo) limpo.Exec({c.preparo});
    limpo.Exec({std::string("UPDATE KORDA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '") + c.estado + "'"});
    Form f(nullptr);
    f.vCodigoEmpresa = c.empresa;
    f.vSequencialRomaneio = c.romaneio;
    f.FormShow(nullptr);
    f.actionButton = c.acao;
    EXPECT_FALSE(f.ValidaParametrizacao(f.vIdApi, f.vLayout));
    EXPECT_EQ(Vermelhas(f), c.vermelhas);
    EXPECT_EQ(f.vStatusCode, 999);
    // The button of that action stops at the same checks and writes no row.
    if (std::string(c.acao) == "Envia") f.btn_EnviaClick(nullptr);
    if (std::string(c.acao) == "Resolve") f.btnCorrigeClick(nullptr);
    EXPECT_TRUE(limpo.Rows("SELECT * FROM KORDA_MAT.INTEGRACAO_LOG").empty());
    limpo.Db().Rollback();
  }
}

TEST_F(Viagens, LinesGoToTheManagersLogWhileItIsShown) {
  std::vector<std::pair<std::string, ui::TColor>> gerenciador;
  bool visivel = true;
  Form::RegistraLogGerenciador([&](const std::string& t, ui::TColor c) {
    if (visivel) gerenciador.emplace_back(t, c);
    return visivel;
  });
  fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '2' WHERE SEQUENCIAL_ROMANEIO = 1101"});
  Form& f = Abre(4, 1101);
  f.btn_EnviaClick(nullptr);
  EXPECT_TRUE(f.memoRetorno->Lines().empty());
  ASSERT_EQ(gerenciador.size(), 1u);
  EXPECT_EQ(gerenciador[0].first, "Atenção Viagem Enviada!");
  EXPECT_EQ(gerenciador[0].second, ui::clRed);
  // The manager hidden: the line stays in the form's own log.
  visivel = false;
  Form& g = Abre(4, 1101);
  g.btn_EnviaClick(nullptr);
  EXPECT_EQ(gerenciador.size(), 1u);
  EXPECT_EQ(Vermelhas(g), std::vector<std::string>{"Atenção Viagem Enviada!"});
}

}  // namespace

namespace {

const char* const kSenhaRavex = "r@vex-2b3c4d5e";

// A company on Ravex (company 5 of the demo rows) and the platform's routing returns.
class Roteirizacao : public ::testing::Test {
 protected:
  void SetUp() override {
    erpdb::SeedViagens(fx.Db());
    Prepara(fx, 51, ravex.Base(), kSenhaRavex);
  }
  void TearDown() override {
    std::vector<std::string> segredos = {kSenhaRavex};
    for (int i = 1; i <= ravex.TokensEmitidos(); ++i) segredos.push_back("rx-token-" + std::to_string(i) + "-ç");
    SemSegredos(fx, forms_, segredos);
    // No order points to a manifest that is not stored.
    EXPECT_EQ(Show(fx.Scalar("SELECT COUNT(*) FROM KORDA_VEN.PEDIDO P WHERE P.SEQUENCIAL_ROMANEIO IS NOT NULL AND NOT "
                             "EXISTS (SELECT 1 FROM KORDA_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = "
                             "P.SEQUENCIAL_ROMANEIO)")),
              "0");
  }
  Form& Abre(double romaneio = 0) {
    forms_.push_back(std::make_unique<Form>(nullptr));
    Form& f = *forms_.back();
    f.vCodigoEmpresa = 5;
    f.vSequencialRomaneio = romaneio;
    f.FormShow(nullptr);
    return f;
  }
  Form& Retorno() {
    Form& f = Abre();
    f.btnProcessaRetornoClick(nullptr);
    return f;
  }
  static PlataformaViagemPeer::RotaRavex Rota(const std::string& id, const std::string& placa,
                                              const std::string& distancia, long long primeiro, int paradas) {
    PlataformaViagemPeer::RotaRavex r{id, placa, distancia, {}};
    for (int i = 0; i < paradas; ++i) r.Paradas.emplace_back(primeiro + i, i + 1);
    return r;
  }
  std::string Conta(const std::string& sql) { return Show(fx.Scalar("SELECT COUNT(*) FROM " + sql)); }
  std::string Ponteiro() {
    return Show(fx.Scalar("SELECT PONTEIRO_INTEGRACAO FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = "
                          "512"));
  }
  // Log rows of the routing resources (the token's row left aside).
  std::string LinhasRetorno() { return Conta("KORDA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO IN (512, 513)"); }

  erpdb::Fixture fx{"Data_Base", false};
  PlataformaViagemPeer ravex{PlataformaViagemPeer::Layout::Ravex, Opcoes("erp.roteiro", kSenhaRavex)};
  std::vector<std::unique_ptr<Form>> forms_;
};

TEST_F(Roteirizacao, TwoRoutesOfFiveStopsBecomeTwoManifests) {
  // Plates as the platform writes them: with a hyphen, with a blank.
  ravex.DefineRotas({Rota("R-1", "JKL-1M23", "152300", 95001, 5), Rota("R-2", "MNO 4P56", "\"98000\"", 95006, 5)});
  Form& f = Retorno();
  EXPECT_EQ(f.Caption, "Integração Monioramento de Viagem - Ravex");
  // The window from the stored pointer "01/12/2026 00:00:00" in the platform's date form (the peer
  // refuses the typed form); it ends tomorrow, in the same form.
  ASSERT_EQ(ravex.Janelas().size(), 1u);
  EXPECT_EQ(ravex.Janelas()[0].first, "2026-12-01T00:00:00.000Z");
  EXPECT_TRUE(std::regex_match(ravex.Janelas()[0].second, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.000Z)")))
      << ravex.Janelas()[0].second;
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  EXPECT_EQ(Ultima(f).Text, "Roteirização id: R-2 concluída...");
  auto manifestos = fx.Rows(
      "SELECT ID_INTEGRACAO_RAVEX, CODIGO_VEICULO, KM_FINAL * 10, CODIGO_MODALIDADE_FRETE, TIPO_TRANSPORTE, USUARIO_VISTO "
      "FROM KORDA_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 5 AND ID_RETORNO_ROTEIRIZADOR IS NOT NULL ORDER BY SEQUENCIAL_ROMANEIO");
  ASSERT_EQ(manifestos.size(), 2u);
  EXPECT_EQ(Show(manifestos[0][0]) + "|" + Show(manifestos[0][1]) + "|" + Show(manifestos[0][2]) + "|" +
                Show(manifestos[0][3]) + "|" + Show(manifestos[0][4]) + "|" + Show(manifestos[0][5]),
            "R-1|53|1523|1|PR|DEMO");
  EXPECT_EQ(Show(manifestos[1][0]) + "|" + Show(manifestos[1][1]) + "|" + Show(manifestos[1][2]), "R-2|54|980");
  EXPECT_EQ(Conta("KORDA_VEN.RETORNO_ROTEIRIZADOR"), "2");
  EXPECT_EQ(Conta("KORDA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), "10");
  EXPECT_EQ(Conta("KORDA_VEN.PEDIDO P JOIN KORDA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO "
                  "WHERE R.ID_INTEGRACAO_RAVEX = 'R-1' AND P.SEQUENCIAL_PEDIDO BETWEEN 95001 AND 95005"),
            "5");
  EXPECT_EQ(LinhasRetorno(), "11");
  EXPECT_NE(Ponteiro(), "01/12/2026 00:00:00");
  const auto pedidoRotas = ravex.Requests()[1];
  EXPECT_EQ(pedidoRotas.Target.find("pDataInicial=2026-12-01T00%3A00%3A00.000Z&pDataFinal="), 10u)
      << pedidoRotas.Target;

  // The same routes again (a return whose end was lost): no manifest twice.
  Retorno();
  EXPECT_EQ(Conta("KORDA_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 5 AND ID_RETORNO_ROTEIRIZADOR IS NOT NULL"), "2");
  EXPECT_EQ(Conta("KORDA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), "10");
}

TEST_F(Roteirizacao, AnUnknownPlateKeepsItsInconsistencyAndLinksNothing) {
  ravex.DefineRotas({Rota("R-1", "JKL-1M23", "1000", 95001, 2), Rota("R-9", "ZZZ9Z99", "1000", 95003, 2)});
  Form& f = Retorno();
  EXPECT_EQ(Vermelhas(f), (std::vector<std::string>{"Atenção! Veículo não cadastrado, verifique no console de integração",
                                                    "Atenção! Falha na Atualização de Rotas"}));
  auto inconsistencia = fx.Rows(
      "SELECT DESCRICAO_INCONSISTENCIA, PLACA, SEQUENCIAL_PEDIDO, CODIGO_EMPRESA FROM "
      "KORDA_VEN.RETORNO_ROTEIRIZADOR_INCONSIS");
  ASSERT_EQ(inconsistencia.size(), 1u);
  EXPECT_EQ(Show(inconsistencia[0][0]) + "|" + Show(inconsistencia[0][1]) + "|" + Show(inconsistencia[0][2]) + "|" +
                Show(inconsistencia[0][3]),
            "Veículo não cadastrado.|ZZZ9Z99|0|5");
  // The first route was complete and stays; the second made nothing.
  EXPECT_EQ(Conta("KORDA_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 5 AND ID_RETORNO_ROTEIRIZADOR IS NOT NULL"), "1");
  EXPECT_EQ(Conta("KORDA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), "2");
  EXPECT_EQ(Conta("KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (95003, 95004) AND SEQUENCIAL_ROMANEIO IS NOT NULL"),
            "0");
  EXPECT_EQ(Ponteiro(), "01/12/2026 00:00:00");
  EXPECT_EQ(Show(fx.Scalar("SELECT MAX(IDENTIFICADOR) FROM KORDA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 512")),
            "Atualização de Rotas Pendente INCLUSÃO");
}

TEST_F(Roteirizacao, StopsThatCannotBeLinked) {
  fx.Exec({"INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE) VALUES (93099, 3, 9301)"});
  // A cancelled order is left out and the route goes on.
  ravex.DefineRotas({PlataformaViagemPeer::RotaRavex{"R-1", "JKL1M23", "1000", {{95001, 1}, {95011, 2}, {95002, 3}}}});
  Form& f = Retorno();
  EXPECT_EQ(Vermelhas(f), std::vector<std::string>{"O Pedido 95011 está cancelado e não será vinculado ao Romaneio " +
                                                   Show(fx.Scalar("SELECT SEQUENCIAL_ROMANEIO FROM KORDA_VEN.ROMANEIO "
                                                                  "WHERE ID_INTEGRACAO_RAVEX = 'R-1'"))});
  EXPECT_EQ(Conta("KORDA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), "2");
  EXPECT_EQ(LinhasRetorno(), "4");

  // An order of another company ends the return: that route makes nothing, the window stays.
  const std::string ponteiro = Ponteiro();
  ravex.DefineRotas({PlataformaViagemPeer::RotaRavex{"R-2", "MNO4P56", "1000", {{95003, 1}, {93099, 2}}}});
  Form& g = Retorno();
  EXPECT_EQ(Vermelhas(g), std::vector<std::string>{"Pedido não é da empresa corrente"});
  EXPECT_EQ(Conta("KORDA_VEN.ROMANEIO WHERE ID_INTEGRACAO_RAVEX = 'R-2'"), "0");
  EXPECT_EQ(Conta("KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 95003 AND SEQUENCIAL_ROMANEIO IS NOT NULL"), "0");
  EXPECT_EQ(Ponteiro(), ponteiro);
  EXPECT_EQ(Show(fx.Scalar("SELECT IDENTIFICADOR FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC")),
            "Atualização de Ítens Rotas Pendente INCLUSÃO");
}

TEST_F(Roteirizacao, NoRoutesAndPlatformFaults) {
  Form& f = Retorno();
  EXPECT_EQ(Ultima(f).Text, "Nenhuma Roteirização Disponível...");
  EXPECT_EQ(LinhasRetorno(), "1");
  EXPECT_EQ(Ponteiro(), "01/12/2026 00:00:00");

  ravex.DefineRotas({Rota("R-1", "JKL1M23", "1000", 95001, 3)});
  struct Caso {
    const char* nome;
    FalhaPlataforma falha;
  } casos[] = {{"rotas 5xx", {"GET", "/rx/rotas", TipoFalha::Erro5xx}},
               {"rotas malformado", {"GET", "/rx/rotas", TipoFalha::Malformado}},
               {"itens derrubado", {"GET", "/rx/rotas/", TipoFalha::DerrubaDepois}},
               {"itens recusado", {"GET", "/rx/rotas/", TipoFalha::Recusa, 403}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ravex.Falhar(c.falha);
    Form& g = Retorno();
    EXPECT_EQ(Vermelhas(g).back(), "Atenção! Falha na Atualização de Rotas");
    EXPECT_EQ(Conta("KORDA_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 5 AND ID_RETORNO_ROTEIRIZADOR IS NOT NULL"), "0");
    EXPECT_EQ(Conta("KORDA_VEN.RETORNO_ROTEIRIZADOR"), "0");
    EXPECT_EQ(Ponteiro(), "01/12/2026 00:00:00");
    EXPECT_EQ(Show(fx.Scalar("SELECT IDENTIFICADOR FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC")),
              "Atualização de Rotas Pendente INCLUSÃO");
  }
  // Then a return that goes through takes the route once.
  Retorno();
  EXPECT_EQ(Conta("KORDA_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 5 AND ID_RETORNO_ROTEIRIZADOR IS NOT NULL"), "1");
  EXPECT_EQ(Conta("KORDA_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"), "3");
  EXPECT_EQ(ravex.TokensEmitidos(), 1);
}

TEST_F(Roteirizacao, CancellingARoutingTellsThePlatformOnlyWithARouting) {
  forms_.push_back(std::make_unique<Form>(nullptr));
  Form& f = *forms_.back();
  f.vCodigoEmpresa = 5;
  f.FormShow(nullptr);
  f.btnCancelaRotaClick(nullptr);
  EXPECT_EQ(Vermelhas(f), std::vector<std::string>{"Atenção! Nenhuma roteirização informada para cancelar"});
  EXPECT_EQ(ravex.TokensEmitidos(), 1);
  EXPECT_TRUE(ravex.Cancelamentos().empty());

  // Without a manifest there is no billed trip to send: said so, never reported as sent.
  f.btn_EnviaClick(nullptr);
  EXPECT_FALSE(f.vViagemFaturada);
  EXPECT_EQ(Vermelhas(f).back(),
            "Atenção! Romaneio 0 não pode ser monitorado na Ravex (cancelado, de transbordo ou com devolução)");
  EXPECT_TRUE(ravex.ViagensFaturadas().empty());

  f.vidRetornoRoteirizador = 77;
  f.btnCancelaRotaClick(nullptr);
  EXPECT_EQ(ravex.Cancelamentos(), (std::vector<std::string>{"rota 77", "pedidos 77"}));
  EXPECT_EQ(Ultima(f).Text, "Roteirização Cancelada com sucesso...");
  auto rows = fx.Rows("SELECT IDENTIFICADOR, CHAVE FROM KORDA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO IN (514, "
                      "515) ORDER BY ID_INTEGRACAO_LOG");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Show(rows[0][0]) + "|" + Show(rows[0][1]), "Pedidos da roteirização 77 cancelados INCLUSÃO|77");
  EXPECT_EQ(Show(rows[1][0]) + "|" + Show(rows[1][1]), "Roteirização 77 cancelada INCLUSÃO|77");

  // A refusal: red line, failure row, and the orders' cancel is not asked.
  ravex.Falhar({"PUT", "/rx/roteirizacoes/", TipoFalha::Erro5xx});
  f.btnCancelaRotaClick(nullptr);
  EXPECT_EQ(ravex.Cancelamentos().size(), 2u);
  EXPECT_EQ(Vermelhas(f).back().rfind("Atenção! Falha no Cancelamento da Roteirização - ", 0), 0u);
  EXPECT_EQ(Show(fx.Scalar("SELECT IDENTIFICADOR || '|' || SITUACAO FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY "
                           "ID_INTEGRACAO_LOG DESC")),
            "Cancelamento da Roteirização Pendente INCLUSÃO|Integração Pendente (Servidor)");
}

}  // namespace

namespace {

// Orders of company 5 sent for routing: 95001 (two products) and 95003 go to client 9301, a known
// delivery point; 95002's client is not known to the platform.
class PedidosRavex : public Roteirizacao {
 protected:
  Form& Envia(const std::vector<int>& pedidos) {
    fx.Exec({"DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1"});
    for (int p : pedidos)
      fx.Exec({"INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, " + std::to_string(p) + ")"});
    Form& f = Abre();
    f.btnEnviaPedidoClick(nullptr);
    return f;
  }
  std::string Valor(const std::string& sql) { return Show(fx.Scalar(sql)); }
  std::string Integrados() {
    std::string out;
    for (auto& r : fx.Rows("SELECT SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO FROM "
                           "KORDA_VEN.PEDIDO_INTEGRACAO ORDER BY SEQUENCIAL_PEDIDO"))
      out += Show(r[0]) + "|" + Show(r[1]) + "|" + Show(r[2]) + "|" + Show(r[3]) + ";";
    return out;
  }
  std::string UltimaLinhaLog() {
    return Valor("SELECT IDENTIFICADOR || '|' || SITUACAO FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC");
  }
};

TEST_F(PedidosRavex, AnOrderPassSendsWhatThePlatformLacksOnce) {
  Form& f = Envia({95001, 95003});
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  EXPECT_EQ(Ultima(f).Text, "....................................");
  EXPECT_EQ(ravex.ProdutosRavex().size(), 2u);
  const auto pedidos = ravex.PedidosRavex();
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos.at("95003").Corpo,
            R"({"numero":"95003","estimativaEntrega":"2026-12-21T00:00:00.000Z","dataPedido":"2026-12-16T00:00:00.000Z",)"
            R"("pesoBruto":"30.00","pesoLiquido":"30.00","valorPedido":"3150.75","observacoes":"Entregar até às 10h",)"
            R"("unidadeId":"880","pontoReferenciaId":"PT-9301"})");
  // The order's weight is the total of both items: 120.5 kg weighed and 10 boxes of 20 kg.
  const auto corpo = nlohmann::json::parse(pedidos.at("95001").Corpo);
  EXPECT_EQ(corpo["pesoBruto"], "320.50");
  EXPECT_EQ(corpo["pesoLiquido"], "320.50");
  const auto itens = ravex.ItensRavex();
  ASSERT_EQ(itens.size(), 3u);
  EXPECT_EQ(itens[0].first, pedidos.at("95001").Id);
  // The quantity goes as the column renders it; the unit price with a point.
  EXPECT_EQ(itens[0].second.Corpo, R"({"quantidade":"120,5","valorUnitario":"45.9","produtoId":")" +
                                       ravex.ProdutosRavex().at("9501").Id + R"("})");
  EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_RAVEX FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 95001"),
            pedidos.at("95001").Id);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_VEN.ITEM_PEDIDO WHERE ID_INTEGRACAO_RAVEX IS NOT NULL"), "3");
  EXPECT_EQ(Integrados(), "95001|F|E|API;95003|F|E|API;");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE 'Confirmação de Envio do "
                  "Pedido Concluído%'"),
            "2");

  // A second pass sends nothing again.
  const size_t pedidosAntes = ravex.Requests().size();
  Form& g = Envia({95001, 95003});
  EXPECT_TRUE(Vermelhas(g).empty()) << g.memoRetorno->PlainText();
  EXPECT_EQ(ravex.Requests().size(), pedidosAntes);
  EXPECT_EQ(ravex.ItensRavex().size(), 3u);
  EXPECT_EQ(Integrados(), "95001|F|E|API;95003|F|E|API;");
}

TEST_F(PedidosRavex, FaultsEndThePassAndStoreNothing) {
  // A client without a type cannot become a delivery point: nothing sent, the pass ends there.
  fx.Exec({"UPDATE KORDA_FIN.CLIENTE SET SEQUENCIAL_TIPO_CLIENTE = NULL WHERE CODIGO_CLIENTE = 9302"});
  Form& f = Envia({95002});
  EXPECT_EQ(Vermelhas(f), std::vector<std::string>{"Atenção! Cliente 9302 do pedido 95002 sem Tipo de Cliente, "
                                                   "verifique o cadastro do cliente"});
  EXPECT_TRUE(ravex.PedidosRavex().empty());
  EXPECT_TRUE(ravex.PontosRavex().empty());
  EXPECT_EQ(UltimaLinhaLog(), "Envio de Ponto de Referência Pendente INCLUSÃO|Integração Pendente (Falha)");

  struct Caso {
    const char* nome;
    FalhaPlataforma falha;
  } casos[] = {{"5xx", {"POST", "/rx/pedidos", TipoFalha::Erro5xx}},
               {"malformado", {"POST", "/rx/pedidos", TipoFalha::Malformado}},
               {"recusado", {"POST", "/rx/pedidos", TipoFalha::Recusa, 422}},
               {"derrubado", {"POST", "/rx/pedidos", TipoFalha::DerrubaDepois}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ravex.Falhar(c.falha);
    Form& g = Envia({95003});
    ASSERT_FALSE(Vermelhas(g).empty());
    EXPECT_EQ(Vermelhas(g).back().rfind("Atenção! Falha no Envio do Pedido - ", 0), 0u) << Vermelhas(g).back();
    for (const auto& l : g.memoRetorno->Lines()) EXPECT_NE(l.Text.rfind("Pedido ", 0), 0u) << l.Text;
    EXPECT_EQ(Valor("SELECT NVL(ID_INTEGRACAO_RAVEX, '-') FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 95003"), "-");
    EXPECT_EQ(Integrados(), "");
    EXPECT_EQ(UltimaLinhaLog().rfind("Envio de Pedido Pendente INCLUSÃO|", 0), 0u) << UltimaLinhaLog();
    EXPECT_TRUE(ravex.ItensRavex().empty());
  }
  // The dropped answer had created the order: the next pass gets the same order, not a second one.
  const std::string id = ravex.PedidosRavex().at("95003").Id;
  Form& h = Envia({95003});
  EXPECT_TRUE(Vermelhas(h).empty()) << h.memoRetorno->PlainText();
  EXPECT_EQ(ravex.PedidosRavex().size(), 1u);
  EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_RAVEX FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 95003"), id);
  EXPECT_EQ(Integrados(), "95003|F|E|API;");
}

TEST_F(PedidosRavex, AFailedItemLeavesTheOrderIncompleteAndTheNextOrdersUntouched) {
  ravex.Falhar({"POST", "/rx/pedidos/", TipoFalha::Erro5xx});
  ravex.Falhar({"POST", "/rx/produtos", TipoFalha::Atraso, 0, 50});
  Form& f = Envia({95001, 95003});
  EXPECT_EQ(Vermelhas(f).size(), 1u);
  EXPECT_EQ(Vermelhas(f).back().rfind("Atenção! Falha no Envio de Itens do Pedido - ", 0), 0u);
  EXPECT_EQ(ravex.PedidosRavex().size(), 1u);
  EXPECT_EQ(Integrados(), "");
  EXPECT_EQ(Valor("SELECT NVL(ID_INTEGRACAO_RAVEX, '-') FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 95003"), "-");
  EXPECT_EQ(UltimaLinhaLog(), "Envio de Itens do Pedido Pendente INCLUSÃO|Integração Pendente (Servidor)");
  // Sent again: only the items left.
  Envia({95001, 95003});
  EXPECT_EQ(ravex.PedidosRavex().size(), 2u);
  EXPECT_EQ(ravex.ItensRavex().size(), 3u);
  EXPECT_EQ(Integrados(), "95001|F|E|API;95003|F|E|API;");

  // A new item while the items' resource is missing from the registry: nothing of it is sent.
  fx.Exec({"INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
           "QUANTIDADE, VALOR_UNITARIO) VALUES (950032, 95003, 9502, 2, 300)",
           "UPDATE KORDA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'outroRecurso' WHERE ID_INTEGRACAO_RECURSO = 518"});
  Form& semRecurso = Envia({95003});
  // An unregistered resource has no login either: that one message, and nothing else of the registry.
  EXPECT_EQ(Vermelhas(semRecurso).back(), "Atenção, recurso login não parametrizado no Console de Integração");
  for (const auto& l : Vermelhas(semRecurso)) EXPECT_EQ(l.find("não parametrizado na API"), std::string::npos) << l;
  EXPECT_EQ(ravex.ItensRavex().size(), 3u);
  EXPECT_EQ(Valor("SELECT NVL(ID_INTEGRACAO_RAVEX, '-') FROM KORDA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = "
                  "950032"),
            "-");
}

TEST_F(PedidosRavex, TheOrderWeightFollowsHowEachItemIsCounted) {
  // Order 95003: one item of 30 of product 9501 (net weight 1 kg per unit).
  struct Caso {
    const char* nome;
    const char* item;  // SET clause of item 950031
    const char* peso;
  } casos[] = {
      {"pesado", "EXPEDIDO = 0", "30.00"},
      {"expedido pelo peso expedido", "EXPEDIDO = 1, QUANTIDADE_PESO = 29.9", "29.90"},
      {"expedido sem peso expedido", "EXPEDIDO = 1, QUANTIDADE_PESO = 0", "30.00"},
      {"expedido a granel conta como unidade", "EXPEDIDO = 1, MODO_EXPEDICAO = 'B', QUANTIDADE_PESO = 5, "
                                                "TIPO_UNIDADE_MEDIDA = 'U', PESO_MEDIO_ESTOQUE = 1.25", "37.50"},
      {"unidade pelo peso médio", "TIPO_UNIDADE_MEDIDA = 'U', PESO_MEDIO_ESTOQUE = 0.5", "15.00"},
      {"unidade sem peso médio usa o do produto", "TIPO_UNIDADE_MEDIDA = 'U'", "30.00"},
      {"unidade sem peso algum", "TIPO_UNIDADE_MEDIDA = 'U', SEQUENCIAL_PRODUTO = 9598", "0.00"},
  };
  fx.Exec({"INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA_INDEA) VALUES "
           "(9598, 9598, 'Bandeja de miúdos', 'UN')"});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx.Exec({"UPDATE KORDA_VEN.ITEM_PEDIDO SET EXPEDIDO = NULL, MODO_EXPEDICAO = NULL, QUANTIDADE_PESO = NULL, "
             "TIPO_UNIDADE_MEDIDA = NULL, PESO_MEDIO_ESTOQUE = NULL, SEQUENCIAL_PRODUTO = 9501, ID_INTEGRACAO_RAVEX = "
             "NULL WHERE SEQUENCIAL_ITEM_PEDIDO = 950031",
             std::string("UPDATE KORDA_VEN.ITEM_PEDIDO SET ") + c.item + " WHERE SEQUENCIAL_ITEM_PEDIDO = 950031",
             "UPDATE KORDA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = NULL WHERE SEQUENCIAL_PEDIDO = 95003",
             "DELETE FROM KORDA_VEN.PEDIDO_INTEGRACAO"});
    const size_t antes = ravex.Requests().size();
    Form& f = Envia({95003});
    std::string corpo;
    const auto pedidos = ravex.Requests();
    for (size_t i = antes; i < pedidos.size(); ++i)
      if (pedidos[i].Method == "POST" && pedidos[i].Path == "/rx/pedidos") corpo = pedidos[i].Body;
    ASSERT_FALSE(corpo.empty()) << f.memoRetorno->PlainText();
    const auto j = nlohmann::json::parse(corpo);
    EXPECT_EQ(j["pesoBruto"], c.peso);
    EXPECT_EQ(j["pesoLiquido"], c.peso);
  }
}

TEST_F(PedidosRavex, ALostItemAnswerNeverMakesASecondItem) {
  // The platform creates the item and the answer is lost: the pass fails, nothing stored here.
  ravex.Falhar({"POST", "/rx/pedidos/", TipoFalha::DerrubaDepois});
  Form& f = Envia({95003});
  ASSERT_EQ(Vermelhas(f).size(), 1u);
  EXPECT_EQ(Vermelhas(f).back().rfind("Atenção! Falha no Envio de Itens do Pedido - ", 0), 0u);
  ASSERT_EQ(ravex.ItensRavex().size(), 1u);
  EXPECT_EQ(Integrados(), "");
  EXPECT_EQ(Valor("SELECT NVL(ID_INTEGRACAO_RAVEX, '-') FROM KORDA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = "
                  "950031"),
            "-");
  // The next pass finds it and keeps its id: still one item at the platform.
  Form& g = Envia({95003});
  EXPECT_TRUE(Vermelhas(g).empty()) << g.memoRetorno->PlainText();
  ASSERT_EQ(ravex.ItensRavex().size(), 1u);
  EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_RAVEX FROM KORDA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 950031"),
            ravex.ItensRavex()[0].second.Id);
  EXPECT_EQ(Integrados(), "95003|F|E|API;");

  // A second item of the same product is its own item: the one already held here is not taken.
  fx.Exec({"INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
           "QUANTIDADE, VALOR_UNITARIO) VALUES (950033, 95003, 9501, 4, 46.1)"});
  Envia({95003});
  ASSERT_EQ(ravex.ItensRavex().size(), 2u);
  EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_RAVEX FROM KORDA_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_ITEM_PEDIDO = 950033"),
            ravex.ItensRavex()[1].second.Id);
}

// The faults of one request that must never pass for an answer.
std::vector<std::pair<std::string, FalhaPlataforma>> Falhas(const std::string& metodo, const std::string& caminho) {
  return {{"5xx", {metodo, caminho, TipoFalha::Erro5xx}},
          {"malformado", {metodo, caminho, TipoFalha::Malformado}},
          {"recusado", {metodo, caminho, TipoFalha::Recusa, 409}},
          {"derrubado", {metodo, caminho, TipoFalha::DerrubaDepois}}};
}

// One request of a pass: its faults, the start of the red line each shows, and its failure row.
struct EtapaRavex {
  const char* metodo;
  const char* caminho;
  const char* vermelha;
  const char* pendente;
};

// Each fault of each step of a pass: one red line, the step's failure row, nothing of the pass
// stored (`semEfeito`); then a late answer lets the pass through (`segue` checks it and makes the
// ERP forget what it stored, while the platform keeps what it made). With `fecho` the button
// handler closes the failure with a red line of its own: none of these faults is mapped, so empty.
void CadaFalha(PlataformaViagemPeer& ravex, const std::vector<EtapaRavex>& etapas, const std::function<Form&()>& envia,
               const std::function<std::string()>& ultimaLinhaLog, const std::function<void(Form&)>& semEfeito,
               const std::function<void(Form&)>& segue, bool fecho = false) {
  for (const auto& e : etapas) {
    for (const auto& [nome, falha] : Falhas(e.metodo, e.caminho)) {
      SCOPED_TRACE(std::string(e.caminho) + " " + nome);
      ravex.Falhar(falha);
      Form& f = envia();
      auto vermelhas = Vermelhas(f);
      if (fecho) {
        ASSERT_FALSE(vermelhas.empty());
        EXPECT_EQ(vermelhas.back(), "");
        vermelhas.pop_back();
      }
      ASSERT_EQ(vermelhas.size(), 1u) << f.memoRetorno->PlainText();
      EXPECT_EQ(vermelhas.back().rfind(e.vermelha, 0), 0u) << vermelhas.back();
      EXPECT_EQ(ultimaLinhaLog().rfind(std::string(e.pendente) + " INCLUSÃO|", 0), 0u) << ultimaLinhaLog();
      semEfeito(f);
    }
    ravex.Falhar({e.metodo, e.caminho, TipoFalha::Atraso, 0, 20});
    Form& g = envia();
    EXPECT_TRUE(Vermelhas(g).empty()) << g.memoRetorno->PlainText();
    segue(g);
  }
}

TEST_F(PedidosRavex, AFailedItemSearchSendsNoItem) {
  for (const auto& [nome, falha] : Falhas("GET", "/rx/pedidos/")) {
    SCOPED_TRACE(nome);
    ravex.Falhar(falha);
    Form& f = Envia({95003});
    ASSERT_EQ(Vermelhas(f).size(), 1u);
    EXPECT_EQ(Vermelhas(f).back().rfind("Atenção! Falha no Localiza Itens do Pedido - ", 0), 0u) << Vermelhas(f).back();
    EXPECT_TRUE(ravex.ItensRavex().empty());
    EXPECT_EQ(Integrados(), "");
    EXPECT_EQ(UltimaLinhaLog().rfind("Localiza Itens do Pedido Pendente INCLUSÃO|", 0), 0u) << UltimaLinhaLog();
  }
  // Without the search in the registry no item goes either.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'outroRecurso' WHERE ID_INTEGRACAO_RECURSO = 519"});
  Form& g = Envia({95003});
  // An unregistered resource has no login either: that one message, and nothing else of the registry.
  EXPECT_EQ(Vermelhas(g).back(), "Atenção, recurso login não parametrizado no Console de Integração");
  for (const auto& l : Vermelhas(g)) EXPECT_EQ(l.find("não parametrizado na API"), std::string::npos) << l;
  EXPECT_TRUE(ravex.ItensRavex().empty());
  // A late answer is an answer.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_RECURSO SET NOME_RECURSO = 'localizarItensPedido' WHERE ID_INTEGRACAO_RECURSO "
           "= 519"});
  ravex.Falhar({"GET", "/rx/pedidos/", TipoFalha::Atraso, 0, 50});
  Form& h = Envia({95003});
  EXPECT_TRUE(Vermelhas(h).empty()) << h.memoRetorno->PlainText();
  EXPECT_EQ(ravex.ItensRavex().size(), 1u);
  EXPECT_EQ(Integrados(), "95003|F|E|API;");
}

// Order 95002's client 9302 (a supermarket in Campo Grande, MS) is not known to the platform yet.
TEST_F(PedidosRavex, AnUnknownClientBecomesADeliveryPointBeforeItsOrder) {
  fx.Exec({"UPDATE KORDA_FIN.CLIENTE SET BAIRRO = NULL WHERE CODIGO_CLIENTE = 9302"});
  Form& f = Abre();
  f.vDescricaoTipoCliente = "Supermercado de bairro";
  fx.Exec({"DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 1", "INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 95002)"});
  f.btnEnviaPedidoClick(nullptr);
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  const auto grupos = ravex.GruposRavex();
  ASSERT_EQ(grupos.size(), 1u);
  EXPECT_EQ(grupos.begin()->first, "Supermercado de bairro");
  EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_RAVEX FROM KORDA_FIN.TIPO_CLIENTE WHERE SEQUENCIAL_TIPO_CLIENTE = 2"),
            grupos.begin()->second.Id);
  // The state found first, then the city within that state's id, in the same pass.
  EXPECT_EQ(Valor("SELECT ID_UF_RAVEX || '|' || ID_CIDADE_RAVEX FROM KORDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9302"),
            "50|5002704");
  const auto pontos = ravex.PontosRavex();
  ASSERT_EQ(pontos.size(), 1u);
  EXPECT_EQ(pontos.at("9302").Corpo,
            R"({"codigo":"9302","tipoPessoa":"F","cnPjCpf":"27.865.757/0001-02","numeroIdentificacao":"283465120",)"
            R"("nome":"Mercado Conceição Ltda","telefone":"6733214455","email":"compras@mercadoconceicao.com.br",)"
            R"("contato":"Márcia","endereco":"Avenida Afonso Pena, 2200","complemento":"","bairro":" ",)"
            R"("cep":"79002070","latitude":"-20.462800","longitude":"-54.615900","grupoReferenciaId":")" +
                grupos.begin()->second.Id + R"(","cidadeId":"5002704"})");
  EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_RAVEX FROM KORDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9302"),
            pontos.at("9302").Id);
  EXPECT_EQ(nlohmann::json::parse(ravex.PedidosRavex().at("95002").Corpo)["pontoReferenciaId"], pontos.at("9302").Id);
  EXPECT_EQ(Integrados(), "95002|F|E|API;");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR IN ('ObterEstado INCLUSÃO', "
                  "'ObterCidade INCLUSÃO', 'Envio de Ponto de Referência Concluído INCLUSÃO', "
                  "'Confirmação de Envio do Grupo de Referência Concluído INCLUSÃO')"),
            "4");

  // Nothing of it is asked again.
  const size_t antes = ravex.Requests().size();
  Envia({95002});
  EXPECT_EQ(ravex.Requests().size(), antes);
}

TEST_F(PedidosRavex, AStateOrCityThePlatformLacksSendsNoDeliveryPoint) {
  struct Caso {
    const char* nome;
    const char* uf;
    const char* cidade;
    const char* destacada;
  } casos[] = {{"estado", "XX", "Campo Grande", "Estado não encontrada"},
               {"cidade", "MS", "Dourados", "Cidade não encontrada"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx.Exec({std::string("UPDATE KORDA_FIN.CLIENTE SET UF = '") + c.uf + "', CIDADE = '" + c.cidade +
             "', ID_UF_RAVEX = NULL WHERE CODIGO_CLIENTE = 9302"});
    Form& f = Envia({95002});
    bool destacada = false;
    for (const auto& l : f.memoRetorno->Lines()) destacada = destacada || l.Text == c.destacada;
    EXPECT_TRUE(destacada) << f.memoRetorno->PlainText();
    EXPECT_EQ(Vermelhas(f), std::vector<std::string>{"cidadeId não encontrada, verifique se a cidade informada do "
                                                     "cliente possui cadastro na plataforma Ravex e envie novamente."});
    EXPECT_TRUE(ravex.PontosRavex().empty());
    EXPECT_TRUE(ravex.PedidosRavex().empty());
    EXPECT_EQ(UltimaLinhaLog(), "Envio de Ponto de Referência Pendente INCLUSÃO|Integração Pendente (Falha)");
  }
}

TEST_F(PedidosRavex, ADeliveryPlaceGivesTheAddressAndKeepsTheStateAndCityIdsOfItsOwn) {
  // Order 95004 of client 9302 (Campo Grande/MS) goes to a delivery place. A place with a state has
  // its own ids searched and stored; one without leaves state, city and their ids to the client.
  struct Caso {
    const char* nome;
    const char* uf;
    const char* cidade;
    const char* idsLocal;
    const char* idsCliente;
    const char* cidadeId;
  } casos[] = {{"local com estado", "'MG'", "'Uberaba'", "31|3170107", "-|-", "3170107"},
               {"local sem estado", "NULL", "NULL", "-|-", "50|5002704", "5002704"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx.Exec({"DELETE FROM KORDA_FIN.LOCAL_ENTREGA",
             std::string("INSERT INTO KORDA_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, "
                         "NUMERO, BAIRRO, CEP, CIDADE, UF, LATITUDE, LONGITUDE) VALUES (7001, 9302, 'Rodovia BR-050', "
                         "NULL, 'Distrito Industrial', '38064-750', ") +
                 c.cidade + ", " + c.uf + ", '-19.701200', NULL)",
             "UPDATE KORDA_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = 7001 WHERE SEQUENCIAL_PEDIDO = 95004",
             "UPDATE KORDA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = NULL, ID_UF_RAVEX = NULL, ID_CIDADE_RAVEX = NULL "
             "WHERE CODIGO_CLIENTE = 9302"});
    const size_t antes = ravex.Requests().size();
    Form& f = Envia({95004});
    EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
    EXPECT_EQ(Valor("SELECT NVL(ID_UF_RAVEX, '-') || '|' || NVL(ID_CIDADE_RAVEX, '-') FROM KORDA_FIN.LOCAL_ENTREGA"),
              c.idsLocal);
    EXPECT_EQ(Valor("SELECT NVL(ID_UF_RAVEX, '-') || '|' || NVL(ID_CIDADE_RAVEX, '-') FROM KORDA_FIN.CLIENTE WHERE "
                    "CODIGO_CLIENTE = 9302"),
              c.idsCliente);
    nlohmann::json ponto;
    const auto pedidos = ravex.Requests();
    for (size_t i = antes; i < pedidos.size(); ++i)
      if (pedidos[i].Method == "POST" && pedidos[i].Path == "/rx/pontosReferencia")
        ponto = nlohmann::json::parse(pedidos[i].Body);
    ASSERT_TRUE(ponto.is_object());
    // The place's street without a number, its district and postal code; the client's longitude.
    EXPECT_EQ(ponto["endereco"], "Rodovia BR-050");
    EXPECT_EQ(ponto["bairro"], "Distrito Industrial");
    EXPECT_EQ(ponto["cep"], "38064750");
    EXPECT_EQ(ponto["latitude"], "-19.701200");
    EXPECT_EQ(ponto["longitude"], "-54.615900");
    EXPECT_EQ(ponto["cidadeId"], c.cidadeId);
    EXPECT_EQ(ponto["codigo"], "9302");
  }
}

TEST_F(PedidosRavex, AShipmentClientStandsForTheBuyer) {
  // Order 95004 is bought by 9302 and shipped to 9301, a known delivery point.
  fx.Exec({"UPDATE KORDA_VEN.PEDIDO SET CODIGO_CLIENTE_REMESSA = 9301 WHERE SEQUENCIAL_PEDIDO = 95004"});
  Form& f = Envia({95004});
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  EXPECT_TRUE(ravex.PontosRavex().empty());
  EXPECT_EQ(Valor("SELECT NVL(ID_INTEGRACAO_RAVEX, '-') FROM KORDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9302"), "-");
  EXPECT_EQ(nlohmann::json::parse(ravex.PedidosRavex().at("95004").Corpo)["pontoReferenciaId"], "PT-9301");
  EXPECT_EQ(Integrados(), "95004|F|E|API;");
}

TEST_F(PedidosRavex, EveryFaultOfTheClientsMasterDataEndsThePassAndALostAnswerMakesNoSecondRecord) {
  CadaFalha(
      ravex,
      {{"POST", "/rx/gruposReferencia", "Atenção! Falha no Envio do Grupo de Referência - ",
        "Envio de Grupo de Referência Pendente"},
       {"GET", "/rx/estados", "Atenção! Falha no ObterEstado - ", "Localiza ObterEstado Pendente"},
       {"GET", "/rx/cidades", "Atenção! Falha no ObterCidade - ", "Localiza ObterCidade Pendente"},
       {"POST", "/rx/pontosReferencia", "Atenção! Falha no Envio do Ponto de Referência - ",
        "Envio de Ponto de Referência Pendente"}},
      [&]() -> Form& { return Envia({95002}); }, [&] { return UltimaLinhaLog(); },
      [&](Form& f) {
        for (const auto& l : f.memoRetorno->Lines()) EXPECT_NE(l.Text.rfind("Pedido ", 0), 0u) << l.Text;
        EXPECT_EQ(Valor("SELECT NVL(ID_INTEGRACAO_RAVEX, '-') FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 95002"),
                  "-");
        EXPECT_EQ(Integrados(), "");
        EXPECT_EQ(Valor("SELECT NVL(ID_INTEGRACAO_RAVEX, '-') FROM KORDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9302"), "-");
      },
      [&](Form&) {
        EXPECT_EQ(Integrados(), "95002|F|E|API;");
        EXPECT_EQ(Valor("SELECT ID_INTEGRACAO_RAVEX FROM KORDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9302"),
                  ravex.PontosRavex().at("9302").Id);
        fx.Exec({"UPDATE KORDA_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = NULL, ID_UF_RAVEX = NULL, ID_CIDADE_RAVEX = "
                 "NULL WHERE CODIGO_CLIENTE = 9302",
                 "DELETE FROM KORDA_VEN.PEDIDO_INTEGRACAO",
                 "UPDATE KORDA_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = NULL WHERE SEQUENCIAL_PEDIDO = 95002"});
      });
  // Every lost answer was a record made there: still one group, one point and one order.
  EXPECT_EQ(ravex.GruposRavex().size(), 1u);
  EXPECT_EQ(ravex.PontosRavex().size(), 1u);
  EXPECT_EQ(ravex.PedidosRavex().size(), 1u);
}

// The cargo send of tractor 54 (MNO4P56): its type is new to the platform, its owner (CNPJ
// 44555666000172) is a carrier the platform knows but the ERP has no id of.
class CargaRavex : public PedidosRavex {
 protected:
  Form& EnviaCarga(int veiculo) {
    Form& f = Abre();
    f.vCodigoVeiculo = veiculo;
    f.btnEnviaCargaClick(nullptr);
    return f;
  }
  std::string Ids() {
    return Valor("SELECT NVL(T.ID_INTEGRACAO_RAVEX, '-') || '|' || NVL(P.ID_INTEGRACAO_RAVEX, '-') || '|' || "
                 "NVL(E.ID_INTEGRACAO_RAVEX, '-') FROM KORDA_FRO.EQUIPAMENTO E JOIN KORDA_FRO.TIPO_FROTA T ON "
                 "T.CODIGO_TIPO = E.CODIGO_TIPO JOIN KORDA_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = "
                 "E.CODIGO_PROPRIETARIO WHERE E.CODIGO_EQUIPAMENTO = 54");
  }
};

TEST_F(CargaRavex, AVehicleGoesWithItsTypeUnderItsOwnersCarrierOnce) {
  Form& f = EnviaCarga(54);
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  const auto tipos = ravex.TiposVeiculoRavex();
  ASSERT_EQ(tipos.size(), 1u);
  // The type's capacities as the columns render them; its tare the greatest of its vehicles'.
  EXPECT_EQ(tipos.begin()->second.Corpo, R"({"nome":"Cavalo mecânico 6x2","peso":"27000,5","cubagem":"90",)"
                                         R"("tara":"9150,5","descricao":"","ehCavalo":false})");
  const auto veiculos = ravex.VeiculosRavex();
  ASSERT_EQ(veiculos.size(), 1u);
  // The vehicle's weights with a point.
  EXPECT_EQ(veiculos.at("MNO4P56").Corpo, R"({"transportadoraId":"TR-901","tipoVeiculoId":")" +
                                              tipos.begin()->second.Id +
                                              R"(","frota":"F-54","placa":"MNO4P56","peso":"27000.5","cubagem":"90",)"
                                              R"("tara":"9150.5","eixos":"3","spot":false,"estrangeiro":false})");
  EXPECT_EQ(Ids(), tipos.begin()->second.Id + "|TR-901|" + veiculos.at("MNO4P56").Id);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM KORDA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR IN ('Envio de Tipo Veículo "
                  "Concluído INCLUSÃO', 'TR-901 INCLUSÃO', '" + veiculos.at("MNO4P56").Id + " INCLUSÃO')"),
            "3");

  // Sent again: the carrier is looked up, nothing is created.
  Form& g = EnviaCarga(54);
  EXPECT_TRUE(Vermelhas(g).empty()) << g.memoRetorno->PlainText();
  EXPECT_EQ(Ultima(g).Text, "Veículo já está integrado com Ravex");
  EXPECT_EQ(ravex.TiposVeiculoRavex().size(), 1u);
  EXPECT_EQ(ravex.VeiculosRavex().size(), 1u);
}

TEST_F(CargaRavex, AVehicleWhoseOwnerIsNoCarrierThereIsNotSent) {
  fx.Exec({"UPDATE KORDA_FRO.PROPRIETARIO SET CNPJ_CPF = '99888777000166' WHERE CODIGO_PROPRIETARIO = 5402"});
  Form& f = EnviaCarga(54);
  bool destacada = false;
  for (const auto& l : f.memoRetorno->Lines()) destacada = destacada || l.Text == "Transportadora não localizada";
  EXPECT_TRUE(destacada) << f.memoRetorno->PlainText();
  // The check's red line, then the button handler's (a silent abort shows nothing).
  EXPECT_EQ(Vermelhas(f), (std::vector<std::string>{"Atenção! Proprietário do veículo MNO4P56 não é Transportadora na "
                                                    "Ravex, verifique no console de integração",
                                                    ""}));
  EXPECT_TRUE(ravex.VeiculosRavex().empty());
  EXPECT_EQ(UltimaLinhaLog(), "Envio de Veículo Pendente INCLUSÃO|Integração Pendente (Falha)");
}

// A failed cargo send is closed by the button handler as the trip send is: in red, the status of
// the failed exchange told as the send tells it, except a 404, which is not read as a wrong URL.
// The failure row keeps that status (a refusal answered 200 was logged as 999, "(Falha)").
TEST_F(CargaRavex, AFailedCargoSendIsToldInRedAsTheTripSendTellsItAndItsRowKeepsItsStatus) {
  struct Caso {
    int status;
    const char* fecho;     // the handler's closing red line
    const char* situacao;  // of the failure row
  } casos[] = {
      {400, "Falha de Comunicação, verifique a URL no Cadastro de API", "Integração Pendente (Cliente)"},
      {401, "Acesso não Autorizado, verifique as Credenciais no Cadastro de API", "Integração Pendente (Cliente)"},
      {403, "Falha de Comunicação, verifique as regras de Acesso a Internet", "Integração Pendente (Cliente)"},
      {404, "", "Integração Pendente (Cliente)"},
      {200, "", "Integração Concluida"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.status);
    ravex.Falhar({"POST", "/rx/tiposVeiculo", TipoFalha::Recusa, c.status});
    Form& f = EnviaCarga(54);
    const auto vermelhas = Vermelhas(f);
    ASSERT_EQ(vermelhas.size(), 2u) << f.memoRetorno->PlainText();
    EXPECT_EQ(vermelhas[0].rfind("Atenção! Falha no Envio do Tipo Veículo - ", 0), 0u) << vermelhas[0];
    EXPECT_EQ(vermelhas[1], c.fecho);
    EXPECT_EQ(Ultima(f).Color, ui::clRed);
    EXPECT_EQ(
        Valor("SELECT IDENTIFICADOR || '|' || SITUACAO || '|' || CHAVE || '|' || NVL(JSON_RETORNO, '-') FROM "
              "KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG DESC"),
        std::string("Envio de Tipo Veículo Pendente INCLUSÃO|") + c.situacao + "|54|" + (*c.fecho ? c.fecho : "-"));
    EXPECT_TRUE(ravex.TiposVeiculoRavex().empty());
    EXPECT_EQ(Ids(), "-|-|-");
  }
}

TEST_F(CargaRavex, EveryFaultOfTheCargoSendIsReportedAndALostAnswerMakesNoSecondRecord) {
  CadaFalha(
      ravex,
      {{"POST", "/rx/tiposVeiculo", "Atenção! Falha no Envio do Tipo Veículo - ", "Envio de Tipo Veículo Pendente"},
       {"GET", "/rx/transportadoras/", "Atenção! Falha na Consulta da Transportadora - ",
        "Consulta de Transportadora Pendente"},
       {"POST", "/rx/veiculos", "Atenção! Falha no Envio do Veículo - ", "Envio de Veículo Pendente"}},
      [&]() -> Form& { return EnviaCarga(54); }, [&] { return UltimaLinhaLog(); },
      [&](Form& f) {
        for (const auto& l : f.memoRetorno->Lines()) EXPECT_NE(l.Text, "Veículo enviado com sucesso...");
        EXPECT_EQ(Ids().substr(Ids().size() - 2), "|-") << Ids();
      },
      [&](Form&) {
        EXPECT_EQ(Ids(), ravex.TiposVeiculoRavex().begin()->second.Id + "|TR-901|" +
                             ravex.VeiculosRavex().at("MNO4P56").Id);
        fx.Exec({"UPDATE KORDA_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = NULL",
                 "UPDATE KORDA_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = NULL WHERE CODIGO_PROPRIETARIO = 5402",
                 "UPDATE KORDA_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = NULL WHERE CODIGO_EQUIPAMENTO = 54"});
      },
      true);
  EXPECT_EQ(ravex.TiposVeiculoRavex().size(), 1u);
  EXPECT_EQ(ravex.VeiculosRavex().size(), 1u);
}

// The billed manifest 1501 of company 5 monitored on Ravex: orders 95021 (client 9301, loaded
// first) and 95022 (client 9402), invoices 521 (with a CT-e, two items) and 522 (one item).
class ViagemFaturadaRavex : public PedidosRavex {
 protected:
  Form& Romaneio() { return Abre(1501); }
  Form& EnviaViagem() {
    Form& f = Romaneio();
    f.btn_EnviaClick(nullptr);
    return f;
  }
  Form& CancelaViagem() {
    Form& f = Romaneio();
    auto anterior = ui::Application()->SetDriver(ui::ScriptedUiDriver::FromText("answer Sim\n"));
    f.btnCancelaClick(nullptr);
    ui::Application()->SetDriver(anterior);
    return f;
  }
  // The platform ids held here: trip; deliveries of 95021, 95022; invoices 521, 522; items.
  std::string Ids() {
    return Valor("SELECT NVL(ID_VIAGEM_MONITORAMENTO, '-') FROM KORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1501") +
           "|" +
           Valor("SELECT NVL(MAX(CASE WHEN SEQUENCIAL_PEDIDO = 95021 THEN ID_ENTREGA_MONITORAMENTO END), '-') || ',' || "
                 "NVL(MAX(CASE WHEN SEQUENCIAL_PEDIDO = 95022 THEN ID_ENTREGA_MONITORAMENTO END), '-') FROM "
                 "KORDA_VEN.PEDIDO") +
           "|" +
           Valor("SELECT NVL(MAX(CASE WHEN ID_NOTA_FISCAL = 9521 THEN ID_INTEGRACAO_MONITORAMENTO END), '-') || ',' || "
                 "NVL(MAX(CASE WHEN ID_NOTA_FISCAL = 9522 THEN ID_INTEGRACAO_MONITORAMENTO END), '-') FROM "
                 "KORDA_NFE.NOTA_FISCAL") +
           "|" + Valor("SELECT COUNT(ID_INTEGRACAO_MONITORAMENTO) FROM KORDA_NFE.ITEM_NOTA");
  }
  // What the platform holds of the trips not cancelled: trips, deliveries, invoices, items.
  std::string NaPlataforma() {
    int viagens = 0;
    size_t entregas = 0, notas = 0, itens = 0;
    for (const auto& v : ravex.ViagensFaturadas())
      if (!v.Cancelada) {
        ++viagens;
        entregas += v.Entregas.size();
        notas += v.Notas.size();
        itens += v.Itens.size();
      }
    return std::to_string(viagens) + "|" + std::to_string(entregas) + "|" + std::to_string(notas) + "|" +
           std::to_string(itens);
  }
};

TEST_F(ViagemFaturadaRavex, ATripGoesWithItsDeliveriesInvoicesAndItemsAndItsCancelClearsThem) {
  Form& f = EnviaViagem();
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  EXPECT_TRUE(f.vViagemFaturada);
  EXPECT_EQ(Ultima(f).Text, "Notas Fiscal Concluída");
  ASSERT_EQ(NaPlataforma(), "1|2|2|3");
  const auto v = ravex.ViagensFaturadas()[0];
  const auto viagem = nlohmann::json::parse(v.Corpo);
  EXPECT_EQ(viagem["identificador"], "1501");
  EXPECT_EQ(viagem["veiculoId"], "VE-53");
  EXPECT_EQ(viagem["transportadoraId"], "TR-5301");
  EXPECT_EQ(viagem["embarcadorId"], "881");
  EXPECT_EQ(viagem["unidadeId"], "880");
  EXPECT_EQ(viagem["valor"], "10014.95");
  EXPECT_EQ(viagem["computarIndicador"], true);
  // Deliveries in descending loading order, each invoice under its own order's delivery.
  EXPECT_EQ(v.Entregas[0].Chave, "PT-9402");
  EXPECT_EQ(v.Entregas[1].Chave, "PT-9301");
  const auto entrega = nlohmann::json::parse(v.Entregas[1].Corpo);
  EXPECT_EQ(entrega["sequencia"], "2");
  EXPECT_EQ(entrega["tipoCliente"], "Açougue");
  EXPECT_EQ(entrega["cidade"], "Uberaba/MG");
  EXPECT_EQ(entrega["cubagem"], 0);
  EXPECT_TRUE(entrega["agendamentoDataHora"].is_null());
  std::map<std::string, nlohmann::json> notas;
  for (const auto& n : v.Notas) {
    const auto j = nlohmann::json::parse(n.Corpo);
    notas[j["numero"]] = j;
    EXPECT_EQ(j["numeroPedido"], n.Pai) << "a nota vai na entrega do seu pedido";
  }
  EXPECT_EQ(notas.at("521")["numeroCte"], "8801");
  EXPECT_EQ(notas.at("521")["dataEmissaoCte"], "2026-12-17T05:00:00.000Z");
  EXPECT_EQ(notas.at("521")["valorCte"], "8631.95");
  EXPECT_FALSE(notas.at("522").contains("numeroCte"));
  EXPECT_FALSE(notas.at("522").contains("valorCte"));
  // A weighed item weighs its quantity; a box its quantity times the product's gross weight.
  std::map<std::string, std::string> pesos;
  for (const auto& i : v.Itens) {
    const auto j = nlohmann::json::parse(i.Corpo);
    pesos[j["referenciaItem"].get<std::string>() + "/" + j["sequencia"].get<std::string>() + "@" + i.Pai] =
        j["pesoBruto"].get<std::string>() + "=" + j["pesoLiquido"].get<std::string>();
  }
  EXPECT_EQ(pesos.size(), 3u);
  std::vector<std::string> valores;
  for (const auto& [k, p] : pesos) valores.push_back(p);
  std::sort(valores.begin(), valores.end());
  EXPECT_EQ(valores, (std::vector<std::string>{"120.5=120.5", "215=215", "30=30"}));
  const std::string ids = Ids();
  EXPECT_EQ(ids.rfind(v.Id + "|", 0), 0u) << ids;
  EXPECT_EQ(ids.substr(ids.size() - 2), "|3");

  // Sent again: nothing goes twice.
  const size_t antes = ravex.Requests().size();
  Form& g = EnviaViagem();
  EXPECT_TRUE(Vermelhas(g).empty()) << g.memoRetorno->PlainText();
  size_t envios = 0;
  const auto pedidos = ravex.Requests();
  for (size_t i = antes; i < pedidos.size(); ++i) envios += pedidos[i].Method == "POST" && pedidos[i].Path != "/rx/token";
  EXPECT_EQ(envios, 0u);
  EXPECT_EQ(NaPlataforma(), "1|2|2|3");
  EXPECT_EQ(Ids(), ids);

  // The cancel takes the trip back and clears every id; the trip can go again.
  Form& c = CancelaViagem();
  EXPECT_TRUE(Vermelhas(c).empty()) << c.memoRetorno->PlainText();
  EXPECT_EQ(Ultima(c).Text, "Viagem Faturada cancelada com sucesso");
  EXPECT_TRUE(ravex.ViagensFaturadas()[0].Cancelada);
  EXPECT_EQ(Ids(), "-|-,-|-,-|0");
  EXPECT_EQ(UltimaLinhaLog().rfind("Cancelamento Viagem Faturada Concluído INCLUSÃO|", 0), 0u) << UltimaLinhaLog();
  Form& h = EnviaViagem();
  EXPECT_TRUE(h.vViagemFaturada) << h.memoRetorno->PlainText();
  EXPECT_EQ(NaPlataforma(), "1|2|2|3");
  EXPECT_EQ(ravex.ViagensFaturadas().size(), 2u);
}

TEST_F(ViagemFaturadaRavex, TheDeliveryPlaceTheNFeTotalsAndTheTripsCTeAreWhatTheTripSends) {
  const std::string longitude = Valor("SELECT LONGITUDE FROM KORDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 9402");
  fx.Exec({// Order 95022 goes to a delivery place of its client.
           "INSERT INTO KORDA_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, BAIRRO, CIDADE, UF, "
           "LATITUDE) VALUES (7002, 9402, 'Setor Norte', 'Goiânia', 'GO', '-16.680000')",
           "UPDATE KORDA_VEN.PEDIDO SET SEQUENCIAL_LOCAL_ENTREGA = 7002 WHERE SEQUENCIAL_PEDIDO = 95022",
           // The outgoing invoice's totals are not the NF-e's.
           "UPDATE KORDA_MAT.NOTA_SAIDA SET PESO_BRUTO = 999, PESO_LIQUIDO = 998, QUANTIDADE_VOLUMES = 99 WHERE "
           "SEQUENCIAL_NOTA_SAIDA = 9522",
           // No authorised CT-e of a trip covers invoice 522: one is cancelled, one names it outside any trip.
           "INSERT INTO KORDA_FIS.CTE (ID_CTE, SITUACAO, NUMERO_DOCUMENTO, VALOR_TOTAL_CARGA) VALUES (9532, 'C', "
           "8802, 1383)",
           "INSERT INTO KORDA_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_ROMANEIO) VALUES (9542, 9532, 1501)",
           "INSERT INTO KORDA_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES "
           "(9542, 95022, 9522)",
           "INSERT INTO KORDA_FIS.CTE (ID_CTE, SEQUENCIAL_NOTA_SAIDA, SITUACAO, NUMERO_DOCUMENTO, VALOR_TOTAL_CARGA) "
           "VALUES (9533, 9522, 'A', 8803, 1383)"});
  Form& f = EnviaViagem();
  EXPECT_TRUE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
  ASSERT_EQ(NaPlataforma(), "1|2|2|3");
  const auto v = ravex.ViagensFaturadas()[0];
  ASSERT_EQ(v.Entregas[0].Chave, "PT-9402");
  const auto entrega = nlohmann::json::parse(v.Entregas[0].Corpo);
  EXPECT_EQ(entrega["cidade"], "Goiânia/GO");
  EXPECT_EQ(entrega["bairro"], "Setor Norte");
  EXPECT_EQ(entrega["latitude"], "-16.680000");
  EXPECT_EQ(entrega["longitude"], longitude.empty() ? "0" : longitude);
  std::map<std::string, nlohmann::json> notas;
  for (const auto& n : v.Notas) notas[nlohmann::json::parse(n.Corpo)["numero"]] = nlohmann::json::parse(n.Corpo);
  const auto& nota = notas.at("522");
  EXPECT_EQ(nota["pesoBruto"].get<std::string>() + "|" + nota["pesoLiquido"].get<std::string>() + "|" +
                nota["valor"].get<std::string>() + "|" + nota["quantidadeCaixas"].get<std::string>(),
            "31.5|30|1383|2");
  EXPECT_FALSE(nota.contains("numeroCte")) << nota.dump();
  EXPECT_EQ(notas.at("521")["numeroCte"], "8801");
}

TEST_F(ViagemFaturadaRavex, EveryFaultOfEveryCallIsReportedAndALostAnswerSendsNothingTwice) {
  // Walked call by call: each fault of a call leaves a red line and a failure row and reports
  // nothing as sent; the calls before it stay done.
  // The paths of the invoice and item creates, read from what the platform holds at that moment.
  auto notas = [&] {
    const auto v = ravex.ViagensFaturadas();
    return v.empty() ? std::string("/rx/viagens/?") : "/rx/viagens/" + v[0].Id + "/entregas/";
  };
  auto itens = [&] {
    const auto v = ravex.ViagensFaturadas();
    if (v.empty() || v[0].Notas.empty()) return std::string("/rx/viagens/?");
    return "/rx/viagens/" + v[0].Id + "/entregas/" + v[0].Notas[0].Pai + "/notas/" + v[0].Notas[0].Id + "/";
  };
  struct Etapa {
    const char* nome;
    std::string metodo;
    std::function<std::string()> caminho;
  } etapas[] = {
      {"localiza viagem", "GET", [] { return std::string("/rx/viagens/identificador/"); }},
      {"envia viagem", "POST", [] { return std::string("/rx/viagens"); }},
      {"localiza entrega", "GET", [] { return std::string("/rx/viagens/VF"); }},
      {"envia entrega", "POST", [] { return std::string("/rx/viagens/VF"); }},
      {"envia nota", "POST", notas},
      {"envia item", "POST", itens},
  };
  for (const auto& etapa : etapas) {
    // A first 5xx takes over what the lost answer of the call before left at the platform.
    ravex.Falhar({etapa.metodo, etapa.caminho(), TipoFalha::Erro5xx});
    EnviaViagem();
    for (size_t i = 0; i < 4; ++i) {
      const auto [nome, falha] = Falhas(etapa.metodo, etapa.caminho())[i];
      SCOPED_TRACE(std::string(etapa.nome) + " " + nome);
      const std::string antes = Ids();
      // Failure rows, whatever their status (a malformed answer came with 200, and its row keeps it).
      auto pendentes = [&] {
        return Valor("SELECT COUNT(*) FROM KORDA_MAT.INTEGRACAO_LOG WHERE IDENTIFICADOR LIKE '%Pendente INCLUSÃO'");
      };
      const std::string falhasAntes = pendentes();
      ravex.Falhar(falha);
      Form& f = EnviaViagem();
      EXPECT_FALSE(f.vViagemFaturada);
      ASSERT_FALSE(Vermelhas(f).empty()) << f.memoRetorno->PlainText();
      for (const auto& l : f.memoRetorno->Lines()) EXPECT_NE(l.Text, "Notas Fiscal Concluída");
      EXPECT_NE(pendentes(), falhasAntes) << f.memoRetorno->PlainText();
      // A refused item lets the invoice's next item go; nothing else moves on a fault.
      const bool proximoItem = std::string(etapa.nome) == "envia item" && nome == "recusado";
      if (nome != "derrubado" && !proximoItem) {
        EXPECT_EQ(Ids(), antes);
      }
    }
  }
  // After all of it: one of each at the platform, every id held here.
  Form& f = EnviaViagem();
  EXPECT_TRUE(f.vViagemFaturada) << f.memoRetorno->PlainText();
  EXPECT_EQ(NaPlataforma(), "1|2|2|3");
  EXPECT_EQ(Ids().substr(Ids().size() - 2), "|3");
}

TEST_F(ViagemFaturadaRavex, TheCancelSaysWhatFailedAndALostAnswerIsNotAskedAgain) {
  // Nothing sent yet: nothing to cancel, said so.
  Form& nada = CancelaViagem();
  EXPECT_EQ(Vermelhas(nada), std::vector<std::string>{"Atenção! Romaneio 1501 sem Viagem Faturada na Ravex para cancelar"});
  EnviaViagem();
  const std::string ids = Ids();
  for (const auto& [nome, falha] : Falhas("PUT", "/rx/viagens/")) {
    SCOPED_TRACE(nome);
    if (nome == "derrubado") continue;
    ravex.Falhar(falha);
    Form& c = CancelaViagem();
    ASSERT_FALSE(Vermelhas(c).empty()) << c.memoRetorno->PlainText();
    EXPECT_NE(Ultima(c).Text, "Viagem Faturada cancelada com sucesso");
    EXPECT_EQ(Ids(), ids);
    EXPECT_FALSE(ravex.ViagensFaturadas()[0].Cancelada);
    EXPECT_EQ(UltimaLinhaLog().rfind("Cancelamento Viagem Faturada Pendente INCLUSÃO|", 0), 0u) << UltimaLinhaLog();
  }
  // The look-up before it fails: nothing asked.
  ravex.Falhar({"GET", "/rx/viagens/identificador/", TipoFalha::Erro5xx});
  CancelaViagem();
  EXPECT_EQ(Ids(), ids);
  EXPECT_FALSE(ravex.ViagensFaturadas()[0].Cancelada);
  // Cancelled at the platform, the answer lost: the ids stay until the next cancel finds it gone.
  ravex.Falhar({"PUT", "/rx/viagens/", TipoFalha::DerrubaDepois});
  Form& perdida = CancelaViagem();
  ASSERT_FALSE(Vermelhas(perdida).empty());
  EXPECT_TRUE(ravex.ViagensFaturadas()[0].Cancelada);
  EXPECT_EQ(Ids(), ids);
  const size_t antes = ravex.Requests().size();
  Form& c = CancelaViagem();
  EXPECT_TRUE(Vermelhas(c).empty()) << c.memoRetorno->PlainText();
  EXPECT_EQ(Ids(), "-|-,-|-,-|0");
  for (size_t i = antes; i < ravex.Requests().size(); ++i) EXPECT_NE(ravex.Requests()[i].Method, "PUT");
}

}  // namespace
