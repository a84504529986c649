#include "integrations/Webhooks_API_Conn.h"

#include <nlohmann/json.hpp>

#include "frame/U_KORDA.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/IdHTTP.h"
#include "platform/net/NetExceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char* const kSequencia = "korda_mat.sq_integracao_log";
const char* const kForaDoPadrao =
    "Atenção Json fora do padrão esperado pelo Quenmar ERP! Campos esperados: status e message, por favor verifique!";

// A failure whose result is a text other than its message (the answer held back).
struct FalhaComRetorno {
  std::string mensagem, retorno;
};

}  // namespace

TConexao::TConexao() : Conexao(integracoes::ConexaoPropria()) {}
TConexao::~TConexao() = default;

std::string TConexao::RetornaOperacao(const std::string& AOperacao) { return integracoes::RetornaOperacao(AOperacao); }

std::string TConexao::RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                                      const std::string& Aid_integracao) {
  return integracoes::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao);
}

bool TConexao::RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso) {
  return U_KORDA::RecursoIntegracaoExiste(ANomeApi, ANomeRecurso);
}

// The column `coluna` of the first resource whose column `filtro` equals the value (upper-cased),
// of an API whose name contains ANomeApi and has an address; `padrao` when there is none.
static std::string ColunaDoRecurso(const char* coluna, const char* filtro, const std::string& valor,
                                   const std::string& ANomeApi, const std::string& padrao) {
  db::TQuery q("Data_Base");
  q.SQL.Add(std::string("select r.") + coluna + " valor from korda_mat.integracao_recurso r");
  q.SQL.Add(" join korda_mat.integracao_api a on a.id_integracao_api = r.id_integracao_api");
  q.SQL.Add(std::string(" where upper(r.") + filtro + ") = upper(:valor)");
  q.SQL.Add(" and upper(a.nome) like '%'||upper(:nome_api)||'%' and a.url is not null");
  q.SQL.Add(" order by r.id_integracao_recurso");
  q.ParamByName("valor").SetAsString(valor);
  q.ParamByName("nome_api").SetAsString(ANomeApi);
  q.Open();
  return q.IsEmpty() ? padrao : integracoes::TextoCampo(q, "valor");
}

std::string TConexao::RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso) {
  return ColunaDoRecurso("stored_procedure", "nome_recurso", ANomeRecurso, ANomeApi, ANomeRecurso);
}

std::string TConexao::RetornaNomeRecurso(const std::string& ANomeApi, const std::string& APath) {
  return ColunaDoRecurso("nome_recurso", "stored_procedure", APath, ANomeApi, APath);
}

std::string TConexao::RequestJson(const std::string& ANomeApi, const std::string& AOperacao,
                                  const std::string& AServico, const std::string& Aid_integracao,
                                  const std::string& AJson, int& AStatusCode, const std::string& AMetodoLog,
                                  const std::string& AJsonRetorno) {
  const std::string alias = Conexao->DatabaseName();
  std::string url, usuario, senha;
  {
    db::TQuery q(alias);
    q.SQL.Add("select id_integracao_api, nome, url, usuario, senha from korda_mat.integracao_api");
    q.SQL.Add(" where upper(nome) = :nome_api");
    q.ParamByName("nome_api").SetAsString(rtl::UpperCase(ANomeApi));
    q.Open();
    if (!q.IsEmpty()) {
      url = integracoes::TextoCampo(q, "url");
      usuario = rtl::Trim(integracoes::TextoCampo(q, "usuario"));
      senha = integracoes::TextoCampo(q, "senha");
    }
  }
  if (url.empty()) return integracoes::RetornaJsonErro("URL API não informado.");
  if (url.back() == '/') url.pop_back();

  std::string resposta;
  try {
    net::TIdHTTP http;
    http.MaxResponseSize = net::kServiceMaxResponseBytes;
    http.Request.ContentType = "application/json";
    http.Request.ContentEncoding = "UTF-8";
    http.Request.BasicAuthentication = true;
    http.Request.Username = usuario;
    http.Request.Password = integracoes::SegredoLido(senha);
    http.Request.Accept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    http.Request.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    http.SSLOptions = integracoes::TlsIntegracao();
    const std::string endereco = url + "/" + AServico;
    const std::string metodo = integracoes::MetodoHttp(AOperacao);
    try {
      if (metodo == "POST") resposta = http.Post(endereco, AJson);
      else if (metodo == "PUT") resposta = http.Put(endereco, AJson);
      else if (metodo == "DELETE") resposta = http.Delete(endereco, AJson);
      else if (metodo == "GET") resposta = http.Get(endereco);
      else resposta = http.Patch(endereco, AJson);
    } catch (const net::EIdHTTPProtocolException& e) {
      AStatusCode = e.ErrorCode();
      std::string resultado = e.ErrorMessage();
      if (AStatusCode == 403 && rtl::Trim(resultado).empty())
        resultado = integracoes::RetornaJsonErro("403 : Permissão negada");
      GravaLogIntegracao(AServico, AMetodoLog, "", ANomeApi, "", "", AJson, Aid_integracao, AStatusCode);
      return resultado;
    }
    AStatusCode = http.ResponseCode();
    const std::string mensagem = "\"mensagem\"";
    if (auto p = resposta.find(mensagem); p != std::string::npos) resposta.replace(p, mensagem.size(), "\"message\"");
    if (resposta.find("status") == std::string::npos || resposta.find("message") == std::string::npos)
      throw FalhaComRetorno{kForaDoPadrao, resposta};
    GravaLogIntegracao(AServico, AMetodoLog, "", ANomeApi, "", resposta, AJson, Aid_integracao, AStatusCode);
    if (AJsonRetorno != "N") return resposta;
    nlohmann::json j = nlohmann::json::parse(resposta, nullptr, false);
    if (!j.is_object()) throw rtl::Exception("A resposta não é um objeto JSON: " + resposta.substr(0, 200));
    if (!j.contains("status")) return resposta;
    const auto& st = j["status"];
    if (st.is_string() && st.get<std::string>() == "OK") return "OK";
    std::string msg;
    if (j.contains("message") && j["message"].is_string()) msg = j["message"].get<std::string>();
    else if (j.contains("message")) msg = j["message"].dump();
    throw rtl::Exception(msg);
  } catch (const FalhaComRetorno& f) {
    AStatusCode = 404;
    GravaLogIntegracao(AServico, AMetodoLog, f.mensagem, ANomeApi, "", f.retorno, AJson, Aid_integracao, 404);
    throw rtl::Exception(f.mensagem);
  } catch (const std::exception& e) {
    const std::string texto = e.what();
    const auto* sock = dynamic_cast<const net::EIdSocketError*>(&e);
    AStatusCode = sock && sock->LastError() == 10061 ? 10061 : 404;
    GravaLogIntegracao(AServico, AMetodoLog, "", ANomeApi, "", integracoes::RetornaJsonErro(texto), AJson,
                       Aid_integracao, AStatusCode);
    throw rtl::Exception(texto);
  }
}

