#pragma once
// What the transport-document builders read from their component's settings about the technical
// responsible.
#include <string>

namespace Edoc {

class IConfiguracaoResponsavelTecnico {
 public:
  virtual ~IConfiguracaoResponsavelTecnico() = default;
  // The technical responsible's security code (CSRT); empty when none is configured. A secret:
  // it is only hashed with the access key, never written or logged.
  virtual std::string CSRT() const = 0;
};

}  // namespace Edoc
