// The Ravex routing return of the trip form: the routes of a time window become load manifests
// with their stops' orders linked, one transaction per route.
#include <charconv>
#include <nlohmann/json.hpp>

#include "frame/U_KORDA.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/RavexComum.h"
#include "integrations/Registro.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using integracoes::getCamposJsonString;
using json = nlohmann::json;

namespace {

std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

// A member's value as a number (a JSON number or its text); raises for anything else.
double Numero(const json& v, const char* nome) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string s = rtl::Trim(v.get<std::string>());
    double d = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), d);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty()) return d;
  }
  throw rtl::Exception(std::string("Valor inválido em ") + nome + ": " + v.dump());
}

std::string TextoJson(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The plate without hyphens and blanks, as the vehicles are compared.
std::string PlacaLimpa(const std::string& placa) {
  std::string out;
  for (char c : placa)
    if (c != '-' && c != ' ') out += c;
  return out;
}

bool ExisteLinha(const char* sql, double a, double b) {
  db::TQuery q("Data_Base");
  q.SQL.Add(sql);
  q.ParamByName("a").SetAsFloat(a);
  q.ParamByName("b").SetAsFloat(b);
  q.Open();
  return !q.IsEmpty();
}

}  // namespace

bool TF_IntegracaoMonitoramentoViagens::SucessoRavex() const {
  if (restResponse.StatusCode != 200) return false;
  // The answer's own "success" first: an empty "data" array before it must not hide it.
  const json j = json::parse(restResponse.Content, nullptr, false);
  if (j.is_object() && j.contains("success")) return j["success"] == true || j["success"] == "true";
  return getCamposJsonString(restResponse.Content, "success") == "true";
}

void TF_IntegracaoMonitoramentoViagens::IniciaTransacao() {
  db::TDatabase* d = db::TDatabase::FindDatabase("Data_Base");
  if (d && !d->InTransaction()) d->StartTransaction();
}

void TF_IntegracaoMonitoramentoViagens::EncerraTransacao(bool confirma) {
  db::TDatabase* d = db::TDatabase::FindDatabase("Data_Base");
  if (d && d->InTransaction()) {
    if (confirma) d->Commit();
    else d->Rollback();
  }
  // The route's log rows, kept whatever became of its transaction.
  auto pendentes = std::move(pendentesRota_);
  pendentesRota_.clear();
  for (auto& l : pendentes) integracoes::GravaLogViagem(l);
}

bool TF_IntegracaoMonitoramentoViagens::ValidaPedidoEmpresa(double ACodigoEmpresa, double ASequencialPedido) {
  if (ExisteLinha("select 1 from korda_ven.pedido where sequencial_pedido = :a and codigo_empresa = :b",
                  ASequencialPedido, ACodigoEmpresa))
    return false;
  exibirLog("Pedido não é da empresa corrente", ui::clRed);
  return true;
}

bool TF_IntegracaoMonitoramentoViagens::ValidaPedidoRomaneio(double ACodigoEmpresa, double ASequencialPedido) {
  if (!ExisteLinha("select 1 from korda_ven.pedido where sequencial_pedido = :a and codigo_empresa = :b"
                   " and sequencial_romaneio is not null",
                   ASequencialPedido, ACodigoEmpresa))
    return false;
  exibirLog("Pedido já está vinculado a um romaneio", ui::clRed);
  return true;
}

bool TF_IntegracaoMonitoramentoViagens::ValidaPedidoCancelado(double ACodigoEmpresa, double ASequencialPedido,
                                                              double ASequencialRomaneio) {
  if (!ExisteLinha("select 1 from korda_ven.pedido where sequencial_pedido = :a and codigo_empresa = :b"
                   " and situacao in ('C', 'R')",
                   ASequencialPedido, ACodigoEmpresa))
    return false;
  exibirLog("O Pedido " + Inteiro(ASequencialPedido) + " está cancelado e não será vinculado ao Romaneio " +
                Inteiro(ASequencialRomaneio),
            ui::clRed);
  return true;
}

