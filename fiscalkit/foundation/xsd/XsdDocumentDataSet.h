#pragma once
// The in-memory form of one CT-e or MDF-e document: reads the document's XML Schema and builds,
// from one schema element, a tree of XSD client datasets (one for the document, one for every
// repeating group, each field bound to the XPath of its element or attribute). Converters fill
// the tree from TX2 text or XML and write it back as XML.
//
//   TvizCustomXsdDataset doc(TvizXsdFamily::MDFe);
//   doc.SetXsdFile("/schemas/mdfe.xsd");
//   doc.SetMappingFileName("/schemas/Mapping.txt");
//   doc.CreateXsdDataSet("MDFe");   // doc.DsPrincipal() is the dataset "MDFe"
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "fiscalkit/foundation/XsdClientDataSet.h"
#include "fiscalkit/foundation/XsdFamily.h"
#include "fiscalkit/foundation/XsdSchemaModel.h"
#include "platform/rtl/StringList.h"
#include "platform/xml/Node.h"

namespace vizXsd {

// Called with a dataset (before its table is created; before each record is written).
using TvizXsdDataSetNotifyEvent = std::function<void(TvizXsdClientDataSet& aDataSet)>;
// Chooses which of a field's XPaths is written (index from 0; -1 for none).
using TvizXsdBeforeGenerateNode = std::function<void(data::TField& aField, int& aChosenPath)>;

// The XSD document dataset base (TvizCTeCustomXsdDataset / TvizMDFeCustomXsdDataset).
class TvizCustomXsdDataset {
 public:
  explicit TvizCustomXsdDataset(TvizXsdFamily aFamily);
  virtual ~TvizCustomXsdDataset();
  TvizCustomXsdDataset(const TvizCustomXsdDataset&) = delete;
  TvizCustomXsdDataset& operator=(const TvizCustomXsdDataset&) = delete;

  TvizXsdFamily Family() const { return fFamily; }
  // Key column name of the family's tables ("HANDLE" or "XSDDS_ID").
  const char* KeyName() const { return fFamily == TvizXsdFamily::MDFe ? "XSDDS_ID" : "HANDLE"; }

  // ---- configuration
  // Main schema file; the path is expanded (CT-e: it must exist, else EvizXSDFileNotFound).
  const std::string& XsdFile() const { return fXsdFile; }
  virtual void SetXsdFile(const std::string& aValue);
  // Mapping file; the path is expanded (CT-e: must exist) and the file loaded when it changes.
  const std::string& MappingFileName() const { return fMappingFileName; }
  virtual void SetMappingFileName(const std::string& aValue);
  // Element XPaths (relative, as the walk builds them) that the walk skips.
  rtl::TStringList& IgnoredXPaths() { return fIgnoredXPaths; }
  void SetIgnoredXPaths(const rtl::TStringList& v) { fIgnoredXPaths.Assign(v); }
  // Element whose content becomes the main dataset (default: the built element).
  const std::string& StartNode() const { return fStartNode; }
  void SetStartNode(const std::string& v) { fStartNode = v; }
  // Text put in front of the generated XML.
  const std::string& XMLHeader() const { return fXMLHeader; }
  void SetXMLHeader(const std::string& v) { fXMLHeader = v; }
  // Attributes of the document element, one "name=value" line each.
  rtl::TStringList& RootAttributes() { return fRootAttributes; }
  void SetRootAttributes(const rtl::TStringList& v) { fRootAttributes.Assign(v); }
  // The root attributes joined with ";", trimmed, without double quotes.
  std::string RootAttributesText() const;
  // Write elements with their namespace prefix.
  bool UseNamespacePrefixes = false;
  // TX2 lines and commands naming no dataset or field are skipped instead of failing.
  bool IgnoreUnknownElements = false;
  // MDF-e: text fields whose schema limit reaches 256 characters become memo fields. Every text
  // field takes its length from the schema's facets (none: no limit).
  bool UseFieldLength = false;
  // Enables the generation log.
  bool DebugMode = false;
  // Mapping section in which the walk looks field names up by XPath (MDF-e; CT-e uses the
  // main dataset's name).
  const std::string& FieldNamesSection() const { return fFieldNamesSection; }
  void SetFieldNamesSection(const std::string& v) { fFieldNamesSection = v; }

