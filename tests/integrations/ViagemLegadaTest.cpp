// Layout "R": the trip of load manifest 1701 built, sent to the loopback legacy trip service and
// cancelled; the mirrors and the outcome stored on the manifest; every fault of the service reported.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "erpdb/SeedViagemLegada.h"
#include "integrations/ContratoSoap.h"
#include "integrations/IntegracaoMonitoramento.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "integrations/Registro.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ComCtrls.h"
#include "peers/SiviraPeer.h"
#include "tests/platform/net/TestPki.h"
#include "tests/integrations/SaidaDeFerramenta.h"

namespace {

// The peer is set up to demand this password, and the tests search for it in mirrors, messages and
// stored rows, where it must never turn up.
const char* const kSenha = "v1@gem-s3nha";

// A NULL column gets a visible mark, so that a comparison can tell it from an empty string.
std::string Show(const rtl::Variant& v) { return v.IsNull() ? "<null>" : rtl::VarToStr(v); }

// The result of an XPath expression over an XML text, by xmllint (its warnings left out).
std::string XPath(const std::string& xml, const std::string& expr) {
  // The expression travels between double quotes on the command line, so the expressions in this
  // file use single quotes for their strings. A double quote inside one would end the argument
  // early.
  return testes::SaidaDeFerramenta("xmllint --xpath \"" + expr + "\"", xml, true);
}

// Holds the outputs of one send or cancel. The protocol starts at 99, which no test expects, so a
// call that leaves it untouched fails the checks for -1, 0 or 88001.
struct Envio {
  std::string envio, retorno, mensagem;
  int protocolo = 99;
};

// gtest builds a new object of this class for each test, so every test starts with its own fixture
// and its own peer, with an empty list of requests and trips.
class ViagemLegada : public ::testing::Test {
 protected:
  void SetUp() override {
    // The peer speaks TLS with a certificate of the test PKI, so the client has to be given the CA
    // of that PKI. Both variables are set before anything in the test stores a password or
    // connects.
    setenv("KORDA_INTEGRACAO_CA", TestPki().caPem.c_str(), 1);
    setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
    erpdb::SeedViagemLegada(fx.Db());
    peers::SiviraPeerOptions o;
    o.Http.Tls = true;
    o.Http.CertFile = TestPki().serverCertPem;
    o.Http.KeyFile = TestPki().serverKeyPem;
    o.Login = "frigo.bolsao";
    o.Senha = kSenha;
    // The peer has to exist before the settings row is written, because the row takes its address
    // from the running peer.
    peer = std::make_unique<peers::SiviraPeer>(o);
    // The password is stored in the form that SegredoGuardado returns, not as plain text. The user
    // name is not written here: the seeded row must already hold the one given to the peer as its
    // login.
    fx.Exec({"UPDATE KORDA_VEN.PARAMETROS SET WEB_SERVICE_URL = '" + peer->Url() + "', WEB_SERVICE_SENHA = '" +
             integracoes::SegredoGuardado(kSenha) + "' WHERE CODIGO_EMPRESA = 7"});
  }
  // Runs after every test and reads all the manifests, so accepted, refused and cancelled trips
  // all pass through the same password check without each test repeating it.
  void TearDown() override {
    // The password never reaches the manifest row.
    for (auto& row : fx.Rows("SELECT XML_ENVIO_MONITORAMENTO, XML_RETORNO_MONITORAMENTO FROM KORDA_VEN.ROMANEIO"))
      for (auto& v : row) EXPECT_EQ(Show(v).find(kSenha), std::string::npos);
  }
  // The protocol that comes back has three meanings in these tests: -1 when the send failed, 0
  // when the service answered with a refusal, and otherwise the service's own id of the trip, such
  // as 88001.
  Envio Envia(bool gravar = true, double romaneio = 1701) {
    Envio e;
    EnviarViagemMonitoramento(e.envio, e.retorno, e.protocolo, 7, romaneio, gravar, e.mensagem);
    return e;
  }
  // A trip is named twice here: by the id that the service gave it and by the manifest number as
  // text. The cancel has no output for the text it sent, so envio stays empty in the result.
  Envio Cancela(int id, const std::string& identificador = "1701") {
    Envio e;
    CancelarViagemMonitoramento(id, identificador, "", 7, e.retorno, e.protocolo, true, e.mensagem);
    return e;
  }
  // "status|protocolo|usuário de envio|data de envio presente|usuário de cancelamento|data presente".
  std::string Linha() {
    auto r = fx.Rows("SELECT STATUS_MONITORAMENTO, PROTOCOLO_ENVIO_MONI, USUARIO_ENVIO_MONITORAMENTO, "
                     "DATA_ENVIO_MONITORAMENTO, USUARIO_CANCELAMENTO_MONI, DATA_CANCELAMENTO_MONI FROM "
                     "KORDA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 1701")[0];
    // The dates depend on the clock, so only their presence is shown. A trip accepted and not
    // cancelled reads "A|88001|DEMO|d|<null>|-"; the status is P while pending and C once
    // cancelled.
    return Show(r[0]) + "|" + Show(r[1]) + "|" + Show(r[2]) + "|" + (r[3].IsNull() ? "-" : "d") + "|" + Show(r[4]) +
           "|" + (r[5].IsNull() ? "-" : "d");
  }
  // Joins the stored copies with the same bar that the tests put between e.envio and e.retorno, so
  // one comparison covers both. A row without copies reads "<null>|<null>".
  std::string Espelhos() {
    auto r = fx.Rows("SELECT XML_ENVIO_MONITORAMENTO, XML_RETORNO_MONITORAMENTO FROM KORDA_VEN.ROMANEIO WHERE "
                     "SEQUENCIAL_ROMANEIO = 1701")[0];
    return Show(r[0]) + "|" + Show(r[1]);
  }

