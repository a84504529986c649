#include "tms/soap/Client.h"

#include <regex>

#include "platform/net/NetExceptions.h"

namespace tms::soap {

TTmsClient::TTmsClient(std::string portType, TTmsSettings settings)
    : portType_(std::move(portType)), settings_(std::move(settings)) {}

std::string TTmsClient::NamespaceUri(const std::string& registeredNs) const {
  if (registeredNs == kArraysNs) return settings_.SerializationBase + "/2003/10/Serialization/Arrays";
  if (registeredNs == kMessageNs) return settings_.SerializationBase + "/Message";
  return settings_.DataContractBase + "/2004/07/" + registeredNs;
}

std::string TTmsClient::MaskSecrets(const std::string& text) {
  static const std::regex secret(
      R"(<((?:[A-Za-z_][\w.-]*:)?(?:SenhaCertificado|SerieCertificado|token))(\s[^>]*)?>[^<]*</\1>)",
      std::regex::icase);
  return std::regex_replace(text, secret, "<$1$2>***</$1>");
}

const TOperationInfo& TTmsClient::Operation(const std::string& op) const {
  const auto* info = TCatalogue::Instance().FindOperation(portType_, op);
  if (!info) throw net::EIdException("Operação não registrada: " + portType_ + "." + op);
  return *info;
}

std::vector<net::TSoapParam> TTmsClient::Params(const TOperationInfo& op, std::vector<net::TSoapValue>& args) const {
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
    throw net::EIdException("Serviço de transporte sem namespace de serviço, de contratos ou de serialização configurado.");
  if (settings_.ServiceNamespace.back() != '/')
    throw net::EIdException("O namespace do serviço de transporte deve terminar em \"/\": " + settings_.ServiceNamespace);
  net::THTTPRIO rio;
  rio.URL = settings_.Url;
  rio.Version = net::TSOAPVersion::SOAP11;
  rio.Style = net::TSOAPStyle::DocumentWrapped;
  rio.SSLOptions = settings_.Tls;
  rio.ConnectTimeout = settings_.ConnectTimeout;
  rio.ReadTimeout = settings_.ReadTimeout;
  rio.NamespaceUri = [this](const std::string& ns) { return NamespaceUri(ns); };
  if (settings_.Log) {
    auto log = settings_.Log;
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
  return Rio().BuildRequestBody(settings_.ServiceNamespace, op, params);
}

net::TRemotablePtr TTmsClient::Call(const std::string& op, std::vector<net::TSoapValue> args) {
  const auto& info = Operation(op);
  const auto* portType = TCatalogue::Instance().FindPortType(portType_);
  if (!portType) throw net::EIdException("Port type não registrado: " + portType_);
  auto params = Params(info, args);
  const auto* result = net::TRemotableRegistry::Instance().FindKey(info.ResultTypeKey);
  auto rio = Rio();
  return rio.Invoke(settings_.ServiceNamespace, op, params, SoapAction(*portType, settings_.ServiceNamespace, op), *result);
}

}  // namespace tms::soap
