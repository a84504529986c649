/*
 * Sends the button actions of a load manifest to the trip-monitoring REST service chosen by the
 * company's layout letter, and turns a failed action into a progress line and a log row. The
 * caller sets the company and manifest, then FormShow fills parametros_, vLayout, vIdApi and
 * romaneio_, which the button handlers rely on. A handler runs its operation through ExecutaBotao,
 * which clears the pending exchange fields first and catches what the operation throws.
 * ValidaParametrizacao checks the trip state, ChecaRegistro loads registro_, Autenticacao gives
 * restClient its authenticator, and Executa sends a request and leaves the answer in restResponse.
 * Secrets read along the way gather in segredos_, so that SemSegredos can mask them in log text.
 */
#include "integrations/IntegracaoMonitoramentoViagens.h"

#include <nlohmann/json.hpp>

#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/DateUtils.h"
#include "frame/LogGerenciador.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

std::string Texto(db::TQuery& q, const char* campo) { return integracoes::TextoCampo(q, campo); }

// A whole number as text, without the locale.
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

// The digits of a text as a number; `padrao` when it holds anything else.
int Numero(const std::string& s, int padrao) {
  // Nine digits is the longest text whose value is sure to fit an int: 999999999 fits, while a
  // ten-digit text may not, so "1234567890" gives `padrao`.
  if (s.empty() || s.size() > 9) return padrao;
  int v = 0;
  for (char c : s) {
    // A sign, a space or a decimal separator counts as something else too, so callers trim first
    // where blanks may surround the number.
    if (c < '0' || c > '9') return padrao;
    // Shifts the digits read so far one decimal place: "407" goes 4, 40, 407.
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

// The leading :: picks the global LogGerenciador; inside the class the bare name means the
// std::function alias of the hook.
void TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(LogGerenciador log) {
  ::LogGerenciador::Registra(std::move(log));
}

TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Integração Monioramento de Viagem";
  memoRetorno = ui::Create<ui::TRichEdit>(this);
  memoRetorno->SetName("memoRetorno");
  memoRetorno->SetParent(this);
  memoRetorno->ReadOnly = true;
  // The token's age is measured with this clock, so replacing the function after construction
  // changes when Autenticacao asks for a new token.
  Relogio = [] { return rtl::Now(); };
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens() = default;

// The manifest number without decimals, used as the key of log rows and as the identifier of
// validation failures.
std::string TF_IntegracaoMonitoramentoViagens::Manifesto() const {
  return Inteiro(vSequencialRomaneio);
}

std::string TF_IntegracaoMonitoramentoViagens::SemSegredos(const std::string& texto) const {
  std::string t = texto;
  // Each pass works on the result of the one before, so a text holding several secrets has them
  // all replaced; the current accessToken comes last because it may be newer than anything in
  // segredos_.
  for (const auto& s : segredos_) t = integracoes::SemSegredo(t, s);
  return integracoes::SemSegredo(t, accessToken);
}

std::string TF_IntegracaoMonitoramentoViagens::Detalhe(const std::exception& e) const {
  // Relies on Executa resetting restResponse before each request; otherwise an error without an
  // answer would show the text of an earlier exchange.
  return restResponse.Content.empty() ? std::string(e.what()) : restResponse.Content;
}

void TF_IntegracaoMonitoramentoViagens::exibirLog(const std::string& texto, ui::TColor cor) {
  // Masking comes before the choice of destination, so the manager's log and the form's own memo
  // both receive the masked line.
  const std::string linha = SemSegredos(texto);
  if (::LogGerenciador::Envia(linha, cor)) return;
  memoRetorno->AddLine(linha, cor, cor != ui::clBlack);
}

void TF_IntegracaoMonitoramentoViagens::FormShow(ui::TComponent*) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select layout_integracao, id_api_carga_pathfind, id_api_carga_trafegus, codigo_pgr_padrao,");
  q.SQL.Add(" aplicacao_trafegus, id_api_ravex, frete_padrao, id_api_apisul from korda_ven.parametros");
  q.SQL.Add(" where codigo_empresa = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
  q.Open();
  // Reset before the test for a row: a company without parameters ends with an empty layout
  // instead of the values of an earlier FormShow.
  parametros_ = {};
  if (!q.IsEmpty()) {
    parametros_.layout = rtl::Trim(Texto(q, "layout_integracao"));
    parametros_.idApiPathfind = Texto(q, "id_api_carga_pathfind");
    parametros_.idApiTrafegus = Texto(q, "id_api_carga_trafegus");
    parametros_.codigoPgr = rtl::Trim(Texto(q, "codigo_pgr_padrao"));
    parametros_.aplicacaoTrafegus = rtl::Trim(Texto(q, "aplicacao_trafegus"));
    parametros_.idApiRavex = Texto(q, "id_api_ravex");
    parametros_.fretePadrao = rtl::Trim(Texto(q, "frete_padrao"));
    parametros_.idApiApisul = Texto(q, "id_api_apisul");
  }
  vLayout = parametros_.layout;
  if (vLayout == "P") {
    // An id that is empty or not a plain number becomes 0 here; ValidaParametrizacao looks at the
    // stored text instead, to report an API that was not configured.
    vIdApi = Numero(parametros_.idApiPathfind, 0);
    Caption = "Integração Monioramento de Viagem - PathFind";
  } else if (vLayout == "T") {
    vIdApi = Numero(parametros_.idApiTrafegus, 0);
    Caption = "Integração Monioramento de Viagem - Trafegus";
  } else if (vLayout == "X") {
    vIdApi = Numero(parametros_.idApiRavex, 0);
    Caption = "Integração Monioramento de Viagem - Ravex";
  } else if (vLayout == "A") {
    // A layout outside the four letters matches no branch, so vIdApi and Caption keep the values
    // they had.
    vIdApi = Numero(parametros_.idApiApisul, 0);
    Caption = "Integração Monioramento de Viagem - ApisulLog";
  }
  // Comes last, but does not depend on the layout: it needs only vCodigoEmpresa and
  // vSequencialRomaneio.
  CarregaDadosRomaneio();
}

void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select nvl(r.id_viagem_trafegus, 0) id_viagem_trafegus, nvl(p.rota_monitoramento_id, '0') rota_id,");
  q.SQL.Add(" nvl(r.status_monitoramento, '0') status_monitoramento, r.codigo_veiculo,");
  q.SQL.Add(" replace(e.placa, ' ', '') placa_veiculo,");
  // Recodes the vehicle's wheel type: '03' becomes '2', '02' becomes '7', and a code outside the
  // list becomes the empty string.
  q.SQL.Add(" decode(e.tipo_rodado, '00', '1', '03', '2', '01', '3', '04', '5', '05', '6', '02', '7', '') tipo_rodado,");
  q.SQL.Add(" f.cpf cpf_cnpj_motorista, f.nome, r.id_entidade_motorista, r.polyline_roteirizador");
  q.SQL.Add(" from korda_ven.romaneio r");
  // Orders and vehicle are inner joins, so a manifest lacking either gives no row; the driver is a
  // left join and may be absent.
  q.SQL.Add(" join korda_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio");
  q.SQL.Add(" join korda_fro.equipamento e on e.codigo_equipamento = r.codigo_veiculo");
  q.SQL.Add(" left join korda_rh.funcionario f on f.id_entidade = r.id_entidade_motorista");
  q.SQL.Add(" where r.codigo_empresa = :codigo_empresa and r.sequencial_romaneio = :sequencial_romaneio");
  // One row comes back per order and only the first is read, so this order decides whose
  // rota_monitoramento_id represents the manifest.
  q.SQL.Add(" order by p.sequencial_pedido");
  q.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.Open();
  romaneio_ = {};
  // Leaves romaneio_ at its defaults with `carregado` false, which is how a manifest that was not
  // found differs from one whose fields are merely zero or empty.
  if (q.IsEmpty()) return;
  romaneio_.carregado = true;
  romaneio_.idViagemTrafegus = q.FieldByName("id_viagem_trafegus")->AsFloat();
  romaneio_.rotaMonitoramentoId = rtl::Trim(Texto(q, "rota_id"));
  romaneio_.statusMonitoramento = Numero(rtl::Trim(Texto(q, "status_monitoramento")), 0);
  romaneio_.codigoVeiculo = q.FieldByName("codigo_veiculo")->AsFloat();
  romaneio_.placaVeiculo = Texto(q, "placa_veiculo");
  romaneio_.tipoRodado = Texto(q, "tipo_rodado");
  romaneio_.cpfCnpjMotorista = rtl::Trim(Texto(q, "cpf_cnpj_motorista"));
  romaneio_.nome = Texto(q, "nome");
  romaneio_.idEntidadeMotorista = q.FieldByName("id_entidade_motorista")->AsFloat();
  romaneio_.polyline = Texto(q, "polyline_roteirizador");
}

int TF_IntegracaoMonitoramentoViagens::LeStatusRomaneio() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select nvl(status_monitoramento, '0') status_monitoramento from korda_ven.romaneio");
  q.SQL.Add(" where codigo_empresa = :codigo_empresa and sequencial_romaneio = :sequencial_romaneio");
  q.ParamByName("codigo_empresa").SetAsInteger(vCodigoEmpresa);
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.Open();
  // A missing row, a null status and a status that is not a number all come out as 0, the state
  // ValidaParametrizacao reports as not sent.
  return q.IsEmpty() ? 0 : Numero(rtl::Trim(Texto(q, "status_monitoramento")), 0);
}

