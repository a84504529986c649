#pragma once
// XML documents for the CT-e and MDF-e code: loading, XPath selection with a remembered node or node
// list, and schema validation that reports every error. Parsing never resolves external entities nor
// fetches anything; validation never changes the process's current folder (schema includes resolve
// relative to each schema file's own folder).
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"

namespace vizXML {

// One DOM document with its text in and out.
class TvizCustomXML {
 public:
  TvizCustomXML() = default;
  virtual ~TvizCustomXML() = default;
  TvizCustomXML(const TvizCustomXML&) = delete;
  TvizCustomXML& operator=(const TvizCustomXML&) = delete;

  // The file name of the document (no operation sets it; empty).
  virtual std::string GetFileName() const { return fFileName; }
  // The whole document as the DOM writes it (with its XML declaration); empty for an empty document.
  virtual std::string GetXml() const;
  // Loads the text, replacing the content; raises xml::EXmlError "could not load xml %s [%s]"
  // (the document is then empty).
  virtual void SetXml(const std::string& Value);
  // Sets the XPath prefixes from declarations in attribute form ("xmlns:a='uri'"); replaces earlier ones.
  virtual void AddNameSpace(const std::string& aNS);
  // The DOM document.
  xml::Document& Document() { return fXML; }
  const xml::Document& Document() const { return fXML; }

 protected:
  xml::Document fXML;
  std::string fFileName;
  std::string fNameSpaces;
};

// A document with XPath 1.0 selection that remembers the last node and node list selected.
class TvizXPath : public TvizCustomXML {
 public:
  // The node of the last SelectSingleNode (empty handle when none matched).
  virtual xml::Node GetSelectedNode() const { return FSelectedNode; }
  virtual void SetSelectedNode(xml::Node aNode) { FSelectedNode = aNode; }
  // The node list of the last SelectNodes.
  virtual const std::vector<xml::Node>& GetSelectedNodes() const { return FSelectedNodes; }
  virtual void SetSelectedNodes(std::vector<xml::Node> aNodes) { FSelectedNodes = std::move(aNodes); }
  // The root element (after any declaration), or an empty handle for an empty document.
  virtual xml::Node GetRootNode() const { return fXML.Root(); }
  // Stores the first match in SelectedNode and answers whether there was one; a bad expression raises.
  virtual bool SelectSingleNode(const std::string& aXPath);
  // Stores every match in SelectedNodes and answers whether there was at least one.
  virtual bool SelectNodes(const std::string& aXPath);
  void SetXml(const std::string& Value) override;

 protected:
  xml::Node FSelectedNode;
  std::vector<xml::Node> FSelectedNodes;
};

// The MDF-e copies are the same classes (there is no apartment to set up here).
using TvizMDFeCustomXML = TvizCustomXML;
using TvizMDFeXPath = TvizXPath;

// Validates the loaded document against the schemas added, reporting every error.
class TvizSchemaValidator : public TvizCustomXML {
 public:
  TvizSchemaValidator() = default;
  // Takes the given document as its own.
  static std::unique_ptr<TvizSchemaValidator> CreateAttached(xml::Document aXMLDocument);
  // The absolute folder of the schema files.
  virtual std::string GetSchemaFolder() const { return FSchemaFolder; }
  // Sets the schema folder (a relative one is resolved against the host folder); raises
  // EvizCTeSchemaNotFoundException "Invalid Schema Folder %s. Directory doesn´t exist." when missing.
  virtual void SetSchemaFolder(const std::string& Value);
  // Adds the schema file (relative to the schema folder, or absolute) under its target namespace;
  // an unreadable schema raises xml::EXmlError.
  virtual void AddSchema(const std::string& aURI, const std::string& aFileName);
  // The reasons of all validation errors joined without separator; empty when valid.
  virtual std::string Validate();
  // Adds one line per validation error reason to the list (a null list is ignored).
  virtual void BuildErrorList(rtl::TStringList* aSList);
  // The validation errors with their lines.
  std::vector<xml::ValidationError> GetErrors();

 private:
  std::string FSchemaFolder;
  xml::SchemaValidator fSchemaCache;
  bool fHasSchema = false;
};

}  // namespace vizXML