int TF_IntegracaoMonitoramentoViagens::obterCodigoVeiculo(const std::string& APlaca, double ACodigoEmpresa,
                                                          double ASequencialRomaneio) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select codigo_equipamento from korda_fro.equipamento where ativo_inativo = 'A'");
  q.SQL.Add(" and replace(replace(placa, '-', ''), ' ', '') = :placa order by codigo_equipamento");
  q.ParamByName("placa").SetAsString(PlacaLimpa(APlaca));
  q.Open();
  if (!q.IsEmpty()) return q.FieldByName("codigo_equipamento")->AsInteger();
  // The route's work is undone; the inconsistency row is written on its own and kept.
  EncerraTransacao(false);
  db::TQuery i("Data_Base");
  i.SQL.Add("insert into korda_ven.retorno_roteirizador_inconsis (id_inconsistencia, sequencial_romaneio,");
  i.SQL.Add(" descricao_inconsistencia, codigo_empresa, data_importacao, sequencial_pedido, placa)");
  i.SQL.Add(" values (:id, :romaneio, 'Veículo não cadastrado.', :empresa, :data, 0, :placa)");
  i.ParamByName("id").SetAsFloat(integracoes::Sequence("korda_ven.sq_retorno_roteirizador_incon"));
  i.ParamByName("romaneio").SetAsFloat(ASequencialRomaneio);
  i.ParamByName("empresa").SetAsFloat(ACodigoEmpresa);
  i.ParamByName("data").SetAsDateTime(U_KORDA::DataHoraServidor());
  i.ParamByName("placa").SetAsString(APlaca);
  i.ExecSQL();
  exibirLog("Atenção! Veículo não cadastrado, verifique no console de integração", ui::clRed);
  rtl::Abort();
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(double AIdAPI,
                                                                           const std::string& AIntegracao) {
  vErro = false;
  if (ValidaParametrizacao(AIdAPI, AIntegracao) && Autenticacao(AIdAPI, "Authenticate")) obterRotas(AIdAPI, "obterRotas");
  return "";
}