void TF_IntegracaoMonitoramentoViagens::GravaStatus(int status, double idViagem) {
  db::TQuery q("Data_Base");
  q.SQL.Add("update korda_ven.romaneio set status_monitoramento = :status");
  // A negative id, the default, leaves the stored trip id alone; 0 counts as given and overwrites
  // it. The same test guards the parameter below, since it exists only when this piece of SQL was
  // added.
  if (idViagem >= 0) q.SQL.Add(", id_viagem_trafegus = :id_viagem");
  q.SQL.Add(" where sequencial_romaneio = :sequencial_romaneio");
  q.ParamByName("status").SetAsString(std::to_string(status));
  if (idViagem >= 0) q.ParamByName("id_viagem").SetAsFloat(idViagem);
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.ExecSQL();
  // Set only after the update has run, so a failing statement leaves the loaded state as it was.
  // The trip id in romaneio_ is not refreshed here.
  romaneio_.statusMonitoramento = status;
}

// Tells whether the pressed button fits the manifest's present state, so actionButton must be set
// beforehand. Judging by the messages, 0 is not sent for both "P" and "T"; 2 is in release for "P"
// but sent for "T"; 3 is released for "P" but cancelled for "T"; 1 is a scheduled trip, tested for
// "T" only.
bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const std::string& AIntegracao) {
  // Read from the database rather than from romaneio_, so a change made since the form was loaded
  // counts.
  const int status = LeStatusRomaneio();
  bool ok = true;
  // Does not stop the checks: several can fail in one call, each with its own red line, and the
  // pending fields then describe the last one. It also raises vErro, which makes a following
  // Autenticacao abort.
  auto falha = [&](const std::string& recurso, const std::string& identificador, const std::string& msg) {
    vStatusCode = 999;
    vRecurso = recurso;
    vIdentificador = identificador;
    vJsonEnvio.clear();
    exibirLog(msg, ui::clRed);
    vErro = true;
    ok = false;
  };
  const bool P = AIntegracao == "P", T = AIntegracao == "T", X = AIntegracao == "X";
  const std::string validacao = P ? "Validação Romaneio Pathfind" : "Validação Romaneio Trafegus";
  // The last choice also catches layouts other than the three letters, but the test below ignores
  // the id for those.
  const std::string idApi = P ? parametros_.idApiPathfind : T ? parametros_.idApiTrafegus : parametros_.idApiRavex;
  if ((P || T || X) && rtl::Trim(idApi).empty()) {
    falha("Parametrização", "API não encontrada",
          "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
          "Comerciais, aba Sistema Monitoramento");
  } else {
    if (P && status != 3 && actionButton == "Cancela")
      falha("Validação Romaneio ", "Viagem não liberada", "Atenção viagem não liberada!");
    if (T && parametros_.codigoPgr.empty())
      falha("Parametrização", "Código PGR Padrão não encontrada",
            "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique "
            "nos Parâmetros Comerciais, aba Sistema Monitoramento");
  }
  if (T && status == 1 && actionButton == "Envia")
    falha("Validação Romaneio Trafegus", Manifesto(), "Atenção Viagem Agendada, utilize a opção resolve!");
  if (T && status == 3 && actionButton == "Cancela")
    falha("Validação Romaneio Trafegus", Manifesto(), "Atenção, Viagem Cancelada");
  // For "X" only the API id has been checked by now, and for any other letter nothing; the state
  // rules below hold for "P" and "T" alone.
  if (!(P || T)) return ok;
  if (status == 0 && actionButton == "Resolve")
    falha(validacao, Manifesto(), "Atenção, viagem não enviada, utilize o botão Envia");
  if (status == 3 && (actionButton == "Envia" || actionButton == "Resolve"))
    falha(validacao, Manifesto(), P ? "Viagem Liberada" : "Atenção Viagem Cancelada");
  if (status == 2 && actionButton == "Envia")
    falha(validacao, Manifesto(), P ? "Viagem em Liberação, utilize a opção Resolve" : "Atenção Viagem Enviada!");
  // The remaining checks look at the orders' monitoring data, which only "P" requires.
  if (!P) return ok;
  db::TQuery q("Data_Base");
  q.SQL.Add("select sequencial_pedido from korda_ven.pedido where sequencial_romaneio = :sequencial_romaneio");
  // Sorted so that the message names the lowest-numbered order without an id; further ones are not
  // listed.
  q.SQL.Add(" and rota_monitoramento_id is null order by sequencial_pedido");
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.Open();
  if (!q.IsEmpty())
    falha("Validação Romaneio", "Pedido sem id de monitoramento",
          "Atenção, pedido " + Texto(q, "sequencial_pedido") + " não possui id de monitoramento informado ");
  // Runs only when everything before has passed. Unlike the monitoring id, which each order must
  // have, one order with a POI is enough for the whole manifest.
  if (ok) {
    db::TQuery poi("Data_Base");
    poi.SQL.Add("select count(*) n from korda_ven.pedido where sequencial_romaneio = :sequencial_romaneio");
    poi.SQL.Add(" and rota_monitoramento_poi is not null");
    poi.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
    poi.Open();
    // No order carries a POI: the message names the manifest's first order.
    if (poi.FieldByName("n")->AsInteger() == 0) {
      db::TQuery primeiro("Data_Base");
      primeiro.SQL.Add("select min(sequencial_pedido) p from korda_ven.pedido");
      primeiro.SQL.Add(" where sequencial_romaneio = :sequencial_romaneio");
      primeiro.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
      primeiro.Open();
      falha("Validação Romaneio", "Pedido sem poi de monitoramento",
            "Atenção, pedido " + Texto(primeiro, "p") + " não possui poi de monitoramento informado ");
    }
  }
  return ok;
}

