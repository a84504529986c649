#pragma once
// SOAP data contracts written as short descriptions and registered with the platform's
// remotable-type registry: one line per type, its fields in element order.
#include <string>
#include <vector>

#include "platform/net/Remotable.h"
#include "platform/net/SoapClient.h"

namespace integracoes::soap {

// One type: its namespace, XML name, base type (empty for none) and fields.
//
// Fields are separated by blanks, each "Nome:tipo" with the tipo one of
//   s string, i int, h short, y unsignedByte, l long, b boolean, d double, t dateTime, m decimal,
//   x an embedded XML document (kept as text), @Tipo a nested contract, *Tipo a list of Tipo
//   ("*Tipo=Item" when the items are not named after their type),
// followed by "!" when the field is always written (required) and "?" when it may carry nil.
// A list of Tipo is the type "ArrayOf" + Tipo in Tipo's namespace.
struct TipoDescrito {
  std::string Namespace;
  std::string Nome;
  std::string Base;
  std::string Campos;
};

// Registers every type of the set (contracts and their list types). A type named by a field is
// looked up by name within the set. A nillable field is always written when `nilSempreEscrito`
// (else only when set, like any other). Raises for a description that does not parse.
void RegistraTipos(const std::vector<TipoDescrito>& tipos, bool nilSempreEscrito);

// The registered type of this namespace and name; raises when it is not registered.
const net::TRemotableTypeInfo& Tipo(const std::string& ns, const std::string& nome);

// A parameter of an operation as written in an operation table: "nome:tipo" with the tipo
// written as for fields (a contract or list type looked up in `ns` of the set).
struct ParametroDescrito {
  std::string Nome;
  net::TSoapKind Kind = net::TSoapKind::String;
  std::string TypeKey;      // contract: its key
  std::string ItemName;     // list: the items' element name
  std::string ItemNamespace;
  std::string ItemTypeKey;  // list of contracts: the items' key
};

// One operation of a port type: parameters in interface order, the result element and type.
struct OperacaoDescrita {
  std::string Nome;
  std::vector<ParametroDescrito> Parametros;
  std::string Resultado;      // the answer element
  std::string TipoResultado;  // the answer type's key; empty when the operation answers nothing
};

// Parses "nome:tipo nome:tipo ..." of an operation against the types of `tipos`.
std::vector<ParametroDescrito> Parametros(const std::string& descricao, const std::vector<TipoDescrito>& tipos);

// The parameters of a call, their values in the order of the description.
std::vector<net::TSoapParam> Valores(const std::vector<ParametroDescrito>& parametros,
                                     std::vector<net::TSoapValue> valores);

// A list value of contracts.
net::TSoapArray Lista(const std::vector<net::TRemotablePtr>& itens);

// Readers of answer fields: an absent field reads as 0, false, empty text or an empty list.
long long Inteiro(const net::TRemotable& c, const std::string& campo);
bool Logico(const net::TRemotable& c, const std::string& campo);
std::string Texto(const net::TRemotable& c, const std::string& campo);
std::vector<net::TRemotablePtr> Itens(const net::TRemotable& c, const std::string& campo);
net::TRemotablePtr Objeto(const net::TRemotable& c, const std::string& campo);

// The address and SOAP version of a port as a service description (WSDL) gives them: `wsdl` is a
// file path or an http(s) address (its TLS peer verified); the port `porta` of the service `servico`
// must carry a soap or soap12 address. Any other case raises, naming what is missing.
struct LigacaoWsdl {
  std::string endereco;
  net::TSOAPVersion versao = net::TSOAPVersion::SOAP11;
};
LigacaoWsdl LigaPeloWsdl(const std::string& wsdl, const std::string& servico, const std::string& porta);

}  // namespace integracoes::soap