  erpdb::Fixture fx{"Data_Base", false};
  // Created in SetUp because it needs its options first. Declared after the fixture, it is
  // destroyed before it.
  std::unique_ptr<peers::SiviraPeer> peer;
};

// One send is checked from four sides: the values returned, the manifest row, the request that the
// peer really received, and the two mirrors, which follow a different format from the request.
TEST_F(ViagemLegada, TheTripGoesWithItsDeliveriesInvoicesAndItemsAndIsStoredAcceptedWithItsMirrors) {
  // Copied into a string because the text that setlocale points to may be overwritten by a later
  // call. The send must write decimals with a point, as in 9620.4, and still leave the process
  // locale and the comma separator as they were.
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  const Envio e = Envia();
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), locale);
  EXPECT_EQ(rtl::FormatSettings().DecimalSeparator, ',');
  EXPECT_EQ(e.protocolo, 88001);
  EXPECT_EQ(e.mensagem, "88001 - Viagem importada com sucesso");
  EXPECT_EQ(Linha(), "A|88001|DEMO|d|<null>|-");
  // The stored copies must equal the returned texts character for character.
  EXPECT_EQ(Espelhos(), e.envio + "|" + e.retorno);

  // Stops the test here if the count differs, since the next line indexes the first request.
  ASSERT_EQ(peer->Requests().size(), 1u);
  const auto pedido = peer->Requests()[0];
  // The quotation marks are part of the header's value.
  EXPECT_EQ(pedido.Header("SOAPAction"), "\"http://localhost/sivirafull/Service.asmx/ImportarViagem\"");
  const std::string& xml = pedido.Body;
  // The elements belong to a namespace, which a bare name in XPath would not match; local-name()
  // compares the name alone.
  const std::string V = "//*[local-name()='Viagem']";
  const std::string E = "//*[local-name()='Entrega']";
  const std::string N = "//*[local-name()='NotaFiscal']";
  // A position after such a path counts within each parent: I[2] is the second item of an invoice.
  // To count over the whole document the path needs parentheses, so (I)[3] is the third item of
  // the trip, whichever invoice holds it.
  const std::string I = "//*[local-name()='Item']";
  struct Caso {
    std::string expr, esperado;
  };
  // Each case joins several values with bars to save runs of xmllint. Inside concat a missing
  // element and an empty one look the same, so absence is checked with count. Amounts are rounded
  // by level: delivery 1 carries 4520.4 and 620.4, while its only invoice carries 4520.35 and
  // 620.44.
  const std::vector<Caso> casos = {
      {"namespace-uri(//*[local-name()='ImportarViagem'])", "http://localhost/sivirafull/Service.asmx"},
      {"concat(//*[local-name()='ImportarViagem']/*[1]/self::*[local-name()='Login'], '|', "
       "//*[local-name()='ImportarViagem']/*[2]/self::*[local-name()='Senha'])",
       std::string("frigo.bolsao|") + kSenha},
      // The trip: what the manifest gives, the unset optional fields left out, nil for the absent dates.
      {"concat(" + V + "/*[local-name()='Identificador'], '|', " + V + "/*[local-name()='CNPJUnidade'], '|', " + V +
           "/*[local-name()='CodigoOrigem'], '|', " + V + "/*[local-name()='CodigoDestino'], '|', " + V +
           "/*[local-name()='Destino'], '|', " + V + "/*[local-name()='TemperaturaMinima'], '|', " + V +
           "/*[local-name()='IdTransportadora'], '|', " + V + "/*[local-name()='Motorista'], '|', " + V +
           "/*[local-name()='FoneMotorista'], '|', " + V + "/*[local-name()='Tipo'], '|', " + V +
           "/*[local-name()='Peso'], '|', " + V + "/*[local-name()='Valor'])",
       "1701|03.912.415/0001-03|5008305|701|Grande São Paulo|-2|71|Valdir Antunes|(67) 99876-5432|REFRIGERADO|"
       "18450.5|9620.4"},
      {"concat(" + V + "/*[local-name()='EstimativaInicio'], '|', " + V + "/*[local-name()='EstimativaFim'])",
       "2026-12-19T14:30:00Z|2026-12-19T14:30:00Z"},
      {"count(" + V + "/*[local-name()='NumeroOrdemCarregamento'])", "0"},
      {"concat(" + V + "/*[local-name()='QtdCaixas'], '|', " + V + "/*[local-name()='PossuiOrdemEspecial'], '|', " +
           V + "/*[local-name()='InicioCarregamento']/@*[local-name()='nil'])",
       "0|false|true"},
      // One delivery per delivery place or customer's address, by loading order.
      {"count(" + E + ")", "3"},
      {"concat(" + E + "[1]/*[local-name()='Sequencia'], '|', " + E + "[1]/*[local-name()='Codigo'], '|', " + E +
           "[1]/*[local-name()='Latitude'], '|', " + E + "[1]/*[local-name()='Endereco'], '|', " + E +
           "[1]/*[local-name()='Cidade'], '|', " + E + "[1]/*[local-name()='Valor'], '|', " + E +
           "[1]/*[local-name()='Peso'], '|', " + E + "[1]/*[local-name()='EstimativaInicio'])",
       "1|CD-OSASCO|-23.5329|Avenida dos Autonomistas 1500|Osasco|4520.4|620.4|2026-12-19T14:30:00Z"},
      {"concat(" + E + "[2]/*[local-name()='Codigo'], '|', " + E + "[2]/*[local-name()='Endereco'], '|', " + E +
           "[2]/*[local-name()='Longitude'], '|', " + E + "[3]/*[local-name()='Codigo'], '|', " + E +
           "[3]/*[local-name()='Latitude'])",
       "61.585.865/0001-51|Rua Augusta 1200|-46.6622|05.570.714/0001-59|0"},
      {"concat(count(" + E + "/*[local-name()='TipoCliente']), '|', " + E + "[1]/*[local-name()='TempoEntrega'])",
       "0|0"},
      // Each invoice in the delivery of its order's place, with its full amounts.
      {"count(" + N + ")", "3"},
      {"concat(" + N + "[1]/*[local-name()='Numero'], '|', " + N + "[1]/*[local-name()='Serie'], '|', " + N +
           "[1]/*[local-name()='Valor'], '|', " + N + "[1]/*[local-name()='Peso'], '|', " + N +
           "[1]/*[local-name()='Observacoes'], '|', " + N + "[1]/*[local-name()='NomeVendedor'], '|', " + N +
           "[1]/*[local-name()='TipoOperacao'], '|', " + N + "[1]/*[local-name()='EstimativaInicio'], '|', " + N +
           "[1]/*[local-name()='DivisaoEmpresarial'])",
       "8101|1|4520.35|620.44|Pedido 27011 Entregar pela doca 3|Marcos Tavares Representações|E|"
       "2026-12-19T08:00:00Z|1"},
      {"concat(" + E + "[2]//*[local-name()='Numero'], '|', " + E + "[3]//*[local-name()='Numero'], '|', " + E +
           "[3]//*[local-name()='NotaFiscal']/*[local-name()='EstimativaInicio'])",
       "8102|8103|2026-12-18T06:30:00Z"},
      {"concat(count(" + N + "/*[local-name()='IdVendedor']), '|', " + N + "[1]/*[local-name()='NumeroPedido'])",
       "0|0"},
      // Items: the batches' tare and weight, or the shipped gross weight without batches.
      {"count(" + I + ")", "4"},
      {"concat(" + I + "[1]/*[local-name()='Sequencia'], '|', " + I + "[1]/*[local-name()='Codigo'], '|', " + I +
           "[1]/*[local-name()='Unidade'], '|', " + I + "[1]/*[local-name()='PesoTotalBruto'], '|', " + I +
           "[1]/*[local-name()='FabricadoEm'], '|', " + I + "[1]/*[local-name()='ValidoAte'], '|', " + I +
           "[2]/*[local-name()='Sequencia'], '|', " + I + "[2]/*[local-name()='PesoTotalBruto'], '|', " + I +
           "[2]/*[local-name()='ValidoAte']/@*[local-name()='nil'])",
       "1|1701|Caixa|243.7|2026-12-09T07:00:00Z|2027-01-23T00:00:00Z|2|372.25|true"},
      {"concat((" + I + ")[3]/*[local-name()='PesoTotalBruto'], '|', (" + I + ")[4]/*[local-name()='PesoTotalBruto'], "
           "'|', (" + I + ")[4]/*[local-name()='ValorUnitario'], '|', (" + I + ")[4]/*[local-name()='Lote'])",
       "300|414|7.75015| "},
  };
  // The expression is added to the failure text, since the values alone would not tell which case
  // failed; the loop goes on to the remaining cases.
  for (const auto& c : casos) EXPECT_EQ(XPath(xml, c.expr), c.esperado) << c.expr;

  // The mirrors: every field of the objects, the password left empty.
  struct CasoEspelho {
    // Each case names its own text, because the table covers both the sent and the returned
    // mirror.
    std::string xml, expr, esperado;
  };
  // The mirror is not a copy of the request on the wire. It writes False where the request has
  // false, "2026-12-19 14:30:00" where the request has "2026-12-19T14:30:00Z", an empty element
  // where the request has nil, and it takes the configured address as its namespace.
  const std::vector<CasoEspelho> espelhos = {
      {e.envio, "name(/*)", "soap:Envelope"},
      {e.envio, "namespace-uri(/*/Body/*)", peer->Url()},
      {e.envio, "concat(count(//*[local-name()='Senha']), '|', //*[local-name()='Senha'], '|', "
                "//*[local-name()='Login'])",
       "1||frigo.bolsao"},
      {e.envio, "count(" + V + "/*)", "32"},
      {e.envio, "concat(" + V + "/*[local-name()='QtdCaixas'], '|', " + V + "/*[local-name()='PossuiOrdemEspecial'],"
                " '|', " + V + "/*[local-name()='InicioCarregamento'], '|', " + V +
                "/*[local-name()='EstimativaInicio'], '|', " + V + "/*[local-name()='Valor'])",
       "0|False||2026-12-19 14:30:00|9620.4"},
      {e.envio, "concat(count(" + E + "), '|', count(" + I + "), '|', " + I + "[1]/*[local-name()='Sequencia'])",
       "3|4|1"},
      {e.retorno, "name(/*/Body/*/*)", "ImportarViagemResponse"},
      {e.retorno, "concat(//*[local-name()='Id'], '|', //*[local-name()='Mensagem'], '|', "
                  "//*[local-name()='Identificador'])",
       "88001|Viagem importada com sucesso|1701"},
  };
  for (const auto& c : espelhos) EXPECT_EQ(XPath(c.xml, c.expr), c.esperado) << c.expr;
  EXPECT_EQ(e.envio.find(kSenha), std::string::npos);
}

