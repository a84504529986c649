#pragma once
// The owner of an NF-e document's groups: builds them from the outside dictionary file, numbers
// their records, links details to masters, validates on post, and turns fields, groups and small
// "@g(field)" templates into XML text.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

namespace vizNFeModel {

struct TCompiledList;

// A field name written in a writer's code, as a template argument: a list of them is a type of its
// own, so the list is resolved once per place and thread (see TFieldSite) and its names are never
// read again.
template <std::size_t N>
struct TFieldName {
  char text[N]{};
  constexpr TFieldName(const char (&aText)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = aText[i];
  }
};

// A field list as a writer writes it, read from the dictionary once: for each visible field (an
// invisible one never writes anything) its column in the group's records and the texts around its
// value, so writing a record is copying its values between texts made beforehand.
struct TWriteColumn {
  // The room of each text: copied whole (a fixed size copies in a few moves), the bytes after the
  // text overwritten by what follows.
  static constexpr std::size_t kText = 32;
  int index = -1;
  bool writesEmpty = false;  // written also without a value
  unsigned char openSize = 0, closeSize = 0;
  char open[kText]{}, close[kText]{};  // "<tag>" and "</tag>", or `tag="` and `"` for an attribute
};
struct TWriteList {
  std::vector<TWriteColumn> columns;
  std::size_t textBytes = 0;  // the bytes of every column's texts
  bool writesEmpty = false;   // a column writes its element even without a value
  bool longTag = false;       // a tag too long for its column's room: written field by field
  // Adds the field at column aIndex (nothing for an invisible one).
  void Add(const TNFeFieldDef& aField, int aIndex);
};

// A field list of a writer (one place in the code) resolved against a group description of one
// dictionary; kept per thread (thread_local at the place, no lock) with the dictionary it was read
// against, which it keeps alive, so another dictionary or another group reads the list again.
struct TFieldSite {
  std::shared_ptr<const TNFeDictionary> dict;
  const TNFeGroupDef* def = nullptr;
  TWriteList list;
};

// A list of group names a set's code gives (TFieldName literals) resolved against one dictionary:
// the groups' positions, the same in every set built from it. Kept per thread at the place
// (thread_local, no lock) with the dictionary, which it keeps alive; another dictionary reads the
// names again.
struct TGroupSite {
  std::shared_ptr<const TNFeDictionary> dict;
  std::vector<std::size_t> groups;
};

class TvizXMLDataSetNFe : protected TXmlGroupEvents {
 public:
  TvizXMLDataSetNFe();
  virtual ~TvizXMLDataSetNFe();
  TvizXMLDataSetNFe(const TvizXMLDataSetNFe&) = delete;
  TvizXMLDataSetNFe& operator=(const TvizXMLDataSetNFe&) = delete;

  // The dictionary file; writing it frees the groups and builds them anew from the file (compiled
  // once per process while the file keeps its modification time; see NFeDictionary.h).
  const std::string& XMLDicionario() const { return dicionario_; }
  void SetXMLDicionario(const std::string& aPath);
  // The groups in dictionary order.
  const std::vector<std::unique_ptr<TXmlDataSetNFe>>& ListDataSets() const { return groups_; }
  // The group of that (upper-cased) name; raises EvizDataSetException "Parte %s não encontrada.".
  TXmlDataSetNFe* FindDataSet(std::string_view aName) const;
  // The group of that name or none.
  TXmlDataSetNFe* FindDataSetOrNull(std::string_view aName) const;
  // The named groups appended to aList in order (none: only checked), each found as FindDataSet
  // finds it and raising as it does for the first one missing: NamedGroups<"A", "B">(&list). The
  // names are looked up once per thread and dictionary (see TGroupSite).
  template <TFieldName... Names>
  void NamedGroups(std::vector<TXmlDataSetNFe*>* aList) const {
    static constexpr const char* kNames[] = {Names.text...};
    thread_local TGroupSite site;
    NamedGroups(aList, site, kNames, sizeof...(Names));
  }
  // The first field of that name across the groups; raises "Campo %s não encontrado".
  TvizNFeXMLField* Campo(std::string_view aNome) const;
  // The same for the name of a TX2 field line, read line after line: the field the line after the
  // previous line's field named the last time is tried first (a document repeats its lines item
  // after item, and the groups with their hints are kept for the thread's next document set of the
  // same dictionary), its name compared byte for byte; else, and for a name in another letter case,
  // it is looked up as Campo does. The hints are the set's own (no lock: a set is used by one
  // thread at a time).
  TvizNFeXMLField* CampoLinha(std::string_view aNome);
  // The first field declared for a pipe-record entry "GROUP=POS" (upper case), or none.
  TvizNFeXMLField* CampoRec(const std::string& aEntry) const;
  // Opens a new record in the named group (an open empty record is dropped, one with data posted).
  void IncluirPart(const std::string& aPartXml);
  // Posts the named group when it is in edit or insert state.
  void SalvarPart(const std::string& aPartXml);
  // Starts a new document: clears the groups and appends a record to every root group.
  virtual void Incluir();
  // Links (or unlinks) every detail group to its master.
  void SetActiveMasterSource(bool aActive);
  // Whether the links are on.
  bool ActiveMasterSource() const { return activeMaster_; }
  // Empties every group for the next document.
  void ClearDataSets();
  // True when the group's current record holds a visible value (other than handle and key).
  bool GroupHasData(TXmlDataSetNFe* aGroup) const;
  // The group's record counter: advanced (and answered) or only answered.
  int NextHandle(TXmlDataSetNFe* aGroup, bool aAdvance) {
    // A group of this set (the usual case): its counter at once.
    if (int* const counter = OwnCounter(aGroup)) {
      if (aAdvance) ++*counter;
      return *counter;
    }
    return StrangerHandle(aGroup, aAdvance);
  }
  // verProc_B27, filled with "Versao Aplicativo9" when empty.
  std::string GetVerProc();
  // Fills verProc_B27 as GetVerProc does, without answering it.
  void FillVerProc();

