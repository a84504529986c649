#pragma once
// The SMP trip-request service (port type ISMP): its message types, registered once with the
// remotable-type registry, its twelve operations and the factory of a ready client.
#include <memory>
#include <string>
#include <vector>

#include "integrations/ContratoSoap.h"
#include "platform/net/SoapClient.h"

namespace integracoes::smp {

// The data-contract namespace of a path such as "ApisulLog.Modelo.Retorno": the base (setting
// KORDA_SMP_NS_CONTRATO, default "http://schemas.datacontract.org"), "/2004/07/" and the path.
std::string NsContrato(const std::string& caminho);
// The service namespace (setting KORDA_SMP_NS_SERVICO, default "http://tempuri.org/").
std::string NsServico();
// The endpoint address: the host (setting KORDA_SMP_HOST) and "/ApisulLog.Integracao.SMP.svc";
// with `descricao` the service description ("?singleWsdl"). Raises when the host is not set.
std::string EnderecoPadrao(bool descricao);

// Registers every message type (once per process; later calls do nothing).
void RegistraISMP();
// The message types as described (for whoever needs to walk them).
const std::vector<soap::TipoDescrito>& TiposISMP();
// The twelve operations in interface order.
const std::vector<soap::OperacaoDescrita>& OperacoesISMP();

// An empty request or answer object of a registered type, by its XML name.
net::TRemotablePtr Novo(const std::string& tipo);

// A client of ISMP bound to an address. Every operation sends the token first; a transport
// failure, an HTTP error or a SOAP fault raises with the fault or transport text.
class ISMP {
 public:
  explicit ISMP(std::shared_ptr<net::THTTPRIO> rio) : rio_(std::move(rio)) {}
  net::TRemotablePtr InsereSMP(int token, net::TRemotablePtr smp);
  net::TRemotablePtr BuscaSMP(int token, net::TRemotablePtr busca);
  net::TRemotablePtr CancelaSMP(int token, net::TRemotablePtr cancela);
  // Any of the twelve operations, its parameters after the token in interface order.
  net::TRemotablePtr Chama(const std::string& operacao, std::vector<net::TSoapValue> parametros);
  net::THTTPRIO& Cliente() { return *rio_; }

 private:
  std::shared_ptr<net::THTTPRIO> rio_;
};

// The factory: an empty address becomes the default one; without a client a new one is made (its
// TLS peer always verified). With `usaDescricao` the address is the service description's (a file
// path or an address; empty: the default one with "?singleWsdl"), read for the port
// BasicHttpBinding_ISMP of the service SMP.
std::shared_ptr<ISMP> ObterISMP(bool usaDescricao, const std::string& endereco,
                                std::shared_ptr<net::THTTPRIO> cliente = nullptr);

}  // namespace integracoes::smp