void TConexao::GravaLogIntegracao(const std::string& APath, const std::string& AOperacaoLog,
                                  const std::string& AMensagemOverride, const std::string& ANomeApi,
                                  const std::string& APrefixo, const std::string& ARetorno, const std::string& AEnvio,
                                  const std::string& AChave, int AStatus) {
  const std::string palavra = integracoes::PalavraLog(AOperacaoLog);
  const std::string identificador = APrefixo.empty() ? palavra : APrefixo + " " + palavra;
  const integracoes::Situacao sit = integracoes::SituacaoDoStatus(AStatus);
  const std::string mensagem = AMensagemOverride.empty() ? ARetorno : AMensagemOverride;
  const std::string nomeRecurso = RetornaNomeRecurso(ANomeApi, APath);
  const std::string alias = Conexao->DatabaseName();

  double idRecurso = 0;
  {
    db::TQuery q(alias);
    q.SQL.Add("select r.id_integracao_recurso from korda_mat.integracao_recurso r");
    q.SQL.Add(" where upper(r.nome_recurso) = upper( :nome_recurso )");
    q.SQL.Add(" and upper(r.stored_procedure) like ('%'||upper(:stored_procedure)||'%')");
    q.SQL.Add(" order by r.id_integracao_recurso");
    q.ParamByName("nome_recurso").SetAsString(nomeRecurso);
    q.ParamByName("stored_procedure").SetAsString(APath);
    q.Open();
    if (q.IsEmpty()) return;
    idRecurso = q.FieldByName("id_integracao_recurso")->AsFloat();
  }
  const double novo = integracoes::ProximoValorSequencia(alias, kSequencia);
  const std::string agora = integracoes::AgoraTexto();

  db::TQuery resolve(alias);
  resolve.SQL.Add("update korda_mat.integracao_log set id_resolve_integracao = :novo, resolve_integracao = 0");
  resolve.SQL.Add(" where id_integracao_recurso = :recurso and id_integracao_log < :novo");
  resolve.SQL.Add(" and identificador = :identificador and resolve_integracao = 1 and chave = :chave");
  resolve.ParamByName("novo").SetAsFloat(novo);
  resolve.ParamByName("recurso").SetAsFloat(idRecurso);
  resolve.ParamByName("identificador").SetAsString(identificador);
  resolve.ParamByName("chave").SetAsString(AChave);
  resolve.ExecSQL();
  const bool resolveuAnteriores = resolve.RowsAffected() > 0;

  integracoes::LinhaLog linha{novo, idRecurso, agora, identificador, AChave, sit, AEnvio, ARetorno, mensagem};
  integracoes::InsereLog(alias, linha);
  if (!resolveuAnteriores) integracoes::CarimbaRecurso(alias, linha);
}