// Loads registro_ for the resource and checks it in two steps, login and then name. A failure sets
// status 999 and the pending fields, but vErro is left to the caller.
bool TF_IntegracaoMonitoramentoViagens::ChecaRegistro(double AIdAPI, const std::string& ARecurso,
                                                      const std::string& ANomeFalha, bool ambas) {
  auto p = integracoes::AbreParametrosIntegracao(AIdAPI, ARecurso);
  // With no registry row this becomes an empty record, so the checks below fail on it and no data
  // of the previous resource survives.
  registro_ = p ? *p : integracoes::ParametrosIntegracao{};
  // Collected before any message is written, so later log text can be masked. The list keeps the
  // secrets of earlier resources as well, since their answers may still be logged.
  if (!registro_.senha.empty()) segredos_.push_back(registro_.senha);
  if (!registro_.token.empty()) segredos_.push_back(registro_.token);
  bool ok = true;
  if (registro_.usuario.empty() || registro_.senha.empty()) {
    vStatusCode = 999;
    Pendente(ANomeFalha, "", "Autenticação Pendente",
             "Atenção, recurso login não parametrizado no Console de Integração");
    ok = false;
    // An operation stops at the first message (an unregistered resource has no login either); the
    // authentication step goes on to the second.
    if (!ambas) return false;
  }
  // Compared with the upper-cased name, so the registry row must carry it in capitals: a request
  // for "BuscarViagem" matches "BUSCARVIAGEM".
  if (registro_.nomeRecurso != rtl::UpperCase(ARecurso)) {
    vStatusCode = 999;
    Pendente(ANomeFalha, "", "Recurso Pendente",
             "Atenção, recurso " + ARecurso + " não parametrizado na API " + Inteiro(AIdAPI) +
                 ", verifique no console de Integração.");
    ok = false;
  }
  return ok;
}

