#include "integrations/RequisicaoViagem.h"

#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace integracoes {

namespace {

// The form's classification: 999 is a registry failure; a refused connection has no case of its own.
std::string SituacaoViagem(int status, int& resolve) {
  if (status == 999) {
    resolve = 1;
    return "Integração Pendente (Falha)";
  }
  Situacao s = SituacaoDoStatus(status == 10061 ? 0 : status);
  resolve = s.resolve;
  return s.situacao;
}

const char* PalavraTipo(int tipo) {
  switch (tipo) {
    case 1: return "ALTERAÇÃO";
    case 2: return "CONSULTA";
    case 3: return "EXCLUSÃO";
    case 4: return "PATCH";
    default: return "INCLUSÃO";
  }
}

}  // namespace

bool LeCarimbo(const std::string& s, rtl::TDateTime& out) {
  if (s.size() != 19 || s[2] != '/' || s[5] != '/' || s[10] != ' ' || s[13] != ':' || s[16] != ':') return false;
  auto num = [&](size_t pos, size_t len, int& v) {
    v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      v = v * 10 + (s[i] - '0');
    }
    return true;
  };
  int d = 0, m = 0, a = 0, h = 0, n = 0, seg = 0;
  if (!num(0, 2, d) || !num(3, 2, m) || !num(6, 4, a) || !num(11, 2, h) || !num(14, 2, n) || !num(17, 2, seg))
    return false;
  rtl::TDateTime dia, hora;
  if (!rtl::TryEncodeDate(a, m, d, dia) || !rtl::TryEncodeTime(h, n, seg, 0, hora)) return false;
  out = dia + hora;
  return true;
}

std::string Primeiros(const std::string& s, size_t n) {
  size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += len;
    ++chars;
  }
  return s.substr(0, i);
}

namespace {

// Depth-first search of a member; true once a non-empty value was taken.
}  // namespace

std::optional<ParametrosIntegracao> AbreParametrosIntegracao(double idApi, const std::string& nomeRecurso) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select a.id_integracao_api, a.nome integracao, a.dominio, a.usuario, a.senha, a.token,");
  q.SQL.Add(" upper(r.nome_recurso) nome_recurso, a.url || r.stored_procedure recurso, r.id_integracao_recurso,");
  q.SQL.Add(" r.ponteiro_integracao");
  q.SQL.Add(" from korda_mat.integracao_api a join korda_mat.integracao_recurso r");
  q.SQL.Add(" on r.id_integracao_api = a.id_integracao_api");
  q.SQL.Add(" where a.id_integracao_api = :id_integracao_api and upper(r.nome_recurso) = upper(:nome_recurso)");
  q.SQL.Add(" order by r.id_integracao_recurso");
  q.ParamByName("id_integracao_api").SetAsFloat(idApi);
  q.ParamByName("nome_recurso").SetAsString(nomeRecurso);
  q.Open();
  if (q.IsEmpty()) return std::nullopt;
  ParametrosIntegracao p;
  p.idIntegracaoApi = q.FieldByName("id_integracao_api")->AsFloat();
  p.integracao = integracoes::TextoCampo(q, "integracao");
  p.operador = rtl::Trim(integracoes::TextoCampo(q, "dominio"));
  p.usuario = rtl::Trim(integracoes::TextoCampo(q, "usuario"));
  p.senha = SegredoLido(integracoes::TextoCampo(q, "senha"));
  p.token = SegredoLido(integracoes::TextoCampo(q, "token"));
  p.nomeRecurso = integracoes::TextoCampo(q, "nome_recurso");
  p.recurso = integracoes::TextoCampo(q, "recurso");
  p.idIntegracaoRecurso = q.FieldByName("id_integracao_recurso")->AsFloat();
  p.dataInicial = integracoes::TextoCampo(q, "ponteiro_integracao");
  p.dataFinal = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now() + 1);
  return p;
}

void VerificaStatusHTTP(int status) {
  if (status == 400 || status == 404) throw rtl::Exception("Falha de Comunicação, verifique a URL no Cadastro de API");
  if (status == 401) throw rtl::Exception("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
  if (status == 403) throw rtl::Exception("Falha de Comunicação, verifique as regras de Acesso a Internet");
  if (status >= 400 && status <= 499) throw rtl::Exception("Falha de Comunicação");
}

double Sequence(const std::string& ANome_Sequence) { return ProximoValorSequencia("Data_Base", ANome_Sequence); }

void GravaLogViagem(const LogViagem& log) {
  const std::string identificador =
      log.identificador.empty() ? PalavraTipo(log.tipo) : log.identificador + " " + PalavraTipo(log.tipo);
  int resolve = 1;
  const std::string situacao = SituacaoViagem(log.status, resolve);
  auto p = AbreParametrosIntegracao(log.idApi, log.recurso);
  if (!p) return;
  const std::string retorno = Primeiros(log.retorno, 2000);
  LinhaLog linha{Sequence("korda_mat.sq_integracao_log"),
                 p->idIntegracaoRecurso,
                 AgoraTexto(),
                 identificador,
                 log.chave,
                 Situacao{situacao, "", resolve},
                 log.envio,
                 retorno,
                 log.mensagem ? *log.mensagem : retorno};
  InsereLog("Data_Base", linha);
  if (log.recurso == "obterRotas" || !log.carimba) return;
  db::TQuery q("Data_Base");
  q.SQL.Add("update korda_mat.integracao_recurso set ponteiro_integracao = :ts where id_integracao_recurso = :recurso");
  q.ParamByName("ts").SetAsString(linha.timestamp);
  q.ParamByName("recurso").SetAsFloat(linha.idRecurso);
  q.ExecSQL();
}

}  // namespace integracoes
