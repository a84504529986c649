#pragma once
// A loopback stand-in of the transport-management SOAP service: SOAP 1.1 over HTTP or HTTPS.
// It records every request, checks it against its own table of operations (SOAP action, request
// element, parameter elements, their namespaces and item names) and answers scripted result
// wrappers, faults or broken answers.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"

namespace peers {

// One parameter element as the service expects it.
struct TmsParamSpec {
  std::string Name;
  std::string ItemName;       // arrays: the name of every item element
  std::string ItemNamespace;  // arrays: the URI of every item element
};

struct TmsExpectedOperation {
  std::string Name;
  std::string PortType;              // empty: the peer's default port type
  std::vector<TmsParamSpec> Params;  // in order
};

// How the peer answers a request.
enum class TmsAnswerKind {
  Result,      // a response wrapper holding "<operation>Result" with ResultXml inside
  Fault,       // a SOAP fault (status 500)
  Late,        // the result, after DelayMs
  Drop,        // headers, then the connection closes
  Status5xx,   // status 503 with a text body
  Malformed,   // text that is not XML
  Soap12,      // the result in a SOAP 1.2 envelope
  TwoBodies,   // an envelope with two bodies
  OddWrapper,  // the result as the only child of a wrapper, under another name
  EmptyBody,   // a body without elements
};

struct TmsAnswer {
  TmsAnswerKind Kind = TmsAnswerKind::Result;
  // Children of the result element; the prefix "a" stands for the result wrapper namespace
  // and "i" for the XML Schema instance namespace.
  std::string ResultXml = "<a:Status>true</a:Status>";
  std::string ResultName;  // the result element's name; "<operation>Result" when empty
  std::string Siblings;    // elements written in the response wrapper before the result
  std::string FaultCode = "s:Client";
  std::string FaultString = "Falha do serviço";
  int DelayMs = 0;
};

// One request as the peer saw it.
struct TmsRequest {
  std::string PortType;  // the port type addressed
  std::string SoapAction;
  std::string Operation;  // the request element's local name
  std::string Body;
  std::vector<std::string> Problems;  // what did not match the peer's table
};

struct TmsPeerOptions {
  bool Tls = false;
  std::string CertFile, KeyFile;     // PEM (Tls)
  std::string ServiceNamespace;      // ends in "/"
  std::string DataContractBase;      // the result wrapper namespace is this + "/2004/07/ZIV.WebService"
  std::string PortType = "ICargas";  // the port type of the default address
};

class TmsPeer {
 public:
  explicit TmsPeer(TmsPeerOptions options);
  // The address of the default port type.
  std::string Url() const { return Url(options_.PortType); }
  // The address of a port type ("ICargas" at "/Cargas.svc", "INFe" at "/NFe.svc", ...).
  std::string Url(const std::string& portType) const;
  // Adds an operation to the peer's table of its port type; requests for operations outside the
  // table of the port type addressed are refused.
  void Expect(TmsExpectedOperation esperada);
  // Scripts the answer to an operation of any port type ("*": to every operation without one of its own).
  void Answer(const std::string& operation, TmsAnswer answer);
  std::vector<TmsRequest> Requests() const;

 private:
  PeerReply Handle(const RecordedRequest& rec);
  std::string Envelope(const std::string& ns, const std::string& body) const;
  TmsPeerOptions options_;
  mutable std::mutex mu_;
  std::map<std::string, TmsExpectedOperation> table_;
  std::map<std::string, TmsAnswer> answers_;
  std::vector<TmsRequest> requests_;
  HttpPeer http_;
};

}  // namespace peers
