#pragma once
// Outside SOAP contracts that are declared and registered at load, with no caller yet: the
// freight-payment service (WSTransacional), the routing service (VisiLog_Rotas_PRO_WSSoap), the
// postal-code look-up (ISDMCep), the NF-e data service (InvoiceCareServicesSoap), the NF-e
// distribution server (ISDM) and the traceability service (LeitorCarnesWS, reached only through the
// traceability library). A later feature builds its client from these records; the address of
// each comes from configuration.
#include <string>
#include <vector>

#include "integrations/ContratoSoap.h"

namespace integracoes::registrados {

struct OperacaoRegistrada {
  std::string Nome;
  std::string Parametros;  // "nome:tipo ..." in order (as for fields; "v" a variant, "&" in-out, "^" out)
  std::string Resultado;   // the result's type ("" none)
};

struct PortaRegistrada {
  std::string Nome;         // the port type
  std::string Namespace;
  std::string AcaoSoap;     // with "%operationName%" for the operation's name; empty: no action
  std::string Codificacao;  // "utf-8" or empty when not set
  bool DocumentoLiteral = false;
  std::vector<OperacaoRegistrada> Operacoes;
};

// The freight-payment service's namespace (setting KORDA_PAMCARD_NS, default
// "http://localhost/WSTransacional").
std::string NsPamCard();
// The traceability service's namespace (setting KORDA_SAFETRACE_NS, default
// "http://localhost/LeitorCarnesWS").
std::string NsLeitorCarnes();
inline const std::string kNsCep = "urn:U_SDM-ISDMCep";
inline const std::string kNsActionWebService = "urn:ActionWebService";
inline const std::string kNsInvoiceCare = "http://tempuri.org/";
inline const std::string kNsSdmIntf = "urn:U_SDM-ISDM";
inline const std::string kNsSdm = "urn:U_SDM";

// Registers the contracts' message types (once per process).
void RegistraContratos();
// The port types with their operations, in registration order.
const std::vector<PortaRegistrada>& Portas();
const std::vector<soap::TipoDescrito>& TiposRegistrados();

}  // namespace integracoes::registrados
