#pragma once
// Layout "A" of the trip-monitoring form: the trip of the form's load manifest sent to the SMP
// trip-request service as an SMP, its state searched and the SMP cancelled. Each operation writes
// its lines into the form's progress log and one row of the integration log, and keeps the link
// between the manifest and its SMP ("number/year" in id_integracao_apisul, trip state 7).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/RequisicaoViagem.h"
#include "platform/net/SoapClient.h"

namespace integracoes::smp {

class OperacoesSMP {
 public:
  explicit OperacoesSMP(TF_IntegracaoMonitoramentoViagens& form);

  // "Envia Apisul": a manifest already linked is left alone; an SMP accepted by the service sets the
  // form's vViagemFaturada and links the manifest when the answer carries a success message (or,
  // after a lost answer, when the SMP opened is found at the service).
  void btnApisulEnviaClick();
  // "Busca Apisul": the SMP's status; "Cancelada", "Não aprovada" or "Recusada" unlink it.
  void btnApisulBuscaClick();
  // "Cancela Apisul": a cancelled SMP unlinks the manifest.
  void btnApisulCancelaClick();

  // The request of the last send as it went out, its access code masked.
  std::string mmRequest;
  // The access code of the last operation (read from the registry row).
  int token = 0;

 private:
  struct Vinculo {
    int status = 0;
    bool ligado = false;
    std::string numero, ano;
  };
  Vinculo LeVinculo();
  // The registry row of the company's API and the resource "SMP"; false (after a red line) when
  // the company has no such API or resource.
  bool AbreRegistro();
  void DefineToken();
  // One call of the service: its answer when accepted; after a refusal nullptr, its reasons in red
  // and a 400 row. A failed call: a red line, a row with `statusFalha` and a silent abort.
  net::TRemotablePtr Pede(const std::string& identificador, int statusFalha, bool comEnvio,
                          const std::function<net::TRemotablePtr()>& chamada);
  void Grava(const std::string& identificador, const std::string& retorno, const std::string& envio, int status);
  void Desvincula();
  net::TRemotablePtr MontaSMP();
  // The refusal part of Pede: the answer when accepted, else nullptr after its red lines and row.
  net::TRemotablePtr Aceita(const net::TRemotablePtr& resposta, const std::string& identificador, bool comEnvio);
  // After a lost insertion: the SMP the service opened for what was sent (its carrier, tractor and
  // trip start, found in the service's list and confirmed by its search in the year the service
  // numbered it, whichever that is), as "number/year"; empty when it cannot be told.
  std::string SMPPerdida();
  struct Enviada {
    std::string transportadora, placa, inicio;
  };
  Enviada enviada_;
  std::string Manifesto() const;
  std::string LogTexto() const;

  TF_IntegracaoMonitoramentoViagens& f_;
  ParametrosIntegracao registro_;
  std::shared_ptr<net::THTTPRIO> HTTPRIO;
};

}  // namespace integracoes::smp
