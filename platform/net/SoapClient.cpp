#include "platform/net/SoapClient.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/net/IdHTTP.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Parser.h"

namespace net {

namespace {

const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
const xmlChar* X(const std::string& s) { return X(s.c_str()); }
std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Parses untrusted text: no network, no entity expansion, no DTD loading, no DOCTYPE at all.
// Answers are read in the client's charset, whatever their declaration says.
DocPtr Parse(const std::string& text, const char* encoding = "UTF-8") {
  return DocPtr(xml::ReadOutside(text, XML_PARSE_NOERROR | XML_PARSE_NOWARNING, nullptr, encoding));
}

bool Latin1(const std::string& encoding) { return rtl::SameText(encoding, "ISO-8859-1"); }
const char* Charset(const std::string& encoding) { return Latin1(encoding) ? "ISO-8859-1" : "UTF-8"; }

std::string LocalName(xmlNode* n) { return S(n->name); }
std::string NsOf(xmlNode* n) { return n->ns ? S(n->ns->href) : ""; }

std::vector<xmlNode*> Children(xmlNode* n) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = n->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.push_back(c);
  return out;
}

std::string Content(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = S(c);
  xmlFree(c);
  return s;
}

std::string Dump(xmlNode* n) {
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, n->doc, n, 0, 0);
  std::string s = S(xmlBufferContent(buf));
  xmlBufferFree(buf);
  return s;
}

bool IsNil(xmlNode* n) {
  xmlChar* v = xmlGetNsProp(n, X("nil"), X(kXsi));
  std::string s = S(v);
  xmlFree(v);
  return s == "true" || s == "1";
}

class Writer {
 public:
  Writer(xmlDoc* doc, std::function<std::string(const std::string&)> uriOf) : doc_(doc), uriOf_(std::move(uriOf)) {}
  std::string Uri(const std::string& registeredNs) const { return uriOf_ ? uriOf_(registeredNs) : registeredNs; }

  xmlNode* Elem(xmlNode* parent, const std::string& name, const std::string& uri) {
    // Not xmlNewChild: it would give a child without namespace its parent's namespace.
    xmlNode* n = xmlNewDocNode(doc_, nullptr, X(name), nullptr);
    if (parent) xmlAddChild(parent, n);
    if (!uri.empty()) xmlSetNs(n, Ns(n, uri));
    return n;
  }
  void Nil(xmlNode* n) { xmlNewNsProp(n, Ns(n, kXsi, "xsi"), X("nil"), X("true")); }
  void Text(xmlNode* n, const std::string& s) { xmlNodeAddContentLen(n, X(s), static_cast<int>(s.size())); }

  void WriteContract(xmlNode* e, const TRemotable& c) {
    for (const auto* seen : stack_)
      if (seen == &c) throw EIdException("O objeto " + c.Type().XmlName + " contém a si mesmo.");
    stack_.push_back(&c);
    // The URI of the declaring type's namespace, formed once per type in the chain.
    const std::string* ns = nullptr;
    std::string uri;
    // Once every assigned field is written, only the required ones are left to write.
    size_t assigned = c.SpecifiedCount();
    for (const auto& rf : TRemotableRegistry::Instance().AllFields(c.Type())) {
      const TSoapField& f = *rf.Field;
      const bool specified = assigned > 0 && c.IsSpecified(f.Name);
      if (specified) --assigned;
      if (f.Optional && !specified) continue;
      if (ns != &rf.Namespace) ns = &rf.Namespace, uri = Uri(rf.Namespace);
      WriteField(e, f.Name, uri, f.Kind, f.TypeKey, f.ItemName, f.ItemKind, f.ItemTypeKey, c.Get(f.Name));
    }
    stack_.pop_back();
  }

