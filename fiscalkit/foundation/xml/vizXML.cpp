/*
 * Parses XML text into a held document, selects nodes from it by XPath and validates it against
 * schema files. Namespace declarations are kept apart from the document, so they outlive its
 * replacement. For validation, set the schema folder before adding schemas, since relative file
 * names are joined to it as they are added.
 */
#include "fiscalkit/foundation/vizXML.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/xml/XmlError.h"

namespace vizXML {

std::string TvizCustomXML::GetXml() const {
  if (!fXML.Root()) return {};
  return fXML.ToString(true);
}

void TvizCustomXML::SetXml(const std::string& Value) {
  try {
    fXML = xml::Document::Parse(Value);
  } catch (...) {
    // A failed parse leaves an empty document, so GetXml then returns an empty string instead of
    // the previous XML.
    fXML = xml::Document();
    throw;
  }
  if (!fNameSpaces.empty()) fXML.SetSelectionNamespaces(fNameSpaces);
}

void TvizCustomXML::AddNameSpace(const std::string& aNS) {
  fNameSpaces = aNS;
  fXML.SetSelectionNamespaces(aNS);
}

void TvizXPath::SetXml(const std::string& Value) {
  // The remembered nodes belong to the document being replaced.
  FSelectedNode = xml::Node();
  FSelectedNodes.clear();
  // Parsing comes last, so the old selections are gone even when it throws.
  TvizCustomXML::SetXml(Value);
}

bool TvizXPath::SelectSingleNode(const std::string& aXPath) {
  // A miss overwrites the earlier node with an empty one; the list from SelectNodes is untouched.
  FSelectedNode = fXML.SelectSingleNode(aXPath);
  return static_cast<bool>(FSelectedNode);
}

bool TvizXPath::SelectNodes(const std::string& aXPath) {
  FSelectedNodes = fXML.SelectNodes(aXPath);
  return !FSelectedNodes.empty();
}

std::unique_ptr<TvizSchemaValidator> TvizSchemaValidator::CreateAttached(xml::Document aXMLDocument) {
  auto v = std::make_unique<TvizSchemaValidator>();
  v->fXML = std::move(aXMLDocument);
  return v;
}

void TvizSchemaValidator::SetSchemaFolder(const std::string& Value) {
  std::string folder = vizPaths::MapPath(Value);
  if (!vizPaths::HasDrivePart(Value)) folder = vizPaths::HostDir() + folder;
  if (!vizPaths::vizDirectoryExists(folder))
    throw vizCTe::EvizCTeSchemaNotFoundException::CreateFmt("Invalid Schema Folder %s. Directory doesn´t exist.",
                                                            {Value});
  // Assigned only after the directory check, so a rejected folder leaves the previous one in
  // force.
  FSchemaFolder = vizPaths::IncludeTrailingDelimiter(folder);
  fSchemaCache.SetSchemaFolder(FSchemaFolder);
}

void TvizSchemaValidator::AddSchema(const std::string& aURI, const std::string& aFileName) {
  std::string file = vizPaths::MapPath(aFileName);
  if (!vizPaths::HasDrivePart(aFileName) && !FSchemaFolder.empty()) file = FSchemaFolder + file;
  fSchemaCache.AddSchema(aURI, file);
  fHasSchema = true;
}

std::vector<xml::ValidationError> TvizSchemaValidator::GetErrors() {
  // With no schema added nothing is attached, and the document is valid as far as we can tell.
  if (!fHasSchema) return {};
  return fSchemaCache.Validate(fXML);
}

std::string TvizSchemaValidator::Validate() {
  std::string out;
  // Texts are joined without a separator: "a" and "b" give "ab".
  for (const auto& e : GetErrors()) out += e.text;
  return out;
}

void TvizSchemaValidator::BuildErrorList(rtl::TStringList* aSList) {
  const auto errors = GetErrors();
  if (!aSList) return;
  // Appends to whatever the caller's list already holds.
  for (const auto& e : errors) aSList->Add(e.text);
}

}  // namespace vizXML
