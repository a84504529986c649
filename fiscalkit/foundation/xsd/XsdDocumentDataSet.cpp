/*
 * Turns an XSD schema into the tree of tables for one document. BuildTree loads the schema file
 * with all it imports or includes, locates the wanted element and hands it to ParseNode, with
 * FindReference resolving named types across the loaded schemas. The current schema is shared
 * state: prefixes are resolved against it, and FindReference moves it to the schema where a
 * definition was found. Namespaces are recorded by XPath along the way and later give the prefix
 * of a node. The XSD file has to be set before BuildTree, and Clear drops the tables, schemas and
 * records of a build.
 */
#include "fiscalkit/foundation/XsdDocumentDataSet.h"

#include <string_view>

#include <algorithm>
#include <array>
#include <iostream>

#include "fiscalkit/foundation/XsdTreeRecord.h"
#include "platform/rtl/StrUtils.h"

namespace vizXsd {

namespace {
// An XPath string literal for a schema name (names never hold both kinds of quote).
std::string Literal(const std::string& s) {
  // XPath 1.0 literals have no escape character, so a name holding an apostrophe has to be put in
  // double quotes instead.
  if (s.find('\'') == std::string::npos) return "'" + s + "'";
  return "\"" + s + "\"";
}
}  // namespace

TvizCustomXsdDataset::TvizCustomXsdDataset(TvizXsdFamily aFamily)
    : fFamily(aFamily), fXmlSchemas(aFamily), fMapping(aFamily) {}

// Frees the tables explicitly, last to first, because a vector's own destruction gives no such
// order and details must let go of their masters first.
TvizCustomXsdDataset::~TvizCustomXsdDataset() { fDataSetList.Clear(); }

// Only stores the path; the schema is read when BuildTree runs.
void TvizCustomXsdDataset::SetXsdFile(const std::string& aValue) {
  std::string path = fFamily == TvizXsdFamily::CTe ? fXmlSchemas.CheckFile(aValue) : ExpandPath(aValue);
  if (path != fXsdFile) fXsdFile = path;
}

void TvizCustomXsdDataset::SetMappingFileName(const std::string& aValue) {
  std::string path = fFamily == TvizXsdFamily::CTe ? fXmlSchemas.CheckFile(aValue) : ExpandPath(aValue);
  // Setting the same path again does not read the mapping a second time. A new path that isn't
  // empty is loaded at once.
  if (path == fMappingFileName) return;
  fMappingFileName = path;
  if (!path.empty()) fMapping.LoadMapping(path);
}

// Works on a copy so that the delimiter of the stored list stays as it was. Entries a="1" and
// b="2" come out as a=1;b=2, because all double quotes are removed, including those that the
// delimited form may add.
std::string TvizCustomXsdDataset::RootAttributesText() const {
  rtl::TStringList l;
  l.Assign(fRootAttributes);
  l.Delimiter = ';';
  std::string text = rtl::Trim(l.DelimitedText());
  return rtl::StringReplace(text, "\"", "", rtl::rfReplaceAll);
}

void TvizCustomXsdDataset::AddLog(const std::string& aText) {
  // A negative indent level counts as 0, since converting it to size_t would ask for an enormous
  // string.
  if (DebugMode) fLog.Add(std::string(static_cast<size_t>(std::max(fLogIndentLevel, 0)), '\t') + aText);
}

void TvizCustomXsdDataset::DebugLog(const std::string& aText) {
  if (DebugMode) std::clog << aText << '\n';
}

// The tables go first, then the pointers into them are nulled along with the current schema, so
// nothing refers to freed objects. The XSD and mapping paths are kept for another build.
void TvizCustomXsdDataset::Clear() {
  fDataSetList.Clear();
  fKnownPaths.clear();
  fXmlSchemas.Clear();
  fLog.Clear();
  fUsedNamespaces.Clear();
  fNsPrefixes.Clear();
  fXpathsNamespaces.Clear();
  fNamespaceOfXPath.clear();
  fLogIndentLevel = 0;
  fOwnerDataset = fCurrentDataset = fDsPrincipal = nullptr;
  fCurrentXmlSchema = nullptr;
  fDataSetsGerados = false;
}

TvizXsdClientDataSet* TvizCustomXsdDataset::GetDataSetByName(const std::string& aName) const {
  return fDataSetList.GetDataSetByName(aName);
}

// Scans in creation order and ignores case, so the first table wins when two share a path.
TvizXsdClientDataSet* TvizCustomXsdDataset::GetDataSetByXPath(const std::string& aXPath) const {
  for (int i = 0; i < fDataSetList.Count(); ++i)
    if (rtl::SameText(fDataSetList.GetItems(i)->XPath(), aXPath)) return fDataSetList.GetItems(i);
  return nullptr;
}

// Keys are lower-cased here and in RelateXPathToNamespace; both must do the same or paths would no
// longer be found. An unrecorded path gives an empty string.
std::string TvizCustomXsdDataset::ObterNamespaceDoXPath(const std::string& aXPath) const {
  auto it = fNamespaceOfXPath.find(rtl::LowerCase(aXPath));
  return it == fNamespaceOfXPath.end() ? std::string() : it->second;
}

// A path with no recorded namespace gives an empty prefix whatever BlankIfDefault says. That flag
// matters only when the namespace is known but has no prefix of its own.
std::string TvizCustomXsdDataset::ObterPrefixoDoNode(const std::string& aXPath, bool BlankIfDefault) const {
  std::string ns = ObterNamespaceDoXPath(aXPath);
  if (ns.empty() || !MainSchema()) return {};
  std::string prefix = MainSchema()->PrefixOfNamespace(ns);
  // Reduces an attribute name to its bare prefix: "xmlns:ds" becomes ":ds", then "ds", and is
  // returned as "ds:". A plain "xmlns" becomes empty and ends as "default:" or blank.
  prefix = rtl::StringReplace(prefix, "xmlns", "", rtl::rfNone);
  prefix = rtl::StringReplace(prefix, ":", "", rtl::rfNone);
  if (!prefix.empty()) return prefix + ":";
  return BlankIfDefault ? std::string() : std::string("default:");
}

// Nothing is recorded while there is no current schema or it has no target namespace. An empty
// prefix is stored as "default:", the same mark that ObterPrefixoDoNode uses.
void TvizCustomXsdDataset::RelateNodeToNsPrefix(const std::string& aNodeName, const std::string& aNsPrefix) {
  if (!fCurrentXmlSchema || fCurrentXmlSchema->TargetNamespace().empty()) return;
  fNsPrefixes.SetValue(aNodeName, (aNsPrefix.empty() ? std::string("default") : aNsPrefix) + ":");
}

// Records the namespace twice: the text list keeps the path as written and is printed in the log,
// while the map serves lookups that ignore case. The main schema must be loaded, as its prefix
// names the entry in the used namespaces.
void TvizCustomXsdDataset::RelateXPathToNamespace(const std::string& aXPath, const std::string& aNamespace) {
  fXpathsNamespaces.SetValue(aXPath, aNamespace);
  if (aNamespace.empty()) fNamespaceOfXPath.erase(rtl::LowerCase(aXPath));
  else fNamespaceOfXPath[rtl::LowerCase(aXPath)] = aNamespace;
  std::string attr = MainSchema()->PrefixOfNamespace(aNamespace);
  fUsedNamespaces.SetValue(attr, "\"" + aNamespace + "\"");
}

// Cuts at the first colon, so "xsd:string" gives "string" here and "xsd" from ExtractPrefix. A
// name without a colon is returned whole here and gives an empty prefix there.
std::string TvizCustomXsdDataset::RemovePrefix(const std::string& aName) {
  auto p = aName.find(':');
  return p == std::string::npos ? aName : aName.substr(p + 1);
}

std::string TvizCustomXsdDataset::ExtractPrefix(const std::string& aName) {
  auto p = aName.find(':');
  return p == std::string::npos ? std::string() : aName.substr(0, p);
}

// The slash is added only between two non-empty parts, so a path starting from the empty root gets
// no leading slash: "" and "ide" give "ide".
std::string TvizCustomXsdDataset::JoinXPath(const std::string& a, const std::string& b) {
  if (!a.empty() && !b.empty()) return a + "/" + b;
  return a.empty() ? b : a;
}

bool TvizCustomXsdDataset::IsXsdBuiltInType(const std::string& aTypeName) {
  // The array size must match the number of names. A larger size would leave null pointers at the
  // end, which the comparison below cannot take.
  static const std::array<const char*, 44> kBuiltIn = {"string",
                                                       "normalizedString",
                                                       "token",
                                                       "base64Binary",
                                                       "hexBinary",
                                                       "integer",
                                                       "positiveInteger",
                                                       "negativeInteger",
                                                       "nonNegativeInteger",
                                                       "nonPositiveInteger",
                                                       "long",
                                                       "unsignedLong",
                                                       "int",
                                                       "unsignedInt",
                                                       "short",
                                                       "unsignedShort",
                                                       "byte",
                                                       "unsignedByte",
                                                       "decimal",
                                                       "float",
                                                       "double",
                                                       "boolean",
                                                       "duration",
                                                       "dateTime",
                                                       "date",
                                                       "time",
                                                       "gYear",
                                                       "gYearMonth",
                                                       "gMonth",
                                                       "gMonthDay",
                                                       "gDay",
                                                       "Name",
                                                       "QName",
                                                       "NCName",
                                                       "anyURI",
                                                       "language",
                                                       "ID",
                                                       "IDREF",
                                                       "IDREFS",
                                                       "ENTITY",
                                                       "ENTITIES",
                                                       "NOTATION",
                                                       "NMTOKEN",
                                                       "NMTOKENS"};
  // Any prefix is dropped before comparing, so "xs:date" and "xsd:date" both match. The comparison
  // is case-sensitive: "Name" is in the list, "name" is not.
  std::string local = RemovePrefix(aTypeName);
  return std::any_of(kBuiltIn.begin(), kBuiltIn.end(), [&](const char* n) { return local == n; });
}

std::string TvizCustomXsdDataset::GetNodeName(xml::Node aNode) { return aNode.Attribute("name"); }

// Loads a schema and, by recursion, the schemas it refers to. Files are told apart by name without
// folder, so a second file of the same name in another folder is taken as already loaded.
void TvizCustomXsdDataset::LoadXmlSchema(const std::string& aFileName) {
  std::string fileName = ExtractFileName(aFileName);
  for (int i = 0; i < fXmlSchemas.Count(); ++i)
    if (fXmlSchemas.GetItems(i)->XmlSchemaName == fileName) return;
  std::string path = ExpandPath(aFileName);
  // The stamp is recorded before the existence test, so a file that is absent is noted too.
  if (fRecord) fRecord->files.emplace_back(path, rtl::FileStamp::Of(path));
  if (!FileExists(path)) return;
  auto schema = std::make_unique<TvizXmlSchema>(fFamily);
  schema->SetXml(ReadFile(path));
  schema->XmlSchemaName = fileName;
  TvizXmlSchema* loaded = schema.get();
  // The schema must be in the list before its references are followed: when two files import each
  // other, the name test at the top then ends the recursion.
  fXmlSchemas.Add(std::move(schema));
  std::string folder = ExtractFilePath(path);
  for (const char* q : {"xsd:schema/xsd:import", "xsd:schema/xsd:include"})
    for (xml::Node n : loaded->Document().SelectNodes(q)) {
      if (!n.HasAttribute("schemaLocation")) continue;
      // A relative location is resolved against the folder of the schema that names it, not
      // against the folder of the first file.
      LoadXmlSchema(folder + n.Attribute("schemaLocation"));
      if (!std::string_view(q).ends_with("include")) continue;  // only an include adopts the namespace
      const std::string incluido = ExtractFileName(n.Attribute("schemaLocation"));
      // The included schema is searched by name because the call above may have returned early for
      // one loaded before. Taking the includer's namespace lets FindReference match it, as that
      // compares target namespaces.
      for (int i = 0; i < fXmlSchemas.Count(); ++i)
        if (fXmlSchemas.GetItems(i)->XmlSchemaName == incluido)
          fXmlSchemas.GetItems(i)->AdotarNamespace(loaded->TargetNamespace());
    }
}

// Finds a named definition by turning its prefix into a namespace and searching the schemas that
// have it as target. Inside one schema a simpleType is preferred to a complexType, and that to an
// element of the same name.
xml::Node TvizCustomXsdDataset::FindReference(const std::string& aTypeName) {
  std::string prefix = ExtractPrefix(aTypeName), local = RemovePrefix(aTypeName);
  try {
    std::string ns = fCurrentXmlSchema ? fCurrentXmlSchema->NamespaceByPrefix(prefix) : std::string();
    for (int i = 0; i < fXmlSchemas.Count(); ++i) {
      TvizXmlSchema* s = fXmlSchemas.GetItems(i);
      if (s->TargetNamespace() != ns) continue;
      for (const char* kind : {"simpleType", "complexType", "element"}) {
        xml::Node n =
            s->Document().SelectSingleNode(std::string("xsd:schema/xsd:") + kind + "[@name=" + Literal(local) + "]");
        if (n) {
          // Names inside the found definition use the prefixes of its own schema, so that schema
          // becomes the current one. A caller that returns to its earlier node has to restore the
          // previous schema itself.
          fCurrentXmlSchema = s;
          return n;
        }
      }
    }
  } catch (const std::exception&) {
    // MDF-e reports any failure of the search as the reference not found.
    if (fFamily == TvizXsdFamily::CTe) throw;
  }
  // Reached when no schema matched, or after a swallowed MDF-e error. It has to throw, since no
  // node is left to return.
  RaiseRootFmt(fFamily, "Referência \"%s\" não encontrada", {aTypeName});
}

void TvizCustomXsdDataset::BuildTree(const std::string& aElementName) {
  LoadXmlSchema(fXsdFile);
  // Without a start node the tree starts at the element itself, and the search for a separate
  // start node below is skipped.
  if (fStartNode.empty()) fStartNode = aElementName;
  if (fFamily == TvizXsdFamily::MDFe && fFieldNamesSection.empty()) fFieldNamesSection = aElementName;
  fXpathStartNode.clear();
  fDsPrincipal = nullptr;
  // Must be set before parsing, because FindReference and RelateNodeToNsPrefix both depend on the
  // current schema.
  fCurrentXmlSchema = MainSchema();
  fCurrentNsPrefix.clear();
  if (fStartNode != aElementName) {
    bool found = false;
    // The start node may sit at any depth in any loaded schema, whereas the document element below
    // must be declared at the top level of the main schema.
    for (int i = 0; i < fXmlSchemas.Count() && !found; ++i)
      found = static_cast<bool>(fXmlSchemas.GetItems(i)->Document().SelectSingleNode(
          "/xsd:schema//xsd:element[@name=" + Literal(fStartNode) + "]"));
    if (!found)
      RaiseStartNodeNotFound(fFamily, rtl::Format("Nó de início \"%s\" não encontrado no Schema XML", {fStartNode}));
  }
  AddLog("HISTÓRICO DE GERAÇÃO DO DATASET:\r");
  xml::Node element =
      MainSchema()->Document().SelectSingleNode("xsd:schema/xsd:element[@name=" + Literal(aElementName) + "]");
  if (!element) RaiseRootFmt(fFamily, "Nome do elemento \"%s\" não encontrado no Schema XML", {aElementName});
  ParseNode(element, "", "");
  // The namespace lists are logged after ParseNode so that they show what was recorded during the
  // walk.
  AddLog("\rNAMESPACES USADOS:\r");
  AddLog(fUsedNamespaces.Text());
  AddLog("\rNAMESPACES DOS NODES:\r");
  AddLog(fXpathsNamespaces.Text());
}

}  // namespace vizXsd