const integracoes::ParametrosIntegracao& TF_IntegracaoMonitoramentoViagens::VerificaRegistro(
    double AIdAPI, const std::string& ARecurso, const std::string& ANomeFalha) {
  // The red line and pending fields are already set, so the abort only has to unwind to
  // ExecutaBotao, which writes the row.
  if (!ChecaRegistro(AIdAPI, ARecurso, ANomeFalha)) rtl::Abort();
  // A reference to the shared member: the next registry check, including the one in Autenticacao,
  // replaces its contents, so copy what must outlive that.
  return registro_;
}

// Records the exchange but writes no log row; the row comes from the caller or from ExecutaBotao
// when an exception ends the action. `linha` is masked by exibirLog, while `envio` is stored as it
// comes.
void TF_IntegracaoMonitoramentoViagens::Pendente(const std::string& recurso, const std::string& envio,
                                                 const std::string& identificador, const std::string& linha) {
  vRecurso = recurso;
  vJsonEnvio = envio;
  vIdentificador = identificador;
  exibirLog(linha, ui::clRed);
}

void TF_IntegracaoMonitoramentoViagens::Executa(net::TRESTRequestMethod metodo, const std::string& url,
                                                const std::string& corpo,
                                                const std::vector<std::pair<std::string, std::string>>& campos) {
  // Taken out before the reset and put back after it, so the authenticator chosen by Autenticacao
  // holds for all later requests.
  net::TCustomAuthenticator* autenticador = restClient.Authenticator;
  restClient.ResetToDefaults();
  restClient.BaseURL = url;
  restClient.Authenticator = autenticador;
  restClient.SSLOptions = integracoes::TlsIntegracao();
  restClient.MaxResponseSize = net::kServiceMaxResponseBytes;
  restClient.ConnectTimeout = 30000;
  restClient.ReadTimeout = 30000;
  // trafegus_ is set by Autenticacao, so the header goes out only after a Trafegus login and when
  // the application name is configured.
  if (trafegus_ && !parametros_.aplicacaoTrafegus.empty())
    restClient.Params.push_back(
        {"X-App-Trafegus", parametros_.aplicacaoTrafegus, net::TRESTRequestParameterKind::pkHTTPHEADER, "", false});
  // Clears the previous answer so that Detalhe and the token step, which read restResponse after
  // an error, do not take an old one for the new.
  restResponse.ResetToDefaults();
  net::TRESTRequest request(&restClient, &restResponse);
  request.Method = metodo;
  // Without fields the body is JSON even if `corpo` is empty; with fields `corpo` is ignored.
  if (campos.empty()) request.AddBody(corpo, net::ctAPPLICATION_JSON);
  for (const auto& [nome, valor] : campos) request.AddField(nome, valor);
  request.Execute();
}

