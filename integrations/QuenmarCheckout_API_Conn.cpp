/*
 * Sends JSON to an integration API whose address and credentials are looked up by id, and records
 * the exchange in the log tables. Lookups and log writes share one database connection, opened by
 * Alias at the first query and kept until it is dropped. RequestJson reads the API row, picks the
 * authenticator, executes the request, judges the status and hands the outcome to
 * GravaLogIntegracao. The queries for a resource's path and for its log id filter and sort alike,
 * so duplicate names settle on the same registry row.
 */
#include "integrations/QuenmarCheckout_API_Conn.h"

#include <nlohmann/json.hpp>

#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/RESTClient.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char* const kSequencia = "korda_mat.sq_integracao_log";

// The API id as the integer the registry keys on ("EConvertError"-like failure for other text).
double IdApi(const std::string& AIdAPI) { return rtl::StrToInt(rtl::Trim(AIdAPI)); }

// PATCH is the fallthrough: a verb from MetodoHttp outside the four tested here is sent as PATCH,
// not refused.
net::TRESTRequestMethod Metodo(const std::string& AOperacao) {
  const std::string m = integracoes::MetodoHttp(AOperacao);
  if (m == "POST") return net::TRESTRequestMethod::rmPOST;
  if (m == "GET") return net::TRESTRequestMethod::rmGET;
  if (m == "PUT") return net::TRESTRequestMethod::rmPUT;
  if (m == "DELETE") return net::TRESTRequestMethod::rmDELETE;
  return net::TRESTRequestMethod::rmPATCH;
}

}  // namespace

TQuenmarCheckoutConn::TQuenmarCheckoutConn() = default;
TQuenmarCheckoutConn::~TQuenmarCheckoutConn() = default;

// The NLS setup runs once per connection, before any query uses it. After Desconectar the pointer
// is null, so the next call opens a new connection and runs the setup again.
const std::string& TQuenmarCheckoutConn::Alias() {
  if (!FDConnection) {
    FDConnection = integracoes::ConexaoPropria();
    FDConnection->Execute(" BEGIN KORDA.SET_NLS_PARAMETERS; END;");
  }
  return FDConnection->DatabaseName();
}

std::string TQuenmarCheckoutConn::RetornaOperacao(const std::string& AOperacao) {
  return integracoes::RetornaOperacao(AOperacao);
}

std::string TQuenmarCheckoutConn::RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                                                  const std::string& Aid_integracao) {
  return integracoes::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao);
}

bool TQuenmarCheckoutConn::RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso) {
  db::TQuery q(Alias());
  q.SQL.Add("select 1 from korda_mat.integracao_recurso r join korda_mat.integracao_api a");
  q.SQL.Add(" on a.id_integracao_api = r.id_integracao_api");
  q.SQL.Add(" where upper(r.nome_recurso) = upper(:nome_recurso) and a.id_integracao_api = :id_integracao_api");
  q.SQL.Add(" and a.url is not null");
  q.ParamByName("nome_recurso").SetAsString(ANomeRecurso);
  q.ParamByName("id_integracao_api").SetAsString(AIdAPI);
  q.Open();
  return !q.IsEmpty();
}

std::string TQuenmarCheckoutConn::RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso) {
  // Converted before the query is built: text that is no integer raises here and reaches the
  // caller, since this method catches nothing.
  const double id = IdApi(AIdAPI);
  db::TQuery q(Alias());
  q.SQL.Add("select r.stored_procedure from korda_mat.integracao_recurso r");
  q.SQL.Add(" where upper(r.nome_recurso) = upper(:nome_recurso) and r.id_integracao_api = :id_integracao_api");
  q.SQL.Add(" order by r.id_integracao_recurso");
  q.ParamByName("nome_recurso").SetAsString(ANomeRecurso);
  q.ParamByName("id_integracao_api").SetAsFloat(id);
  q.Open();
  // The fallback covers a missing row only; an existing row supplies its stored_procedure.
  return q.IsEmpty() ? ANomeRecurso : integracoes::TextoCampo(q, "stored_procedure");
}

std::string TQuenmarCheckoutConn::RetornaJsonLinkExpirado() {
  // Read once, so the three createdDate members carry the same instant.
  const std::string agora = rtl::DateToISO8601(rtl::Now(), true);
  nlohmann::ordered_json pagamento;
  pagamento["$id"] = "3";
  pagamento["price"] = "0";
  pagamento["numberOfPayments"] = "1";
  pagamento["createdDate"] = agora;
  pagamento["status"] = "EXPIRED";
  nlohmann::ordered_json pedido;
  pedido["$id"] = "2";
  pedido["orderNumber"] = "";
  pedido["createdDate"] = agora;
  pedido["payment"] = pagamento;
  nlohmann::ordered_json j;
  j["$id"] = "1";
  j["productId"] = "";
  j["createdDate"] = agora;
  j["orders"] = nlohmann::ordered_json::array({pedido});
  return j.dump();
}