  void WriteField(xmlNode* parent, const std::string& name, const std::string& uri, TSoapKind kind,
                  const std::string& typeKey, const std::string& itemName, TSoapKind itemKind,
                  const std::string& itemTypeKey, const TSoapValue& v) {
    xmlNode* e = Elem(parent, name, uri);
    switch (kind) {
      case TSoapKind::Contract: {
        auto* c = std::get_if<TRemotablePtr>(&v.V);
        if (!c || !*c) return Nil(e);
        CheckRegistered(**c, typeKey);
        return WriteContract(e, **c);
      }
      case TSoapKind::Decimal:
      case TSoapKind::DateTime:
        if (v.IsNone()) return Nil(e);
        return Text(e, v.Text());
      case TSoapKind::AnyType:
        if (v.IsNone()) {
          // None is an element without namespace carrying the nil marker.
          xmlSetNs(e, nullptr);
          return Nil(e);
        }
        return Text(e, std::holds_alternative<bool>(v.V) ? (std::get<bool>(v.V) ? "1" : "0") : v.Text());
      case TSoapKind::Array: {
        auto* items = std::get_if<TSoapArray>(&v.V);
        if (!items) return;
        std::string item = itemName.empty() ? ItemTypeName(itemKind, itemTypeKey) : itemName;
        // Items lie in the namespace of their array type, not in the enclosing field's.
        std::string itemUri = uri;
        if (const auto* a = typeKey.empty() ? nullptr : TRemotableRegistry::Instance().FindKey(typeKey);
            a && a->IsArray)
          itemUri = Uri(a->Namespace);
        WriteItems(e, item, itemUri, itemKind, itemTypeKey, *items);
        return;
      }
      case TSoapKind::StreamBody:
        if (v.IsNone() || v.Text().empty()) return Nil(e);
        return Text(e, v.Text());
      case TSoapKind::Enum:
        if (v.IsNone() && !typeKey.empty()) {
          // An enumeration holds its first member until assigned.
          if (const auto* t = TRemotableRegistry::Instance().FindKey(typeKey); t && !t->EnumMembers.empty())
            return Text(e, t->EnumMembers.front());
        }
        return Text(e, v.Text());
      case TSoapKind::Int:
      case TSoapKind::Long: return Text(e, v.IsNone() ? "0" : v.Text());
      case TSoapKind::Boolean: return Text(e, v.IsNone() ? "false" : v.Text());
      case TSoapKind::Double: return Text(e, v.IsNone() ? "0" : v.Text());
      default: return Text(e, v.Text());
    }
  }

  void WriteItems(xmlNode* e, const std::string& item, const std::string& itemUri, TSoapKind itemKind,
                  const std::string& itemTypeKey, const TSoapArray& items) {
    for (const auto& it : items) {
      if (itemKind == TSoapKind::Contract && it.IsNone()) {
        Nil(Elem(e, item, ""));
        continue;
      }
      WriteField(e, item, itemUri, itemKind, itemTypeKey, "", TSoapKind::String, "", it);
    }
  }

 private:
  static std::string ItemTypeName(TSoapKind kind, const std::string& typeKey) {
    switch (kind) {
      case TSoapKind::Int: return "int";
      case TSoapKind::Long: return "long";
      case TSoapKind::Boolean: return "boolean";
      case TSoapKind::Double: return "double";
      case TSoapKind::AnyType: return "anyType";
      case TSoapKind::String: return "string";
      default: return typeKey.substr(typeKey.find('#') + 1);
    }
  }
  static void CheckRegistered(const TRemotable& c, const std::string& typeKey) {
    if (!TRemotableRegistry::Instance().FindKey(c.Type().Key()))
      throw EIdException("Tipo não registrado: " + c.Type().XmlName);
    (void)typeKey;
  }
  xmlNs* Ns(xmlNode* n, const std::string& uri, const char* prefix = nullptr) {
    if (xmlNs* found = xmlSearchNsByHref(doc_, n, X(uri))) {
      if (found->prefix) return found;
    }
    std::string p = prefix ? prefix : "ns" + std::to_string(++count_);
    // Declare on the outermost element so the fragment stays compact.
    xmlNode* top = n;
    while (top->parent && top->parent->type == XML_ELEMENT_NODE) top = top->parent;
    if (xmlSearchNs(doc_, top, X(p))) p = "ns" + std::to_string(++count_);
    return xmlNewNs(top, X(uri), X(p));
  }
  xmlDoc* doc_;
  std::function<std::string(const std::string&)> uriOf_;
  int count_ = 0;
  std::vector<const TRemotable*> stack_;
};

TSoapValue ReadScalar(xmlNode* e, TSoapKind kind, bool& assign);

void ReadInto(xmlNode* e, TRemotable& c);

