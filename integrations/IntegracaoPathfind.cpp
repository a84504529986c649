// The Pathfind steps of the trip form: loading confirmation, release, release query and reversal.
#include <set>
#include <utility>
#include <nlohmann/json.hpp>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The address with ":idRoute" replaced everywhere by the (percent-encoded) route id.
std::string ComRota(const std::string& url, const std::string& rota) {
  return rtl::StringReplace(url, ":idRoute", net::UrlEncode(rota), rtl::rfReplaceAll);
}

std::string Membro(const std::string& json, const char* nome) {
  const auto j = nlohmann::json::parse(json);
  if (!j.is_object()) throw rtl::Exception("Resposta não é um objeto JSON: " + json);
  const auto it = j.find(nome);
  return it == j.end() ? std::string() : it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

bool TF_IntegracaoMonitoramentoViagens::ConfirmarCarregamento(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Carregamento dos Pedidos", ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, "confirmarCarregamento");
  // One object: the route of the first order with a POI, and every POI of the manifest's orders, once
  // each, in the orders' order (the platform loads the POIs under that route).
  db::TQuery q("Data_Base");
  q.SQL.Add("select rota_monitoramento_id, rota_monitoramento_poi from korda_ven.pedido");
  q.SQL.Add(" where sequencial_romaneio = :sequencial_romaneio and rota_monitoramento_poi is not null");
  q.SQL.Add(" order by sequencial_pedido");
  q.ParamByName("sequencial_romaneio").SetAsFloat(vSequencialRomaneio);
  q.Open();
  nlohmann::ordered_json rota;
  std::set<std::pair<std::string, std::string>> pares;
  for (; !q.Eof(); q.Next()) {
    const std::string id = rtl::Trim(integracoes::TextoCampo(q, "rota_monitoramento_id"));
    const std::string poi = rtl::Trim(integracoes::TextoCampo(q, "rota_monitoramento_poi"));
    if (rota.is_null()) rota = {{"idRoute", id}, {"pois", nlohmann::ordered_json::array()}};
    if (pares.emplace(poi, id).second) rota["pois"].push_back(poi);
  }
  const nlohmann::ordered_json rotas = nlohmann::ordered_json::array({rota});
  const std::string corpo = rotas.dump();
  try {
    Executa(net::TRESTRequestMethod::rmPOST, reg.recurso, corpo);
    if (restResponse.StatusCode != 200) throw rtl::Exception(restResponse.Content);
    vStatusCode = restResponse.StatusCode;
    GravaStatus(1);
    GravaLogIntegracao(ARecurso, 0, "Confirmação de Careregamento Concluído", restResponse.Content, corpo,
                       Manifesto(), vStatusCode, AIdAPI);
    exibirLog("Carregamento de Pedidos confirmado", ui::clGreen);
    return true;
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    Pendente("confirmarCarregamento", corpo, "Confirmação de Careregamento Pendente",
             "Atenção! Falha na Confirmação do Carregamento de Pedidos - " + Detalhe(e) +
                 ", verique no console de integração");
    rtl::Abort();
  }
}

bool TF_IntegracaoMonitoramentoViagens::LiberarViagem(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Liberação de Viagem", ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, "liberarViagem");
  const std::string url = ComRota(reg.recurso, romaneio_.rotaMonitoramentoId);
  try {
    Executa(net::TRESTRequestMethod::rmPOST, url, "{}");
    if (restResponse.StatusCode != 202) throw rtl::Exception(restResponse.Content);
    vStatusCode = restResponse.StatusCode;
    GravaStatus(2);
    exibirLog(
        "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada pelo sistema de "
        "monitoramento",
        ui::clHighlight);
    GravaLogIntegracao(ARecurso, 0, "Liberação de Viagem Concluído", restResponse.Content, url, Manifesto(),
                       vStatusCode, AIdAPI);
    return true;
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    Pendente("liberarViagem", "Apenas url: " + url, "Liberação de Viagem Pendente",
             "Atenção! Falha na Liberação da Viagem - " + Detalhe(e));
    rtl::Abort();
  }
}

bool TF_IntegracaoMonitoramentoViagens::ConsultarLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Consultando Liberação de Viagem", ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, "ConsultarLiberacaoViagem");
  const std::string url = ComRota(reg.recurso, romaneio_.rotaMonitoramentoId);
  try {
    Executa(net::TRESTRequestMethod::rmGET, url, "{}");
    if (restResponse.StatusCode < 200 || restResponse.StatusCode > 299) throw rtl::Exception(restResponse.Content);
    if (Membro(restResponse.Content, "status") != "DONE") {
      exibirLog("Processo de Liberação Viagem pendente no Pathfind", ui::clHighlight);
      return true;
    }
    vStatusCode = restResponse.StatusCode;
    GravaStatus(3);
    exibirLog("Processo de Liberação de Viagem Concluído", ui::clGreen);
    GravaLogIntegracao(ARecurso, 0, "Processo de Liberação de Viagem Concluído", restResponse.Content, url,
                       Manifesto(), vStatusCode, AIdAPI);
    return true;
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    Pendente("ConsultarLiberacaoViagem", "Apenas url: " + url, "Processo de Liberação de Viagem Pendente",
             "Atenção! Falha na Liberação da Viagem - " + Detalhe(e));
    rtl::Abort();
  }
}

bool TF_IntegracaoMonitoramentoViagens::ReverterLiberacaoViagem(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Cancelando Liberação de Viagem", ui::clBlack);
  const auto& reg = VerificaRegistro(AIdAPI, ARecurso, "ReverterLiberacaoViagem");
  const std::string url = ComRota(reg.recurso, romaneio_.rotaMonitoramentoId);
  try {
    Executa(net::TRESTRequestMethod::rmPOST, url, "{}");
    if (restResponse.StatusCode < 200 || restResponse.StatusCode > 299) throw rtl::Exception(restResponse.Content);
    vStatusCode = restResponse.StatusCode;
    if (Membro(restResponse.Content, "status") != "REVERTED") {
      // Not reverted: the release stands; the red line tells it, and nothing changed to log.
      exibirLog("statuscode: " + std::to_string(vStatusCode) + " error: " + restResponse.Content, ui::clRed);
      return true;
    }
    GravaStatus(0);
    exibirLog("Liberação de Viagem Cancelada", ui::clGreen);
    GravaLogIntegracao(ARecurso, 0, "Processo de Cancelamento da Liberação de Viagem Concluído", restResponse.Content,
                       url, Manifesto(), vStatusCode, AIdAPI);
    return true;
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    Pendente("ReverterLiberacaoViagem", "Apenas url: " + url,
             "Processo de Cancelamento da Liberação de Viagem Pendente",
             "Atenção! Falha no Cancelamento da Liberação da Viagem - " + Detalhe(e));
    // Nothing more is run after a failed reversal, but no row is lost: the failure is logged here.
    GravaLogIntegracao(ARecurso, 0, vIdentificador, restResponse.Content, vJsonEnvio, Manifesto(),
                       vStatusCode, AIdAPI);
    return false;
  }
}