  // ---- events
  TvizXsdDataSetNotifyEvent OnBeforeCreateNewDataSet;
  TvizXsdDataSetNotifyEvent OnBeforeReadRecord;
  TvizXsdBeforeGenerateNode OnBeforeGenerateNode;

  // ---- state
  // "prefix attribute=\"namespace\"" lines of the namespaces used.
  rtl::TStringList& UsedNamespaces() { return fUsedNamespaces; }
  // Every schema loaded (item 0 is the main schema).
  TvizXmlSchemaList& XmlSchemas() { return fXmlSchemas; }
  // All log lines as one text.
  std::string Log() const { return fLog.Text(); }
  // The generated datasets in creation order (item 0 is the main one).
  TvizXsdDatasetList& DataSetList() { return fDataSetList; }
  // True once a tree was built.
  bool DataSetsGerados() const { return fDataSetsGerados; }
  // The main dataset, or null.
  TvizXsdClientDataSet* DsPrincipal() const { return fDsPrincipal; }
  // The mapping file as loaded.
  const TvizMappingFile& Mapping() const { return fMapping; }
  // The element the tree was built from.
  const std::string& ElementName() const { return fElementName; }
  // Path of the start node's parent, as met by the walk.
  const std::string& XpathStartNode() const { return fXpathStartNode; }
  // element name = "prefix:" lines; element XPath = namespace lines.
  rtl::TStringList& NsPrefixes() { return fNsPrefixes; }
  rtl::TStringList& XpathsNamespaces() { return fXpathsNamespaces; }

  // ---- operations
  // Builds the dataset tree from the top-level element of the main schema; any failure clears
  // the tree and propagates. The walk over the schemas is done once per process for each
  // schema, element, start node and ignored paths: a later build repeats what it made (the
  // datasets, fields and their events) as long as every schema file it read is unchanged
  // (path, size and modification time, checked at each build).
  void CreateXsdDataSet(const std::string& aElementName);
  // Frees the tree and the loaded schemas (configuration and mapping stay).
  virtual void Clear();
  // The first dataset of that name (ignoring case), or null.
  TvizXsdClientDataSet* GetDataSetByName(const std::string& aName) const;
  // The first dataset of that XPath (ignoring case), or null.
  TvizXsdClientDataSet* GetDataSetByXPath(const std::string& aXPath) const;
  // The namespace recorded for the XPath, or empty (CT-e GetXPathNamespace).
  std::string ObterNamespaceDoXPath(const std::string& aXPath) const;
  // "prefix:" of the XPath's namespace; the default namespace gives "default:" (empty with
  // BlankIfDefault); no recorded namespace gives empty (CT-e GetXPathNodePrefix).
  std::string ObterPrefixoDoNode(const std::string& aXPath, bool BlankIfDefault) const;
  // Records the element's namespace prefix (when the current schema has a target namespace).
  void RelateNodeToNsPrefix(const std::string& aNodeName, const std::string& aNsPrefix);
  // Records the XPath's namespace and marks the namespace as used.
  void RelateXPathToNamespace(const std::string& aXPath, const std::string& aNamespace);
  // The main schema (item 0), or null before a build.
  TvizXmlSchema* MainSchema() const { return fXmlSchemas.Count() > 0 ? fXmlSchemas.GetItems(0) : nullptr; }

  // What one walk made, repeated by later builds of the same tree (XsdTreeRecord.h).
  struct TreeRecord;

  // The text after the first ":", or the whole name.
  static std::string RemovePrefix(const std::string& aName);
  // The text before the first ":", or empty.
  static std::string ExtractPrefix(const std::string& aName);
  // a/b when both are non-empty, else the non-empty one.
  static std::string JoinXPath(const std::string& a, const std::string& b);
  // True when the part after the first ":" is an XML Schema built-in type name.
  static bool IsXsdBuiltInType(const std::string& aTypeName);