std::string TQuenmarCheckoutConn::RequestJson(const std::string& AIdAPI, const std::string& AOperacao,
                                              const std::string& AServico, const std::string& ARecurso,
                                              const std::string& Aid_integracao, const std::string& AJson,
                                              const std::string& AParametro, int& AStatusCode,
                                              std::string& AJsonRetorno, const std::string& AMetodoLog,
                                              TAutenticacao AAutenticacao, bool AVerificaVigencia, bool ADataVigente) {
  // Cleared first, so a failure before the answer arrives can't leave an earlier exchange's text
  // with the caller.
  AJsonRetorno.clear();
  std::string conteudo;
  try {
    std::string url, usuario, senha, token;
    {
      db::TQuery q(Alias());
      q.SQL.Add("select id_integracao_api, nome, url, usuario, senha, token from korda_mat.integracao_api");
      q.SQL.Add(" where id_integracao_api = :id_integracao_api");
      q.ParamByName("id_integracao_api").SetAsString(AIdAPI);
      q.Open();
      if (!q.IsEmpty()) {
        url = integracoes::TextoCampo(q, "url");
        usuario = rtl::Trim(integracoes::TextoCampo(q, "usuario"));
        senha = integracoes::TextoCampo(q, "senha");
        token = integracoes::TextoCampo(q, "token");
      }
    }
    if (url.empty()) {
      // Set before the throw, because the handler below logs with whatever status stands at that
      // moment.
      AStatusCode = 500;
      AJsonRetorno = integracoes::RetornaJsonErro("URL API não informado.");
      throw rtl::Exception("URL API não informado.");
    }
    // Drops one closing slash: "host/api/" becomes "host/api". back() relies on the empty check
    // above.
    if (url.back() == '/') url.pop_back();

    net::TRESTClient client;
    net::TRESTResponse response;
    // Both authenticators are declared at this level because the client holds only a pointer to
    // the chosen one, and Execute needs it alive after the if/else has ended.
    net::THTTPBasicAuthenticator basic;
    net::TOAuth2Authenticator oauth;
    client.ResetToDefaults();
    client.BaseURL = url;
    client.ContentType = "applicationx/www-form-urlencoded";
    client.SSLOptions = integracoes::TlsIntegracao();
    client.MaxResponseSize = net::kServiceMaxResponseBytes;
    if (AAutenticacao == TAutenticacao::BASIC) {
      basic.Username = usuario;
      basic.Password = integracoes::SegredoLido(senha);
      client.Authenticator = &basic;
    } else {
      oauth.TokenType = net::TOAuth2TokenType::ttBEARER;
      oauth.AccessToken = integracoes::SegredoLido(token);
      client.Authenticator = &oauth;
    }
    net::TRESTRequest request(&client, &response);
    request.Method = Metodo(AOperacao);
    // With AServico "orders" and AParametro "15" the resource is "orders/15"; without a parameter
    // it is "orders".
    request.Resource = AParametro.empty() ? AServico : AServico + "/" + AParametro;
    request.AddBody(AJson, net::ctAPPLICATION_JSON);
    try {
      request.Execute();
    } catch (const std::exception&) {
      conteudo = response.Content;
      throw rtl::Exception("Erro ao executar " + conteudo);
    }
    conteudo = response.Content;
    // Handed over before the status is judged, so the caller also gets the body of a refused
    // request.
    AJsonRetorno = conteudo;
    AStatusCode = response.StatusCode;
    if (AStatusCode > 299) {
      // One failure becomes a success: with AVerificaVigencia true, ADataVigente false, status 404
      // and a blank body, the caller gets the EXPIRED payment and "OK", while AStatusCode stays
      // 404 and the log keeps the blank body. A 404 with text in its body still throws, as does
      // any other status from 300 up.
      if (AVerificaVigencia && rtl::Trim(conteudo).empty() && AStatusCode == 404 && !ADataVigente)
        AJsonRetorno = RetornaJsonLinkExpirado();
      else throw rtl::Exception("Erro ao executar " + conteudo);
    }
    GravaLogIntegracao(AIdAPI, ARecurso, AMetodoLog, conteudo, AJson, Aid_integracao, AStatusCode);
    return "OK";
  } catch (const std::exception& e) {
    const std::string erro = integracoes::RetornaJsonErro(e.what());
    GravaLogIntegracao(AIdAPI, ARecurso, AMetodoLog, erro, AJson, Aid_integracao, AStatusCode);
    return erro;
  } catch (...) {
    // Something thrown that is no std::exception is answered without a log row.
    return integracoes::RetornaJsonErro("Erro desconhecido.");
  }
}

// RequestJson calls this from inside its catch handler, where an exception would escape to the
// caller; so everything thrown here is swallowed.
void TQuenmarCheckoutConn::GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso,
                                              const std::string& AOperacaoLog, const std::string& ARetorno,
                                              const std::string& AEnvio, const std::string& AChave,
                                              int AStatus) noexcept {
  try {
    const std::string identificador = integracoes::PalavraLog(AOperacaoLog);
    const integracoes::Situacao sit = integracoes::SituacaoDoStatus(AStatus);
    const std::string alias = Alias();
    double idRecurso = 0;
    {
      db::TQuery q(alias);
      q.SQL.Add("select r.id_integracao_recurso from korda_mat.integracao_recurso r");
      q.SQL.Add(" where upper(r.nome_recurso) = upper( :nome_recurso ) and r.id_integracao_api = :id_integracao_api");
      q.SQL.Add(" order by r.id_integracao_recurso");
      q.ParamByName("nome_recurso").SetAsString(ARecurso);
      q.ParamByName("id_integracao_api").SetAsString(AIdAPI);
      q.Open();
      // The log row needs a resource id, so an unregistered resource leaves none; returning here
      // also spends no sequence number.
      if (q.IsEmpty()) return;
      idRecurso = q.FieldByName("id_integracao_recurso")->AsFloat();
    }
    const double novo = integracoes::ProximoValorSequencia(alias, kSequencia);
    const std::string agora = integracoes::AgoraTexto();
    // Filled by position, so the order must follow LinhaLog's fields; a swap of two neighbouring
    // texts would still compile.
    integracoes::LinhaLog linha{novo, idRecurso, agora, identificador, AChave, sit, AEnvio, ARetorno, ARetorno};
    // Insert first: if it throws, the resource is not stamped for a row that was never written.
    integracoes::InsereLog(alias, linha);
    integracoes::CarimbaRecurso(alias, linha);
  } catch (...) {
    // The exchange stays unlogged; the caller's work goes on.
  }
}
