// The integration registry's API connections against a loopback HTTPS peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "integrations/QuenmarCheckout_API_Conn.h"
#include "integrations/Registro.h"
#include "integrations/Webhooks_API_Conn.h"
#include "platform/crypto/Base64.h"
#include "platform/rtl/Variant.h"
#include "peers/HttpPeer.h"
#include "tests/platform/net/TestPki.h"

namespace {

// API 1's password in clear. SetUp stores only its protected form, the Basic header must carry it
// in clear, and TearDown searches the rows for it, so the text must be too distinctive to turn up
// in another column by chance.
const char* const kSenha = "s3nh@-d0-webhook";
const char* const kToken = "tok-9f8e7d6c5b4a";

// A NULL gets its own marker, so an expected text can tell a NULL column from an empty one.
std::string Show(const rtl::Variant& v) { return v.IsNull() ? "<null>" : rtl::VarToStr(v); }

// The certificate comes from the test PKI, so a client accepts this peer only while it trusts the
// CA that SetUp puts in KORDA_INTEGRACAO_CA.
peers::HttpPeerOptions Https() {
  peers::HttpPeerOptions o;
  o.Tls = true;
  o.CertFile = TestPki().serverCertPem;
  o.KeyFile = TestPki().serverKeyPem;
  return o;
}

// The content type stays JSON even when a test passes a body such as "chaleira", so those tests
// show what happens to text that does not match its declared type.
peers::PeerReply Json(int status, const std::string& body) {
  peers::PeerReply r;
  r.Status = status;
  r.Body = body;
  r.ContentType = "application/json";
  return r;
}

// A database whose registry points at a peer: API 1 "Webhooks Quenmar" (Basic, password stored
// protected) with the resource "Reclassificacao" at "api/reclassificacao", API 2 "Checkout"
// (token stored protected) with "CapturarTransacao" at "v1/transacoes" and API 3 without address.
class Registro : public ::testing::Test {
 protected:
  // Runs before each test with a new fixture object. The peer member is already listening by then,
  // so its address can go straight into the rows.
  void SetUp() override {
    // The last argument overwrites any earlier value, so a test that unsets the CA does not change
    // the outcome of the next one.
    setenv("KORDA_INTEGRACAO_CA", TestPki().caPem.c_str(), 1);
    setenv("KORDA_FISCALKIT_KEY", "chave-de-teste-das-integracoes", 1);
    // The user is stored with blanks around it while the POST test expects "erp:" in the Basic
    // header, which proves the trimming. The path of a resource is kept in the STORED_PROCEDURE
    // column. Resource 30 hangs on the API without address, so a refusal there cannot be blamed on
    // a missing resource.
    fx.Exec({
        "INSERT INTO KORDA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) VALUES (1, "
        "'Webhooks Quenmar', '" +
            peer.Url("/") + "', ' erp ', '" + integracoes::SegredoGuardado(kSenha) + "', NULL)",
        "INSERT INTO KORDA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) VALUES (2, "
        "'Checkout', '" +
            peer.Url() + "', NULL, NULL, '" + integracoes::SegredoGuardado(kToken) + "')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (3, 'Sem Endereco', NULL)",
        "INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "STORED_PROCEDURE) VALUES (10, 1, 'Reclassificacao', 'api/reclassificacao')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "STORED_PROCEDURE) VALUES (20, 2, 'CapturarTransacao', 'v1/transacoes')",
        "INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "STORED_PROCEDURE) VALUES (30, 3, 'Reclassificacao', 'api/reclassificacao')",
    });
  }
  // Being in the fixture, this check follows every test of the class, failed exchanges included.
  // SELECT * also covers columns added to the log table later.
  void TearDown() override {
    // No password or token reaches the registry's rows in clear.
    for (auto& row : fx.Rows("SELECT * FROM KORDA_MAT.INTEGRACAO_LOG"))
      for (auto& v : row) {
        EXPECT_EQ(Show(v).find(kSenha), std::string::npos);
        EXPECT_EQ(Show(v).find(kToken), std::string::npos);
      }
    // SENHA and TOKEN hold what SegredoGuardado returned. The check fails if that form merely
    // wraps the clear text, since it looks for the secret anywhere in the value.
    for (auto& row : fx.Rows("SELECT SENHA, TOKEN FROM KORDA_MAT.INTEGRACAO_API"))
      for (auto& v : row) {
        EXPECT_EQ(Show(v).find(kSenha), std::string::npos);
        EXPECT_EQ(Show(v).find(kToken), std::string::npos);
      }
  }
  // "situacao|identificador|chave|resolve|id_resolve|mensagem" of each log row, in order.
  std::vector<std::string> Log() {
    // An exchange that kept no answer ends in "|<null>"; one that nothing has resolved yet has
    // "<null>" in the fifth place.
    std::vector<std::string> out;
    // Sorting by the log's ID makes the index in the vector the order of writing, which the tests
    // that expect several rows rely on.
    for (auto& r : fx.Rows("SELECT SITUACAO, IDENTIFICADOR, CHAVE, RESOLVE_INTEGRACAO, ID_RESOLVE_INTEGRACAO, "
                           "MENSAGEM_RETORNO FROM KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"))
      out.push_back(Show(r[0]) + "|" + Show(r[1]) + "|" + Show(r[2]) + "|" + Show(r[3]) + "|" + Show(r[4]) + "|" +
                    Show(r[5]));
    return out;
  }
  // The summary text an exchange leaves on the resource itself, apart from its log rows. Resource
  // 10 belongs to API 1 and resource 20 to API 2.
  std::string Stamp(int recurso) {
    return Show(fx.Scalar("SELECT ULTIMA_MENSAGEM FROM KORDA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = " +
                          std::to_string(recurso)));
  }
  // The refused-connection address: a port nobody listens on.
  static std::string PortaFechada() {
    // A peer is started only to be given a port and then stopped, so a connection to that address
    // finds no listener. The address is read while the peer still runs.
    peers::HttpPeer p;
    std::string url = p.Url("/");
    p.Stop();
    return url;
  }

  // Members are destroyed in reverse order, so the peer goes away before the database. Each test
  // has its own pair, which is why no test clears requests recorded by another.
  erpdb::Fixture fx{"Data_Base", false};
  peers::HttpPeer peer{Https()};
};