TEST_F(ViagemLegada, ARefusedTripIsStoredPendingWithItsMirrorsAndCancelMarksOnlyWhatTheServiceCancelled) {
  // The refusal holds for one import only: the next send in this test is accepted without any
  // reset.
  peer->RecusaImportacao("Placa RST2B34 sem cadastro");
  Envio e = Envia();
  // A refusal is an answer of the service, so it gives 0 and not -1, and both mirrors are stored
  // although the trip stays pending.
  EXPECT_EQ(e.protocolo, 0);
  EXPECT_EQ(e.mensagem, "0 - Placa RST2B34 sem cadastro");
  EXPECT_EQ(Linha(), "P|<null>|<null>|-|<null>|-");
  EXPECT_EQ(Espelhos(), e.envio + "|" + e.retorno);

  // Without the store flag nothing reaches the row.
  fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET XML_ENVIO_MONITORAMENTO = NULL, XML_RETORNO_MONITORAMENTO = NULL"});
  // The flag governs only the database: the service still receives and accepts the trip, and the
  // protocol comes back.
  e = Envia(false);
  EXPECT_EQ(e.protocolo, 88001);
  EXPECT_EQ(Linha(), "P|<null>|<null>|-|<null>|-");
  EXPECT_EQ(Espelhos(), "<null>|<null>");

  // The service already knows trip 1701 from the send that was not stored, so it reports an update
  // under the same id.
  e = Envia();
  EXPECT_EQ(e.mensagem, "88001 - Viagem atualizada");
  // The cancel steps below compare against an accepted row, so the test cannot usefully go on
  // without one.
  ASSERT_EQ(Linha(), "A|88001|DEMO|d|<null>|-");

  // An unknown trip id: the service refuses, the row keeps its state.
  e = Cancela(123);
  EXPECT_EQ(e.protocolo, 0);
  EXPECT_EQ(e.mensagem, "0 - Viagem não encontrada");
  EXPECT_EQ(Linha(), "A|88001|DEMO|d|<null>|-");

  e = Cancela(88001);
  EXPECT_EQ(e.protocolo, 88001);
  EXPECT_EQ(e.mensagem, "88001 - Viagem cancelada");
  // The cancel adds its own user and date and keeps the protocol, user and date of the send.
  EXPECT_EQ(Linha(), "C|88001|DEMO|d|DEMO|d");
  // The peer files trips under the manifest number, and a cancelled trip stays in its list with a
  // mark.
  EXPECT_TRUE(peer->Viagens().at("1701").cancelada);
  EXPECT_EQ(peer->Viagens().at("1701").anomalia, "12");
  const auto pedido = peer->Requests().back();
  EXPECT_EQ(pedido.Header("SOAPAction"), "\"http://localhost/sivirafull/Service.asmx/CancelarViagem\"");
  EXPECT_EQ(XPath(pedido.Body, "concat(//*[local-name()='IdViagem'], '|', //*[local-name()='Identificador'], '|', "
                               "count(//*[local-name()='Cnpj']), '|', //*[local-name()='Anomalia'])"),
            "88001|1701|1|12");
  // In the returned mirror the response element holds a child of the same name, so both steps of
  // the path give CancelarViagemResponse.
  EXPECT_EQ(XPath(e.retorno, "concat(name(/*/Body/*), '|', name(/*/Body/*/*), '|', //*[local-name()='Id'])"),
            "CancelarViagemResponse|CancelarViagemResponse|88001");

  // An identifier that names no manifest is refused before the service is asked.
  const size_t antes = peer->Requests().size();
  e = Cancela(88001, "17x1");
  EXPECT_EQ(e.protocolo, -1);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the message begins with this text. The later checks of message beginnings work the same way.
  EXPECT_EQ(e.mensagem.rfind("Falha no envio do XML. Erro: '17x1' não é um número inteiro válido", 0), 0u) << e.mensagem;
  EXPECT_EQ(peer->Requests().size(), antes);
}

