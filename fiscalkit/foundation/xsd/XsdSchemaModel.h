#pragma once
// The XML Schema documents the XSD dataset engine reads (namespace declarations, target
// namespace, element form), the list of loaded schemas, the mapping-file reader that gives TX2
// command names and field names, and a string list searchable by value.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fiscalkit/foundation/XsdFamily.h"
#include "platform/rtl/StringList.h"
#include "platform/xml/Document.h"

namespace vizXsd {

// The XML Schema namespace, declared as "xsd" for every query on a schema.
inline constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

// One loaded XSD file (TvizXmlSchema / TvizMDFeXmlSchema).
class TvizXmlSchema {
 public:
  explicit TvizXmlSchema(TvizXsdFamily aFamily) : fFamily(aFamily) {}
  // Loads the schema text (raises the XML layer's "could not load xml ..." on bad text) and
  // rebuilds the namespace table.
  void SetXml(const std::string& Value);
  // The parsed schema; queries may use the prefix "xsd".
  const xml::Document& Document() const { return fDoc; }
  // The namespace declared with that prefix ("" = the default namespace); raises
  // "Não foi encontrado namespace com o prefixo "%s"" when none.
  std::string NamespaceByPrefix(const std::string& aNsPrefix) const;
  // "xmlns" or "xmlns:" + prefix of the declaration of the namespace; raises
  // "Não foi encontrado prefixo para o namespace "%s"" when it is not declared.
  std::string PrefixOfNamespace(const std::string& aNamespace) const;
  // True when the schema has no elementFormDefault or the first one is "qualified".
  bool ElementFormDefault() const { return !fHasElementForm || fElementForm == "qualified"; }
  // The first elementFormDefault value of the schema, or empty when there is none.
  const std::string& ElementFormDefaultText() const { return fElementForm; }
  // The first targetNamespace attribute of the schema, or empty.
  const std::string& TargetNamespace() const { return fTargetNamespace; }
  // An included schema without a target namespace takes the including one's (a chameleon include).
  void AdotarNamespace(const std::string& aNamespace);
  // Rows of the namespace table: declaring attribute name and namespace (nullopt = null).
  const std::vector<std::pair<std::string, std::optional<std::string>>>& SchemaNamespaces() const {
    return fNamespaces;
  }
  // The schema's file name (the engine's key against loading a file twice).
  std::string XmlSchemaName;

 private:
  TvizXsdFamily fFamily;
  xml::Document fDoc;
  std::vector<std::pair<std::string, std::optional<std::string>>> fNamespaces;
  std::string fTargetNamespace, fElementForm;
  bool fHasElementForm = false;
};

// Owning list of schemas (TvizXmlSchemaList / TvizMDFeXmlSchemaList). A schema may be shared
// with the lists of other trees built from the same files (it is not changed once loaded).
class TvizXmlSchemaList {
 public:
  explicit TvizXmlSchemaList(TvizXsdFamily aFamily) : fFamily(aFamily) {}
  // Appends a schema (the list takes it) and answers its position.
  int Add(std::unique_ptr<TvizXmlSchema> aSchemaXml);
  // Appends a schema held also elsewhere.
  int AddShared(std::shared_ptr<TvizXmlSchema> aSchemaXml);
  TvizXmlSchema* GetItems(int Index) const { return fItems.at(static_cast<size_t>(Index)).get(); }
  std::shared_ptr<TvizXmlSchema> Shared(int Index) const { return fItems.at(static_cast<size_t>(Index)); }
  void SetItems(int Index, std::unique_ptr<TvizXmlSchema> aSchemaXml);
  int Count() const { return static_cast<int>(fItems.size()); }
  // Frees every schema.
  void Clear() { fItems.clear(); }
  // The expanded path of an existing file; empty name: aResult unchanged; missing file:
  // EvizXSDFileNotFound "Arquivo não encontrado: "%s"".
  std::string CheckFile(const std::string& aFileName, const std::string& aResult = {}) const;

 private:
  TvizXsdFamily fFamily;
  std::vector<std::shared_ptr<TvizXmlSchema>> fItems;
};

// One line of a mapping file.
struct TvizMappingRow {
  std::string Section, Name, Value;
};

// Reads a mapping file (ini form) into rows of section, name and value (TvizMappingFile /
// TvizMDFeMappingFile).
class TvizMappingFile {
 public:
  explicit TvizMappingFile(TvizXsdFamily aFamily) : fFamily(aFamily) {}
  // Replaces the rows with the file's lines; any failure raises the family's root exception
  // "Erro ao carregar arquivo de Mapping." (MDF-e adds the file name and the cause). A text read
  // before is not parsed again.
  void LoadMapping(const std::string& FileName);
  // Lines "name=value" of that section, in file order (Strings is cleared first).
  void ReadSectionValues(const std::string& Section, rtl::TStringList& Strings) const;
  // The name of the first row of that section whose value is the XPath (exact), or empty.
  std::string FindFieldNameByXpath(const std::string& DatasetName, const std::string& Xpath) const;
  // True when no row was loaded.
  bool IsEmpty() const { return fRows.empty(); }
  // The loaded rows in file order.
  const std::vector<TvizMappingRow>& Rows() const { return fRows; }

 private:
  // Reads the rows of the file's text and their index (what LoadMapping keeps for that text).
  void ReadRows(const std::string& FileName, const std::string& aText);
  // Clears the rows and raises the family's error for a file that could not be loaded.
  [[noreturn]] void FailLoad(const std::string& FileName, const std::exception& e);
  TvizXsdFamily fFamily;
  std::vector<TvizMappingRow> fRows;
  // (section, value) -> first name, for the field-name lookups of the schema walk.
  std::vector<std::pair<std::string, std::size_t>> fByValue;
};

// String list with a search by value (TvizXsdStringList / TvizXsdMDFeStringList).
class TvizXsdStringList : public rtl::TStringList {
 public:
  // Position of the first "name=value" line whose value equals Value (by CaseSensitive), or -1.
  int IndexOfValue(const std::string& Value) const;
};

// The delimiter, the text and the delimiter again (an empty delimiter gives the text).
std::string EnvolverTexto(const std::string& aTexto, const std::string& aDelimitador);

}  // namespace vizXsd

namespace vizCTe {
using TvizXmlSchema = vizXsd::TvizXmlSchema;
using TvizXmlSchemaList = vizXsd::TvizXmlSchemaList;
using TvizMappingFile = vizXsd::TvizMappingFile;
using TvizXsdStringList = vizXsd::TvizXsdStringList;
}  // namespace vizCTe

namespace vizMDFe {
using TvizMDFeXmlSchema = vizXsd::TvizXmlSchema;
using TvizMDFeXmlSchemaList = vizXsd::TvizXmlSchemaList;
using TvizMDFeMappingFile = vizXsd::TvizMappingFile;
using TvizXsdMDFeStringList = vizXsd::TvizXsdStringList;
using vizXsd::EnvolverTexto;
}  // namespace vizMDFe
