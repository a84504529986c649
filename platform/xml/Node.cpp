#include "platform/xml/Node.h"

#include "platform/xml/XmlError.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace xml {

namespace {

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

std::string Take(xmlChar* s) {
  std::string out = S(s);
  xmlFree(s);
  return out;
}

void Require(_xmlNode* n, const char* what) {
  if (!n) throw EXmlError(std::string("Nó XML vazio em ") + what);
}

// Finds a declaration of uri in scope at node, or declares it there with the prefix.
xmlNsPtr EnsureNamespace(xmlNodePtr node, const std::string& uri, const std::string& prefix) {
  xmlNsPtr ns = xmlSearchNsByHref(node->doc, node, X(uri));
  if (ns && S(ns->prefix) == prefix) return ns;
  // A found declaration under another prefix is fine unless an attribute needs a prefix.
  if (ns && !prefix.empty() && ns->prefix) return ns;
  if (ns && prefix.empty()) return ns;
  return xmlNewNs(node, X(uri), prefix.empty() ? nullptr : X(prefix));
}

// The node after c below top, depth first: its first child (of an element), else the next sibling of
// the nearest node that has one, up to top; null after the last.
xmlNodePtr NextBelow(xmlNodePtr top, xmlNodePtr c) {
  if (c->type == XML_ELEMENT_NODE && c->children) return c->children;
  while (c && c != top && !c->next) c = c->parent;
  return c && c != top ? c->next : nullptr;
}

// The scratch copy Markup() serializes: the node copied alone (aRecursive 2: its attributes and
// namespaces, no children) or with its subtree (1). The copy keeps the declarations made on the node
// and below it, and declares on its top element those of the namespaces declared above that it uses
// (by an element's or an attribute's name); a namespace it does not use is not carried. A signed
// element of an answer (the authority's protocol, an event) was signed where those namespaces were
// not in scope, and its inclusive canonical form, so its digest, would change with each one carried
// (the SOAP envelope's soap, xsi and xsd).
std::string CopyMarkup(xmlNodePtr raw, int aRecursive) {
  xmlDocPtr scratch = xmlNewDoc(X(std::string("1.0")));
  xmlNodePtr copy = xmlDocCopyNode(raw, scratch, aRecursive);
  xmlDocSetRootElement(scratch, copy);
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, scratch, copy, 0, 0);
  std::string out = S(xmlBufferContent(buf));
  xmlBufferFree(buf);
  xmlFreeDoc(scratch);
  return out;
}

// True when ns is declared on n or on an element above it below top.
bool DeclaredBelow(xmlNodePtr top, xmlNodePtr n, xmlNsPtr ns) {
  for (; n && n != top; n = n->parent)
    for (xmlNsPtr d = n->nsDef; d; d = d->next)
      if (d == ns) return true;
  return false;
}

// The element's subtree serializes in place as it does in its scratch copy, and the elements named
// aName below it are children of it: no namespace below it but its own (the copy would declare any
// other on its top element in an order of its own), nothing the document's encoding or type changes
// (the scratch document has neither), no such element deeper down. With no name, only the top
// element is copied: an element below may also be in a namespace declared below the top (on itself
// or between), which the copy finds where the document has it.
bool SerializesAsItsCopy(xmlNodePtr top, const std::string& aName) {
  if (top->doc && (top->doc->encoding || top->doc->intSubset)) return false;
  for (xmlNodePtr c = top->children; c;) {
    if (c->type == XML_ELEMENT_NODE) {
      if (aName.empty() ? c->ns != top->ns && !DeclaredBelow(top, c, c->ns) : c->ns != top->ns || c->nsDef)
        return false;
      if (c->parent != top && S(c->name) == aName) return false;
      for (xmlAttrPtr a = c->properties; a; a = a->next)
        if (a->ns) return false;
    } else if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE && c->type != XML_COMMENT_NODE &&
               c->type != XML_PI_NODE) {
      return false;
    }
    c = NextBelow(top, c);
  }
  return true;
}

// The start tag of the element's scratch copy: its childless markup without the "/>".
std::string StartTagOfCopy(xmlNodePtr raw) {
  std::string tag = CopyMarkup(raw, 2);
  tag.resize(tag.size() - 2);
  return tag + ">";
}