TSoapValue ReadFieldValue(xmlNode* e, TSoapKind kind, const std::string& typeKey, TSoapKind itemKind,
                          const std::string& itemTypeKey, bool& assign) {
  assign = true;
  switch (kind) {
    case TSoapKind::Contract: {
      const auto* t = TRemotableRegistry::Instance().FindKey(typeKey);
      if (IsNil(e) || !t) {
        assign = false;
        return {};
      }
      auto c = TRemotableRegistry::NewInstance(*t);
      ReadInto(e, *c);
      return TSoapValue(c);
    }
    case TSoapKind::Enum: {
      // A text that names no member leaves the field unassigned, never some other member.
      const auto* t = TRemotableRegistry::Instance().FindKey(typeKey);
      std::string text = Content(e);
      if (IsNil(e) ||
          (t && t->IsEnum && std::find(t->EnumMembers.begin(), t->EnumMembers.end(), text) == t->EnumMembers.end())) {
        assign = false;
        return {};
      }
      return TSoapValue(text);
    }
    case TSoapKind::Array: {
      TSoapArray items;
      for (xmlNode* it : Children(e)) {
        bool a = false;
        TSoapValue v = ReadFieldValue(it, itemKind, itemTypeKey, TSoapKind::String, "", a);
        items.push_back(a ? v : TSoapValue{});
      }
      return TSoapValue(std::move(items));
    }
    default: return ReadScalar(e, kind, assign);
  }
}

TSoapValue ReadScalar(xmlNode* e, TSoapKind kind, bool& assign) {
  assign = true;
  const bool nil = IsNil(e);
  std::string text = Content(e);
  switch (kind) {
    case TSoapKind::String: return nil ? TSoapValue(std::string()) : TSoapValue(text);
    case TSoapKind::Int:
    case TSoapKind::Long: {
      // A number that is not whole or does not fit leaves the field unassigned rather than cut.
      std::int64_t i = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
      if (nil || ec != std::errc() || end != text.data() + text.size()) break;
      if (kind == TSoapKind::Int && (i < INT32_MIN || i > INT32_MAX)) break;
      return TSoapValue(i);
    }
    case TSoapKind::Boolean:
      if (nil) break;
      return TSoapValue(text == "true" || text == "1");
    case TSoapKind::Double: {
      if (nil) break;
      if (text == "INF") return TSoapValue(HUGE_VAL);
      if (text == "-INF") return TSoapValue(-HUGE_VAL);
      if (text == "NaN") return TSoapValue(std::nan(""));
      double d = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
      if (ec != std::errc() || end != text.data() + text.size()) break;
      return TSoapValue(d);
    }
    case TSoapKind::AnyType: {
      if (nil) break;
      xmlChar* t = xmlGetNsProp(e, X("type"), X(kXsi));
      std::string type = S(t);
      xmlFree(t);
      type = type.substr(type.find(':') + 1);
      // A number that does not read whole stays text, as received.
      const char* end = text.data() + text.size();
      if (type == "int" || type == "long" || type == "short" || type == "byte") {
        std::int64_t i = 0;
        if (auto r = std::from_chars(text.data(), end, i); r.ec == std::errc() && r.ptr == end) return TSoapValue(i);
        return TSoapValue(text);
      }
      if (type == "boolean") return TSoapValue(text == "true" || text == "1");
      if (type == "double" || type == "float") {
        double d = 0;
        if (auto r = std::from_chars(text.data(), end, d); r.ec == std::errc() && r.ptr == end) return TSoapValue(d);
        return TSoapValue(text);
      }
      return TSoapValue(text);
    }
    default:
      if (nil) break;
      return TSoapValue(text);
  }
  assign = kind == TSoapKind::AnyType;  // a nil anyType is "no value", still assigned
  return {};
}

using TFieldIndex = std::unordered_map<std::string_view, std::vector<size_t>>;

TFieldIndex MakeFieldIndex(const std::vector<TResolvedField>& fields) {
  TFieldIndex index;
  for (size_t i = 0; i < fields.size(); ++i) index[fields[i].Field->Name].push_back(i);
  return index;
}

// The positions of a registered type's fields (in AllFields order) by element name, made once per
// type: the registry never changes a registered type, and a contract may have hundreds of fields.
const TFieldIndex& FieldIndex(const TRemotableTypeInfo& type, const std::vector<TResolvedField>& fields) {
  static std::mutex mu;
  static std::unordered_map<const TRemotableTypeInfo*, TFieldIndex> all;
  std::lock_guard lock(mu);
  auto [it, added] = all.try_emplace(&type);
  if (added) it->second = MakeFieldIndex(fields);
  return it->second;
}

