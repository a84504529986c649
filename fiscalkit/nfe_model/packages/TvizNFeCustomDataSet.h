#pragma once
// The NF-e document dataset: the groups of one NF-e at a time, the document verbs (start/save a
// document or an item, cancel), the batch of written infNFe texts, and the XML writer as one
// virtual operation per layout element, as layout 1.10 writes it. The package writer
// (NFeSchemaPackages.h) derives from it and writes what each later package changed.
#include <string>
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

  // The whole infNFe element of the current document.
  virtual std::string ConverterAuto();

  // Element writers (empty text: element omitted).
  virtual std::string ConvPartA();
  virtual std::string ConvPartB();
  virtual std::string ConvPartC();
  virtual std::string ConvPartE();
  virtual std::string ConvPartD();
  virtual std::string ConvPartF();
  virtual std::string ConvPartG();
  virtual std::string ConvPartItens();
  virtual std::string ConvPartJ();
  virtual std::string ConvPartMed();
  virtual std::string ConvPartArma();
  virtual std::string ConvPartL1();
  virtual std::string ConvPartL2();
  virtual std::string ConvPartN();
  virtual std::string ConvPartO();
  virtual std::string ConvPartP();
  virtual std::string ConvPartQ();
  virtual std::string ConvPartR();
  virtual std::string ConvPartS();
  virtual std::string ConvPartT();
  virtual std::string ConvPartU();
  virtual std::string ConvPartV();
  virtual std::string ConvPartObsItem();
  virtual std::string ConvPartI();
  virtual std::string ConvPartW();
  virtual std::string ConvPartX();
  virtual std::string ConvPartY();
  virtual std::string ConvPartZ();
  virtual std::string ConvPartRef();
  virtual std::string ConvPartICMSComb(TXmlDataSetNFe* aComb);
  virtual std::string ConvPartDI();
  virtual std::string ConvPartAdi();
  virtual std::string ConvPartCompra();
  virtual std::string ConvExporta();
  virtual std::string ConvPartProcRef();
  virtual std::string ConvPartObsCont();
  virtual std::string ConvPartObsFisco();
  virtual std::string ConvPartAutXML();
  virtual std::string ConvPartDetExport();
  // Slots the later layouts add (empty in the layouts before them).
  virtual std::string ConvPartUB() { return {}; }
  virtual std::string convPartNA() { return {}; }
  virtual std::string ConvPartI80() { return {}; }
  virtual std::string ConvPartK() { return {}; }
  virtual std::string ConvPartYA01() { return {}; }
  virtual std::string ConvPartYA() { return {}; }
  virtual std::string ConvPartYB() { return {}; }
  virtual std::string ConvPartZD() { return {}; }
  virtual std::string ConvPartLA18() { return {}; }
  virtual std::string ConvPartI05G() { return {}; }

 protected:
  void LoadDataSets() override;
  std::string XmlValue(const std::string& aValue) const override { return aValue; }
  virtual void AddDataSetsListaNFE();
  virtual void AddDataSetsListaItemNFe();
  // Appends the named groups to a parts list.
  void AddParts(std::vector<TXmlDataSetNFe*>& aList, std::initializer_list<const char*> aNames);

  // Shorthands of the writers.
  TXmlDataSetNFe* G(const char* aName) const { return GroupAt(aName); }
  // Field text looked up across all groups.
  const std::string& V(const char* aName) const { return CampoAt(aName)->AsString(); }
  std::string FL(const char* aGroup, std::initializer_list<const char*> aNames) const {
    return FieldListToXml(GroupAt(aGroup), aNames);
  }
  static std::string Wrap(const char* aTag, const std::string& aInner);
  // Appends <aTag>...</aTag> around what aInner appends, or nothing when it appends nothing.
  template <class F>
  static void WrapInto(std::string& aOut, const char* aTag, F&& aInner) {
    const std::size_t at = aOut.size();
    aOut += '<';
    aOut += aTag;
    aOut += '>';
    const std::size_t inner = aOut.size();
    aInner();
    if (aOut.size() == inner) {
      aOut.resize(at);
      return;
    }
    aOut += "</";
    aOut += aTag;
    aOut += '>';
  }

  static std::string WrapAlways(const char* aTag, const std::string& aInner);
  // Every record of a group as a group element with the given TagXML.
  std::string EachGroup(const char* aGroup, const char* aTag);
  // Raises the error for a tax code that no member of the tax group takes.
  void UnlistedCode(const char* aKind, const std::string& aCode, const char* aGroup) const;
  // The infNFe opening tag after composing the access key (old layout or with tpEmis).
  std::string OpenInfNFe(const std::string& aIssuer, const char* aDateField, bool aWithTpEmis, int aCnfDigits);
  // The infNFeSupl element of group ZX (QR code and key address), empty without data or group.
  std::string InfNFeSupl();
  // The whole infNFe in element order; the slots a layout lacks write nothing. autXML came with 3.10.
  std::string ComposeInfNFe(bool aWithAutXML);
  // The transp element; vagao/balsa came with 2.00.
  std::string TranspXml(bool aWithVagaoBalsa);

  // Plain writers the later packages call by name.
  std::string ConvPartM();
  std::string ConvPartNVE();
  std::string ConvPartCana();

  std::vector<TXmlDataSetNFe*> docParts_, itemParts_;
  TDataSetState state_ = TDataSetState::dsInactive;
  TDataSetState stateItem_ = TDataSetState::dsBrowse;
  std::string icmsTag_;  // the base ICMS writer keeps the member name last chosen
};

}  // namespace vizNFeModel
