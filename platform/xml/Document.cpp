/*
 * Wraps a libxml2 tree in a move-only owner that parses, builds, queries, serialises and
 * canonicalises XML. The Document frees the tree in its destructor, so nodes taken from it must
 * not be used after that. Queries share one path: SelectSingleNode goes through SelectNodes, which
 * like EvaluateString calls Evaluate with the prefixes kept in namespaces_. RegisterIdAttribute
 * marks attributes already present, so it has to run after the tree is filled.
 */
#include "platform/xml/Document.h"

#include "platform/rtl/Classes.h"
#include "platform/xml/Parser.h"
#include "platform/xml/XmlError.h"

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <fstream>
#include <sstream>

namespace xml {

namespace {

// Borrows the string's buffer without copying, so the result is valid only while s lives
// unchanged.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// Reads "xmlns:p='uri'" pairs; the default-namespace form has no use in XPath 1.0 and is skipped.
std::vector<std::pair<std::string, std::string>> ParseDeclarations(const std::string& text) {
  // "xmlns:a='u1' xmlns='u2'" gives the single pair (a, u1). A missing '=' or opening quote ends
  // the scan and keeps the pairs found so far, but a missing closing quote raises.
  std::vector<std::pair<std::string, std::string>> out;
  size_t pos = 0;
  while ((pos = text.find("xmlns", pos)) != std::string::npos) {
    pos += 5;
    std::string prefix;
    if (pos < text.size() && text[pos] == ':') {
      size_t eq = text.find('=', pos);
      if (eq == std::string::npos) break;
      prefix = text.substr(pos + 1, eq - pos - 1);
      while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
      pos = eq;
    } else {
      pos = text.find('=', pos);
      if (pos == std::string::npos) break;
    }
    size_t q = text.find_first_of("'\"", pos);
    if (q == std::string::npos) break;
    size_t end = text.find(text[q], q + 1);
    if (end == std::string::npos) throw EXmlError("Declaração de namespace sem fim: " + text);
    if (!prefix.empty()) out.emplace_back(prefix, text.substr(q + 1, end - q - 1));
    // Continuing past the closing quote keeps a URI that contains "xmlns" from being read as
    // another declaration.
    pos = end + 1;
  }
  return out;
}

// Frees both objects on scope exit, also when Evaluate throws after creating the context.
struct XPathResult {
  xmlXPathContextPtr ctx = nullptr;
  xmlXPathObjectPtr obj = nullptr;
  ~XPathResult() {
    if (obj) xmlXPathFreeObject(obj);
    if (ctx) xmlXPathFreeContext(ctx);
  }
};

// The expression sees the prefixes passed in namespaces, not those declared in the document
// itself, so they are registered before it is evaluated.
void Evaluate(XPathResult& r, xmlDocPtr doc, const std::vector<std::pair<std::string, std::string>>& namespaces,
              const std::string& xpath, Node context) {
  if (!doc) throw EXmlError("Documento XML vazio");
  ErrorCollector errors;
  r.ctx = xmlXPathNewContext(doc);
  for (const auto& [prefix, uri] : namespaces) xmlXPathRegisterNs(r.ctx, X(prefix), X(uri));
  // Without a context node the document node is used, so a relative path such as "a/b" starts
  // above the root element.
  r.ctx->node = context ? context.Raw() : reinterpret_cast<xmlNodePtr>(doc);
  r.obj = xmlXPathEvalExpression(X(xpath), r.ctx);
  if (!r.obj) {
    std::string reason = errors.Messages().empty() ? "expressão inválida" : errors.Messages().front().text;
    throw EXmlError("XPath inválido \"" + xpath + "\": " + reason, 0, reason);
  }
}

// Visibility callback for xmlC14NExecute: 1 keeps the node. A namespace node is really an xmlNs,
// which has no parent link, so the walk then starts from the element given as parent.
int IsInSubtree(void* data, xmlNodePtr node, xmlNodePtr parent) {
  auto* top = static_cast<xmlNodePtr>(data);
  xmlNodePtr n = (node && node->type != XML_NAMESPACE_DECL) ? node : parent;
  for (; n; n = n->parent)
    if (n == top) return 1;
  return 0;
}

}  // namespace

Document::Document() { EnsureXmlInitialized(); }

Document::Document(_xmlDoc* doc) : doc_(doc) {}

Document::~Document() {
  if (doc_) xmlFreeDoc(doc_);
}

// Clearing the source's pointer leaves one owner; otherwise both destructors would free the same
// tree.
Document::Document(Document&& o) noexcept : doc_(o.doc_), namespaces_(std::move(o.namespaces_)) { o.doc_ = nullptr; }

Document& Document::operator=(Document&& o) noexcept {
  // Without this test a self-move would free the tree it is about to keep.
  if (this != &o) {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = o.doc_;
    o.doc_ = nullptr;
    namespaces_ = std::move(o.namespaces_);
  }
  return *this;
}

Document Document::Parse(const std::string& text) { return Document(ParseText(text)); }

Document Document::ParseOnThisThread(const std::string& text) { return Document(ParseTextOnThisThread(text)); }

Document Document::LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EXmlError("Não foi possível abrir o arquivo XML " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return Parse(ss.str());
}

// Does a full parse and throws the tree away. EXmlError means false; other exceptions, such as
// running out of memory, pass through.
bool Document::IsWellFormed(const std::string& text) {
  try {
    Parse(text);
    return true;
  } catch (const EXmlError&) {
    return false;
  }
}

Node Document::Root() const { return doc_ ? Node(xmlDocGetRootElement(doc_)) : Node(); }

Node Document::CreateRoot(const std::string& localName, const std::string& nsUri, const std::string& prefix) {
  if (!doc_) doc_ = xmlNewDoc(X(std::string("1.0")));
  xmlNodePtr root = xmlNewDocNode(doc_, nullptr, X(localName), nullptr);
  // xmlDocSetRootElement unlinks the old root and hands it back, so it has to be freed here;
  // pointers into the old tree are invalid from then on.
  if (xmlNodePtr old = xmlDocSetRootElement(doc_, root)) xmlFreeNode(old);
  // An empty prefix declares nsUri as the default namespace. With an empty nsUri no namespace is
  // set and prefix is ignored.
  if (!nsUri.empty()) xmlSetNs(root, xmlNewNs(root, X(nsUri), prefix.empty() ? nullptr : X(prefix)));
  return Node(root);
}

std::string Document::ToString(bool declaration, bool indent) const {
  if (!doc_) return {};
  xmlBufferPtr buf = xmlBufferCreate();
  int options = XML_SAVE_AS_XML | (indent ? XML_SAVE_FORMAT : 0) | (declaration ? 0 : XML_SAVE_NO_DECL);
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", options);
  xmlSaveDoc(save, doc_);
  // Closing flushes pending output, so the buffer may be read only after it.
  xmlSaveClose(save);
  std::string out = S(xmlBufferContent(buf));
  xmlBufferFree(buf);
  // libxml2 ends the document with a newline; peers compare and hash the text, so keep it exact.
  if (!indent && !out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

void Document::SaveFile(const std::string& path) const {
  rtl::SaveFileBytesOr<EXmlError>(path, ToString(true), "Não foi possível gravar o arquivo XML " + path);
}

void Document::SetSelectionNamespaces(const std::string& declarations) {
  // Parsing comes before the assignment, so a declaration that raises leaves the earlier list in
  // place.
  namespaces_ = ParseDeclarations(declarations);
}

void Document::AddSelectionNamespace(const std::string& prefix, const std::string& uri) {
  namespaces_.emplace_back(prefix, uri);
}

std::vector<Node> Document::SelectNodes(const std::string& xpath, Node context) const {
  XPathResult r;
  Evaluate(r, doc_, namespaces_, xpath, context);
  std::vector<Node> out;
  // A result that is not a node set, such as that of count(//a), gives an empty list here;
  // EvaluateString can read it.
  if (r.obj->type == XPATH_NODESET && r.obj->nodesetval) {
    for (int i = 0; i < r.obj->nodesetval->nodeNr; ++i) out.emplace_back(r.obj->nodesetval->nodeTab[i]);
  }
  return out;
}

Node Document::SelectSingleNode(const std::string& xpath, Node context) const {
  auto nodes = SelectNodes(xpath, context);
  return nodes.empty() ? Node() : nodes.front();
}

std::string Document::EvaluateString(const std::string& xpath, Node context) const {
  XPathResult r;
  Evaluate(r, doc_, namespaces_, xpath, context);
  xmlChar* s = xmlXPathCastToString(r.obj);
  std::string out = S(s);
  xmlFree(s);
  return out;
}

std::string Document::Canonicalize(C14NMode mode, Node node, bool withComments,
                                   const std::vector<std::string>& inclusivePrefixes) const {
  if (!doc_) return {};
  std::vector<xmlChar*> prefixes;
  for (const auto& p : inclusivePrefixes) prefixes.push_back(const_cast<xmlChar*>(X(p)));
  // libxml2 reads the list up to a null entry. The entries borrow from inclusivePrefixes, which
  // outlives the call, and are passed on in Exclusive mode only.
  prefixes.push_back(nullptr);
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  const int c14nMode = mode == C14NMode::Exclusive ? XML_C14N_EXCLUSIVE_1_0 : XML_C14N_1_0;
  int rc = xmlC14NExecute(doc_, node ? IsInSubtree : nullptr, node ? node.Raw() : nullptr, c14nMode,
                          mode == C14NMode::Exclusive ? prefixes.data() : nullptr, withComments ? 1 : 0, out);
  std::string text;
  if (rc >= 0) text.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)), xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  // Thrown after the buffer is closed, so a failure does not leak it.
  if (rc < 0) throw EXmlError("Falha na canonicalização do XML");
  return text;
}

void Document::RegisterIdAttribute(const std::string& attributeName) {
  if (!doc_) return;
  // Walk every element: fiscal documents carry Id without a DTD, so libxml2 does not know it is an ID.
  std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc_)};
  // An explicit stack instead of recursion keeps deep nesting off the call stack. A missing root
  // is pushed as null and skipped.
  while (!stack.empty()) {
    xmlNodePtr n = stack.back();
    stack.pop_back();
    if (!n) continue;
    for (xmlNodePtr c = n->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) stack.push_back(c);
    xmlAttrPtr attr = xmlHasNsProp(n, X(attributeName), nullptr);
    // With a DTD the lookup can return the declaration of a default value instead of an attribute
    // in the tree; such a result is passed over.
    if (!attr || attr->type != XML_ATTRIBUTE_NODE) continue;
    xmlChar* value = xmlNodeListGetString(doc_, attr->children, 1);
    // A value already in the ID table is left alone, so a repeated call adds nothing new for it.
    if (value && !xmlGetID(doc_, value)) xmlAddID(nullptr, doc_, value, attr);
    xmlFree(value);
  }
}

}  // namespace xml
