#pragma once
// Settings, a canonical form of written XML and a reader for the transport-management tests.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/SoapClient.h"
#include "tms/cargo/ICargas.h"
#include "tms/documents/ICTe.h"
#include "tms/documents/IMDFe.h"
#include "tms/documents/INFe.h"

namespace tmstest {

inline const std::string kSvc = "http://tempuri.org/";
inline const std::string kDc = "http://schemas.datacontract.org";
inline const std::string kSer = "http://schemas.microsoft.com";
inline std::string Dc(const std::string& dotted) { return kDc + "/2004/07/" + dotted; }
inline const std::string kArrays = kSer + "/2003/10/Serialization/Arrays";

// The four port types and the whole catalogue.
inline void RegisterAll() {
  tms::cargo::RegisterICargas();
  tms::documents::RegisterINFe();
  tms::documents::RegisterICTe();
  tms::documents::RegisterIMDFe();
}

inline tms::soap::TTmsSettings Settings(const std::string& url = "http://127.0.0.1:9/") {
  tms::soap::TTmsSettings s;
  s.Url = url;
  s.ServiceNamespace = kSvc;
  s.DataContractBase = kDc;
  s.SerializationBase = kSer;
  return s;
}

// Short names of the namespaces in canonical forms.
inline std::string Short(const std::string& uri) {
  static const std::map<std::string, std::string> names = {
      {kSvc, "svc"},
      {"http://schemas.xmlsoap.org/soap/envelope/", "soap"},
      {kArrays, "arr"},
      {Dc("ZIV.WebService"), "ziv"},
      {Dc("Dominio.ObjetosDeValor"), "dov"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.Localidade"), "loc"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.Logistica"), "log"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.Pessoas"), "pes"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.Carga"), "car"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.Frota"), "fro"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.Frete"), "fre"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.Pedido"), "ped"},
      {Dc("Dominio.ObjetosDeValor.Embarcador.NFe"), "nfe"},
      {Dc("Dominio.ObjetosDeValor.WebService"), "ws"},
      {Dc("Dominio.ObjetosDeValor.WebService.Pedido"), "wsp"},
  };
  auto it = names.find(uri);
  return it == names.end() ? "{" + uri + "}" : it->second;
}

// "prefix:Name", "!nil" for the nil marker, "=text" for a leaf, "[children]".
inline std::string Canon(xmlNode* n) {
  std::string out = n->ns ? Short(reinterpret_cast<const char*>(n->ns->href)) + ":" : "";
  out += reinterpret_cast<const char*>(n->name);
  for (xmlAttr* a = n->properties; a; a = a->next) {
    std::string name = reinterpret_cast<const char*>(a->name);
    out += name == "nil" ? "!nil" : "@" + name;
  }
  std::string kids;
  bool elements = false;
  for (xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) {
      kids += (elements ? " " : "") + Canon(c);
      elements = true;
    }
  if (elements) return out + "[" + kids + "]";
  xmlChar* text = xmlNodeGetContent(n);
  std::string t = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return t.empty() ? out : out + "=" + t;
}

inline std::string Canon(const std::string& xml) {
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
      xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "x.xml", "UTF-8", 0), xmlFreeDoc);
  if (!doc) return "<not xml>";
  return Canon(xmlDocGetRootElement(doc.get()));
}

// The request element of a made-up operation "Op" with the contract as its parameter "v".
inline std::string Written(const net::TRemotablePtr& contract) {
  tms::soap::TTmsClient client("ICargas", Settings());
  net::THTTPRIO rio;
  rio.NamespaceUri = [&](const std::string& ns) { return client.NamespaceUri(ns); };
  net::TSoapParam p;
  p.Name = "v";
  p.Kind = net::TSoapKind::Contract;
  p.Value = contract;
  return rio.BuildRequestBody(kSvc, "Op", {p});
}

// The canonical form of the parameter element "v" alone.
inline std::string WrittenCanon(const net::TRemotablePtr& contract) {
  std::string c = Canon(Written(contract));
  // "svc:Op[" ... "]"
  return c.substr(7, c.size() - 8);
}

// The parameter element "v" of a written request as a document of its own (the namespace
// declarations of the request element moved onto it).
inline std::string ParamElement(const std::string& written) {
  const size_t open = written.find('>');
  const size_t nameEnd = written.find(' ');
  const std::string decls = nameEnd < open ? written.substr(nameEnd, open - nameEnd) : "";
  std::string inner = written.substr(open + 1, written.rfind('<') - open - 1);
  const size_t tagEnd = inner.find_first_of(" />");
  return inner.insert(tagEnd, decls);
}

// Nested values that note when they go.
template <class T>
class Noted : public T {
 public:
  Noted(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  ~Noted() override { log_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

template <class T>
std::shared_ptr<T> Read(const std::string& xml) {
  return std::dynamic_pointer_cast<T>(net::THTTPRIO::ReadContract(xml, T::Type()));
}

}  // namespace tmstest