 protected:
  // Appends a log line (debug mode only).
  void AddLog(const std::string& aText);
  // Sends a text to the debugger output (debug mode only).
  void DebugLog(const std::string& aText);
  // Loads a schema file and, depth first, what it imports and includes.
  void LoadXmlSchema(const std::string& aFileName);
  // Resolves a qualified type or element name; the current schema becomes the one it was found in.
  xml::Node FindReference(const std::string& aTypeName);
  // The walk (see XsdSchemaWalk.cpp).
  void ParseNode(xml::Node aNode, const std::string& aName, const std::string& aXPath);
  bool StartsDataSet(xml::Node aNode, const std::string& aStartNode) const;
  static bool IsSimpleNode(xml::Node aNode);
  bool IsNamespaceRelevant(const std::string& aElementName) const;
  void CreateField(TvizXsdClientDataSet* aDataSet, const std::string& aName, int aSize, bool aBidirectional,
                   const std::string& aXPath, const std::string& aKind);
  void CreateNewDataSet(const std::string& aName, const std::string& aXPath, bool aBidirectional,
                        const std::string& aTypeName);
  void FinishDataSet(TvizXsdClientDataSet* aDataSet);
  static std::string GetNodeName(xml::Node aNode);

 private:
  struct SavedDataSets;
  // The walk proper and the repetition of a recorded one (XsdTreeCache.cpp).
  void BuildTree(const std::string& aElementName);
  bool RepeatRecordedTree(const TreeRecord& aRecord);
  void ParseElement(xml::Node aNode, std::string aPath);
  SavedDataSets BeginElementDataSet(bool aStarts, const std::string& aName, std::string& aPath, bool aBidirectional,
                                    const std::string& aTypeName, bool aAbstract);
  void EndElementDataSet(bool aStarts, const SavedDataSets& aSaved);
  void NameAssociation(TvizXsdClientDataSet* aDataSet, const std::string& aName);
  bool HasValueFieldAt(TvizXsdClientDataSet* aDataSet, const std::string& aXPath);
  std::string MappedFieldName(const std::string& aXPath) const;
  int MaxLengthOf(xml::Node aNode) const;
  bool IsBidirectionalType(const std::string& aName, const std::string& aType, const std::string& aCurrentName,
                           const std::string& aCurrentType);
  void CreateAssociativeDataSet(const std::string& a, const std::string& aTypeA, const std::string& b,
                                const std::string& aTypeB);

  TvizXsdFamily fFamily;
  rtl::TStringList fUsedNamespaces;
  TvizXmlSchemaList fXmlSchemas;
  rtl::TStringList fLog;
  TvizXsdDatasetList fDataSetList;
  std::string fXsdFile, fElementName, fMappingFileName;
  TvizMappingFile fMapping;
  int fLogIndentLevel = 0;
  rtl::TStringList fIgnoredXPaths;
  std::string fStartNode, fXMLHeader;
  rtl::TStringList fRootAttributes;
  rtl::TStringList fNsPrefixes, fXpathsNamespaces;
  std::unordered_map<std::string, std::string> fNamespaceOfXPath;  // lower-cased XPath -> namespace
  bool fDataSetsGerados = false;
  TvizXsdClientDataSet* fOwnerDataset = nullptr;
  TvizXsdClientDataSet* fCurrentDataset = nullptr;
  TvizXsdClientDataSet* fDsPrincipal = nullptr;
  std::string fCurrentNsPrefix;
  TvizXmlSchema* fCurrentXmlSchema = nullptr;
  std::string fXpathStartNode;
  bool fEndParsing = false;
  std::string fFieldNamesSection;
  int fLimiteHerdado = 0;  // length limit of the restriction being followed into its base type
  // What the walk in progress made, when it is being recorded; above zero inside a step whose
  // own inner steps are not recorded.
  TreeRecord* fRecord = nullptr;
  int fInnerStep = 0;
  // The XPaths (in capitals) of the value fields of each dataset in the making, read up to its
  // field `read`; a dataset's entry is read again after its events ran.
  struct KnownPaths {
    int read = 0;
    std::unordered_set<std::string> paths;
  };
  std::unordered_map<const TvizXsdClientDataSet*, KnownPaths> fKnownPaths;
};

}  // namespace vizXsd