void ReadInto(xmlNode* e, TRemotable& c) {
  // Each field takes the first child not yet taken that bears its name, whatever the order of the
  // children; children that match no field are skipped.
  const auto fields = TRemotableRegistry::Instance().AllFields(c.Type());
  const bool registered = TRemotableRegistry::Instance().FindKey(c.Type().Key()) == &c.Type();
  const TFieldIndex local = registered ? TFieldIndex{} : MakeFieldIndex(fields);
  const TFieldIndex& index = registered ? FieldIndex(c.Type(), fields) : local;
  std::vector<bool> filled(fields.size(), false);
  for (xmlNode* k = e->children; k; k = k->next) {
    if (k->type != XML_ELEMENT_NODE) continue;
    auto it = index.find(std::string_view(reinterpret_cast<const char*>(k->name)));
    if (it == index.end()) continue;
    for (size_t i : it->second) {
      if (filled[i]) continue;
      filled[i] = true;
      const TSoapField& f = *fields[i].Field;
      bool assign = false;
      TSoapValue v = ReadFieldValue(k, f.Kind, f.TypeKey, f.ItemKind, f.ItemTypeKey, assign);
      if (assign) c.Set(f.Name, std::move(v));
      break;
    }
  }
}

// Checks the envelope and returns its Body element; raises ESOAPFault for a fault.
xmlNode* OpenBody(xmlDoc* doc) {
  xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
  if (!root) throw ESOAPResponseError("Resposta SOAP inválida: o conteúdo não é XML.");
  std::string ns = NsOf(root);
  if (LocalName(root) != "Envelope" || (ns != kSoap11 && ns != kSoap12))
    throw ESOAPResponseError("Resposta SOAP inválida: elemento " + LocalName(root) +
                             " encontrado no lugar de Envelope.");
  xmlNode* body = nullptr;
  int headers = 0, bodies = 0;
  for (xmlNode* c : Children(root)) {
    if (LocalName(c) == "Header") ++headers;
    if (LocalName(c) == "Body") ++bodies, body = c;
  }
  if (headers > 1 || bodies > 1) throw ESOAPResponseError("Resposta SOAP inválida: mais de um Header ou Body.");
  if (!body) throw ESOAPResponseError("Resposta SOAP inválida: envelope sem conteúdo.");
  auto kids = Children(body);
  if (!kids.empty() && LocalName(kids[0]) == "Fault") {
    std::string code, text, actor, detail;
    for (xmlNode* f : Children(kids[0])) {
      std::string n = LocalName(f);
      if (n == "faultcode") code = Content(f);
      else if (n == "faultstring") text = Content(f);
      else if (n == "faultactor" || n == "Role") actor = Content(f);
      else if (n == "detail" || n == "Detail") {
        for (xmlNode* d = f->children; d; d = d->next) detail += d->type == XML_ELEMENT_NODE ? Dump(d) : Content(d);
      } else if (n == "Code") {
        for (xmlNode* v : Children(f))
          if (LocalName(v) == "Value") code = Content(v);
      } else if (n == "Reason") {
        for (xmlNode* v : Children(f))
          if (LocalName(v) == "Text") text = Content(v);
      }
    }
    throw ESOAPFault(code, text, actor, detail);
  }
  return body;
}

}  // namespace

std::string BuildSoapEnvelope(TSOAPVersion version, const std::string& bodyXml, const std::string& headerXml) {
  std::string ns = version == TSOAPVersion::SOAP12 ? kSoap12 : kSoap11;
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + ns + "\">";
  if (!headerXml.empty()) out += "<soap:Header>" + headerXml + "</soap:Header>";
  return out + "<soap:Body>" + bodyXml + "</soap:Body></soap:Envelope>";
}

std::string THTTPRIO::Execute(const std::string& soapAction, const std::string& bodyXml, const std::string& headerXml) {
  std::string request = BuildSoapEnvelope(Version, bodyXml, headerXml);
  if (OnBeforeExecute) OnBeforeExecute(soapAction, request);
  std::string charset = "utf-8";
  if (Latin1(Encoding)) {
    charset = "ISO-8859-1";
    const std::string utf8Decl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    if (request.rfind(utf8Decl, 0) == 0) request.erase(0, utf8Decl.size());
    request = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + rtl::Utf8ToLatin1(request);
  } else if (!rtl::SameText(Encoding, "utf-8")) {
    throw EIdException("Codificação de SOAP não suportada: " + Encoding);
  }
  TIdHTTP http;
  http.SSLOptions = SSLOptions;
  http.ConnectTimeout = ConnectTimeout;
  http.ReadTimeout = ReadTimeout;
  http.MaxResponseSize = MaxResponseSize;
  http.Request.Accept = Version == TSOAPVersion::SOAP12 ? "application/soap+xml" : "text/xml";
  http.Request.UserAgent = "SOAP client";
  if (Version == TSOAPVersion::SOAP12) {
    http.Request.ContentType = "application/soap+xml; charset=" + charset + "; action=\"" + soapAction + "\"";
  } else {
    http.Request.ContentType = "text/xml; charset=" + charset;
    http.Request.CustomHeaders.push_back("SOAPAction: \"" + soapAction + "\"");
  }
  for (const auto& h : CustomHeaders) http.Request.CustomHeaders.push_back(h);
  std::string answer;
  try {
    answer = http.Post(URL, request);
  } catch (const EIdHTTPProtocolException& e) {
    // Services answer faults with status 500: the fault is the error to report.
    DocPtr doc = Parse(e.ErrorMessage(), Charset(Encoding));
    if (doc) OpenBody(doc.get());
    throw;
  }
  if (OnAfterExecute) OnAfterExecute(answer);
  DocPtr doc = Parse(answer, Charset(Encoding));
  OpenBody(doc.get());
  return answer;
}

