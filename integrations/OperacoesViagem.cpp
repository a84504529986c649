// The three buttons of the trip-monitoring form, routed to the platform of the form's layout: "A"
// (the SMP service) runs its own operations on the form; "P" Pathfind, "T" Trafegus and "X" Ravex
// run the form's own. The form itself knows no platform of its own: each platform depends on the
// form, and only this routing sees them all.
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/IntegracaoSMP.h"

std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const std::string& AIntegracao) {
  vViagemFaturada = false;
  vErro = false;
  const bool smp = AIntegracao == "A";
  if (!smp && !ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!vErro && !Autenticacao(AIdAPI, smp ? "SMP" : "Authenticate")) return "";
  if (vErro) return "";
  if (smp) integracoes::smp::OperacoesSMP(*this).btnApisulEnviaClick();
  if (AIntegracao == "P") {
    exibirLog("Integração Monitoramento de Viagens..", ui::clBlack);
    if (ConfirmarCarregamento(AIdAPI, "confirmarCarregamento")) LiberarViagem(AIdAPI, "consultarliberacaoViagem");
  } else if (AIntegracao == "T") {
    if (!BuscarVeiculoTrafegus(AIdAPI, "BuscarVeiculo") || vErro) return "";
    if (!BuscarMotorista(AIdAPI, "BuscarMotorista") || vErro) return "";
    if (LeAjudante().possui && (!BuscarAjudante(AIdAPI, "BuscarAjudante") || vErro)) return "";
    if (!BuscarTransportador(AIdAPI, "BuscarTransportador") || vErro) return "";
    if (!InserirViagem(AIdAPI, "InserirViagem") || vErro) return "";
    AtualizarViagem(AIdAPI, "AtualizarViagem");
  } else if (AIntegracao == "X") {
    EnviaViagemRavex(AIdAPI);
  }
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const std::string& AIntegracao) {
  vErro = false;
  const bool smp = AIntegracao == "A";
  if (!smp && !ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!Autenticacao(AIdAPI, smp ? "SMP" : "Authenticate")) return "";
  if (smp) {
    integracoes::smp::OperacoesSMP(*this).btnApisulBuscaClick();
    return "";
  }
  const int status = LeStatusRomaneio();
  if (AIntegracao == "P") {
    if (status == 1 && !LiberarViagem(AIdAPI, "liberarViagem")) return "";
    if (status == 2 && !ConsultarLiberacaoViagem(AIdAPI, "consultaliberacaoViagem")) return "";
  } else if (AIntegracao == "T") {
    if (status == 1) AtualizarViagem(AIdAPI, "AtualizarViagem");
  }
  return "";
}

std::string TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const std::string& AIntegracao) {
  vErro = false;
  const bool smp = AIntegracao == "A";
  if (!smp && !ValidaParametrizacao(AIdAPI, AIntegracao)) return "";
  if (!vErro && !Autenticacao(AIdAPI, smp ? "SMP" : "Authenticate")) return "";
  if (smp) {
    integracoes::smp::OperacoesSMP(*this).btnApisulCancelaClick();
    return "";
  }
  const int status = LeStatusRomaneio();
  if (AIntegracao == "P") ReverterLiberacaoViagem(AIdAPI, "reverterliberacaoViagem");
  if (AIntegracao == "T" && (status == 1 || status == 2)) CancelarViagem(AIdAPI, "cancelarViagem");
  if (AIntegracao == "X") cancelarViagemFaturada(AIdAPI, "cancelarViagemFaturada");
  return "";
}
