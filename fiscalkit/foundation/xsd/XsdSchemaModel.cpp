#include "fiscalkit/foundation/XsdSchemaModel.h"

#include <algorithm>

#include <libxml/tree.h>

#include "platform/rtl/FileStamp.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/XmlError.h"

namespace vizXsd {

// ---- schema document

void TvizXmlSchema::SetXml(const std::string& Value) {
  fDoc = xml::Document::Parse(Value);
  fDoc.AddSelectionNamespace("xsd", kXsdNamespace);
  fNamespaces.clear();
  xml::Node form = fDoc.SelectSingleNode("//@elementFormDefault");
  fHasElementForm = static_cast<bool>(form);
  fElementForm = form ? form.Text() : std::string();
  xml::Node target = fDoc.SelectSingleNode("//@targetNamespace");
  fTargetNamespace = target ? target.Text() : std::string();
  xml::Node root = fDoc.Root();
  if (!root) return;
  xmlNode* raw = root.Raw();
  bool hasDefault = false;
  for (xmlNs* ns = raw->nsDef; ns; ns = ns->next)
    if (!ns->prefix) hasDefault = true;
  if (!hasDefault) {
    // Without a default namespace the schema's own names live in its target namespace.
    if (root.HasAttribute("targetNamespace")) fNamespaces.emplace_back("xmlns", root.Attribute("targetNamespace"));
    else fNamespaces.emplace_back("xmlns", std::nullopt);
  }
  for (xmlNs* ns = raw->nsDef; ns; ns = ns->next) {
    std::string name = ns->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "xmlns";
    fNamespaces.emplace_back(name, std::string(ns->href ? reinterpret_cast<const char*>(ns->href) : ""));
  }
  // The implicit xml namespace is in scope of every element.
  fNamespaces.emplace_back("xmlns:xml", std::string("http://www.w3.org/XML/1998/namespace"));
}

void TvizXmlSchema::AdotarNamespace(const std::string& aNamespace) {
  if (!fTargetNamespace.empty() || aNamespace.empty()) return;
  fTargetNamespace = aNamespace;
  for (auto& [name, ns] : fNamespaces)
    if (name == "xmlns" && !ns) ns = aNamespace;
}

std::string TvizXmlSchema::NamespaceByPrefix(const std::string& aNsPrefix) const {
  std::string key = aNsPrefix.empty() ? "xmlns" : "xmlns:" + aNsPrefix;
  for (const auto& [name, ns] : fNamespaces)
    if (name == key) return ns.value_or("");
  RaiseRootFmt(fFamily, "Não foi encontrado namespace com o prefixo \"%s\"", {aNsPrefix});
}

std::string TvizXmlSchema::PrefixOfNamespace(const std::string& aNamespace) const {
  for (const auto& [name, ns] : fNamespaces)
    // A schema without target namespace has a null default row; it stands for the empty namespace.
    if (ns.value_or("") == aNamespace) return name;
  RaiseRootFmt(fFamily, "Não foi encontrado prefixo para o namespace \"%s\"", {aNamespace});
}

// ---- schema list

int TvizXmlSchemaList::Add(std::unique_ptr<TvizXmlSchema> aSchemaXml) {
  fItems.push_back(std::move(aSchemaXml));
  return Count() - 1;
}

int TvizXmlSchemaList::AddShared(std::shared_ptr<TvizXmlSchema> aSchemaXml) {
  fItems.push_back(std::move(aSchemaXml));
  return Count() - 1;
}

void TvizXmlSchemaList::SetItems(int Index, std::unique_ptr<TvizXmlSchema> aSchemaXml) {
  fItems.at(static_cast<size_t>(Index)) = std::move(aSchemaXml);
}

std::string TvizXmlSchemaList::CheckFile(const std::string& aFileName, const std::string& aResult) const {
  if (aFileName.empty()) return aResult;
  std::string path = ExpandPath(aFileName);
  if (!FileExists(path)) RaiseFileNotFound(fFamily, rtl::Format("Arquivo não encontrado: \"%s\"", {path}));
  return path;
}

// ---- mapping file

namespace {
// Column limits of the mapping table: a longer text does not fit and fails the load.
constexpr std::size_t kSectionSize = 150, kNameSize = 500, kValueSize = 512;
}  // namespace

namespace {
// The rows of a mapping file and their index by section and value, as read.
struct MappingRows {
  std::vector<TvizMappingRow> rows;
  std::vector<std::pair<std::string, std::size_t>> byValue;
};
}  // namespace

void TvizMappingFile::LoadMapping(const std::string& FileName) {
  // A mapping file is read by every print and send of its documents: the rows of the same text
  // are read once.
  static rtl::FileValues<MappingRows> kept;
  fRows.clear();
  fByValue.clear();
  std::string text;
  try {
    text = ReadFile(FileName);
  } catch (const std::exception& e) {
    FailLoad(FileName, e);
  }
  const auto read = kept.Get(FileName + '\n' + std::to_string(static_cast<int>(fFamily)), text, [&] {
    ReadRows(FileName, text);
    return MappingRows{fRows, fByValue};
  });
  fRows = read->rows;
  fByValue = read->byValue;
}

void TvizMappingFile::FailLoad(const std::string& FileName, const std::exception& e) {
  fRows.clear();
  fByValue.clear();
  if (fFamily == TvizXsdFamily::MDFe)
    RaiseRoot(fFamily, "Erro ao carregar arquivo de Mapping. Arquivo: " + FileName + " - Exceção: " + e.what());
  RaiseRoot(fFamily, "Erro ao carregar arquivo de Mapping.");
}

void TvizMappingFile::ReadRows(const std::string& FileName, const std::string& aText) {
  try {
    rtl::TStringList lines;
    lines.SetText(aText);
    std::string section;
    bool inSection = false;
    for (const std::string& raw : lines.Lines()) {
      std::string line = rtl::Trim(raw);
      if (line.empty() || line[0] == ';') continue;
      if (line.front() == '[' && line.back() == ']') {
        section = line.substr(1, line.size() - 2);
        if (rtl::Utf8Length(section) > kSectionSize)
          throw rtl::Exception("Nome de seção maior que " + std::to_string(kSectionSize) + " caracteres: " + section);
        inSection = true;
        continue;
      }
      if (!inSection) continue;
      auto eq = line.find('=');
      TvizMappingRow row{section, eq == std::string::npos ? line : line.substr(0, eq),
                         eq == std::string::npos ? std::string() : line.substr(eq + 1)};
      if (rtl::Utf8Length(row.Name) > kNameSize || rtl::Utf8Length(row.Value) > kValueSize)
        throw rtl::Exception("Linha maior que o permitido: " + line);
      fRows.push_back(std::move(row));
    }
  } catch (const std::exception& e) {
    FailLoad(FileName, e);
  }
  for (std::size_t i = 0; i < fRows.size(); ++i) fByValue.emplace_back(fRows[i].Section + '\n' + fRows[i].Value, i);
  std::stable_sort(fByValue.begin(), fByValue.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void TvizMappingFile::ReadSectionValues(const std::string& Section, rtl::TStringList& Strings) const {
  Strings.Clear();
  for (const auto& r : fRows)
    if (r.Section == Section) Strings.Add(r.Name + "=" + r.Value);
}

std::string TvizMappingFile::FindFieldNameByXpath(const std::string& DatasetName, const std::string& Xpath) const {
  std::string key = DatasetName + '\n' + Xpath;
  auto it = std::lower_bound(fByValue.begin(), fByValue.end(), key,
                             [](const auto& e, const std::string& k) { return e.first < k; });
  if (it == fByValue.end() || it->first != key) return {};
  return fRows[it->second].Name;
}

// ---- string list

int TvizXsdStringList::IndexOfValue(const std::string& Value) const {
  for (std::size_t i = 0; i < Count(); ++i) {
    const std::string& line = (*this)[i];
    auto sep = line.find(NameValueSeparator);
    if (sep == std::string::npos) continue;
    std::string_view v(line.data() + sep + 1, line.size() - sep - 1);
    if (CaseSensitive() ? v == Value : rtl::SameText(v, Value)) return static_cast<int>(i);
  }
  return -1;
}

std::string EnvolverTexto(const std::string& aTexto, const std::string& aDelimitador) {
  if (aDelimitador.empty()) return aTexto;
  return aDelimitador + aTexto + aDelimitador;
}

}  // namespace vizXsd