// Where a child named in InPlaceMarkup stands in its text, from its body's start.
struct Span {
  xmlNodePtr node;
  std::size_t from, to;
};
struct Serialized {
  std::string out;
  std::size_t body;  // where the children start
};
// The element as its copy serializes when SerializesAsItsCopy holds: the copy's start tag, then each
// child as it serializes in place, which is how it serializes in the copy, and the end tag; the span
// of each child named aName (none when empty) goes to spans.
Serialized InPlaceMarkup(xmlNodePtr top, const std::string& aName, std::vector<Span>& spans) {
  std::string out = StartTagOfCopy(top);
  const std::size_t name = out.find_first_of(" />", 1);
  const std::string end = "</" + out.substr(1, name - 1) + ">";
  xmlBufferPtr buf = xmlBufferCreate();
  for (xmlNodePtr c = top->children; c; c = c->next) {
    const auto from = static_cast<std::size_t>(xmlBufferLength(buf));
    xmlNodeDump(buf, top->doc, c, 0, 0);
    if (!aName.empty() && c->type == XML_ELEMENT_NODE && S(c->name) == aName)
      spans.push_back(Span{c, from, static_cast<std::size_t>(xmlBufferLength(buf))});
  }
  const std::size_t body = out.size();
  out.append(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return {out + end, body};
}

// Where the start tag serialized at p ends (after its '>'): attribute values are in double quotes
// and hold no double quote.
std::size_t EndOfStartTag(const std::string& s, std::size_t p) {
  bool quoted = false;
  for (; p < s.size(); ++p) {
    if (s[p] == '"') quoted = !quoted;
    else if (s[p] == '>' && !quoted) return p + 1;
  }
  return s.size();
}

}  // namespace

bool Node::IsElement() const { return raw_ && raw_->type == XML_ELEMENT_NODE; }

std::string Node::Name() const { return raw_ ? S(raw_->name) : ""; }

std::string Node::Prefix() const { return raw_ && raw_->ns ? S(raw_->ns->prefix) : ""; }

std::string Node::QualifiedName() const {
  const std::string p = Prefix();
  return p.empty() ? Name() : p + ":" + Name();
}

std::string Node::NamespaceUri() const { return raw_ && raw_->ns ? S(raw_->ns->href) : ""; }

std::string Node::Text() const { return raw_ ? Take(xmlNodeGetContent(raw_)) : ""; }

void Node::SetText(const std::string& text) {
  Require(raw_, "SetText");
  // xmlNodeSetContent would parse entity references in the text; we want the text as given.
  xmlChar* escaped = xmlEncodeSpecialChars(raw_->doc, X(text));
  xmlNodeSetContent(raw_, escaped);
  xmlFree(escaped);
}

std::string Node::Attribute(const std::string& name, const std::string& nsUri) const {
  if (!raw_) return {};
  xmlChar* v = nsUri.empty() ? xmlGetNoNsProp(raw_, X(name)) : xmlGetNsProp(raw_, X(name), X(nsUri));
  return Take(v);
}

bool Node::HasAttribute(const std::string& name, const std::string& nsUri) const {
  if (!raw_) return false;
  return (nsUri.empty() ? xmlHasNsProp(raw_, X(name), nullptr) : xmlHasNsProp(raw_, X(name), X(nsUri))) != nullptr;
}

void Node::SetAttribute(const std::string& name, const std::string& value, const std::string& nsUri,
                        const std::string& prefix) {
  Require(raw_, "SetAttribute");
  if (nsUri.empty()) {
    xmlSetProp(raw_, X(name), X(value));
    return;
  }
  // Attributes have no default namespace: a namespaced one always needs a prefix.
  xmlNsPtr ns = xmlSearchNsByHref(raw_->doc, raw_, X(nsUri));
  if (!ns || !ns->prefix) ns = xmlNewNs(raw_, X(nsUri), X(prefix.empty() ? std::string("ns1") : prefix));
  xmlSetNsProp(raw_, ns, X(name), X(value));
}

void Node::RemoveAttribute(const std::string& name, const std::string& nsUri) {
  if (!raw_) return;
  xmlAttrPtr a = nsUri.empty() ? xmlHasNsProp(raw_, X(name), nullptr) : xmlHasNsProp(raw_, X(name), X(nsUri));
  if (a && a->type == XML_ATTRIBUTE_NODE) xmlRemoveProp(a);
}

Node Node::AddElement(const std::string& localName, const std::string& nsUri, const std::string& prefix) {
  Require(raw_, "AddElement");
  xmlNodePtr child = xmlNewDocNode(raw_->doc, nullptr, X(localName), nullptr);
  if (!child) throw EXmlError("Não foi possível criar o elemento " + localName);
  xmlAddChild(raw_, child);
  if (nsUri.empty()) {
    xmlSetNs(child, raw_->ns);
  } else {
    xmlSetNs(child, EnsureNamespace(child, nsUri, prefix));
  }
  return Node(child);
}