bool TF_IntegracaoMonitoramentoViagens::obterRotas(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Localizando Rotas", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "obterRotas");
  // The window in the platform's date form ("2026-12-01T00:00:00.000Z"): a typed date is misread.
  rtl::TDateTime inicio = 0, fim = 0;
  if (!integracoes::LeCarimbo(reg.dataInicial, inicio))
    throw rtl::Exception("'" + reg.dataInicial + "' não é uma data e hora válida");
  if (!integracoes::LeCarimbo(reg.dataFinal, fim))
    throw rtl::Exception("'" + reg.dataFinal + "' não é uma data e hora válida");
  const std::string url = reg.recurso + "pDataInicial=" + net::UrlEncode(integracoes::ravex::Data(inicio)) +
                          "&pDataFinal=" + net::UrlEncode(integracoes::ravex::Data(fim));
  std::string frete = vFretePadrao.empty() ? parametros_.fretePadrao : vFretePadrao;
  if (frete.empty()) frete = "0";
  std::string fechamento;
  try {
    Executa(net::TRESTRequestMethod::rmGET, url, "{}");
    if (!SucessoRavex()) {
      GravaLogIntegracao(ARecurso, 0, "Rotas Pendente", restResponse.Content, "{}",
                         getCamposJsonString(restResponse.Content, "id"), restResponse.StatusCode, AIdAPI);
      rtl::Abort();
    }
    vStatusCode = restResponse.StatusCode;
    const json resposta = json::parse(restResponse.Content);
    const json rotas = resposta.contains("data") ? resposta["data"] : json::array();
    if (!rotas.is_array() || rotas.empty()) {
      exibirLog("Nenhuma Roteirização Disponível...", ui::clHighlight);
      fechamento = "Roteirização id: " + vIdRota + " concluída...";
    } else {
      exibirLog("Rotas Localizadas", ui::clBlack);
      for (const auto& rota : rotas) {
        exibirLog("Iniciando Roteirização", ui::clBlack);
        vIdRota = TextoJson(rota.at("id"));
        // A route already taken over (by an earlier return whose end was lost) is not taken again.
        db::TQuery ja("Data_Base");
        ja.SQL.Add("select sequencial_romaneio from korda_ven.romaneio where id_integracao_ravex = :rota");
        ja.SQL.Add(" and codigo_empresa = :empresa");
        ja.ParamByName("rota").SetAsString(vIdRota);
        ja.ParamByName("empresa").SetAsInteger(vCodigoEmpresa);
        ja.Open();
        if (!ja.IsEmpty()) {
          exibirLog("Rota " + vIdRota + " já gerou o Romaneio " + integracoes::TextoCampo(ja, "sequencial_romaneio"),
                    ui::clHighlight);
          continue;
        }
        IniciaTransacao();
        vSequencialRomaneio = integracoes::Sequence("korda_ven.sq_romaneio");
        const std::string placa = TextoJson(rota.at("veiculo").at("Placa"));
        const double km = Numero(rota.at("distanciaAjustadaemMetros"), "distanciaAjustadaemMetros") / 1000;
        const int veiculo = obterCodigoVeiculo(placa, vCodigoEmpresa, vSequencialRomaneio);
        exibirLog("Rota " + vIdRota, ui::clBlue);
        const double idRetorno = integracoes::Sequence("korda_ven.sq_retorno_roteirizador");
        const rtl::TDateTime agora = U_KORDA::DataHoraServidor();
        {
          db::TQuery r("Data_Base");
          r.SQL.Add("insert into korda_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,");
          r.SQL.Add(" data_importacao, nome_arquivo, situacao) values (:id, :empresa, :data,");
          r.SQL.Add(" 'Retorno Integração RAVEX', 'F')");
          r.ParamByName("id").SetAsFloat(idRetorno);
          r.ParamByName("empresa").SetAsInteger(vCodigoEmpresa);
          r.ParamByName("data").SetAsDateTime(agora);
          r.ExecSQL();
        }
        {
          db::TQuery m("Data_Base");
          m.SQL.Add("insert into korda_ven.romaneio (id_integracao_ravex, id_retorno_roteirizador, sequencial_romaneio,");
          m.SQL.Add(" codigo_empresa, exportacao, expedido, valor_frete, possui_romaneio_transbordo, km_inicial, vale,");
          m.SQL.Add(" sobra, em_expedicao, impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque,");
          m.SQL.Add(" pagar_descarga, pagar_entrega, despesa_adicional_frete, expedicao_palm, valor_pedagio,");
          m.SQL.Add(" tipo_transporte, liberado, local_expedicao, codigo_modalidade_frete, frete, data, data_saida,");
          m.SQL.Add(" km_final, km_total_viagem_roteirizacao, usuario_visto, codigo_veiculo)");
          m.SQL.Add(" values (:rota, :retorno, :romaneio, :empresa, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,");
          m.SQL.Add(" 'PR', 1, 'L', :frete, 'E', :data, :data_saida, :km, :km_total, :usuario, :veiculo)");
          m.ParamByName("rota").SetAsString(vIdRota);
          m.ParamByName("retorno").SetAsFloat(idRetorno);
          m.ParamByName("romaneio").SetAsFloat(vSequencialRomaneio);
          m.ParamByName("empresa").SetAsInteger(vCodigoEmpresa);
          m.ParamByName("frete").SetAsString(frete);
          m.ParamByName("data").SetAsDateTime(agora);
          m.ParamByName("data_saida").SetAsDateTime(agora);
          m.ParamByName("km").SetAsFloat(km);
          m.ParamByName("km_total").SetAsFloat(km);
          m.ParamByName("usuario").SetAsString(U_KORDA::UsuarioAtual());
          m.ParamByName("veiculo").SetAsInteger(veiculo);
          m.ExecSQL();
        }
        if (!obterItensRota(AIdAPI, "obterItensRota", placa, idRetorno)) {
          // A stop that cannot be linked ends the return; the pointer stays for the next one.
          return true;
        }
        exibirLog("Roteirização id: " + vIdRota + " concluída...", ui::clGreen);
        fechamento = "Roteirização id: " + vIdRota + " concluída...";
      }
      db::TQuery p("Data_Base");
      p.SQL.Add("update korda_mat.integracao_recurso set ponteiro_integracao = :agora");
      p.SQL.Add(" where id_integracao_recurso = :recurso");
      p.ParamByName("agora").SetAsString(integracoes::AgoraTexto());
      p.ParamByName("recurso").SetAsFloat(reg.idIntegracaoRecurso);
      p.ExecSQL();
    }
    GravaLogIntegracao(ARecurso, 0, fechamento, restResponse.Content, "{}",
                       getCamposJsonString(restResponse.Content, "id"), vStatusCode, AIdAPI);
    return true;
  } catch (const std::exception&) {
    EncerraTransacao(false);
    vStatusCode = restResponse.StatusCode;
    Pendente("obterRotas", "{}", "Atualização de Rotas Pendente", "Atenção! Falha na Atualização de Rotas");
    rtl::Abort();
  }
}

