#include "integrations/Registro.h"

#include <charconv>

#include <atomic>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "frame/DataModule_Library.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlEscape.h"

namespace integracoes {

namespace {

char Letra(const std::string& op) { return op.empty() ? '\0' : op[0]; }

}  // namespace

std::string MetodoHttp(const std::string& AOperacao) {
  switch (Letra(AOperacao)) {
    case 'I': return "POST";
    case 'U': return "PUT";
    case 'G': return "GET";
    case 'D': return "DELETE";
    default: return "PATCH";
  }
}

std::string PalavraLog(const std::string& AOperacao) {
  switch (Letra(AOperacao)) {
    case 'I': return "INCLUSÃO";
    case 'U': return "ALTERAÇÃO";
    case 'G': return "CONSULTA";
    case 'D': return "EXCLUSÃO";
    default: return "PATCH";
  }
}

std::string RetornaOperacao(const std::string& AOperacao) {
  switch (Letra(AOperacao)) {
    case 'D': return "delete";
    case 'I': return "insert";
    default: return "update";
  }
}

Situacao SituacaoDoStatus(int status) {
  if (status >= 200 && status <= 299) return {"Integração Concluida", "Integração OK", 0};
  if (status >= 300 && status <= 414) return {"Integração Pendente (Cliente)", "Integração com pendências", 1};
  if (status >= 500 && status <= 511) return {"Integração Pendente (Servidor)", "Integração com pendências", 1};
  if (status == 10061) return {"Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1};
  return {"ERRO DESCONHECIDO", "Integração com pendências", 1};
}

std::string RetornaJsonErro(const std::string& mensagem) {
  nlohmann::ordered_json j;
  j["errorCode"] = "404";
  j["status"] = "Erro";
  j["message"] = mensagem;
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                            const std::string& Aid_integracao) {
  nlohmann::ordered_json j;
  j["documento"] = ADocumento;
  j["operacao"] = AOperacao;
  nlohmann::json id = nlohmann::json::parse(Aid_integracao, nullptr, false);
  if (!id.is_number()) throw rtl::Exception("'" + Aid_integracao + "' não é um número válido.");
  j["id_integracao"] = id;
  return j.dump();
}

std::string AgoraTexto() { return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now()); }

net::TlsSettings TlsIntegracao() {
  net::TlsSettings t;
  t.VerifyPeer = true;
  if (const char* ca = std::getenv("KORDA_INTEGRACAO_CA"); ca && *ca) t.CAFile = ca;
  return t;
}

std::unique_ptr<db::TDatabase> ConexaoPropria() {
  static std::atomic<int> serial{0};
  std::unique_ptr<db::TDatabase> d;
  try {
    const std::string alias = "Integracao_" + std::to_string(++serial);
    if (DataModule_Library) {
      // Opened by the data module with its connect handler (role, NLS, company); kept under an
      // alias of its own for the queries.
      d = DataModule_Library->NovaConexao();
      d->Close();
      d->SetDatabaseName(alias);
      d->Open();
    } else if (db::TDatabase* host = db::TDatabase::FindDatabase("Data_Base")) {
      d = std::make_unique<db::TDatabase>(alias);
      d->DriverName = host->DriverName;
      d->Params.Assign(host->Params);
      if (host->Connected()) d->Params.SetValue("USER NAME", host->Session().user);
      d->Open();
    }
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Não foi possível conectar ao banco de dados.\r\n") + e.what());
  }
  if (!d) throw rtl::Exception("Não foi possível conectar ao banco de dados.");
  return d;
}

int InteiroTexto(const std::string& s, const std::string& oque) {
  const std::string t = rtl::Trim(s);
  int v = 0;
  auto [fim, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || fim != t.data() + t.size())
    throw rtl::Exception("'" + t + "' não é um número inteiro válido (" + oque + ").");
  return v;
}

std::string DecimalPonto(double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string EscapaXml(const std::string& s) { return rtl::XmlEscape(s, rtl::kXmlEscapeNoApos); }

std::string TextoCampo(db::TQuery& q, const char* campo) {
  auto* f = q.FieldByName(campo);
  return f->IsNull() ? std::string() : f->AsString();
}

double ProximoValorSequencia(const std::string& alias, const std::string& sequencia) {
  const std::string nome = rtl::Trim(sequencia);
  try {
    db::TQuery q(alias);
    q.SQL.Add("SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL");
    q.Open();
    return q.FieldByName("SEQUENCIAL")->AsFloat();
  } catch (const std::exception&) {
    throw rtl::Exception("Sequence " + nome + " não existe!");
  }
}

void InsereLog(const std::string& alias, const LinhaLog& linha) {
  db::TQuery ins(alias);
  ins.SQL.Add("insert into korda_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,");
  ins.SQL.Add(" identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)");
  ins.SQL.Add(" values (:id, :recurso, :ts, :identificador, :chave, :situacao, :envio, :retorno, :mensagem, :resolve)");
  ins.ParamByName("id").SetAsFloat(linha.id);
  ins.ParamByName("recurso").SetAsFloat(linha.idRecurso);
  ins.ParamByName("ts").SetAsString(linha.timestamp);
  ins.ParamByName("identificador").SetAsString(linha.identificador);
  ins.ParamByName("chave").SetAsString(linha.chave);
  ins.ParamByName("situacao").SetAsString(linha.situacao.situacao);
  ins.ParamByName("envio").SetAsString(linha.envio);
  ins.ParamByName("retorno").SetAsString(linha.retorno);
  ins.ParamByName("mensagem").SetAsString(linha.mensagem);
  ins.ParamByName("resolve").SetAsFloat(linha.situacao.resolve);
  ins.ExecSQL();
}

void CarimbaRecurso(const std::string& alias, const LinhaLog& linha) {
  db::TQuery q(alias);
  q.SQL.Add("update korda_mat.integracao_recurso set ponteiro_integracao = :ts, ultima_mensagem = :ultima");
  q.SQL.Add(" where id_integracao_recurso = :recurso");
  q.ParamByName("ts").SetAsString(linha.timestamp);
  q.ParamByName("ultima").SetAsString(linha.situacao.ultimaMensagem);
  q.ParamByName("recurso").SetAsFloat(linha.idRecurso);
  q.ExecSQL();
}

}  // namespace integracoes