Node Node::AddElement(const std::string& localName, const std::string& text, const std::string& nsUri,
                      const std::string& prefix) {
  Node child = AddElement(localName, nsUri, prefix);
  child.SetText(text);
  return child;
}

void Node::AddText(const std::string& text) {
  Require(raw_, "AddText");
  xmlAddChild(raw_, xmlNewDocTextLen(raw_->doc, X(text), static_cast<int>(text.size())));
}

void Node::AddCData(const std::string& text) {
  Require(raw_, "AddCData");
  xmlAddChild(raw_, xmlNewCDataBlock(raw_->doc, X(text), static_cast<int>(text.size())));
}

void Node::DeclareNamespace(const std::string& prefix, const std::string& uri) {
  Require(raw_, "DeclareNamespace");
  for (xmlNsPtr ns = raw_->nsDef; ns; ns = ns->next)
    if (S(ns->prefix) == prefix) return;
  xmlNewNs(raw_, X(uri), prefix.empty() ? nullptr : X(prefix));
}

Node Node::Parent() const {
  if (!raw_ || !raw_->parent || raw_->parent->type != XML_ELEMENT_NODE) return Node();
  return Node(raw_->parent);
}

std::vector<Node> Node::Children() const {
  std::vector<Node> out;
  if (!raw_) return out;
  for (xmlNodePtr c = raw_->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.emplace_back(c);
  return out;
}

std::vector<Node> Node::Children(const std::string& localName) const {
  std::vector<Node> out;
  for (Node c : Children())
    if (c.Name() == localName) out.push_back(c);
  return out;
}

Node Node::Child(const std::string& localName) const {
  if (!raw_) return Node();
  for (xmlNodePtr c = raw_->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && S(c->name) == localName) return Node(c);
  return Node();
}

Node Node::Find(const std::string& localName) const {
  if (!raw_) return Node();
  if (raw_->type == XML_ELEMENT_NODE && S(raw_->name) == localName) return *this;
  for (xmlNodePtr c = raw_->children; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    Node found = Node(c).Find(localName);
    if (found) return found;
  }
  return Node();
}

std::vector<Node> Node::Descendants(const std::string& localName) const {
  std::vector<Node> out;
  if (!raw_) return out;
  // Depth first without recursion: down to the first child, else on to the next sibling of the
  // nearest node that has one, up to this node.
  for (xmlNodePtr c = raw_->children; c; c = NextBelow(raw_, c))
    if (c->type == XML_ELEMENT_NODE && S(c->name) == localName) out.emplace_back(c);
  return out;
}

Node Node::NextSibling() const {
  if (!raw_) return Node();
  for (xmlNodePtr c = raw_->next; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return Node(c);
  return Node();
}

std::string Node::Markup() const {
  if (!raw_) return {};
  if (raw_->type != XML_ELEMENT_NODE) {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, raw_->doc, raw_, 0, 0);
    std::string out = S(xmlBufferContent(buf));
    xmlBufferFree(buf);
    return out;
  }
  // As a copy into a scratch document would serialize it, with the namespaces it uses: its
  // start tag copied alone, then its children dumped where they stand, when they serialize there as
  // in the copy (without copying a whole subtree); else the copy itself.
  if (!raw_->children || !SerializesAsItsCopy(raw_, std::string())) return CopyMarkup(raw_, 1);
  std::vector<Span> nenhum;
  return InPlaceMarkup(raw_, std::string(), nenhum).out;
}

std::string Node::Markup(const std::string& aName, std::vector<std::string>& aMarkups) const {
  aMarkups.clear();
  if (!raw_ || raw_->type != XML_ELEMENT_NODE || !raw_->children || !SerializesAsItsCopy(raw_, aName)) {
    for (const Node& d : Descendants(aName)) aMarkups.push_back(d.Markup());
    return Markup();
  }
  // Each named child's own markup is its copy's start tag and the rest of its span.
  std::vector<Span> spans;
  const auto [out, body] = InPlaceMarkup(raw_, aName, spans);
  for (const Span& span : spans) {
    if (!span.node->children) {
      aMarkups.push_back(CopyMarkup(span.node, 2));
      continue;
    }
    std::string m = StartTagOfCopy(span.node);
    const std::size_t rest = EndOfStartTag(out, body + span.from);
    m.append(out, rest, body + span.to - rest);
    aMarkups.push_back(std::move(m));
  }
  return out;
}

void Node::Remove() {
  if (!raw_) return;
  xmlUnlinkNode(raw_);
  xmlFreeNode(raw_);
  raw_ = nullptr;
}

}  // namespace xml