TEST_F(ViagemLegada, EveryFaultOfTheServiceIsAFailureAndALostAnswerNeverMakesASecondTrip) {
  // The fault and status are handed to the peer before the send, and trecho is a piece of text
  // that the failure message must contain.
  struct Caso {
    peers::FalhaSivira falha;
    int status;
    const char* trecho;
  };
  // The order matters: the dropped answer comes last, and it is the only fault here after which
  // the peer has imported the trip. Its trecho is empty, which is found in any text, so for that
  // case only the beginning of the message is checked.
  const std::vector<Caso> casos = {
      {peers::FalhaSivira::Erro5xx, 0, "503"},
      {peers::FalhaSivira::Malformado, 0, "Resposta SOAP inválida"},
      {peers::FalhaSivira::Fault, 0, "Erro interno do serviço de viagens"},
      {peers::FalhaSivira::Recusa, 403, "403"},
      {peers::FalhaSivira::DerrubaDepois, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.trecho);
    peer->Falhar(c.falha, c.status);
    const Envio e = Envia();
    EXPECT_EQ(e.protocolo, -1);
    EXPECT_EQ(e.mensagem.rfind("Falha no envio do XML. Erro: ", 0), 0u) << e.mensagem;
    EXPECT_NE(e.mensagem.find(c.trecho), std::string::npos) << e.mensagem;
    EXPECT_EQ(e.mensagem.find(kSenha), std::string::npos);
    // The sent text is built before the service answers, so the caller gets it even on failure.
    // Without a usable answer the returned text is empty, and neither copy is written to the row
    // although storing was asked for.
    EXPECT_FALSE(e.envio.empty());
    EXPECT_TRUE(e.retorno.empty());
    EXPECT_EQ(Linha(), "P|<null>|<null>|-|<null>|-");
    EXPECT_EQ(Espelhos(), "<null>|<null>");
  }
  // The dropped answer's trip was imported; sent again under its identifier it is the same trip.
  ASSERT_EQ(peer->Viagens().size(), 1u);
  // A late answer is still a good one: the send waits for it and is accepted.
  peer->Falhar(peers::FalhaSivira::Atraso, 0, 300);
  const Envio e = Envia();
  EXPECT_EQ(e.protocolo, 88001);
  EXPECT_EQ(Linha(), "A|88001|DEMO|d|<null>|-");
  EXPECT_EQ(peer->Viagens().size(), 1u);
  // One import comes from the send whose answer was dropped and one from this send; the four other
  // faults added none.
  EXPECT_EQ(peer->Viagens().at("1701").importacoes, 2);

  // A cancel whose answer was lost: the next cancel is confirmed by the service and marks the row.
  peer->Falhar(peers::FalhaSivira::DerrubaDepois);
  // The service has cancelled the trip, but the client cannot know that, so the row must stay
  // accepted and a new cancel must remain possible.
  EXPECT_EQ(Cancela(88001).protocolo, -1);
  EXPECT_EQ(Linha(), "A|88001|DEMO|d|<null>|-");
  const Envio c = Cancela(88001);
  // The second cancel comes back with the trip's id, not 0, so "já cancelada" counts as success
  // and the row is marked.
  EXPECT_EQ(c.mensagem, "88001 - Viagem já cancelada");
  EXPECT_EQ(Linha(), "C|88001|DEMO|d|DEMO|d");

  // A wrong password is the service's refusal.
  fx.Exec({"UPDATE KORDA_VEN.PARAMETROS SET WEB_SERVICE_SENHA = '" + integracoes::SegredoGuardado("outra") + "'"});
  // The wrong login comes back as an ordinary answer, so the message starts with the protocol 0
  // and not with the failure prefix.
  EXPECT_EQ(Envia().mensagem, "0 - Login ou senha inválidos");
}

