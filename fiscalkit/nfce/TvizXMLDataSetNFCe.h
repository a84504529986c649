#pragma once
// The owner of an NFC-e document's groups: builds them from the dictionary file ("NFCeDataSets.xml"),
// numbers their records, ties each detail record to the master record current when it was
// appended, checks required and enumerated values when a record is posted, and writes fields,
// groups and small "@g(field)" templates as XML text.
//
// It is the NF-e model's engine (TvizXMLDataSetNFe.h: the compiled dictionary, the tables, the
// writers) in the NFC-e family: NFC-e exceptions (the dataset ones logged to
// "nfceDataSets_exception.log") and texts, values held as plain text and escaped once when written,
// and nothing written for a field that the group lacks.
#include <initializer_list>
#include <string>
#include <string_view>

#include "fiscalkit/nfe_model/TvizXMLDataSetNFe.h"

namespace vizNFCeModel {

using TDataSetState = vizNFeModel::TDataSetState;
// One group of the document (a dictionary group): records of text fields, states, master link.
using TXmlDataSetNFCe = vizNFeModel::TXmlDataSetNFe;
// A field of a group, with its dictionary attributes (size, required, tpnode, enum, dica, rec ...).
using TXmlFieldNFCe = vizNFeModel::TXmlFieldNFe;
using TvizNFCeXMLField = vizNFeModel::TvizNFeXMLField;

class TvizXMLDataSetNFCe : public vizNFeModel::TvizXMLDataSetNFe {
 public:
  TvizXMLDataSetNFCe();

  // The dictionary file. A non-empty name frees every group and builds them from the file
  // (EvizDataSetFileNotFoundException "Arquivo:  %s não encontrado.", EvizDataSetLoadTemplateException
  // "Erro no arquivo %s ." for a file that is not XML or a group without its link part); an empty
  // name is only stored.
  void SetXMLDicionario(const std::string& aPath);
  // The error-log folder (DiretorioLogErro) made absolute; an empty one means "LogErro" under the
  // host's folder.
  void SetDiretorioLogErro(const std::string& aDir);

  // FindDataSet raises EvizDataSetException "Parte %s não encontrada."; Campo raises
  // EvizDataSetFieldNotFoundException "Campo %s não encontrado" (as inherited, in this family).

  // Empties every group for the next document; the record numbers keep growing.
  void LimparDataSets() { ClearDataSets(); }
  // True when a field of the group's current record other than handle and the master field is
  // visible and not empty.
  bool PossuiDados(TXmlDataSetNFCe* aGroup) const { return GroupHasData(aGroup); }
  // The group's record counter, raised by one first when aIncrementar (the first record gets 1).
  int ProximoHandle(TXmlDataSetNFCe* aGroup, bool aIncrementar) { return NextHandle(aGroup, aIncrementar); }
  // The group's current record, wrapped in its TagXML when set; empty without visible data.
  std::string DataSetToXml(TXmlDataSetNFCe* aGroup) const { return GroupToXml(aGroup); }
  // The named field of the group (nothing when the group has none).
  std::string CampoToXml(TXmlDataSetNFCe* aGroup, std::string_view aNome) const;
  // The same for a name the writers pass again and again (a literal): found by its address.
  std::string CampoToXml(TXmlDataSetNFCe* aGroup, const char* aNome) const;
  // The named fields of the group, in the order given (those it lacks write nothing); the group's
  // current record is read once for all of them and each literal name found by its address.
  std::string CamposToXml(TXmlDataSetNFCe* aGroup, std::initializer_list<const char*> aNomes) const;
  // A template with markers "@g(field)" and "@g(*)" (g: one group letter) expanded; "(", ")" and
  // "@" are never copied.
  std::string ExpandirModelo(const std::string& aModelo) const { return ExpandTemplate(aModelo); }
  // The same for a literal template: read once into its pieces, then only filled in.
  std::string ExpandirModelo(const char* aModelo) const { return ExpandTemplate(aModelo); }

 protected:
  // The field's XML appended to aOut, its value taken from aRow, the group's current record read
  // once by the caller (none: the field is empty).
  void AcrescentarCampo(std::string& aOut, const TXmlFieldNFCe* aField, const TXmlDataSetNFCe::Record& aRow) const;
  // Before a record is posted: required fields filled, values within their enumeration.
  void DataSetBeforePost(TXmlDataSetNFCe& aGroup) override;
  // After a record is begun: its handle and its master's key.
  void DataSetAfterInsert(TXmlDataSetNFCe& aGroup) override;
  // Its records are begun by its own DataSetAfterInsert, never bare.
  bool BareInsert(TXmlDataSetNFCe&, vizNFeModel::TBareRecord&) override { return false; }
  // Raises EvizDataSetException when the field's value is outside its non-empty enumeration.
  static void ValidarConteudo(const TXmlFieldNFCe& aField);
};

}  // namespace vizNFCeModel
