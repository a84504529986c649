#pragma once
// The client side of a transport-management port type: writes the request of an operation from
// the catalogue, posts it with the platform's SOAP client and reads the result wrapper.
#include <functional>
#include <string>
#include <vector>

#include "platform/net/SoapClient.h"
#include "tms/soap/Catalogue.h"

namespace tms::soap {

// Where the service is and how its namespaces are formed; none of these has a built-in value.
struct TTmsSettings {
  std::string Url;                // the endpoint address
  std::string ServiceNamespace;   // the port types' target namespace, ending in "/"
  std::string DataContractBase;   // followed by "/2004/07/" and a contract namespace's dotted name
  std::string SerializationBase;  // followed by "/2003/10/Serialization/Arrays" or "/Message"
  net::TlsSettings Tls;           // the peer is verified unless Tls.VerifyPeer is cleared
  long ConnectTimeout = 30000;    // milliseconds
  long ReadTimeout = 60000;       // milliseconds without a byte
  // Sees each request and answer text, with certificate passwords, serials, tokens and uploaded
  // files masked.
  std::function<void(const std::string&)> Log;
};

class TTmsClient {
 public:
  TTmsClient(std::string portType, TTmsSettings settings);
  virtual ~TTmsClient() = default;
  const TTmsSettings& Settings() const { return settings_; }
  // Calls an operation with its arguments in interface order; the result wrapper, or nullptr
  // when the answer's body is empty. Raises before sending when a type is not registered.
  net::TRemotablePtr Call(const std::string& op, std::vector<net::TSoapValue> args);
  // The request element that Call would send.
  std::string BuildRequest(const std::string& op, std::vector<net::TSoapValue> args) const;
  // The URI written for a registered namespace.
  std::string NamespaceUri(const std::string& registeredNs) const;
  // The text with the contents of "SenhaCertificado", "SerieCertificado", "token", "arquivo" and
  // "imagem" elements (any case, any prefix) hidden.
  static std::string MaskSecrets(const std::string& text);

 private:
  std::vector<net::TSoapParam> Params(const TOperationInfo& op, std::vector<net::TSoapValue>& args) const;
  const TOperationInfo& Operation(const std::string& op) const;
  net::THTTPRIO Rio() const;
  std::string portType_;
  TTmsSettings settings_;
};

}  // namespace tms::soap