TEST_F(ViagemLegada, SettingsAndManifestsThatStopTheSendBeforeAnythingGoes) {
  struct Caso {
    const char* nome;
    std::string sql;
    bool abertura;         // stopped by the opening common to the send and the cancel
    std::string mensagem;  // the start of the message
  };
  // The settings are checked in the order address, user, password. The cases show it by clearing
  // two at once: with address and user both missing, the message speaks of the address. An address
  // of one blank counts as missing. Switched-off monitoring and another layout stop the send with
  // no message at all.
  const std::vector<Caso> casos = {
      {"sem monitoramento", "UPDATE KORDA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 0", true, ""},
      {"outro layout", "UPDATE KORDA_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'X'", true, ""},
      {"sem URL", "UPDATE KORDA_VEN.PARAMETROS SET WEB_SERVICE_URL = ' ', WEB_SERVICE_USUARIO = NULL", true,
       "URL do webservice não está parametrizado!"},
      {"sem usuário", "UPDATE KORDA_VEN.PARAMETROS SET WEB_SERVICE_USUARIO = NULL, WEB_SERVICE_SENHA = NULL", true,
       "O Usuário do webservice não está parametrizado!"},
      {"sem senha", "UPDATE KORDA_VEN.PARAMETROS SET WEB_SERVICE_SENHA = NULL", true,
       "A Senha do webservice não está parametrizado!"},
      {"ordem fora da faixa", "UPDATE KORDA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 40000 WHERE SEQUENCIAL_PEDIDO = 17013",
       false, "Falha no envio do XML. Erro: Ordem de carregamento do pedido fora da faixa de -32768 a 32767: 40000."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Every case first puts back all that the others change, and its own statement runs last in
    // the list, so no case inherits the settings of the one before.
    fx.Exec({"UPDATE KORDA_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'R', "
             "WEB_SERVICE_URL = '" + peer->Url() + "', WEB_SERVICE_USUARIO = 'frigo.bolsao', WEB_SERVICE_SENHA = '" +
                 integracoes::SegredoGuardado(kSenha) + "'",
             "UPDATE KORDA_VEN.ROMANEIO SET CODIGO_REGIAO_VENDA = 701 WHERE SEQUENCIAL_ROMANEIO = 1701",
             "UPDATE KORDA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 3 WHERE SEQUENCIAL_PEDIDO = 17013", c.sql});
    const Envio e = Envia();
    EXPECT_EQ(e.protocolo, -1);
    // Every text begins with the empty string, so a case that expects no message needs a full
    // comparison.
    if (c.mensagem.empty()) EXPECT_EQ(e.mensagem, "");
    else EXPECT_EQ(e.mensagem.rfind(c.mensagem, 0), 0u) << e.mensagem;
    // These stops come before the trip's XML is handed to the caller, unlike the service faults,
    // which return it.
    EXPECT_TRUE(e.envio.empty());
    EXPECT_EQ(Linha(), "P|<null>|<null>|-|<null>|-");
    if (c.abertura) {
      const Envio k = Cancela(88001);
      EXPECT_EQ(k.protocolo, -1);
      // The cancel has to give the whole text, while the send is compared by its beginning.
      EXPECT_EQ(k.mensagem, c.mensagem);
    }
  }
  // Covers all the cases together, sends and cancels alike.
  EXPECT_TRUE(peer->Requests().empty());

  // A manifest without a sales region has no trip data: the empty trip goes, the service refuses it
  // (protocol 0) and both copies are kept on the manifest.
  fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET CODIGO_REGIAO_VENDA = NULL WHERE SEQUENCIAL_ROMANEIO = 1701"});
  // The order number 40000 of the last case is still in the database, yet this send is not stopped
  // by it, because the empty trip takes no orders. It is put back before the next full trip is
  // sent.
  const Envio vazia = Envia();
  EXPECT_EQ(vazia.protocolo, 0);
  EXPECT_EQ(vazia.mensagem, "0 - Viagem sem identificador ou sem entregas");
  ASSERT_EQ(peer->Requests().size(), 1u);
  // The identifier is left out altogether, not sent as an empty element.
  EXPECT_EQ(peer->Requests()[0].Body.find("<Identificador>"), std::string::npos);
  EXPECT_NE(vazia.envio.find("ImportarViagem"), std::string::npos);
  fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET CODIGO_REGIAO_VENDA = 701 WHERE SEQUENCIAL_ROMANEIO = 1701"});

  // An invoice of 256 items would send its last item as item 0: refused.
  std::vector<std::string> itens;
  // Adds items 171000 to 171253 to invoice 8101, which already has two: 254 + 2 = 256, one more
  // than allowed.
  for (int i = 0; i < 254; ++i)
    itens.push_back("INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
                    "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (" + std::to_string(171000 + i) +
                    ", 17011, 17002, 1, 1, 1)");
  fx.Exec({"UPDATE KORDA_VEN.PEDIDO SET ORDEM_CARREGAMENTO = 3 WHERE SEQUENCIAL_PEDIDO = 17013"});
  fx.Exec(itens);
  EXPECT_EQ(Envia().mensagem,
            "Falha no envio do XML. Erro: A nota fiscal 8101 tem mais de 255 itens, mais do que a sequência do item "
            "comporta; a viagem não foi enviada.");
  EXPECT_EQ(peer->Requests().size(), 1u);  // only the empty trip above
  // Takes the invoice down to 255 items, the largest number accepted, so both sides of the limit
  // are tested.
  fx.Exec({"DELETE FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_ITEM_SAIDA = 171253"});
  EXPECT_EQ(Envia().protocolo, 88001);
  // Invoice 8101 comes first in the trip, so the 255th item of the document is also its last one,
  // with its sequence number still intact.
  EXPECT_EQ(XPath(peer->Requests().back().Body, "(//*[local-name()='Item'])[255]/*[local-name()='Sequencia']/text()"),
            "255");
}

// The deliveries and invoices of a trip: transshipment, places and customers, invoices without a
// representative.
TEST_F(ViagemLegada, TransshippedCargoAndInvoicesWithoutARepresentative) {
  using integracoes::soap::Itens;
  using integracoes::soap::Texto;
  // Builds the trip without sending it and writes each delivery as its code, a colon and its
  // invoice numbers parted by commas, such as "CD-OSASCO:8101". A delivery without invoices ends
  // at the colon.
  auto entregas = [](double romaneio) {
    std::vector<std::string> out;
    for (const auto& e : Itens(*monitoramento::MontarViagem(romaneio), "Entregas")) {
      std::string notas;
      for (const auto& n : Itens(*e, "NotasFiscais")) notas += (notas.empty() ? "" : ",") + Texto(*n, "Numero");
      out.push_back(Texto(*e, "Codigo") + ":" + notas);
    }
    return out;
  };
  fx.Exec({"UPDATE KORDA_VEN.PEDIDO SET CODIGO_REPRESENTANTE = NULL WHERE SEQUENCIAL_PEDIDO = 17012"});
  // Order 17012 has lost its representative: its invoice 8102 drops out of the trip, but its
  // delivery remains, empty.
  EXPECT_EQ(entregas(1701), (std::vector<std::string>{"CD-OSASCO:8101", "61.585.865/0001-51:", "05.570.714/0001-59:8103"}));

  // Manifest 1701 transshipped: its trip is the cargo of the manifests that carry it.
  fx.Exec({"UPDATE KORDA_VEN.ROMANEIO SET POSSUI_ROMANEIO_TRANSBORDO = 1 WHERE SEQUENCIAL_ROMANEIO = 1701",
           "INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO_MESTRE, "
           "TRANSBORDO_CARGA) VALUES (1702, 7, 1701, 1), (1703, 7, 1701, 0)",
           "UPDATE KORDA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 1702 WHERE SEQUENCIAL_PEDIDO = 17013",
           "UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 1702 WHERE SEQUENCIAL_NOTA_SAIDA = 17013",
           "UPDATE KORDA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 1703 WHERE SEQUENCIAL_PEDIDO = 17011",
           "UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 1703 WHERE SEQUENCIAL_NOTA_SAIDA = 17011"});
  // Manifests 1702 and 1703 both name 1701 as their master, but only 1702 has TRANSBORDO_CARGA
  // set, so only its order counts. Order 17011 on 1703 is left out, and so is 17012, which still
  // belongs to 1701 itself.
  EXPECT_EQ(entregas(1701), (std::vector<std::string>{"05.570.714/0001-59:8103"}));
}

TEST(LogMonitoramento, LinesInTheirColourBoldUnlessBlack) {
  ui::TRichEdit log(nullptr);
  ExibirLogMonitoramento(log, "Iniciando o envio do XML da Viagem... Romaneio: 1701", ui::clBlack);
  ExibirLogMonitoramento(log, "Envio do XML Concluído!", ui::clGreen);
  // The other log function writes to the same control, to show that it follows the same rule of
  // colour and bold.
  ExibirLogSafeTrace(log, "Erro: falha", ui::clRed);
  // Each call must add exactly one line; the checks below index them.
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_FALSE(log.Lines()[0].Bold);
  EXPECT_TRUE(log.Lines()[1].Bold);
  EXPECT_EQ(log.Lines()[1].Color, ui::clGreen);
  EXPECT_TRUE(log.Lines()[2].Bold);
  // The text arrives as it was given, with nothing put before or after it.
  EXPECT_EQ(log.Lines()[2].Text, "Erro: falha");
}

}  // namespace