  // One field as XML (element or attribute text); empty for none, "NULL", invisible or empty values.
  std::string FieldToXml(const TXmlFieldNFe* aField) const;
  // The same text appended to aOut.
  void AppendFieldXml(std::string& aOut, const TXmlFieldNFe* aField) const;
  // The same for the field's value already read from its record.
  void AppendFieldValueXml(std::string& aOut, const TXmlFieldNFe* aField, const std::string& aValue) const;
  // The value as written by FieldToXml when it holds accented letters (the base removes the
  // accents); a value without them is written as it is.
  virtual std::string XmlValue(const std::string& aValue) const;
  // The named field of the group as XML.
  std::string FieldNameToXml(TXmlDataSetNFe* aGroup, const std::string& aName) const;
  // The named fields of the group as XML, in the given order.
  std::string FieldListToXml(TXmlDataSetNFe* aGroup, std::initializer_list<const char*> aNames) const;
  // The same text appended to aOut. The list's names are resolved once per thread and dictionary
  // (found again by the group and the names' addresses, their texts checked on every use), so a
  // record whose listed fields are all empty is passed over at once.
  void AppendFieldList(std::string& aOut, TXmlDataSetNFe* aGroup, std::initializer_list<const char*> aNames) const;
  // The same for the aCount names at aNames (an array of literals the writer keeps).
  void AppendFieldList(std::string& aOut, TXmlDataSetNFe* aGroup, const char* const* aNames, std::size_t aCount) const;
  // The same for a list written in the code: AppendFields<"CST_N12", "vBC_N15">(aOut, group).
  template <TFieldName... Names>
  void AppendFields(std::string& aOut, TXmlDataSetNFe* aGroup) const {
    static constexpr const char* kNames[] = {Names.text...};
    thread_local TFieldSite site;
    AppendFieldList(aOut, aGroup, site, kNames, sizeof...(Names));
  }
  // The group's current record, wrapped in its TagXML when that is set; empty without data.
  std::string GroupToXml(TXmlDataSetNFe* aGroup) const;
  // The same text appended to aOut.
  void AppendGroupXml(std::string& aOut, TXmlDataSetNFe* aGroup) const;
  // Expands a template such as "<emit>@c(CNPJ_C02)</emit>" or "@d(*)".
  std::string ExpandTemplate(const std::string& aTemplate) const;
  // The same for a template the writers pass again and again (a literal): it is read once per
  // dictionary into its texts and the groups and fields it names, and then only filled in. The
  // compiled templates are kept per thread (no lock) with the dictionary they were read against, so
  // another or a changed dictionary reads them again; a template is found by its address and its text.
  std::string ExpandTemplate(const char* aTemplate) const;
  // The same text appended to aOut.
  void AppendTemplate(std::string& aOut, const char* aTemplate) const;
  // The group of that name for a name the writers pass again and again (a literal), found by the
  // text's address and checked against the name on every use; raises as FindDataSet. The places
  // found are kept per thread and dictionary (no lock), as the group's and field's positions, so the
  // thread's next set of the same dictionary finds them at once.
  TXmlDataSetNFe* GroupAt(const char* aName) const;
  // The same for a field looked up across the groups; raises as Campo.
  TvizNFeXMLField* CampoAt(const char* aNome) const;

  std::string DiretorioLogErro;
  vizNFeUtils::TVersaoManual VersaoManual = vizNFeUtils::vm60;
  bool UsarDatasetExportacao = false;

 protected:
  // Builds the groups from the dictionary; the document dataset extends it.
  virtual void LoadDataSets();
  // The groups' events (each group calls them directly; see TXmlDataSetNFe::SetEvents).
  void DataSetBeforePost(TXmlDataSetNFe& aGroup) override;
  void DataSetBeforeInsert(TXmlDataSetNFe& aGroup) override;
  void DataSetAfterInsert(TXmlDataSetNFe& aGroup) override;
  bool BareInsert(TXmlDataSetNFe& aGroup, TBareRecord& aRecord) override;

