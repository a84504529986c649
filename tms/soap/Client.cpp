/*
 * Turns a call on a registered operation into a SOAP 1.1 request and, for Call, sends it. Both
 * Call and BuildRequest look the operation up, match the arguments and their types against the
 * catalogue in Params, and take a freshly configured net::THTTPRIO from Rio. BuildRequest stops at
 * the body text, while Call adds the SOAP action and invokes the service. If a log is set,
 * requests and answers pass through MaskSecrets on their way to it.
 */
#include "tms/soap/Client.h"

#include <cctype>

#include "platform/net/NetExceptions.h"

namespace tms::soap {

TTmsClient::TTmsClient(std::string portType, TTmsSettings settings)
    : portType_(std::move(portType)), settings_(std::move(settings)) {}

std::string TTmsClient::NamespaceUri(const std::string& registeredNs) const {
  if (registeredNs == kArraysNs) return settings_.SerializationBase + "/2003/10/Serialization/Arrays";
  if (registeredNs == kMessageNs) return settings_.SerializationBase + "/Message";
  // With a DataContractBase of "base", "ZIV.WebService" becomes "base/2004/07/ZIV.WebService". The
  // slash is added here, so a base that ended in one would give two.
  return settings_.DataContractBase + "/2004/07/" + registeredNs;
}

std::string TTmsClient::MaskSecrets(const std::string& text) {
  // Element local names (any case) whose content never reaches a log: certificate secrets, tokens
  // and uploaded files. Scanned by hand: a file of megabytes is one text node.
  static const char* const kSecret[] = {"senhacertificado", "seriecertificado", "token", "arquivo", "imagem"};
  auto lower = [](std::string s) {
    // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes
    // can be.
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    // Here "at" is the first character not yet copied. Each round copies up to the end of the next
    // tag, and whatever is left when no full tag remains is appended after the loop.
    const size_t open = text.find('<', at);
    if (open == std::string::npos) break;
    const size_t close = text.find('>', open);
    if (close == std::string::npos) break;
    out.append(text, at, close + 1 - at);
    at = close + 1;
    if (open + 1 >= text.size() || text[open + 1] == '/' || text[open + 1] == '?' || text[open + 1] == '!' ||
        text[close - 1] == '/')
      continue;
    const size_t nameEnd = text.find_first_of(" \t\r\n/>", open + 1);
    // The prefixed name is kept to find the matching closing tag, while only the lowercased local
    // part is compared: "a:Token" is looked up as "token".
    const std::string qname = text.substr(open + 1, nameEnd - open - 1);
    const size_t colon = qname.find(':');
    const std::string local = lower(colon == std::string::npos ? qname : qname.substr(colon + 1));
    bool secret = false;
    for (const char* s : kSecret) secret = secret || local == s;
    if (!secret) continue;
    const size_t end = text.find("</" + qname + ">", at);
    // The value is plain text only if the next '<' starts the closing tag. Otherwise scanning goes
    // on inside the element, where nested tags are judged by their own names.
    if (end == std::string::npos || text.find('<', at) != end) continue;  // elements inside: not a value
    out += "***";
    // Skips the value without copying it; the next round copies the closing tag.
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

const TOperationInfo& TTmsClient::Operation(const std::string& op) const {
  const auto* info = TCatalogue::Instance().FindOperation(portType_, op);
  if (!info) throw net::EIdException("Operação não registrada: " + portType_ + "." + op);
  return *info;
}

std::vector<net::TSoapParam> TTmsClient::Params(const TOperationInfo& op, std::vector<net::TSoapValue>& args) const {
  // The loop below indexes args and op.Params together, so their sizes must agree.
  if (args.size() != op.Params.size())
    throw net::EIdException("A operação " + op.Name + " recebe " + std::to_string(op.Params.size()) + " parâmetros.");
  // Everything the request and the result can hold must be registered before anything is sent.
  for (const auto& p : op.Params) {
    if (p.Kind == net::TSoapKind::Contract || p.Kind == net::TSoapKind::Enum) CheckSendable(p.TypeKey);
    if (p.Kind == net::TSoapKind::Array) {
      CheckSendable(p.TypeKey);
      if (p.ItemKind == net::TSoapKind::Contract || p.ItemKind == net::TSoapKind::Enum) CheckSendable(p.ItemTypeKey);
    }
  }
  CheckSendable(op.ResultTypeKey);
  std::vector<net::TSoapParam> out;
  for (size_t i = 0; i < args.size(); ++i) {
    const auto& p = op.Params[i];
    net::TSoapParam sp;
    sp.Name = p.Name;
    sp.Kind = p.Kind;
    // Moves the values out of the caller's vector, which is spent afterwards; BuildRequest and
    // Call both pass their own by-value copy.
    sp.Value = std::move(args[i]);
    if (p.Kind == net::TSoapKind::Array) {
      sp.ItemName = p.ItemName;
      sp.ItemNamespace = NamespaceUri(p.Namespace);
      sp.ItemKind = p.ItemKind;
      sp.ItemTypeKey = p.ItemTypeKey;
    }
    out.push_back(std::move(sp));
  }
  return out;
}

net::THTTPRIO TTmsClient::Rio() const {
  if (settings_.ServiceNamespace.empty() || settings_.DataContractBase.empty() || settings_.SerializationBase.empty())
    throw net::EIdException(
        "Serviço de transporte sem namespace de serviço, de contratos ou de serialização configurado.");
  // SoapAction joins this namespace and the template with no separator, so the slash has to be
  // here already. back() relies on the emptiness check above.
  if (settings_.ServiceNamespace.back() != '/')
    throw net::EIdException("O namespace do serviço de transporte deve terminar em \"/\": " +
                            settings_.ServiceNamespace);
  net::THTTPRIO rio;
  rio.URL = settings_.Url;
  rio.Version = net::TSOAPVersion::SOAP11;
  rio.Style = net::TSOAPStyle::DocumentWrapped;
  rio.SSLOptions = settings_.Tls;
  rio.MaxResponseSize = net::kServiceMaxResponseBytes;
  rio.ConnectTimeout = settings_.ConnectTimeout;
  rio.ReadTimeout = settings_.ReadTimeout;
  // Captures this, so the returned object must not outlive the client; BuildRequest and Call use
  // it only within their own run.
  rio.NamespaceUri = [this](const std::string& ns) { return NamespaceUri(ns); };
  if (settings_.Log) {
    // The hooks hold their own copy of the log function instead of reaching into settings_.
    auto log = settings_.Log;
    // Only a masked copy goes to the log; the request itself is left as it will be sent.
    rio.OnBeforeExecute = [log](const std::string& action, std::string& request) {
      log("Requisição " + action + ": " + MaskSecrets(request));
    };
    rio.OnAfterExecute = [log](const std::string& answer) { log("Resposta: " + MaskSecrets(answer)); };
  }
  return rio;
}

std::string TTmsClient::BuildRequest(const std::string& op, std::vector<net::TSoapValue> args) const {
  const auto& info = Operation(op);
  auto params = Params(info, args);
  // No port type lookup is needed here, because the SOAP action is not part of what is built.
  return Rio().BuildRequestBody(settings_.ServiceNamespace, op, params);
}

net::TRemotablePtr TTmsClient::Call(const std::string& op, std::vector<net::TSoapValue> args) {
  const auto& info = Operation(op);
  const auto* portType = TCatalogue::Instance().FindPortType(portType_);
  if (!portType) throw net::EIdException("Port type não registrado: " + portType_);
  auto params = Params(info, args);
  // Comes after Params, which has already raised the error for a named result type that is not
  // registered.
  const auto* result = net::TRemotableRegistry::Instance().FindKey(info.ResultTypeKey);
  auto rio = Rio();
  return rio.Invoke(settings_.ServiceNamespace, op, params, SoapAction(*portType, settings_.ServiceNamespace, op),
                    *result);
}

}  // namespace tms::soap