void TF_IntegracaoMonitoramentoViagens::ExigeObjeto(const std::string& resposta) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(resposta);
  } catch (const std::exception&) {
    return;  // not JSON at all: fails only where a member is read
  }
  // Reached only by valid JSON: "[1]" or "12" throws here, "{}" passes, and a text that does not
  // parse has already returned above.
  if (!j.is_object()) throw rtl::Exception("Resposta não é um objeto JSON: " + resposta);
}

void TF_IntegracaoMonitoramentoViagens::GravaLogIntegracao(const std::string& ARecurso, int ATipo,
                                                           const std::string& AIdentificador,
                                                           const std::string& ARetorno, const std::string& AEnvio,
                                                           const std::string& AChave, int AStatus, double AIdApi,
                                                           bool ACarimba) {
  // Answer and request are masked here, so callers may pass them raw. vMsgRetorno goes along only
  // for layout "T"; other layouts leave that field without a value.
  integracoes::LogViagem log{ARecurso,
                             ATipo,
                             AIdentificador,
                             SemSegredos(ARetorno),
                             SemSegredos(AEnvio),
                             AChave,
                             AStatus,
                             AIdApi,
                             vLayout == "T" ? std::optional<std::string>(vMsgRetorno) : std::nullopt};
  log.carimba = ACarimba;
  integracoes::GravaLogViagem(log);
}