  std::vector<std::unique_ptr<TXmlDataSetNFe>> groups_;
  // The change counter the groups share (see TXmlDataSetNFe::ShareChanges); it outlives their use,
  // since a closing set resets its groups before its members go.
  std::uint64_t changes_ = 0;
  // The dictionary the groups were built from (shared by the process, immutable).
  std::shared_ptr<const TNFeDictionary> dict_;
  // Group B and its verProc_B27, found on the first post.
  TXmlDataSetNFe* verProcGroup_ = nullptr;
  TvizNFeXMLField* verProcField_ = nullptr;
  std::unordered_map<std::string, int> handles_;
  // NextHandle for a group of another set.
  int StrangerHandle(TXmlDataSetNFe* aGroup, bool aAdvance);
  // The checks of DataSetBeforePost on the group's fields that have any (see TNFeGroupDef::CheckedFields).
  void CheckFields(TXmlDataSetNFe& aGroup);
  // The group's position in groups_ (its dictionary order), or groups_.size() for a stranger.
  std::size_t GroupPosition(const TXmlDataSetNFe* aGroup) const {
    if (!dict_ || !aGroup) return groups_.size();
    const auto at = reinterpret_cast<std::uintptr_t>(&aGroup->Def());
    const auto first = reinterpret_cast<std::uintptr_t>(dict_->Groups().data());
    if (at < first) return groups_.size();
    const std::size_t pos = (at - first) / sizeof(TNFeGroupDef);
    return pos < groups_.size() && groups_[pos].get() == aGroup ? pos : groups_.size();
  }
  // The counter of a group of this set, or none (a group of another set).
  int* OwnCounter(const TXmlDataSetNFe* aGroup) {
    if (GroupPosition(aGroup) >= groups_.size() || counters_.size() != groups_.size()) return nullptr;
    return &counters_[static_cast<std::size_t>(aGroup->Def().CounterGroup)];
  }
  // The record counters of the dictionary's groups, by the first group of each name (handles_
  // counts the groups that are not the dictionary's).
  std::vector<int> counters_;
  // The field of the last line CampoLinha resolved, or none.
  TvizNFeXMLField* lastLine_ = nullptr;
  // The group of a part verb's name: FindDataSet, the last few found tried first (by exact name).
  TXmlDataSetNFe* PartGroup(std::string_view aName);
  TXmlDataSetNFe* lastParts_[4] = {};
  std::size_t nextPart_ = 0;
  // The group a group names as its master; raises as FindDataSet when there is none of that name.
  TXmlDataSetNFe* MasterOf(const TXmlDataSetNFe& aGroup) const;
  // True when the groups are the dictionary's, each at its place naming its dictionary master, and
  // the dictionary's links are sound (see TNFeDictionary::LinksSound).
  bool DictionaryLinks() const;
  // NamedGroups for the aCount names at aNames, resolved into aSite.
  void NamedGroups(std::vector<TXmlDataSetNFe*>* aList, TGroupSite& aSite, const char* const* aNames,
                   std::size_t aCount) const;
  // The field list of a writer resolved against the group (kept per thread and dictionary; see
  // AppendFieldList), or none when the group is not this dictionary's or lacks one of the names.
  using TNames = std::span<const char* const>;
  const TCompiledList* CompiledList(const TXmlDataSetNFe* aGroup, TNames aNames) const;
  // A field list of a place in the code (the same names, literals, whenever aSite is passed),
  // resolved into aSite on first use (see TFieldSite).
  void AppendFieldList(std::string& aOut, TXmlDataSetNFe* aGroup, TFieldSite& aSite, const char* const* aNames,
                       std::size_t aCount) const;
  // The visible fields of the group, in order, as the writers write them (read once per thread and
  // dictionary, kept by the thread without a lock; valid until the thread reads lists against another
  // dictionary), or none for a group that is not this set's.
  const TWriteList* GroupColumns(const TXmlDataSetNFe* aGroup) const;
  // True when aSite holds its list read against the group (AppendFieldList then needs no names).
  bool SiteReady(const TFieldSite& aSite, const TXmlDataSetNFe* aGroup) const {
    return dict_ && aSite.dict == dict_ && aSite.def == &aGroup->Def();
  }
  // The fields of the list in the group's current record, a record without one passed over at
  // once unless a field writes an empty element.
  void AppendColumns(std::string& aOut, TXmlDataSetNFe* aGroup, const TWriteList& aList) const;
  // One reference of a template, expanded against this document's groups.
  void ExpandReference(std::string& aOut, const std::string& aRef) const;
  std::string dicionario_;
  bool activeMaster_ = false;
  // The NFC-e model shares this engine: its family raises the NFC-e exceptions and texts, writes
  // values escaped (they are held as plain text) with their accents, and writes nothing for a field
  // a template names that the group lacks.
  TDictionaryFamily family_ = TDictionaryFamily::NFe;
  // Set by a set whose XmlValue answers every value as it stands (and cannot be overridden again):
  // the writers then do not look for accented letters in the values.
  bool valuesAsTheyStand_ = false;
};

}  // namespace vizNFeModel
