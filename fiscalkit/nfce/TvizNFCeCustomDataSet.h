#pragma once
// The NFC-e document dataset: the groups of one consumer invoice (model 65) at a time, the typing
// verbs (start/save a document or an item, a duplicate or any repeated part, cancel), the batch of
// written documents, and the XML writers, one virtual operation per element of the layout.
//
// One class serves every schema package (pl_006n .. pl_009o): what a package changed is a table
// row or a switch on the package in force (see NFCePackages.h for the class of each package).
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/nfce/TvizXMLDataSetNFCe.h"

namespace vizNFCeModel {

using TVersaoEsquema = vizNFCeUtils::TVersaoEsquema;

// A field named by a writer, written from package From up to package Ate.
struct TCampoPacote {
  const char* Nome;
  TVersaoEsquema From = vizNFCeUtils::pl_006n;
  TVersaoEsquema Ate = vizNFCeUtils::pl_009o;
};

class TvizNFCeCustomDataSet : public TvizXMLDataSetNFCe {
 public:
  ~TvizNFCeCustomDataSet() override;

  // The schema package whose layout the writers follow.
  TVersaoEsquema Versao() const { return versao_; }

  // Starts a document: empties every group (what was typed is dropped) and appends one record to
  // every document-level group.
  void Incluir() override;
  // Starts an item; raises EvizNFCeDataSetsException "Item não salvo" while one is open.
  void IncluirItem();
  // Posts the item's groups (the record checks run on each).
  void SalvarItem();
  // Opens / posts a duplicate record (group DUP).
  void IncluirCobranca() { IncluirPart("DUP"); }
  void SalvarCobranca() { SalvarPart("DUP"); }
  // Posts the document's groups, writes its infNFe (and infNFeSupl) and appends it to LoteNFCe.
  // A failure of the document sets' family (group B without a record, a field the writers name
  // missing from the dictionary) ends it without error: nothing enters the batch, State stays
  // dsInsert and FalhaAoSalvar tells why. Any other failure (a required or enumerated value, a
  // missing group, the access key) is raised to the caller the same way. Either way the typed data
  // stay in the groups (posted groups back in edit), to be corrected and saved again, or cancelled.
  void Salvar();
  // The message of the failure the last Salvar ended on without raising it ("" after a save, an
  // Incluir or a Cancelar).
  const std::string& FalhaAoSalvar() const { return falhaAoSalvar_; }
  // Drops the document being typed.
  void Cancelar();

  // The documents saved, in saving order: each the infNFe text, followed by infNFeSupl from pl_008g on.
  std::vector<std::string> LoteNFCe;
  // Document and item states (dsInactive until the first verb).
  TDataSetState State() const { return state_; }
  TDataSetState StateItem() const { return stateItem_; }
  // The document-level and item-level groups, in their order.
  const std::vector<TXmlDataSetNFCe*>& PartsNFCe() const { return partsNFCe_; }
  const std::vector<TXmlDataSetNFCe*>& PartsNFCeItem() const { return partsNFCeItem_; }
  // The groups bound after the dictionary load (A .. Z; ICMSUFDest from pl_008h on).
  TXmlDataSetNFCe* Grupo(char aLetra) const { return letras_[static_cast<unsigned char>(aLetra - 'A') % 26]; }
  TXmlDataSetNFCe* ICMSUFDest() const { return icmsUFDest_; }

  // The whole text of the current document.
  virtual std::string ConverterAuto();

  // Element writers: empty text leaves the element out.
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
  virtual std::string ConvPartL();
  virtual std::string ConvPartL1();
  virtual std::string ConvPartN();
  virtual std::string ConvPartO();
  virtual std::string ConvPartP();
  virtual std::string ConvPartQ();
  virtual std::string ConvPartR();
  virtual std::string ConvPartS();
  virtual std::string ConvPartT();
  virtual std::string ConvPartU();
  virtual std::string ConvPartV();
  virtual std::string ConvPartI();
  virtual std::string ConvPartW();
  virtual std::string ConvPartX();
  virtual std::string ConvPartY();
  virtual std::string ConvPartZ();
  virtual std::string ConvPartRef();
  virtual std::string ConvPartICMSComb(TXmlDataSetNFCe* aComb);
  virtual std::string ConvExporta();
  virtual std::string ConvPartDetExport();
  virtual std::string ConvPartExportInd();
  virtual std::string ConvPartAutXML();
  virtual std::string ConvPartPag();
  virtual std::string ConvPartM();
  virtual std::string ConvPartYA();
  virtual std::string ConvPartZX();
  virtual std::string ConvPartICMSUFDest();
  virtual std::string ConvPartI80();
  virtual std::string ConvPartK();
  virtual std::string ConvPartYA01();
  virtual std::string ConvPartYB();
  virtual std::string ConvPartZD();
  virtual std::string ConvPartLA18();
  virtual std::string ConvPartI05G();

