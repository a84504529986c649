// Building a document's dataset tree: the walk over the schemas once per process for each
// schema, element, start node and ignored paths, recorded; later builds repeat the record while
// every schema file it read is as it was.
#include <mutex>
#include <unordered_map>

#include "fiscalkit/foundation/XsdDocumentDataSet.h"
#include "fiscalkit/foundation/XsdTreeRecord.h"

namespace vizXsd {

namespace {

using Record = std::shared_ptr<const TvizCustomXsdDataset::TreeRecord>;

// The records of this process. A few trees are built over and over (a print, a send); the
// bound only keeps a process that builds ever new ones from growing.
class RecordedTrees {
 public:
  Record Find(const std::string& aKey) {
    Record record;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      auto it = fRecords.find(aKey);
      if (it == fRecords.end()) return nullptr;
      record = it->second;
    }
    for (const auto& [path, stamp] : record->files)
      if (rtl::FileStamp::Of(path) != stamp) {
        std::lock_guard<std::mutex> lock(fMutex);
        auto it = fRecords.find(aKey);
        if (it != fRecords.end() && it->second == record) fRecords.erase(it);
        return nullptr;
      }
    return record;
  }
  void Keep(const std::string& aKey, Record aRecord) {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fRecords.size() >= kMaxRecords) fRecords.clear();
    fRecords[aKey] = std::move(aRecord);
  }

 private:
  static constexpr std::size_t kMaxRecords = 64;
  std::mutex fMutex;
  std::unordered_map<std::string, Record> fRecords;
};

RecordedTrees& Trees() {
  static RecordedTrees trees;
  return trees;
}

}  // namespace

void TvizCustomXsdDataset::CreateXsdDataSet(const std::string& aElementName) {
  Clear();
  fEndParsing = false;
  fInnerStep = 0;
  try {
    fIgnoredXPaths.SetSorted(true);
    fElementName = aElementName;
    if (fXsdFile.empty()) RaiseRoot(fFamily, "Arquivo XSD não configurado.");
    const std::string xsd = ExpandPath(fXsdFile);
    if (!FileExists(xsd)) RaiseFileNotFound(fFamily, "Arquivo de Schema XML não encontrado");
    // Everything the walk's choices depend on besides the schema files and the tree it makes
    // (the mapping and the field options act in the steps, which are repeated).
    std::string key = std::to_string(static_cast<int>(fFamily)) + '\n' + xsd + '\n' + aElementName + '\n' +
                      (fStartNode.empty() ? aElementName : fStartNode) + '\n';
    for (std::size_t i = 0; i < fIgnoredXPaths.Count(); ++i) key += fIgnoredXPaths[i] + '\n';
    // The generation log is written by the walk itself.
    if (!DebugMode)
      if (Record record = Trees().Find(key); record && RepeatRecordedTree(*record)) {
        fDataSetsGerados = true;
        return;
      }
    auto record = DebugMode ? nullptr : std::make_shared<TreeRecord>();
    fRecord = record.get();
    BuildTree(aElementName);
    fRecord = nullptr;
    if (record) {
      for (int i = 0; i < fXmlSchemas.Count(); ++i) {
        record->schemas.push_back(fXmlSchemas.Shared(i));
        if (fXmlSchemas.GetItems(i) == fCurrentXmlSchema) record->currentSchema = i;
      }
      record->usedNamespaces.Assign(fUsedNamespaces);
      record->nsPrefixes.Assign(fNsPrefixes);
      record->xpathsNamespaces.Assign(fXpathsNamespaces);
      record->namespaceOfXPath = fNamespaceOfXPath;
      record->current = record->PositionOf(fCurrentDataset);
      record->owner = record->PositionOf(fOwnerDataset);
      record->endParsing = fEndParsing;
      record->startNode = fStartNode;
      record->xpathStartNode = fXpathStartNode;
      record->positions.clear();
      Trees().Keep(key, std::move(record));
    }
  } catch (...) {
    fRecord = nullptr;
    Clear();
    throw;
  }
  fDataSetsGerados = true;
}

bool TvizCustomXsdDataset::RepeatRecordedTree(const TreeRecord& aRecord) {
  if (aRecord.schemas.empty()) return false;
  for (const auto& s : aRecord.schemas) fXmlSchemas.AddShared(s);
  if (fFamily == TvizXsdFamily::MDFe && fFieldNamesSection.empty()) fFieldNamesSection = fElementName;
  fXpathStartNode.clear();
  fDsPrincipal = nullptr;
  fCurrentNsPrefix.clear();
  auto at = [this](int i) { return i < 0 || i >= fDataSetList.Count() ? nullptr : fDataSetList.GetItems(i); };
  using Kind = TreeRecord::Step::Kind;
  for (const TreeRecord::Step& s : aRecord.steps) {
    switch (s.kind) {
      case Kind::Field: CreateField(at(s.dataSet), s.a, s.size, s.flag, s.b, s.c); break;
      case Kind::DataSet:
        fOwnerDataset = at(s.dataSet);
        CreateNewDataSet(s.a, s.b, s.flag, s.c);
        break;
      case Kind::Finish: FinishDataSet(at(s.dataSet)); break;
      case Kind::Associative: CreateAssociativeDataSet(s.a, s.b, s.c, s.d); break;
      case Kind::AssociationName:
        if (TvizXsdClientDataSet* ds = at(s.dataSet)) ds->SetAssociationName(s.a);
        break;
      case Kind::Principal:
        fDsPrincipal = fDataSetList.GetItems(0);
        if (fFamily == TvizXsdFamily::MDFe) fDsPrincipal->SetAbstrato(s.flag);
        fOwnerDataset = fDsPrincipal;
        fXpathStartNode = s.a;
        break;
    }
  }
  fUsedNamespaces.Assign(aRecord.usedNamespaces);
  fNsPrefixes.Assign(aRecord.nsPrefixes);
  fXpathsNamespaces.Assign(aRecord.xpathsNamespaces);
  fNamespaceOfXPath = aRecord.namespaceOfXPath;
  fCurrentXmlSchema = aRecord.currentSchema >= 0 ? fXmlSchemas.GetItems(aRecord.currentSchema) : nullptr;
  fCurrentDataset = at(aRecord.current);
  fOwnerDataset = at(aRecord.owner);
  fEndParsing = aRecord.endParsing;
  fStartNode = aRecord.startNode;
  return true;
}

}  // namespace vizXsd
