#pragma once
// The NF-e document dataset: the groups of one NF-e at a time, the document verbs (start/save a
// document or an item, cancel), the batch of written infNFe texts, and the XML writer as one
// virtual operation per layout element, as layout 1.10 writes it. The package writer
// (NFeSchemaPackages.h) derives from it and writes what each later package changed.
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/nfe_model/TvizXMLDataSetNFe.h"

namespace vizNFeModel {

class TvizNFeCustomDataSet : public TvizXMLDataSetNFe {
 public:
  TvizNFeCustomDataSet();
  ~TvizNFeCustomDataSet() override;

  // Starts a document: clears the groups and appends one record to every document part.
  void Incluir() override;
  // Starts an item (saving an open one first).
  void IncluirItem();
  // Posts the item's groups.
  void SalvarItem();
  // Saves the document: posts its groups, writes its infNFe and adds it to LoteNFe (once).
  void Salvar();
  // Drops the open document.
  void Cancelar();
  // Opens a duplicate record (group DUP).
  void IncluirCobranca() { IncluirPart("DUP"); }
  // Posts the duplicate record.
  void SalvarCobranca() { SalvarPart("DUP"); }

  // The infNFe texts of the saved documents, in saving order.
  std::vector<std::string> LoteNFe;
  // The access key (44 characters) of a document read back from XML: it is written instead of a
  // rebuilt one, and its fields must agree with it. Empty: the key is built from the fields.
  std::string ChaveDoDocumento;
  // Document state: inactive, insert while open, browse after save or cancel.
  TDataSetState State() const { return state_; }
  // Item state: insert while an item is open, browse after it was saved.
  TDataSetState StateItem() const { return stateItem_; }
  // The groups that receive one record per document / per item.
  const std::vector<TXmlDataSetNFe*>& DocumentParts() const { return docParts_; }
  const std::vector<TXmlDataSetNFe*>& ItemParts() const { return itemParts_; }

  // The whole infNFe element of the current document, appended to aOut.
  virtual void ConverterAuto(std::string& aOut);

  // Element writers: each appends its element to aOut (nothing: element omitted). They all write
  // into the one text of the document, so no element is built apart and copied again.
  virtual void ConvPartA(std::string& aOut);
  virtual void ConvPartB(std::string& aOut);
  virtual void ConvPartC(std::string& aOut);
  virtual void ConvPartE(std::string& aOut);
  virtual void ConvPartD(std::string& aOut);
  virtual void ConvPartF(std::string& aOut);
  virtual void ConvPartG(std::string& aOut);
  virtual void ConvPartItens(std::string& aOut);
  virtual void ConvPartJ(std::string& aOut);
  virtual void ConvPartMed(std::string& aOut);
  virtual void ConvPartArma(std::string& aOut);
  virtual void ConvPartL1(std::string& aOut);
  virtual void ConvPartL2(std::string& aOut);
  virtual void ConvPartN(std::string& aOut);
  virtual void ConvPartO(std::string& aOut);
  virtual void ConvPartP(std::string& aOut);
  virtual void ConvPartQ(std::string& aOut);
  virtual void ConvPartR(std::string& aOut);
  virtual void ConvPartS(std::string& aOut);
  virtual void ConvPartT(std::string& aOut);
  virtual void ConvPartU(std::string& aOut);
  virtual void ConvPartV(std::string& aOut);
  virtual void ConvPartObsItem(std::string& aOut);
  virtual void ConvPartI(std::string& aOut);
  virtual void ConvPartW(std::string& aOut);
  virtual void ConvPartX(std::string& aOut);
  virtual void ConvPartY(std::string& aOut);
  virtual void ConvPartZ(std::string& aOut);
  virtual void ConvPartRef(std::string& aOut);
  virtual void ConvPartICMSComb(std::string& aOut, TXmlDataSetNFe* aComb);
  virtual void ConvPartDI(std::string& aOut);
  virtual void ConvPartAdi(std::string& aOut);
  virtual void ConvPartCompra(std::string& aOut);
  virtual void ConvExporta(std::string& aOut);
  virtual void ConvPartProcRef(std::string& aOut);
  virtual void ConvPartObsCont(std::string& aOut);
  virtual void ConvPartObsFisco(std::string& aOut);
  virtual void ConvPartAutXML(std::string& aOut);
  virtual void ConvPartDetExport(std::string& aOut);
  // Slots the later layouts add (nothing in the layouts before them).
  virtual void ConvPartUB(std::string&) {}
  virtual void convPartNA(std::string&) {}
  virtual void ConvPartI80(std::string&) {}
  virtual void ConvPartK(std::string&) {}
  virtual void ConvPartYA01(std::string&) {}
  virtual void ConvPartYA(std::string&) {}
  virtual void ConvPartYB(std::string&) {}
  virtual void ConvPartZD(std::string&) {}
  virtual void ConvPartLA18(std::string&) {}
  virtual void ConvPartI05G(std::string&) {}

 protected:
  void LoadDataSets() override;
  // Values are written as they stand (see valuesAsTheyStand_).
  std::string XmlValue(const std::string& aValue) const final { return aValue; }
  virtual void AddDataSetsListaNFE();
  virtual void AddDataSetsListaItemNFe();
  // Appends the named groups to a parts list (raising for a missing one as FindDataSet does):
  // AddParts<"A", "B">(docParts_).
  template <TFieldName... Names>
  void AddParts(std::vector<TXmlDataSetNFe*>& aList) const {
    NamedGroups<Names...>(&aList);
  }

