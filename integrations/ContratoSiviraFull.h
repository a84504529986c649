#pragma once
// The legacy trip service (SiviraFullWebService): its data classes, registered once with the
// remotable-type registry, the operations of its SOAP port type and the factory of a client.
#include <memory>
#include <string>
#include <vector>

#include "integrations/ContratoSoap.h"
#include "platform/net/SoapClient.h"

namespace integracoes::sivira {

// The target namespace: the service's host (setting KORDA_SIVIRA_HOST, default "http://localhost")
// followed by "/sivirafull/Service.asmx".
std::string Namespace();

// Registers the data classes and list types (once per process).
void RegistraSiviraFull();
const std::vector<soap::TipoDescrito>& TiposSiviraFull();
// The 27 operations of the SOAP port type in interface order (Login and Senha first in each).
const std::vector<soap::OperacaoDescrita>& OperacoesSiviraFull();
// The operations of the HTTP GET and POST port types (every argument text); registered only.
const std::vector<std::string>& OperacoesSiviraFullHttp();

net::TRemotablePtr Novo(const std::string& tipo);

// The SOAP port type SiviraFullWebServiceSoap bound to a client.
class SiviraFullWebServiceSoap {
 public:
  explicit SiviraFullWebServiceSoap(std::shared_ptr<net::THTTPRIO> rio) : rio_(std::move(rio)) {}
  // Retorno: Id > 0 when accepted (the trip id), Mensagem.
  net::TRemotablePtr ImportarViagem(const std::string& Login, const std::string& Senha, net::TRemotablePtr Viagem);
  net::TRemotablePtr CancelarViagem(const std::string& Login, const std::string& Senha, int IdViagem,
                                    const std::string& Identificador, const std::string& Cnpj,
                                    const std::string& Anomalia);
  net::TRemotablePtr Chama(const std::string& operacao, std::vector<net::TSoapValue> parametros);
  net::THTTPRIO& Cliente() { return *rio_; }

 private:
  std::shared_ptr<net::THTTPRIO> rio_;
};

// An empty address stands for the service address (with `useWSDL`, its "?WSDL"); with `useWSDL` the
// address is a WSDL file path or address, read for the port SiviraFullWebServiceSoap12 of the service
// SiviraFullWebService (its address and SOAP version).
std::shared_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(bool useWSDL, const std::string& addr,
                                                                      std::shared_ptr<net::THTTPRIO> cliente = nullptr);

}  // namespace integracoes::sivira
