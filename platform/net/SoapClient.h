#pragma once
// SOAP 1.1/1.2 client: envelopes, document/literal wrapped and RPC calls, faults as exceptions.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/CurlSession.h"
#include "platform/net/NetExceptions.h"
#include "platform/net/Remotable.h"
#include "platform/net/TlsSettings.h"

namespace net {

enum class TSOAPVersion { SOAP11, SOAP12 };
// How the body is formed: parameters qualified by the service namespace (document/literal wrapped,
// as WCF and ASMX services expect) or unqualified (RPC).
enum class TSOAPStyle { DocumentWrapped, Rpc };

// A SOAP fault answered by the service.
class ESOAPFault : public EIdException {
 public:
  ESOAPFault(std::string code, std::string text, std::string actor, std::string detail)
      : EIdException(text),
        FaultCode(std::move(code)),
        FaultString(std::move(text)),
        FaultActor(std::move(actor)),
        FaultDetail(std::move(detail)) {}
  const char* ClassName() const override { return "ESOAPFault"; }
  std::string FaultCode, FaultString, FaultActor, FaultDetail;
};

// An answer that is not a usable SOAP envelope.
KORDA_RTL_EXCEPTION(ESOAPResponseError, EIdException);

// One parameter of an operation, in interface order.
struct TSoapParam {
  std::string Name;
  TSoapValue Value;
  TSoapKind Kind = TSoapKind::String;
  std::string ItemName;                    // arrays: the item element name
  std::string ItemNamespace;               // arrays: the items' namespace
  TSoapKind ItemKind = TSoapKind::String;  // arrays: kind of the items
  std::string ItemTypeKey;                 // arrays of contracts: the items' type key
};

// Builds a SOAP envelope holding the given header and body fragments (XML text, may be empty).
std::string BuildSoapEnvelope(TSOAPVersion version, const std::string& bodyXml, const std::string& headerXml = {});

// A bound SOAP endpoint.
class THTTPRIO {
 public:
  std::string URL;
  TSOAPVersion Version = TSOAPVersion::SOAP11;
  TSOAPStyle Style = TSOAPStyle::DocumentWrapped;
  TlsSettings SSLOptions;
  long ConnectTimeout = 30000;             // milliseconds
  long ReadTimeout = 60000;                // milliseconds for the whole answer
  std::int64_t MaxResponseSize = kDefaultMaxResponseBytes;  // larger answers raise EIdResponseTooLarge
  std::vector<std::string> CustomHeaders;  // extra "Name: value" lines
  // Charset the request is sent in: "utf-8" or "ISO-8859-1" (text that charset cannot hold is an
  // error naming it, never replaced). Answers are read in the charset they declare.
  std::string Encoding = "utf-8";
  // Turns the namespace under which a type is registered into the URI written on the wire
  // (the registered namespace itself when unset).
  std::function<std::string(const std::string& registeredNs)> NamespaceUri;
  // Sees (and may change) the request text just before it is sent.
  std::function<void(const std::string& soapAction, std::string& request)> OnBeforeExecute;
  // Sees the answer text as received.
  std::function<void(const std::string& response)> OnAfterExecute;

  // Posts an envelope with these body (and header) fragments; returns the answer text.
  // A fault raises ESOAPFault; an HTTP error without a fault raises EIdHTTPProtocolException.
  std::string Execute(const std::string& soapAction, const std::string& bodyXml, const std::string& headerXml = {});
  // Calls an operation: builds the wrapper element in the service namespace with the parameters,
  // posts it, and reads "<operation>Result" (or the wrapper's only child) as resultType;
  // an empty answer body gives nullptr.
  TRemotablePtr Invoke(const std::string& serviceNs, const std::string& operation,
                       const std::vector<TSoapParam>& params, const std::string& soapAction,
                       const TRemotableTypeInfo& resultType);
  // The request body an Invoke would send (the wrapper element's XML); raises on unregistered types
  // and on a contract that contains itself.
  std::string BuildRequestBody(const std::string& serviceNs, const std::string& operation,
                               const std::vector<TSoapParam>& params) const;
  // Reads a contract of the given type from XML text whose document element holds its fields.
  static TRemotablePtr ReadContract(const std::string& elementXml, const TRemotableTypeInfo& type);
};

}  // namespace net