bool TF_IntegracaoMonitoramentoViagens::obterItensRota(double AIdAPI, const std::string& ARecurso,
                                                       const std::string& APlaca, double idRetornoRoterizador) {
  exibirLog("Localizando Ítens Rotas...", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "obterItensRotas");
  const std::string url = rtl::StringReplace(reg.recurso, ":id_rota", net::UrlEncode(vIdRota), rtl::rfReplaceAll);
  try {
    Executa(net::TRESTRequestMethod::rmGET, url, "{}");
    if (!SucessoRavex()) throw rtl::Exception(restResponse.Content);
    vStatusCode = restResponse.StatusCode;
    const json resposta = json::parse(restResponse.Content);
    const std::string chave = getCamposJsonString(restResponse.Content, "id");
    std::vector<integracoes::LogViagem> vinculados;
    auto linha = [&](const std::string& identificador, bool vinculado = false) {
      (vinculado ? vinculados : pendentesRota_)
          .push_back({ARecurso, 0, identificador, restResponse.Content, "{}", chave, vStatusCode, AIdAPI,
                      std::nullopt});
    };
    bool ok = true;
    // Every stop read first: a malformed one fails the route before anything is linked.
    std::vector<std::pair<double, double>> paradas;
    for (const auto& item : resposta.at("data"))
      paradas.emplace_back(Numero(item.at("pedido").at("numero"), "numero"), Numero(item.at("sequencia"), "sequencia"));
    for (const auto& [pedido, sequencia] : paradas) {
      if (ValidaPedidoEmpresa(vCodigoEmpresa, pedido) || ValidaPedidoRomaneio(vCodigoEmpresa, pedido)) {
        ok = false;
        linha("Atualização de Ítens Rotas Pendente");
        continue;
      }
      if (ValidaPedidoCancelado(vCodigoEmpresa, pedido, vSequencialRomaneio)) {
        linha("O Pedido " + Inteiro(pedido) + " está cancelado e não será vinculado ao Romaneio " +
              Inteiro(vSequencialRomaneio));
        continue;
      }
      db::TQuery v("Data_Base");
      v.SQL.Add("insert into korda_ven.retorno_roteirizador_pedido (id_retorno_roteirizador_pedido,");
      v.SQL.Add(" id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento, sequencial_pedido)");
      v.SQL.Add(" values (:id, :retorno, :empresa, :placa, :ordem, :pedido)");
      v.ParamByName("id").SetAsFloat(integracoes::Sequence("korda_ven.sq_retorno_roteirizador_pedido"));
      v.ParamByName("retorno").SetAsFloat(idRetornoRoterizador);
      v.ParamByName("empresa").SetAsInteger(vCodigoEmpresa);
      v.ParamByName("placa").SetAsString(APlaca);
      v.ParamByName("ordem").SetAsFloat(sequencia);
      v.ParamByName("pedido").SetAsFloat(pedido);
      v.ExecSQL();
      db::TQuery p("Data_Base");
      p.SQL.Add("update korda_ven.pedido set sequencial_romaneio = :romaneio, usuario_inclusao_romaneio = :usuario,");
      p.SQL.Add(" data_inclusao_romaneio = :data where sequencial_pedido = :pedido");
      p.ParamByName("romaneio").SetAsFloat(vSequencialRomaneio);
      p.ParamByName("usuario").SetAsString(U_KORDA::UsuarioAtual());
      p.ParamByName("data").SetAsDateTime(U_KORDA::DataHoraServidor());
      p.ParamByName("pedido").SetAsFloat(pedido);
      p.ExecSQL();
      linha("Atualização de Ítens Rotas Concluído", true);
    }
    // The route's manifest, return row and links are kept together: all of them, or none when a
    // stop could not be linked (then no link is logged as concluded).
    if (ok) pendentesRota_.insert(pendentesRota_.end(), vinculados.begin(), vinculados.end());
    EncerraTransacao(ok);
    return ok;
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    Pendente("obterItensRotas", "{}", "Atualização de Ítens Rotas Pendente",
             "Atenção! Falha na Atualização de Ítens Rotas - " + Detalhe(e) + ", verifique no console de integração");
    EncerraTransacao(false);
    rtl::Abort();
  }
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(double AIdAPI,
                                                                                const std::string& AIntegracao) {
  vErro = false;
  if (ValidaParametrizacao(AIdAPI, AIntegracao) && Autenticacao(AIdAPI, "Authenticate"))
    cancelarRota(AIdAPI, "cancelarRota");
  return "";
}

bool TF_IntegracaoMonitoramentoViagens::CancelaRoteirizacao(double AIdAPI, const std::string& ARecurso,
                                                            const char* inicio) {
  exibirLog(inicio, ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, ARecurso);
  const std::string url = rtl::StringReplace(reg.recurso, ":roteiro_integracao_ravex",
                                             net::UrlEncode(Inteiro(vidRetornoRoteirizador)), rtl::rfReplaceAll);
  try {
    Executa(net::TRESTRequestMethod::rmPUT, url, "{}");
    if (!SucessoRavex()) throw rtl::Exception(restResponse.Content);
    vStatusCode = restResponse.StatusCode;
    return true;
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    Pendente(ARecurso, "{}", "Cancelamento da Roteirização Pendente",
             "Atenção! Falha no Cancelamento da Roteirização - " + Detalhe(e) + ", verifique no console de integração");
    rtl::Abort();
  }
}

bool TF_IntegracaoMonitoramentoViagens::cancelarRota(double AIdAPI, const std::string& ARecurso) {
  // Without a routing there is nothing to cancel: nothing is sent.
  if (vidRetornoRoteirizador <= 0) {
    exibirLog("Atenção! Nenhuma roteirização informada para cancelar", ui::clRed);
    return false;
  }
  CancelaRoteirizacao(AIdAPI, ARecurso, "Cancelando Rota...");
  const std::string resposta = restResponse.Content;
  const int status = vStatusCode;
  if (!cancelarPedido(AIdAPI, "cancelarPedido")) return false;
  GravaLogIntegracao(ARecurso, 0, getCamposJsonString(resposta, "data"), resposta, "{}",
                     Inteiro(vidRetornoRoteirizador), status, AIdAPI);
  return true;
}

bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(double AIdAPI, const std::string& ARecurso) {
  CancelaRoteirizacao(AIdAPI, ARecurso, "Cancelando Pedidos...");
  exibirLog("Roteirização Cancelada com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, getCamposJsonString(restResponse.Content, "data"), restResponse.Content, "{}",
                     Inteiro(vidRetornoRoteirizador), vStatusCode, AIdAPI);
  return true;
}