TEST(RegistroTabelas, LettersSituationsAndTheErrorObject) {
  // "Update" shows that a whole word is taken as well as a letter. An unknown "X" and an empty
  // text both fall back to PATCH, and the log then shows the verb itself for want of a word. A
  // query counts as "update" in the operation name.
  struct Letra {
    const char* op;
    const char* metodo;
    const char* palavra;
    const char* operacao;
  } letras[] = {{"I", "POST", "INCLUSÃO", "insert"}, {"Update", "PUT", "ALTERAÇÃO", "update"},
                {"G", "GET", "CONSULTA", "update"},  {"D", "DELETE", "EXCLUSÃO", "delete"},
                {"X", "PATCH", "PATCH", "update"},   {"", "PATCH", "PATCH", "update"}};
  for (auto& l : letras) {
    EXPECT_EQ(integracoes::MetodoHttp(l.op), l.metodo) << l.op;
    EXPECT_EQ(integracoes::PalavraLog(l.op), l.palavra) << l.op;
    EXPECT_EQ(integracoes::RetornaOperacao(l.op), l.operacao) << l.op;
  }
  // The cases sit on both sides of each border: 299/300, 414/415, 499/500 and 511/512. Thus 414 is
  // still the client's fault, 415 is unknown, 511 is still the server's and 512 is unknown again.
  // 10061 is no HTTP status; it is the number used for a refused connection.
  struct Caso {
    int status;
    const char* situacao;
    const char* ultima;
    int resolve;
  } casos[] = {{200, "Integração Concluida", "Integração OK", 0},
               {299, "Integração Concluida", "Integração OK", 0},
               {300, "Integração Pendente (Cliente)", "Integração com pendências", 1},
               {414, "Integração Pendente (Cliente)", "Integração com pendências", 1},
               {415, "ERRO DESCONHECIDO", "Integração com pendências", 1},
               {499, "ERRO DESCONHECIDO", "Integração com pendências", 1},
               {500, "Integração Pendente (Servidor)", "Integração com pendências", 1},
               {511, "Integração Pendente (Servidor)", "Integração com pendências", 1},
               {512, "ERRO DESCONHECIDO", "Integração com pendências", 1},
               {0, "ERRO DESCONHECIDO", "Integração com pendências", 1},
               {10061, "Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1}};
  // In this table resolve is 0 just for the two completed statuses; the unknown ones stay open for
  // someone to resolve.
  for (auto& c : casos) {
    auto s = integracoes::SituacaoDoStatus(c.status);
    EXPECT_EQ(s.situacao, c.situacao) << c.status;
    EXPECT_EQ(s.ultimaMensagem, c.ultima) << c.status;
    EXPECT_EQ(s.resolve, c.resolve) << c.status;
  }
  EXPECT_EQ(integracoes::RetornaJsonErro("Falhou \"aqui\" ç"),
            "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"Falhou \\\"aqui\\\" ç\"}");
  // The ID is written as a bare number, not as a quoted text, and so it has to be numeric.
  EXPECT_EQ(integracoes::RetornaHeadJson("NF", "insert", "42"),
            "{\"documento\":\"NF\",\"operacao\":\"insert\",\"id_integracao\":42}");
  // "4x" starts with a digit but is not a number as a whole; it raises instead of yielding a
  // document that would not parse.
  EXPECT_THROW(integracoes::RetornaHeadJson("NF", "insert", "4x"), std::exception);
}

TEST_F(Registro, AnApiWithoutRowOrAddressSendsAndLogsNothing) {
  TConexao c;
  int status = 0;
  // Two causes with one answer: the first name has no row, the second has a row whose URL is NULL.
  // The failure comes back as the error object and nothing is raised.
  for (const char* api : {"Nao Existe", "Sem Endereco"})
    EXPECT_EQ(c.RequestJson(api, "I", "api/reclassificacao", "1", "{}", status, "I", "S"),
              "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"URL API não informado.\"}");
  // Neither the peer nor the log table was touched, so the call ended before the exchange began.
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_TRUE(Log().empty());
  // The API is found by part of its name and without regard to case: "quenmar" matches "Webhooks
  // Quenmar".
  EXPECT_TRUE(c.RecursoHabilitado("quenmar", "RECLASSIFICACAO"));
  // Resource 30 exists for this API, so it is the missing address that makes it not enabled.
  EXPECT_FALSE(c.RecursoHabilitado("Sem Endereco", "Reclassificacao"));
  EXPECT_EQ(c.RetornaNomeServico("Webhooks", "reclassificacao"), "api/reclassificacao");
  // An unregistered resource name comes back unchanged, whereas the registered one above is
  // replaced by its path.
  EXPECT_EQ(c.RetornaNomeServico("Webhooks", "Outro"), "Outro");
}

TEST_F(Registro, BasicPostOverVerifiedTlsLogsAndStampsTheResource) {
  // The partner writes "mensagem" here, and both the result and the log row are expected to say
  // "message": the answer is normalised before it is logged.
  peer.Reply("POST", "/api/reclassificacao", Json(200, "{\"status\":\"OK\",\"mensagem\":\"Gravado ç\"}"));
  TConexao c;
  int status = 0;
  const std::string envio = "{\"documento\":\"Reclassificação\",\"id_integracao\":7}";
  // The API name is given in lower case although the row has capitals. The status comes back by
  // reference, and the last argument "S" asks for the answer itself.
  EXPECT_EQ(c.RequestJson("webhooks quenmar", "I", "api/reclassificacao", "7", envio, status, "I", "S"),
            "{\"status\":\"OK\",\"message\":\"Gravado ç\"}");
  EXPECT_EQ(status, 200);
  auto req = peer.LastRequest();
  EXPECT_EQ(req.Body, envio);
  // rfind with position 0 is a starts-with test, so a charset parameter after the media type does
  // not break it.
  EXPECT_EQ(req.Header("Content-Type").rfind("application/json", 0), 0u);
  // The header must hold the trimmed user and the clear password, so the stored password has been
  // unprotected for the call.
  EXPECT_EQ(req.Header("Authorization"), "Basic " + crypto::Base64Encode(std::string("erp:") + kSenha));
  // A completed exchange is written with resolve 0 and no resolving ID, since nothing is left
  // open.
  EXPECT_EQ(Log(), std::vector<std::string>{"Integração Concluida|INCLUSÃO|7|0|<null>|{\"status\":\"OK\",\"message\":"
                                            "\"Gravado ç\"}"});
  EXPECT_EQ(Stamp(10), "Integração OK");
  // With "N" the same successful exchange gives just "OK" in place of the answer object.
  EXPECT_EQ(c.RequestJson("Webhooks Quenmar", "I", "api/reclassificacao", "7", envio, status, "I", "N"), "OK");
}

TEST_F(Registro, TheCaIsCheckedUnlessTheSettingTrustsIt) {
  // With the setting gone the test CA is not among the trusted ones, so the peer's certificate
  // cannot be verified.
  unsetenv("KORDA_INTEGRACAO_CA");
  // Any method and path would be answered with a success, so a failure below can only come from
  // the connection, not from an unanswered route.
  peer.Reply("*", "*", Json(200, "{\"status\":\"OK\",\"message\":\"\"}"));
  TConexao c;
  int status = 0;
  EXPECT_THROW(c.RequestJson("Webhooks Quenmar", "I", "api/reclassificacao", "1", "{}", status, "I", "S"),
               std::exception);
  // No request was recorded, so the handshake failed before the Authorization header could leave.
  EXPECT_TRUE(peer.Requests().empty());
  TQuenmarCheckoutConn q;
  std::string retorno;
  // The checkout connection meets the same refusal but returns it as a result other than "OK",
  // where TConexao raises.
  EXPECT_NE(q.RequestJson("2", "I", "v1/transacoes", "CapturarTransacao", "1", "{}", "", status, retorno, "I",
                          TAutenticacao::OAUTH2, false, false),
            "OK");
  EXPECT_TRUE(peer.Requests().empty());
}

// Answers that fail the call: its text, the log rows written and the status left.
TEST_F(Registro, FailuresAreLoggedAndRaisedWithTheirText) {
  // Used both as the expected exception text and as the expected log message, which must agree to
  // the letter.
  const std::string foraDoPadrao =
      "Atenção Json fora do padrão esperado pelo Quenmar ERP! Campos esperados: status e message, por favor verifique!";
  // Both replies arrive with HTTP 200; the failure lies in the body. The first lacks "status" and
  // leaves one pending row with the plain text. The second is well formed but says "Erro", so the
  // exchange is logged as completed and a second, pending row records the failure as an error
  // object.
  struct Caso {
    const char* nome;
    peers::PeerReply resposta;
    const char* retorno;  // "N" or "S"
    std::string erro;
    std::vector<std::string> log;
    int status;
  } casos[] = {
      {"sem status",
       Json(200, "{\"message\":\"x\"}"),
       "S",
       foraDoPadrao,
       {"Integração Pendente (Cliente)|INCLUSÃO|1|1|<null>|" + foraDoPadrao},
       404},
      {"status Erro",
       Json(200, "{\"status\":\"Erro\",\"message\":\"Pedido inválido\"}"),
       "N",
       "Pedido inválido",
       {"Integração Concluida|INCLUSÃO|1|0|<null>|{\"status\":\"Erro\",\"message\":\"Pedido inválido\"}",
        "Integração Pendente (Cliente)|INCLUSÃO|1|1|<null>|{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":"
        "\"Pedido inválido\"}"},
       404},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case sends key 1 again, so rows left by the case before would appear in Log() and could
    // be changed by the new exchange.
    fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_LOG"});
    peer.Reply("POST", "/api/reclassificacao", c.resposta);
    TConexao conn;
    int status = 0;
    try {
      conn.RequestJson("Webhooks Quenmar", "I", "api/reclassificacao", "1", "{}", status, "I", c.retorno);
      // ADD_FAILURE records the miss and carries on, so the status and log checks below still run.
      ADD_FAILURE() << "no failure raised";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.erro);
    }
    // The status is set through the reference before the exception leaves the call: the 200 that
    // the peer sent has become 404.
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(Registro, ErrorStatusesReturnTheBodyAndLogTheirSituation) {
  // A body of blanks counts as no body and is replaced by an error object that names the real
  // status, "403 : Permissão negada", although its errorCode stays "404". Any other body in the
  // table comes back as it came, JSON or not.
  struct Caso {
    int status;
    std::string corpo, resultado, situacao;
  } casos[] = {
      {403, "  ", "{\"errorCode\":\"404\",\"status\":\"Erro\",\"message\":\"403 : Permissão negada\"}",
       "Integração Pendente (Cliente)"},
      {403, "{\"erro\":\"negado\"}", "{\"erro\":\"negado\"}", "Integração Pendente (Cliente)"},
      {418, "chaleira", "chaleira", "ERRO DESCONHECIDO"},
      {503, "fora", "fora", "Integração Pendente (Servidor)"},
      {520, "?", "?", "ERRO DESCONHECIDO"},
  };
  // One connection serves all five cases, so an error status must leave it usable for the next
  // call.
  TConexao conn;
  for (auto& c : casos) {
    SCOPED_TRACE(c.status);
    fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_LOG"});
    peer.Reply("PUT", "/api/reclassificacao", Json(c.status, c.corpo));
    int status = 0;
    // An HTTP error status does not raise here, unlike an answer with a bad body, and the "N"
    // argument does not turn the body into "OK".
    EXPECT_EQ(conn.RequestJson("Webhooks Quenmar", "U", "api/reclassificacao", "5", "{}", status, "U", "N"),
              c.resultado);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Log(), std::vector<std::string>{c.situacao + "|ALTERAÇÃO|5|1|<null>|<null>"});  // no answer kept
  }
}

TEST_F(Registro, TransportFailuresAreToldByTheirKind) {
  // The two failures differ in what the caller is left with: a connection cut after the request
  // counts as 404, a refused one as 10061, and each status gives its own situation in the log.
  struct Caso {
    const char* nome;
    bool recusada;
    peers::PeerReply resposta;
    int status;
    const char* situacao;
  } casos[] = {
      {"conexão cortada", false,
       [] {
         // DropConnection is not a parameter of Json(), so a lambda called on the spot sets it
         // while the table is being built.
         auto r = Json(200, "{\"status\":\"OK\",\"message\":\"\"}");
         r.DropConnection = true;
         return r;
       }(),
       404, "Integração Pendente (Cliente)"},
      {"porta fechada", true, {}, 10061, "Conexão Recusada (Servidor não está online)"},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx.Exec({"DELETE FROM KORDA_MAT.INTEGRACAO_LOG"});
    // The closed address stays in the row afterwards, so this case has to be the last one in the
    // table.
    if (c.recusada)
      fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET URL = '" + PortaFechada() + "' WHERE ID_INTEGRACAO_API = 1"});
    peer.Reply("DELETE", "/api/reclassificacao", c.resposta);
    TConexao conn;
    int status = 0;
    EXPECT_THROW(conn.RequestJson("Webhooks Quenmar", "D", "api/reclassificacao", "3", "{}", status, "D", "S"),
                 std::exception);
    EXPECT_EQ(status, c.status);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    // Just the start of the row is compared, up to the errorCode, because the rest of the message
    // describes the transport fault and is not fixed by this test.
    EXPECT_EQ(log[0].rfind(std::string(c.situacao) + "|EXCLUSÃO|3|1|<null>|{\"errorCode\":\"404\"", 0), 0u) << log[0];
  }
}

TEST_F(Registro, ANewExchangeOfTheSameKeyResolvesTheEarlierOnes) {
  // A 500 leaves each of the next three exchanges pending, giving rows 0 and 1 for key 9 and row 2
  // for key 8. No try is needed, since an error status does not raise.
  peer.Reply("POST", "/api/reclassificacao", Json(500, "fora"));
  TConexao conn;
  int status = 0;
  for (const char* chave : {"9", "9", "8"})
    conn.RequestJson("Webhooks Quenmar", "I", "api/reclassificacao", chave, "{}", status, "I", "S");
  // "marca" is none of the texts an exchange writes, so it shows at the end whether the next
  // exchange touched the resource.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_RECURSO SET ULTIMA_MENSAGEM = 'marca' WHERE ID_INTEGRACAO_RECURSO = 10"});
  peer.Reply("POST", "/api/reclassificacao", Json(200, "{\"status\":\"OK\",\"message\":\"ok\"}"));
  conn.RequestJson("Webhooks Quenmar", "I", "api/reclassificacao", "9", "{}", status, "I", "S");
  auto rows = fx.Rows(
      "SELECT ID_INTEGRACAO_LOG, RESOLVE_INTEGRACAO, ID_RESOLVE_INTEGRACAO, CHAVE FROM "
      "KORDA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
  // ASSERT stops the test here if a row is missing, because the lines below index rows 0 to 3.
  ASSERT_EQ(rows.size(), 4u);
  // Each exchange of key 9 resolved the one before it.
  EXPECT_EQ(Show(rows[0][1]) + Show(rows[0][2]), "0" + Show(rows[1][0]));
  // Row 1 was resolved by row 3 and not by row 2, which lies between them but has key 8.
  EXPECT_EQ(Show(rows[1][1]) + Show(rows[1][2]), "0" + Show(rows[3][0]));
  EXPECT_EQ(Show(rows[2][1]) + Show(rows[2][2]), "1<null>");  // another key
  // The successful exchange is closed from the start and so has no resolving ID.
  EXPECT_EQ(Show(rows[3][1]) + Show(rows[3][2]), "0<null>");
  EXPECT_EQ(Stamp(10), "marca");  // resolving earlier rows leaves the stamp alone
}

TEST_F(Registro, CheckoutSendsBearerAndParameterPathsAndNeverRaises) {
  // The answer has no "status" member. TConexao would reject that, while the checkout connection
  // passes the body on as it is.
  peer.On("*", "*", [](const peers::RecordedRequest&) { return Json(200, "{\"id\":\"ação\"}"); });
  TQuenmarCheckoutConn c;
  // This class takes the API's ID as text, "2", where TConexao takes a name.
  EXPECT_TRUE(c.RecursoHabilitado("2", "capturartransacao"));
  EXPECT_FALSE(c.RecursoHabilitado("3", "Reclassificacao"));
  EXPECT_EQ(c.RetornaNomeServico("2", "CapturarTransacao"), "v1/transacoes");
  // The ID must be a number. This lookup does raise, in contrast to RequestJson of the same class.
  EXPECT_THROW(c.RetornaNomeServico("dois", "CapturarTransacao"), std::exception);
  // The parameter is joined to the path with a slash, and its query string survives:
  // "abc/pagamentos?vigente=1" gives the second target. An empty one adds nothing, not even the
  // slash.
  struct Caso {
    const char* op;
    const char* parametro;
    const char* metodo;
    const char* alvo;
  } casos[] = {{"I", "", "POST", "/v1/transacoes"},
               {"G", "abc/pagamentos?vigente=1", "GET", "/v1/transacoes/abc/pagamentos?vigente=1"},
               {"X", "7", "PATCH", "/v1/transacoes/7"}};
  for (auto& k : casos) {
    int status = 0;
    std::string retorno;
    // The return value only says "OK"; the body comes back through retorno and the HTTP status
    // through status.
    EXPECT_EQ(c.RequestJson("2", k.op, "v1/transacoes", "CapturarTransacao", "11", "{\"v\":1}", k.parametro, status,
                            retorno, k.op, TAutenticacao::OAUTH2, false, false),
              "OK");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(retorno, "{\"id\":\"ação\"}");
    auto req = peer.LastRequest();
    EXPECT_EQ(req.Method, k.metodo);
    EXPECT_EQ(req.Target, k.alvo);
    if (req.Method != "GET") {
      EXPECT_EQ(req.Body, "{\"v\":1}");  // the peer does not read GET bodies
    }
    // OAUTH2 sends the stored token in clear as a bearer token, so it is unprotected for the call
    // just as the password is for Basic.
    EXPECT_EQ(req.Header("Authorization"), std::string("Bearer ") + kToken);
  }
  EXPECT_EQ(Log().size(), 3u);
  EXPECT_EQ(Stamp(20), "Integração OK");
}

TEST_F(Registro, CheckoutFailuresEndAsTheErrorObject) {
  TQuenmarCheckoutConn c;
  int status = 0;
  std::string retorno;
  // API 3 has no address. Unlike TConexao, this class sets status 500 and writes a log row, the
  // first of the five checked at the end.
  EXPECT_EQ(c.RequestJson("3", "I", "x", "Reclassificacao", "1", "{}", "", status, retorno, "I", TAutenticacao::BASIC,
                          false, false),
            integracoes::RetornaJsonErro("URL API não informado."));
  EXPECT_EQ(status, 500);
  EXPECT_EQ(retorno, integracoes::RetornaJsonErro("URL API não informado."));

  // The same empty 404 serves two calls that differ only in their last argument: false gives the
  // expired-link answer, true gives the failure.
  peer.Reply("GET", "/v1/transacoes/p1", Json(404, ""));
  // A payment query whose link is gone succeeds with the expired-link answer.
  EXPECT_EQ(c.RequestJson("2", "G", "v1/transacoes", "CapturarTransacao", "1", "{}", "p1", status, retorno, "G",
                          TAutenticacao::OAUTH2, true, false),
            "OK");
  auto expirado = nlohmann::json::parse(retorno);
  EXPECT_EQ(expirado["orders"][0]["payment"]["status"], "EXPIRED");
  // nlohmann::json keeps the names of an object sorted, so begin() is the smallest name and not
  // the first one written. The check says that "$id" is there and that no name sorts before it.
  EXPECT_EQ(expirado.begin().key(), "$id");
  // The error text is a fixed start followed by the partner's body. The body is empty here, hence
  // the blank at the end; below, "gateway" fills that place.
  EXPECT_EQ(c.RequestJson("2", "G", "v1/transacoes", "CapturarTransacao", "1", "{}", "p1", status, retorno, "G",
                          TAutenticacao::OAUTH2, true, true),
            integracoes::RetornaJsonErro("Erro ao executar "));

  peer.Reply("POST", "/v1/transacoes", Json(502, "gateway"));
  EXPECT_EQ(c.RequestJson("2", "I", "v1/transacoes", "CapturarTransacao", "1", "{}", "", status, retorno, "I",
                          TAutenticacao::OAUTH2, false, false),
            integracoes::RetornaJsonErro("Erro ao executar gateway"));
  EXPECT_EQ(status, 502);
  // The address now points to a closed port, so the last call gets no HTTP answer at all.
  fx.Exec({"UPDATE KORDA_MAT.INTEGRACAO_API SET URL = '" + PortaFechada() + "' WHERE ID_INTEGRACAO_API = 2"});
  // 77 is a value no call here sets; finding it again shows that the status was not written.
  status = 77;
  EXPECT_NE(c.RequestJson("2", "I", "v1/transacoes", "CapturarTransacao", "1", "{}", "", status, retorno, "I",
                          TAutenticacao::OAUTH2, false, false),
            "OK");
  EXPECT_EQ(status, 77);  // no answer came
  auto log = Log();
  // One row for each call, in order: no address, expired link, 404 as a failure, 502, refused
  // connection.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].rfind("Integração Pendente (Servidor)|INCLUSÃO|1|1|<null>|{\"errorCode\"", 0), 0u) << log[0];
  // The expired link is logged with the answer as it came (404, empty).
  EXPECT_EQ(log[1], "Integração Pendente (Cliente)|CONSULTA|1|1|<null>|<null>");
  EXPECT_EQ(log[2],
            "Integração Pendente (Cliente)|CONSULTA|1|1|<null>|" + integracoes::RetornaJsonErro("Erro ao executar "));
  EXPECT_EQ(log[3].rfind("Integração Pendente (Servidor)|INCLUSÃO", 0), 0u);
  // A refused connection is logged as unknown by this class, while TConexao has a situation of its
  // own for it.
  EXPECT_EQ(log[4].rfind("ERRO DESCONHECIDO|INCLUSÃO", 0), 0u) << log[4];
}

}  // namespace

// A partner's answer was read up to the HTTP client's 64 MiB default: past the service's 4 MiB it is
// refused with the address and the limit, and the refusal is logged.
TEST_F(Registro, AnAnswerPastTheServiceLimitIsRefusedAndLogged) {
  peers::PeerReply enorme = Json(200, "");
  // 5 MiB is 5,242,880 bytes against a limit of 4,194,304, so the answer is over the service's
  // limit yet far below the client's default.
  enorme.StreamBytes = 5 * 1024 * 1024;
  peer.Reply("POST", "/api/reclassificacao", enorme);
  TConexao conn;
  int status = 0;
  try {
    conn.RequestJson("Webhooks Quenmar", "I", "api/reclassificacao", "4", "{}", status, "I", "S");
    ADD_FAILURE() << "a resposta de 5 MiB foi aceita";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "A resposta de " + peer.Url("/api/reclassificacao") + " excede o limite de 4 MiB.");
  }
  const auto log = Log();
  // A refused answer leaves exactly one row, and that row is read just below.
  ASSERT_EQ(log.size(), 1u);
  // The row holds the situation, word and key as well, so the limit is searched for within it
  // rather than compared whole.
  EXPECT_NE(log[0].find("excede o limite de 4 MiB"), std::string::npos) << log[0];
}