// Must run before the operation's own requests, since it decides the authenticator Executa carries
// along. It aborts when the registry is incomplete, but returns false when only the token request
// failed, so the caller has to test the result.
bool TF_IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const std::string& ARecurso) {
  bool ok = true;
  exibirLog("Executando Autenticação", ui::clBlack);
  if (!ChecaRegistro(AIdAPI, ARecurso, "Authenticate", true)) {
    ok = false;
    vErro = true;
  }
  // vErro may also stem from an earlier step, such as a failed ValidaParametrizacao, so this can
  // abort even when the registry check has just passed.
  if (vErro) rtl::Abort();
  if (vLayout == "T") {
    HTTPBasicAuthenticator.ResetToDefaults();
    HTTPBasicAuthenticator.Username = registro_.usuario;
    HTTPBasicAuthenticator.Password = registro_.senha;
    // The client holds a pointer to a member of the form, so later changes to the credentials
    // reach it without assigning it again.
    restClient.Authenticator = &HTTPBasicAuthenticator;
    trafegus_ = true;
    return ok;
  }
  // The SMP service's access code is read by its operations.
  if (vLayout == "A") return ok;
  // Bearer token: the stored one while its resource's stamp is under 120 minutes old.
  rtl::TDateTime carimbo = 0;
  // The order matters: LeCarimbo fills `carimbo` before the clock is compared with it. A token
  // stamped at 10:00 is reused up to and including 12:00 and renewed at 12:01; one without a
  // readable stamp is always renewed.
  const bool valido = !registro_.token.empty() && integracoes::LeCarimbo(registro_.dataInicial, carimbo) &&
                      Relogio() <= rtl::IncMinute(carimbo, 120);
  if (valido) {
    accessToken = registro_.token;
  } else {
    const bool ravex = vLayout == "X";
    // What is kept of the request: the password masked (Ravex sends form fields only: "{}").
    const std::string corpoMascarado =
        ravex ? std::string("{}")
              : nlohmann::ordered_json{
                    {"operationCode", registro_.operador}, {"userCode", registro_.usuario}, {"uuid", "***"}}
                    .dump();
    const std::string corpo =
        ravex ? std::string()
              : nlohmann::ordered_json{
                    {"operationCode", registro_.operador}, {"userCode", registro_.usuario}, {"uuid", registro_.senha}}
                    .dump();
    std::vector<std::pair<std::string, std::string>> campos;
    // Filling `campos` is what makes Executa send a form; for the other layouts it stays empty and
    // the JSON body is used.
    if (ravex) campos = {{"password", registro_.senha}, {"username", registro_.usuario}, {"grant_type", "password"}};
    std::string resposta;
    try {
      // Executa carries the current authenticator over, so it is removed here to keep an earlier
      // token out of the request for a new one.
      restClient.Authenticator = nullptr;
      Executa(net::TRESTRequestMethod::rmPOST, registro_.recurso, corpo, campos);
      resposta = restResponse.Content;
      const int status = restResponse.StatusCode;
      nlohmann::json j = nlohmann::json::parse(resposta);
      if (!j.is_object()) throw rtl::Exception("Resposta não é um objeto JSON");
      const auto token = j.find(ravex ? "access_token" : "token");
      // All conditions must hold, so a 401 whose body happens to have a token is refused, as is a
      // 200 with a null, numeric or empty one.
      if (status < 200 || status > 299 || token == j.end() || !token->is_string() || token->get<std::string>().empty())
        throw rtl::Exception("token não recebido");
      // Assigned before the log row is written: SemSegredos masks the current accessToken, and the
      // logged answer contains this very token.
      accessToken = token->get<std::string>();
      db::TQuery q("Data_Base");
      q.SQL.Add("update korda_mat.integracao_api set token = :token where id_integracao_api = :id");
      q.ParamByName("token").SetAsString(integracoes::SegredoGuardado(accessToken));
      q.ParamByName("id").SetAsFloat(registro_.idIntegracaoApi);
      q.ExecSQL();
      GravaLogIntegracao(ARecurso, 0, "Atualização Token", resposta, corpoMascarado, Manifesto(), status, AIdAPI);
    } catch (const std::exception&) {
      // Read again because the exception may have come before the assignment in the try block, for
      // instance from the request itself.
      resposta = restResponse.Content;
      vStatusCode = restResponse.StatusCode;
      Pendente("Authenticate", corpoMascarado, "Validação Token Pendente", "Erro ao executar " + resposta);
      ok = false;
      vErro = true;
      // A failed request leaves the stored token's validity where it was.
      GravaLogIntegracao(ARecurso, 0, "Atualização Token Falha", resposta, corpoMascarado, Manifesto(), 999, AIdAPI,
                         false);
    }
  }
  // Reached for a stored, a new and a failed token alike; after a failure accessToken may still be
  // empty or old, and only the false result tells.
  OAuth2Authenticator.ResetToDefaults();
  OAuth2Authenticator.TokenType = net::TOAuth2TokenType::ttBEARER;
  OAuth2Authenticator.AccessToken = accessToken;
  restClient.Authenticator = &OAuth2Authenticator;
  return ok;
}

