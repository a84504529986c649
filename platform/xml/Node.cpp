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
  for (xmlNodePtr c = raw_->children; c;) {
    if (c->type == XML_ELEMENT_NODE && S(c->name) == localName) out.emplace_back(c);
    if (c->type == XML_ELEMENT_NODE && c->children) {
      c = c->children;
      continue;
    }
    while (c && c != raw_ && !c->next) c = c->parent;
    c = c && c != raw_ ? c->next : nullptr;
  }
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
  // Copy into a scratch document so that the fragment carries every namespace in scope.
  xmlDocPtr scratch = xmlNewDoc(X(std::string("1.0")));
  xmlNodePtr copy = xmlDocCopyNode(raw_, scratch, 1);
  xmlDocSetRootElement(scratch, copy);
  if (xmlNsPtr* inScope = xmlGetNsList(raw_->doc, raw_)) {
    for (xmlNsPtr* ns = inScope; *ns; ++ns) {
      bool declared = false;
      for (xmlNsPtr d = copy->nsDef; d; d = d->next)
        if (S(d->prefix) == S((*ns)->prefix)) declared = true;
      if (!declared) xmlNewNs(copy, (*ns)->href, (*ns)->prefix);
    }
    xmlFree(inScope);
  }
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, scratch, copy, 0, 0);
  std::string out = S(xmlBufferContent(buf));
  xmlBufferFree(buf);
  xmlFreeDoc(scratch);
  return out;
}

void Node::Remove() {
  if (!raw_) return;
  xmlUnlinkNode(raw_);
  xmlFreeNode(raw_);
  raw_ = nullptr;
}

}  // namespace xml
