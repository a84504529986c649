#include "integrations/ContratoSoap.h"

#include <map>
#include <sstream>

#include "integrations/Registro.h"
#include "platform/net/IdHTTP.h"
#include "platform/net/NetExceptions.h"
#include "platform/xml/Document.h"

namespace integracoes::soap {

namespace {

struct CampoLido {
  std::string nome;
  net::TSoapKind kind = net::TSoapKind::String;
  std::string tipo;  // contract or list item type
  std::string item;  // list: the items' element name
  bool obrigatorio = false, nulo = false;
};

CampoLido LeCampo(const std::string& texto, const std::string& onde) {
  const auto dois = texto.find(':');
  if (dois == std::string::npos || dois == 0 || dois + 1 >= texto.size())
    throw net::EIdException("Campo mal descrito em " + onde + ": " + texto);
  CampoLido c;
  c.nome = texto.substr(0, dois);
  std::string t = texto.substr(dois + 1);
  while (!t.empty() && (t.back() == '!' || t.back() == '?')) {
    (t.back() == '!' ? c.obrigatorio : c.nulo) = true;
    t.pop_back();
  }
  static const std::map<std::string, net::TSoapKind> simples = {
      {"s", net::TSoapKind::String},  {"i", net::TSoapKind::Int},      {"h", net::TSoapKind::Int},
      {"y", net::TSoapKind::Int},     {"l", net::TSoapKind::Long},     {"b", net::TSoapKind::Boolean},
      {"d", net::TSoapKind::Double},  {"t", net::TSoapKind::DateTime}, {"m", net::TSoapKind::Decimal},
      {"x", net::TSoapKind::String}};
  if (auto it = simples.find(t); it != simples.end()) {
    c.kind = it->second;
  } else if (t.size() > 1 && t[0] == '@') {
    c.kind = net::TSoapKind::Contract;
    c.tipo = t.substr(1);
  } else if (t.size() > 1 && t[0] == '*') {
    c.kind = net::TSoapKind::Array;
    const auto igual = t.find('=');
    c.tipo = t.substr(1, igual == std::string::npos ? std::string::npos : igual - 1);
    c.item = igual == std::string::npos ? c.tipo : t.substr(igual + 1);
  } else {
    throw net::EIdException("Tipo de campo desconhecido em " + onde + ": " + texto);
  }
  return c;
}

std::vector<std::string> Palavras(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::map<std::string, std::string> NamespacesPorNome(const std::vector<TipoDescrito>& tipos) {
  std::map<std::string, std::string> ns;
  for (const auto& t : tipos) ns.emplace(t.Nome, t.Namespace);
  return ns;
}

std::string Chave(const std::map<std::string, std::string>& ns, const std::string& nome, const std::string& onde) {
  auto it = ns.find(nome);
  if (it == ns.end()) throw net::EIdException("Tipo " + nome + " não descrito (em " + onde + ").");
  return it->second + "#" + nome;
}

}  // namespace

void RegistraTipos(const std::vector<TipoDescrito>& tipos, bool nilSempreEscrito) {
  const auto ns = NamespacesPorNome(tipos);
  auto& registro = net::TRemotableRegistry::Instance();
  for (const auto& t : tipos) {
    net::TRemotableTypeInfo info;
    info.Namespace = t.Namespace;
    info.XmlName = t.Nome;
    if (!t.Base.empty()) info.BaseKey = Chave(ns, t.Base, t.Nome);
    for (const auto& palavra : Palavras(t.Campos)) {
      const CampoLido c = LeCampo(palavra, t.Nome);
      net::TSoapField f;
      f.Name = c.nome;
      f.Kind = c.kind;
      f.Nillable = c.nulo;
      f.Optional = !c.obrigatorio && !(c.nulo && nilSempreEscrito);
      if (c.kind == net::TSoapKind::Contract) f.TypeKey = Chave(ns, c.tipo, t.Nome);
      if (c.kind == net::TSoapKind::Array) {
        const std::string item = Chave(ns, c.tipo, t.Nome);
        const std::string itemNs = ns.at(c.tipo);
        net::TRemotableTypeInfo lista;
        lista.Namespace = itemNs;
        lista.XmlName = "ArrayOf" + c.tipo;
        lista.IsArray = true;
        lista.ItemKind = net::TSoapKind::Contract;
        lista.ItemTypeKey = item;
        f.TypeKey = registro.Register(std::move(lista)).Key();
        f.ItemName = c.item;
        f.ItemKind = net::TSoapKind::Contract;
        f.ItemTypeKey = item;
      }
      info.Fields.push_back(std::move(f));
    }
    registro.Register(std::move(info));
  }
}

const net::TRemotableTypeInfo& Tipo(const std::string& ns, const std::string& nome) {
  const auto* t = net::TRemotableRegistry::Instance().Find(ns, nome);
  if (!t) throw net::EIdException("Tipo não registrado: " + ns + " " + nome);
  return *t;
}

std::vector<ParametroDescrito> Parametros(const std::string& descricao, const std::vector<TipoDescrito>& tipos) {
  const auto ns = NamespacesPorNome(tipos);
  std::vector<ParametroDescrito> out;
  for (const auto& palavra : Palavras(descricao)) {
    const CampoLido c = LeCampo(palavra, "parâmetros");
    ParametroDescrito p;
    p.Nome = c.nome;
    p.Kind = c.kind;
    if (c.kind == net::TSoapKind::Contract) p.TypeKey = Chave(ns, c.tipo, c.nome);
    if (c.kind == net::TSoapKind::Array) {
      p.ItemName = c.item;
      p.ItemNamespace = ns.at(c.tipo);
      p.ItemTypeKey = Chave(ns, c.tipo, c.nome);
    }
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<net::TSoapParam> Valores(const std::vector<ParametroDescrito>& parametros,
                                     std::vector<net::TSoapValue> valores) {
  if (valores.size() != parametros.size())
    throw net::EIdException("Quantidade de parâmetros diferente da operação: " + std::to_string(valores.size()) +
                            " para " + std::to_string(parametros.size()) + ".");
  std::vector<net::TSoapParam> out;
  for (size_t i = 0; i < parametros.size(); ++i) {
    const auto& p = parametros[i];
    net::TSoapParam sp;
    sp.Name = p.Nome;
    sp.Value = std::move(valores[i]);
    sp.Kind = p.Kind;
    sp.ItemName = p.ItemName;
    sp.ItemNamespace = p.ItemNamespace;
    sp.ItemKind = p.Kind == net::TSoapKind::Array ? net::TSoapKind::Contract : net::TSoapKind::String;
    sp.ItemTypeKey = p.ItemTypeKey;
    out.push_back(std::move(sp));
  }
  return out;
}

net::TSoapArray Lista(const std::vector<net::TRemotablePtr>& itens) {
  net::TSoapArray a;
  for (const auto& i : itens) a.emplace_back(i);
  return a;
}

long long Inteiro(const net::TRemotable& c, const std::string& campo) {
  const auto* v = std::get_if<std::int64_t>(&c.Get(campo).V);
  return v ? *v : 0;
}

bool Logico(const net::TRemotable& c, const std::string& campo) {
  const auto* v = std::get_if<bool>(&c.Get(campo).V);
  return v && *v;
}

std::string Texto(const net::TRemotable& c, const std::string& campo) { return c.Get(campo).Text(); }

std::vector<net::TRemotablePtr> Itens(const net::TRemotable& c, const std::string& campo) {
  std::vector<net::TRemotablePtr> out;
  if (const auto* a = std::get_if<net::TSoapArray>(&c.Get(campo).V))
    for (const auto& v : *a)
      if (const auto* p = std::get_if<net::TRemotablePtr>(&v.V); p && *p) out.push_back(*p);
  return out;
}

net::TRemotablePtr Objeto(const net::TRemotable& c, const std::string& campo) {
  const auto* p = std::get_if<net::TRemotablePtr>(&c.Get(campo).V);
  return p ? *p : nullptr;
}

LigacaoWsdl LigaPeloWsdl(const std::string& wsdl, const std::string& servico, const std::string& porta) {
  if (wsdl.empty()) throw net::EIdException("Descrição do serviço (WSDL) não informada.");
  const bool remoto = wsdl.rfind("http://", 0) == 0 || wsdl.rfind("https://", 0) == 0;
  xml::Document doc = [&] {
    if (!remoto) return xml::Document::LoadFile(wsdl);
    net::TIdHTTP http;
    http.SSLOptions = TlsIntegracao();
    http.MaxResponseSize = net::kServiceMaxResponseBytes;
    return xml::Document::Parse(http.Get(wsdl));
  }();
  const auto literal = [](const std::string& s) {
    if (s.find('\'') != std::string::npos) throw net::EIdException("Nome inválido no WSDL: " + s);
    return "'" + s + "'";
  };
  const xml::Node endereco = doc.SelectSingleNode(
      "/*[local-name()='definitions']/*[local-name()='service'][@name=" + literal(servico) +
      "]/*[local-name()='port'][@name=" + literal(porta) + "]/*[local-name()='address']");
  if (!endereco || endereco.Attribute("location").empty())
    throw net::EIdException("A porta " + porta + " do serviço " + servico + " não tem endereço no WSDL " + wsdl + ".");
  LigacaoWsdl l;
  l.endereco = endereco.Attribute("location");
  const std::string ns = endereco.NamespaceUri();
  if (ns == "http://schemas.xmlsoap.org/wsdl/soap12/") l.versao = net::TSOAPVersion::SOAP12;
  else if (ns != "http://schemas.xmlsoap.org/wsdl/soap/")
    throw net::EIdException("A porta " + porta + " do serviço " + servico + " não é SOAP no WSDL " + wsdl + ".");
  return l;
}

}  // namespace integracoes::soap