std::string TF_IntegracaoMonitoramentoViagens::MensagemFalha(const std::string& erro, bool mapeia404) const {
  // Status codes win over the error text: with 401 the credentials message is shown whatever
  // `erro` says. A 404 without `mapeia404` falls through to the raw text.
  if ((mapeia404 && vStatusCode == 404) || vStatusCode == 400)
    return "Falha de Comunicação, verifique a URL no Cadastro de API";
  if (vStatusCode == 403) return "Falha de Comunicação, verifique as regras de Acesso a Internet";
  if (vStatusCode == 401) return "Acesso não Autorizado, verifique as Credenciais no Cadastro de API";
  // Turns the text of a silent abort into an empty message, in any letter case, because its cause
  // has already had a red line of its own.
  if (rtl::UpperCase(erro) == "OPERATION ABORTED") return "";
  return erro;
}

void TF_IntegracaoMonitoramentoViagens::ExecutaBotao(const std::string& acao, const std::function<void()>& operacao) {
  // Set before the operation runs, because ValidaParametrizacao picks its rules by this text; the
  // names must match those it compares, such as "Envia", "Resolve" and "Cancela".
  actionButton = acao;
  // Emptied so that a failure row cannot carry the resource, request or identifier of the previous
  // button. vStatusCode and vErro are not among them and keep their values between presses.
  vRecurso.clear();
  vJsonEnvio.clear();
  vJsonRetorno.clear();
  vIdentificador.clear();
  try {
    operacao();
  } catch (const std::exception& e) {
    vJsonRetorno = e.what();
    // The row keeps the status of the exchange that failed (999 only where none took place).
    // The row goes to the resource that failed, under its own name: the registry row last opened
    // may be another one, and its upper-cased name would move the routes' window past a failed return.
    const std::string recurso = vRecurso.empty() ? registro_.nomeRecurso : vRecurso;
    if (acao == "Envia") {
      const std::string msg = MensagemFalha(vJsonRetorno, true);
      exibirLog(msg, ui::clRed);
      GravaLogIntegracao(vRecurso, 0, vIdentificador, msg, vJsonEnvio, Manifesto(), vStatusCode, vIdApi);
    } else if (acao == "Envia Carga") {
      // As "Envia", but a 404 is not told as a wrong URL; the routing screen's vehicle is the key.
      const std::string msg = MensagemFalha(vJsonRetorno, false);
      exibirLog(msg, ui::clRed);
      GravaLogIntegracao(recurso, 0, vIdentificador, msg, vJsonEnvio, Inteiro(vCodigoVeiculo), vStatusCode, vIdApi);
    } else {
      // The remaining buttons show the error text as it is, in black, without the translation of
      // status codes.
      exibirLog(vJsonRetorno, ui::clBlack);
      GravaLogIntegracao(recurso, 0, vIdentificador, vJsonRetorno, vJsonEnvio, Manifesto(), vStatusCode, vIdApi);
    }
  }
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(ui::TComponent*) {
  // The id and layout come from FormShow, so without it the operation would get 0 and an empty
  // layout.
  ExecutaBotao("Envia", [this] { OperacaoEnvia(vIdApi, vLayout); });
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(ui::TComponent*) {
  ExecutaBotao("Resolve", [this] { OperacaoResolve(vIdApi, vLayout); });
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick(ui::TComponent*) {
  ExecutaBotao("Processa Retorno", [this] { OperacaoRoteirizadorRetorno(vIdApi, vLayout); });
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick(ui::TComponent*) {
  ExecutaBotao("Cancela Rota", [this] { OperacaoRoteirizadorCancelaRotas(vIdApi, vLayout); });
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(ui::TComponent*) {
  // Asked outside ExecutaBotao, so an answer other than Yes leaves actionButton and the pending
  // fields untouched and writes no row.
  if (ui::MessageDlg("Atenção! Confirma o cancelamento?!", ui::TMsgDlgType::mtConfirmation, ui::mbYes | ui::mbNo) !=
      ui::mrYes)
    return;
  ExecutaBotao("Cancela", [this] { OperacaoCancela(vIdApi, vLayout); });
}
