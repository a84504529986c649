#pragma once
// An owned XML document (libxml2 DOM) with XPath selection, serialisation and canonical forms.
// External entities, DTD loading and network access are always off when loading.
#include "platform/xml/Node.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct _xmlDoc;

namespace xml {

// Canonicalisation flavours (W3C C14N 1.0 and Exclusive C14N 1.0).
enum class C14NMode { Inclusive, Exclusive };

class Document {
 public:
  // An empty document (no root yet).
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Parses text; raises EXmlError "could not load xml <reason> [<offending line>]" with Line() set.
  static Document Parse(const std::string& text);
  // Parse for a document that never leaves this thread (a text read only to be checked): cheaper
  // for small texts, as it reuses the thread's parser.
  static Document ParseOnThisThread(const std::string& text);
  // Reads and parses a file; raises EXmlError as Parse, or when the file cannot be read.
  static Document LoadFile(const std::string& path);
  // True when the text is well-formed XML.
  static bool IsWellFormed(const std::string& text);

  // The root element, or an empty handle for an empty document.
  Node Root() const;
  // Creates the root element (replacing any), in nsUri when given, declared with prefix.
  Node CreateRoot(const std::string& localName, const std::string& nsUri = {}, const std::string& prefix = {});

  // The whole document as text; with declaration a leading "<?xml version="1.0" encoding="UTF-8"?>".
  std::string ToString(bool declaration = true, bool indent = false) const;
  // Writes ToString(true) to a file; raises EXmlError when it cannot.
  void SaveFile(const std::string& path) const;

  // Declares XPath prefixes from MSXML-style text: "xmlns:a='uri1' xmlns:b=\"uri2\"". Replaces earlier ones.
  void SetSelectionNamespaces(const std::string& declarations);
  // Adds one XPath prefix.
  void AddSelectionNamespace(const std::string& prefix, const std::string& uri);

  // Nodes matching an XPath 1.0 expression, in document order; context is the document unless given.
  // An invalid expression raises EXmlError.
  std::vector<Node> SelectNodes(const std::string& xpath, Node context = {}) const;
  // The first match, or an empty handle.
  Node SelectSingleNode(const std::string& xpath, Node context = {}) const;
  // The XPath result as a string (string(), count(), a node set's first node text...).
  std::string EvaluateString(const std::string& xpath, Node context = {}) const;

  // Canonical form of the whole document, or of the subtree at node when given.
  std::string Canonicalize(C14NMode mode, Node node = {}, bool withComments = false,
                           const std::vector<std::string>& inclusivePrefixes = {}) const;

  // Marks every attribute of that name as an XML ID (what a DTD would say), so "#id" references resolve.
  void RegisterIdAttribute(const std::string& attributeName = "Id");

  // The underlying libxml2 document, for the signature and schema layers.
  _xmlDoc* Raw() const { return doc_; }

 private:
  explicit Document(_xmlDoc* doc);
  _xmlDoc* doc_ = nullptr;
  std::vector<std::pair<std::string, std::string>> namespaces_;
};

}  // namespace xml
