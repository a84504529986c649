#pragma once
// The owner of an NFC-e document's groups: builds them from the dictionary file ("NFCeDataSets.xml"),
// numbers their records, ties each detail record to the master record current when it was
// appended, checks required and enumerated values when a record is posted, and writes fields,
// groups and small "@g(field)" templates as XML text.
//
// The tables, fields and compiled dictionary are the NF-e model's (NFeDictionary.h,
// TXmlDataSetNFe.h); what differs here is the exception family (NFC-e, logged to
// "nfceDataSets_exception.log"), the messages, and the values: they are held as plain text and
// escaped once, when written.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fiscalkit/nfe_model/NFeDictionary.h"
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"
#include "fiscalkit/nfe_model/TXmlFieldNFe.h"

namespace vizNFCeModel {

using TDataSetState = vizNFeModel::TDataSetState;
// One group of the document (a dictionary group): records of text fields, states, master link.
using TXmlDataSetNFCe = vizNFeModel::TXmlDataSetNFe;
// A field of a group, with its dictionary attributes (size, required, tpnode, enum, dica, rec ...).
using TXmlFieldNFCe = vizNFeModel::TXmlFieldNFe;
using TvizNFCeXMLField = vizNFeModel::TvizNFeXMLField;

class TvizXMLDataSetNFCe {
 public:
  TvizXMLDataSetNFCe();
  virtual ~TvizXMLDataSetNFCe();
  TvizXMLDataSetNFCe(const TvizXMLDataSetNFCe&) = delete;
  TvizXMLDataSetNFCe& operator=(const TvizXMLDataSetNFCe&) = delete;

  // The dictionary file. A non-empty name frees every group and builds them from the file
  // (EvizDataSetFileNotFoundException "Arquivo:  %s não encontrado.", EvizDataSetLoadTemplateException
  // "Erro no arquivo %s ." for a file that is not XML or a group without its link part); an empty
  // name is only stored.
  const std::string& XMLDicionario() const { return dicionario_; }
  void SetXMLDicionario(const std::string& aPath);
  // The error-log folder, made absolute; an empty one means "LogErro" under the host's folder.
  const std::string& DiretorioLogErro() const { return logDir_; }
  virtual void SetDiretorioLogErro(const std::string& aDir);
  // The groups in dictionary order.
  const std::vector<std::unique_ptr<TXmlDataSetNFCe>>& ListDataSets() const { return groups_; }
  // The group of that name (upper-cased); raises EvizDataSetException "Parte %s não encontrada.".
  TXmlDataSetNFCe* FindDataSet(std::string_view aName) const;
  // The first field of that name (any letter case) in group order; raises
  // EvizDataSetFieldNotFoundException "Campo %s não encontrado".
  TvizNFCeXMLField* Campo(std::string_view aNome) const;
  // Opens a new record in the group: a pending record is posted when it holds data, dropped otherwise.
  void IncluirPart(const std::string& aPartXml);
  // Posts the group's pending record.
  void SalvarPart(const std::string& aPartXml);
  // Starts a document; the document model says how.
  virtual void Incluir() {}

  // Links (true) or unlinks every detail group to its master.
  void SetActiveMasterSource(bool aActive);
  bool ActiveMasterSource() const { return activeMaster_; }
  // Empties every group for the next document; the record numbers keep growing.
  void LimparDataSets();
  // True when a field of the group's current record other than handle and the master field is
  // visible and not empty.
  bool PossuiDados(TXmlDataSetNFCe* aGroup) const;
  // The group's record counter, raised by one first when aIncrementar (the first record gets 1).
  int ProximoHandle(TXmlDataSetNFCe* aGroup, bool aIncrementar);

  // One field as XML: "<tag>value</tag>" for an element, tag="value" for an attribute, the value
  // escaped; empty for none, "NULL", a hidden field, or an empty value without tagvazia.
  std::string FieldToXml(const TXmlFieldNFCe* aField) const;
  void AppendFieldXml(std::string& aOut, const TXmlFieldNFCe* aField) const;
  // The group's current record, wrapped in its TagXML when set; empty without visible data.
  std::string DataSetToXml(TXmlDataSetNFCe* aGroup) const;
  // The named field of the group (nothing when the group has none).
  std::string CampoToXml(TXmlDataSetNFCe* aGroup, std::string_view aNome) const;
  // The named fields of the group, in the order given.
  std::string CamposToXml(TXmlDataSetNFCe* aGroup, std::initializer_list<std::string_view> aNomes) const;
  // A template with markers "@g(field)" and "@g(*)" (g: one group letter) expanded; "(", ")" and
  // "@" are never copied.
  std::string ExpandirModelo(std::string_view aModelo) const;

 protected:
  // Builds the groups from the dictionary.
  virtual void CarregarDicionario();
  // Before a record is posted: required fields filled, values within their enumeration.
  virtual void ValidarRegistro(TXmlDataSetNFCe& aGroup);
  // Before a record is begun: an empty pending record is dropped.
  virtual void AntesIncluirRegistro(TXmlDataSetNFCe& aGroup);
  // After a record is begun: its handle and its master's key.
  virtual void AposIncluirRegistro(TXmlDataSetNFCe& aGroup);
  // Raises EvizDataSetException when the field's value is outside its non-empty enumeration.
  static void ValidarConteudo(const TXmlFieldNFCe& aField);
  // The group's field of that name or none.
  static TvizNFCeXMLField* FindField(TXmlDataSetNFCe* aGroup, std::string_view aNome);

  std::vector<std::unique_ptr<TXmlDataSetNFCe>> groups_;
  std::shared_ptr<const vizNFeModel::TNFeDictionary> dict_;
  std::unordered_map<std::string, int> handles_;
  std::string dicionario_;
  std::string logDir_;
  bool activeMaster_ = false;
};

}  // namespace vizNFCeModel