std::string THTTPRIO::BuildRequestBody(const std::string& serviceNs, const std::string& operation,
                                       const std::vector<TSoapParam>& params) const {
  DocPtr doc(xmlNewDoc(X("1.0")));
  Writer w(doc.get(), NamespaceUri);
  xmlNode* wrapper = w.Elem(nullptr, operation, serviceNs);
  xmlDocSetRootElement(doc.get(), wrapper);
  const std::string paramNs = Style == TSOAPStyle::Rpc ? "" : serviceNs;
  for (const auto& p : params) {
    xmlNode* e = nullptr;
    switch (p.Kind) {
      case TSoapKind::Contract: {
        auto* c = std::get_if<TRemotablePtr>(&p.Value.V);
        if (!c || !*c) {
          w.Nil(w.Elem(wrapper, p.Name, ""));
          break;
        }
        if (!TRemotableRegistry::Instance().FindKey((*c)->Type().Key()))
          throw EIdException("Tipo não registrado: " + (*c)->Type().XmlName);
        e = w.Elem(wrapper, p.Name, paramNs);
        w.WriteContract(e, **c);
        break;
      }
      case TSoapKind::Array: {
        e = w.Elem(wrapper, p.Name, paramNs);
        if (auto* items = std::get_if<TSoapArray>(&p.Value.V))
          w.WriteItems(e, p.ItemName, p.ItemNamespace, p.ItemKind, p.ItemTypeKey, *items);
        break;
      }
      case TSoapKind::StreamBody:
      case TSoapKind::Decimal:
      case TSoapKind::DateTime:
        // No value (for a byte stream: no bytes) is an element without namespace carrying the nil marker.
        if (p.Value.IsNone() || (p.Kind == TSoapKind::StreamBody && p.Value.Text().empty())) {
          w.Nil(w.Elem(wrapper, p.Name, ""));
          break;
        }
        [[fallthrough]];
      default: e = w.Elem(wrapper, p.Name, paramNs); w.Text(e, p.Value.Text());
    }
  }
  return Dump(wrapper);
}

TRemotablePtr THTTPRIO::ReadContract(const std::string& elementXml, const TRemotableTypeInfo& type) {
  DocPtr doc = Parse(elementXml);
  if (!doc || !xmlDocGetRootElement(doc.get())) throw ESOAPResponseError("XML inválido.");
  auto c = TRemotableRegistry::NewInstance(type);
  ReadInto(xmlDocGetRootElement(doc.get()), *c);
  return c;
}

TRemotablePtr THTTPRIO::Invoke(const std::string& serviceNs, const std::string& operation,
                               const std::vector<TSoapParam>& params, const std::string& soapAction,
                               const TRemotableTypeInfo& resultType) {
  std::string answer = Execute(soapAction, BuildRequestBody(serviceNs, operation, params));
  DocPtr doc = Parse(answer, Charset(Encoding));
  xmlNode* body = OpenBody(doc.get());
  auto kids = Children(body);
  if (kids.empty()) return nullptr;
  // The wrapper's own name is not compared; the result is "<operation>Result" in any case,
  // or the wrapper's only child.
  auto wrapped = Children(kids[0]);
  std::string want = operation + "Result";
  auto lower = [](std::string s) {
    for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  xmlNode* result = nullptr;
  for (xmlNode* c : wrapped)
    if (lower(LocalName(c)) == lower(want)) {
      result = c;
      break;
    }
  if (!result && wrapped.size() == 1) result = wrapped[0];
  if (!result || IsNil(result)) return nullptr;
  auto c = TRemotableRegistry::NewInstance(resultType);
  ReadInto(result, *c);
  return c;
}

}  // namespace net
