#pragma once
// A handle to an element (or other node) inside an xml::Document; it does not own the node.
#include <string>
#include <vector>

struct _xmlNode;

namespace xml {

class Node {
 public:
  Node() = default;
  explicit Node(_xmlNode* raw) : raw_(raw) {}

  // True when the handle points at a node.
  explicit operator bool() const { return raw_ != nullptr; }
  // The underlying libxml2 node, for the signature layer.
  _xmlNode* Raw() const { return raw_; }
  friend bool operator==(Node a, Node b) { return a.raw_ == b.raw_; }

  // True for an element node.
  bool IsElement() const;
  // Local name ("infNFe"); for a text node "text".
  std::string Name() const;
  // Prefix of the element's or attribute's namespace, empty for none or the default one.
  std::string Prefix() const;
  // "prefix:name" or just the name.
  std::string QualifiedName() const;
  // Namespace URI of the element or attribute, empty for none.
  std::string NamespaceUri() const;

  // The concatenated text of the node and its descendants.
  std::string Text() const;
  // Replaces the node's children with one text node (escaped on output).
  void SetText(const std::string& text);

  // Value of an attribute; empty when absent. nsUri selects a namespaced attribute.
  std::string Attribute(const std::string& name, const std::string& nsUri = {}) const;
  // True when the attribute is present.
  bool HasAttribute(const std::string& name, const std::string& nsUri = {}) const;
  // Sets (or adds) an attribute; with nsUri the attribute is put in that namespace, declared with prefix if needed.
  void SetAttribute(const std::string& name, const std::string& value, const std::string& nsUri = {},
                    const std::string& prefix = {});
  // Removes an attribute if present.
  void RemoveAttribute(const std::string& name, const std::string& nsUri = {});

  // Appends a child element. Without nsUri the child inherits the parent's namespace (as when
  // writing "<child>" inside the parent); with nsUri it is put there, declared with prefix if not in scope.
  Node AddElement(const std::string& localName, const std::string& nsUri = {}, const std::string& prefix = {});
  // Appends a child element holding the text.
  Node AddElement(const std::string& localName, const std::string& text, const std::string& nsUri,
                  const std::string& prefix);
  // Appends a text node.
  void AddText(const std::string& text);
  // Appends a CDATA section.
  void AddCData(const std::string& text);
  // Declares a namespace on this element (prefix empty: the default namespace).
  void DeclareNamespace(const std::string& prefix, const std::string& uri);

  // The parent node, or an empty handle at the root.
  Node Parent() const;
  // Child elements in document order.
  std::vector<Node> Children() const;
  // Child elements with this local name.
  std::vector<Node> Children(const std::string& localName) const;
  // The first child element with this local name, or an empty handle.
  Node Child(const std::string& localName) const;
  // The first descendant element (or self) with this local name, or an empty handle.
  Node Find(const std::string& localName) const;
  // The next sibling element, or an empty handle.
  Node NextSibling() const;
  // The elements with this local name below this node, at any depth, in document order.
  std::vector<Node> Descendants(const std::string& localName) const;

  // The node's markup as a copy of it alone serializes, so that it parses alone: the namespaces it
  // uses that are declared above it are declared on its top element; those it does not use are not.
  std::string Markup() const;
  // The element's markup as Markup() gives it, and in aMarkups that of each element named aName
  // below it (as Descendants gives them), each as its own Markup() gives it, byte for byte: from one
  // serialization of the element when those elements are its children and every namespace below it
  // is its own, else from a copy of each.
  std::string Markup(const std::string& aName, std::vector<std::string>& aMarkups) const;

  // Unlinks and frees the node and its subtree; the handle becomes empty.
  void Remove();

 private:
  _xmlNode* raw_ = nullptr;
};

}  // namespace xml
