// The Ravex cargo send of the trip form: the vehicle chosen on the routing screen goes to the
// platform with its type, under its owner as a carrier. Types are keyed at the platform by their
// name and vehicles by their plate, so a create whose answer was lost and is sent again gets the
// record it made, not a second one; the carrier is only looked up.
#include <memory>

#include <nlohmann/json.hpp>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/RavexComum.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using integracoes::ravex::GravaId;
using integracoes::ravex::Ponto;

namespace {

// Used for keys held as doubles: 88.0 gives "88", without the decimals std::to_string would add.
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

std::string Texto(db::TQuery& q, const char* campo) { return integracoes::TextoCampo(q, campo); }

const char* const kSufixo = ", verifique no console de integração";

}  // namespace

// Loads the vehicle in vCodigoVeiculo with its type and owner, and is opened again by each step so
// that ids stored by the one before are seen. q must have no SQL yet. The left joins keep a
// vehicle without type or owner in the result with nulls, which OperacaoEnviaCarga then tests for.
void TF_IntegracaoMonitoramentoViagens::AbreVeiculoRavex(db::TQuery& q) {
  q.SQL.Add("select e.codigo_equipamento, e.placa, e.numero_patrimonio frota, e.tara_kg tara,");
  // The value is sent as "eixos": '02' and '05' give 2, and other codes give 3. A null code also
  // gives 3, because a null is not matched by the in list.
  q.SQL.Add(" case when e.tipo_rodado in ('02', '05') then 2 else 3 end tipo_rodado,");
  q.SQL.Add(" e.id_integracao_ravex equipamento_id, t.codigo_tipo, t.descricao tipo_nome, t.capacidade_kg peso,");
  // The tare sent for a type is the largest among its vehicles: with 7000 and 7400 it is 7400. max
  // skips nulls, and gives null when no vehicle of the type has a tare.
  q.SQL.Add(" t.capacidade_m3 cubagem, (select max(x.tara_kg) from korda_fro.equipamento x");
  q.SQL.Add(" where x.codigo_tipo = t.codigo_tipo) tara_tipo, t.id_integracao_ravex tipo_id,");
  q.SQL.Add(" p.codigo_proprietario, p.cnpj_cpf, p.id_integracao_ravex transportador_id");
  q.SQL.Add(" from korda_fro.equipamento e left join korda_fro.tipo_frota t on t.codigo_tipo = e.codigo_tipo");
  q.SQL.Add(" left join korda_fro.proprietario p on p.codigo_proprietario = e.codigo_proprietario");
  q.SQL.Add(" where e.codigo_equipamento = :equipamento");
  q.ParamByName("equipamento").SetAsFloat(vCodigoVeiculo);
  q.Open();
}

// Registers the type of the current vehicle and stores its id on the type row, so other vehicles
// of the same type find it there. The type must exist, as its code is the key of the update;
// OperacaoEnviaCarga checks this first.
bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Tipo Veículo...", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "enviarTipoVeiculo");
  db::TQuery q("Data_Base");
  AbreVeiculoRavex(q);
  const std::string corpo =
      nlohmann::ordered_json{
          {"nome", Texto(q, "tipo_nome")}, {"peso", Texto(q, "peso")}, {"cubagem", Texto(q, "cubagem")},
          {"tara", Texto(q, "tara_tipo")}, {"descricao", ""},          {"ehCavalo", false}}
          .dump();
  std::string id;
  if (!EnviaRavex(reg.recurso, corpo, "enviarTipoVeiculo", "Envio de Tipo Veículo Pendente",
                  "Atenção! Falha no Envio do Tipo Veículo - ", kSufixo, id))
    return false;
  GravaId("update korda_fro.tipo_frota set id_integracao_ravex = :id where codigo_tipo = :chave", id,
          q.FieldByName("codigo_tipo")->AsFloat());
  exibirLog("Tipo Veículo enviado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Envio de Tipo Veículo Concluído", restResponse.Content, corpo,
                     Texto(q, "codigo_tipo"), vStatusCode, AIdAPI);
  return true;
}

// True only says that the lookup got an answer; whether the carrier exists is in
// vExisteTransportadora. When it is found, its id is stored on the owner row, where the vehicle
// send reads it as transportador_id.
bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Localizando Transportadora...", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "localizarTransportadora");
  db::TQuery q("Data_Base");
  AbreVeiculoRavex(q);
  // Cleared before the request so that a failed lookup does not leave the answer of an earlier one
  // standing.
  vExisteTransportadora = false;
  bool achou = false;
  std::string id;
  // The document is added at the end of the resource, with no placeholder, so the registered
  // address has to end where the value belongs. It is encoded because a formatted CNPJ contains a
  // slash, which would otherwise split the path.
  if (!BuscaRavex(reg.recurso + net::UrlEncode(Texto(q, "cnpj_cpf")), "localizarTransportadora",
                  "Consulta de Transportadora Pendente", "Atenção! Falha na Consulta da Transportadora - ", achou, id))
    return false;
  if (!achou) return true;
  vExisteTransportadora = true;
  GravaId("update korda_fro.proprietario set id_integracao_ravex = :id where codigo_proprietario = :chave", id,
          q.FieldByName("codigo_proprietario")->AsFloat());
  exibirLog("Atualização Transportadora enviado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, id, restResponse.Content, "{}", Texto(q, "codigo_proprietario"), vStatusCode, AIdAPI);
  return true;
}