  std::string ConvPartDI();
  std::string ConvPartCompra();
  std::string ConvPartProcRef();
  std::string ConvPartObsCont();
  std::string ConvPartObsFisco();
  std::string ConvPartCana();

 protected:
  explicit TvizNFCeCustomDataSet(TVersaoEsquema aVersao);

  void LoadDataSets() override;
  virtual void MapeaDataSetsParaPropriedades();
  virtual void AddDataSetsListaNFE();
  virtual void AddDataSetsListaItemNFCe();
  // Group B; raises EvizNFCeDataSetsException "Parte B - Identificação da Nota Fiscal eletrônica não foi
  // preenchida." when it has no record (the key is not composed from an empty identification).
  TXmlDataSetNFCe* GrupoIdentificacao() const;
  // Raises EvizNFCeDataSetConfigException "Arquivo Estrutura do XML não configurado." without a dictionary.
  void VerificarDicionario() const;

  // True when the package in force is aVersao or a later one.
  bool Desde(TVersaoEsquema aVersao) const { return versao_ >= aVersao; }
  // The fields of the list that the package in force writes, from the group's current record.
  std::string Campos(TXmlDataSetNFCe* aGroup, const TCampoPacote* aFirst, const TCampoPacote* aLast) const;
  // The same text appended to aOut.
  void CamposEm(std::string& aOut, TXmlDataSetNFCe* aGroup, const TCampoPacote* aFirst, const TCampoPacote* aLast) const;
  void CamposEm(std::string& aOut, TXmlDataSetNFCe* aGroup, std::initializer_list<TCampoPacote> aCampos) const {
    CamposEm(aOut, aGroup, aCampos.begin(), aCampos.end());
  }
  std::string Campos(TXmlDataSetNFCe* aGroup, std::initializer_list<TCampoPacote> aCampos) const {
    return Campos(aGroup, aCampos.begin(), aCampos.end());
  }
  std::string Campos(const char* aGroup, std::initializer_list<TCampoPacote> aCampos) const {
    return Campos(GroupAt(aGroup), aCampos);
  }
  // The text of a field that selects what is written; raises "Campo %s não encontrado" when the
  // group lacks it.
  const std::string& Seletor(TXmlDataSetNFCe* aGroup, const char* aNome) const {
    return CampoDoGrupo(aGroup, aNome)->AsString();
  }
  TvizNFCeXMLField* CampoDoGrupo(TXmlDataSetNFCe* aGroup, const char* aNome) const;
  // The group's current record written whole, inside aTag (none when empty).
  std::string GrupoXml(const char* aGroup, const char* aTag);
  // Every record of the group written whole, with that XML tag.
  std::string CadaRegistro(const char* aGroup, const char* aTag);
  // Every record of the group: the fields listed, each non-empty record inside aTag.
  std::string CadaRegistroCampos(const char* aGroup, const char* aTag, std::initializer_list<TCampoPacote> aCampos);
  // Fields looked up across the groups (Campo), in the order given.
  std::string CamposPorNome(std::initializer_list<const char*> aNomes) const;

  TVersaoEsquema versao_;
  std::vector<TXmlDataSetNFCe*> partsNFCe_, partsNFCeItem_;
  TXmlDataSetNFCe* letras_[26] = {};
  TXmlDataSetNFCe* icmsUFDest_ = nullptr;
  TDataSetState state_ = TDataSetState::dsInactive;
  TDataSetState stateItem_ = TDataSetState::dsInactive;
  std::string falhaAoSalvar_;
};

// "<tag>inner</tag>", or nothing for an empty inner text.
std::string Envolver(const char* aTag, const std::string& aInner);

}  // namespace vizNFCeModel