  // Shorthands of the writers.
  TXmlDataSetNFe* G(const char* aName) const { return GroupAt(aName); }
  // Field text looked up across all groups.
  const std::string& V(const char* aName) const { return CampoAt(aName)->AsString(); }
  // The named fields of the group appended to aOut.
  void FL(std::string& aOut, const char* aGroup, std::initializer_list<const char*> aNames) const {
    AppendFieldList(aOut, GroupAt(aGroup), aNames);
  }
  // The same for a list written here: FL<"cUF_B02", "cNF_B03">(aOut, "B").
  template <TFieldName... Names>
  void FL(std::string& aOut, const char* aGroup) const {
    AppendFields<Names...>(aOut, GroupAt(aGroup));
  }
  // The named field of the group appended to aOut (raises when the group lacks it).
  void FN(std::string& aOut, TXmlDataSetNFe* aGroup, const char* aName) const {
    AppendFieldXml(aOut, aGroup->FieldByNameAt(aName));
  }
  // Appends <aTag>...</aTag> around what aInner appends, or nothing when it appends nothing.
  template <class F>
  static void WrapInto(std::string& aOut, std::string_view aTag, F&& aInner) {
    const std::size_t at = aOut.size();
    OpenTag(aOut, aTag);
    const std::size_t inner = aOut.size();
    aInner();
    if (aOut.size() == inner) {
      aOut.resize(at);
      return;
    }
    CloseTag(aOut, aTag);
  }
  // The same, written also around nothing.
  template <class F>
  static void WrapAlways(std::string& aOut, std::string_view aTag, F&& aInner) {
    OpenTag(aOut, aTag);
    aInner();
    CloseTag(aOut, aTag);
  }
  // <aTag> and </aTag>, each written in one piece.
  static void OpenTag(std::string& aOut, std::string_view aTag) {
    const std::size_t at = aOut.size(), n = aTag.size();
    aOut.resize(at + n + 2);
    char* p = aOut.data() + at;
    p[0] = '<';
    std::memcpy(p + 1, aTag.data(), n);
    p[n + 1] = '>';
  }
  static void CloseTag(std::string& aOut, std::string_view aTag) {
    const std::size_t at = aOut.size(), n = aTag.size();
    aOut.resize(at + n + 3);
    char* p = aOut.data() + at;
    p[0] = '<';
    p[1] = '/';
    std::memcpy(p + 2, aTag.data(), n);
    p[n + 2] = '>';
  }
  // <aTag> around the group's current record and what aAfter appends, or nothing when the record
  // writes nothing (aAfter is then not called).
  template <class F>
  void GroupThen(std::string& aOut, std::string_view aTag, TXmlDataSetNFe* aGroup, F&& aAfter) const {
    const std::size_t at = aOut.size();
    OpenTag(aOut, aTag);
    const std::size_t inner = aOut.size();
    AppendGroupXml(aOut, aGroup);
    if (aOut.size() == inner) {
      aOut.resize(at);
      return;
    }
    aAfter();
    CloseTag(aOut, aTag);
  }
  // The dest element, always with its address (aWithEmail: the e-mail came with 2.00).
  void Recipient(std::string& aOut, bool aWithEmail);
  // The ISSQNtot and retTrib elements of the totals (aIssqn310: with the 3.10 service fields).
  void ServiceAndRetainedTotals(std::string& aOut, bool aIssqn310);
  // True when the group holds nothing a writer could write: no record being typed, no visible
  // field that writes an empty element, and no visible value in any of its records. Worked out once
  // per document (the writers change no group they ask about), so a part whose groups are blank is
  // passed over before its records are walked.
  bool Blank(TXmlDataSetNFe* aGroup);
  // The group's current record as a group element with the given TagXML (none: bare fields).
  void GroupAs(std::string& aOut, const char* aGroup, const char* aTag);
  // Every record of a group as a group element with the given TagXML.
  void EachGroup(std::string& aOut, const char* aGroup, const char* aTag);
  // Raises the error for a tax code that no member of the tax group takes.
  void UnlistedCode(const char* aKind, const std::string& aCode, const char* aGroup) const;
  // The infNFe opening tag after composing the access key (old layout or with tpEmis).
  void OpenInfNFe(std::string& aOut, const std::string& aIssuer, const char* aDateField, bool aWithTpEmis,
                  int aCnfDigits);
  // The infNFeSupl element of group ZX (QR code and key address); nothing without data or group.
  void InfNFeSupl(std::string& aOut);
  // The room to reserve for an infNFe of aItems items, from the last one this thread wrote (none
  // before the first), and the record of the one just written.
  static std::size_t RoomFor(std::size_t aItems);
  static void Written(std::size_t aItems, std::size_t aLength);
  // The whole infNFe in element order; the slots a layout lacks write nothing. autXML came with 3.10.
  void ComposeInfNFe(std::string& aOut, bool aWithAutXML);
  // The transp element; vagao/balsa came with 2.00.
  void TranspXml(std::string& aOut, bool aWithVagaoBalsa);

  // Plain writers the later packages call by name.
  void ConvPartM(std::string& aOut);
  void ConvPartNVE(std::string& aOut);
  void ConvPartCana(std::string& aOut);

  std::vector<TXmlDataSetNFe*> docParts_, itemParts_;
  TDataSetState state_ = TDataSetState::dsInactive;
  TDataSetState stateItem_ = TDataSetState::dsBrowse;
  std::string icmsTag_;       // the base ICMS writer keeps the member name last chosen
  std::vector<signed char> blank_;  // Blank by group position (-1: not looked at), for one document
};

}  // namespace vizNFeModel