// Sends the vehicle with the type and carrier ids read from the database, so both must be stored
// before the call. The returned id on the vehicle row makes later sends stop before this step.
bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Veículo", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "enviarVeiculo");
  db::TQuery q("Data_Base");
  AbreVeiculoRavex(q);
  // "peso" and "cubagem" are the capacities of the type, while "tara" is the vehicle's own, not
  // the maximum used for the type. The two flags are JSON booleans; the other values go as text.
  const std::string corpo = nlohmann::ordered_json{
      {"transportadoraId", Texto(q, "transportador_id")},
      {"tipoVeiculoId", Texto(q, "tipo_id")},
      {"frota", Texto(q, "frota")},
      {"placa", Texto(q, "placa")},
      {"peso", Ponto(Texto(q, "peso"))},
      {"cubagem", Texto(q, "cubagem")},
      {"tara", Ponto(Texto(q, "tara"))},
      {"eixos", Texto(q, "tipo_rodado")},
      {"spot", false},
      {"estrangeiro", false}}.dump();
  std::string id;
  if (!EnviaRavex(reg.recurso, corpo, "enviarVeiculo", "Envio de Veículo Pendente",
                  "Atenção! Falha no Envio do Veículo - ", kSufixo, id))
    return false;
  GravaId("update korda_fro.equipamento set id_integracao_ravex = :id where codigo_equipamento = :chave", id,
          vCodigoVeiculo);
  exibirLog("Veículo enviado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, id, restResponse.Content, corpo, Texto(q, "codigo_equipamento"), vStatusCode, AIdAPI);
  return true;
}

// Works in the order the ids are needed: type, carrier, vehicle. The type and the carrier are
// handled before the check for an already integrated vehicle, so they are brought up to date even
// when the vehicle itself is not sent. An empty return covers success, a vehicle already there and
// a refused setup or login.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(double AIdAPI, const std::string& AIntegracao) {
  vErro = false;
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return "";
  // A step that fails ends the send with a silent abort after its red line: the button handler
  // tells the failure and writes its row.
  auto veiculo = [this] {
    // A new query at each call, since the one already open would still show the ids as they were
    // before the sends.
    auto q = std::make_unique<db::TQuery>("Data_Base");
    AbreVeiculoRavex(*q);
    return q;
  };
  auto q = veiculo();
  // The empty result is tested first, so the type is not read from a vehicle that does not exist.
  if (q->IsEmpty() || Texto(*q, "codigo_tipo").empty()) {
    vStatusCode = 999;
    Pendente("enviarTipoVeiculo", "", "Envio de Tipo Veículo Pendente",
             "Atenção! Veículo " + Inteiro(vCodigoVeiculo) + " sem Tipo de Veículo, verifique o cadastro do veículo");
    rtl::Abort();
  }
  if (Texto(*q, "tipo_id").empty() && !enviarTipoVeiculo(AIdAPI, "enviarTipoVeiculo")) rtl::Abort();
  vExisteTransportadora = false;
  // An owner with a blank document cannot be looked up, so the request is skipped. Neither this
  // nor a carrier that is not found ends the send here; that is decided further down by the stored
  // transportador_id.
  if (!rtl::Trim(Texto(*q, "cnpj_cpf")).empty()) {
    if (!localizarTransportadora(AIdAPI, "localizarTransportadora")) rtl::Abort();
    if (!vExisteTransportadora) exibirLog("Transportadora não localizada", ui::clHighlight);
  }
  // Needed for the carrier test below: the first query was read before localizarTransportadora
  // stored the id.
  q = veiculo();
  if (!Texto(*q, "equipamento_id").empty()) {
    exibirLog("Veículo já está integrado com Ravex", ui::clHighlight);
    return "";
  }
  // The platform keeps a vehicle under its carrier: without one it is not sent.
  if (Texto(*q, "transportador_id").empty()) {
    vStatusCode = 999;
    Pendente("enviarVeiculo", "", "Envio de Veículo Pendente",
             "Atenção! Proprietário do veículo " + Texto(*q, "placa") +
                 " não é Transportadora na Ravex, verifique no console de integração");
    rtl::Abort();
  }
  // Reached only with a type, a stored carrier id and a vehicle that has no id yet.
  if (!enviarVeiculoRavex(AIdAPI, "enviarVeiculo")) rtl::Abort();
  return "";
}

// The send runs inside ExecutaBotao, so an abort raised in it leaves the lambda and reaches that
// handler.
void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(ui::TComponent*) {
  ExecutaBotao("Envia Carga", [this] { OperacaoEnviaCarga(vIdApi, vLayout); });
}
