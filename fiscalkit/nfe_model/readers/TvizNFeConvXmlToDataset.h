#pragma once
// Reads an NF-e held as XML (a signed NFe or an nfeProc with its protocol) back into a new document
// set of a chosen schema package, group by group, so it can be worked on as one read from TX2.
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/nfe_model/TvizNFeDataSets.h"

namespace vizNFeModel {

class TvizNFeConverter;

class TvizNFeConvXmlToDataset {
 public:
  // aUtils is the XPath server used for every selection; not owned.
  explicit TvizNFeConvXmlToDataset(vizGov::TvizGovUtils& aUtils);
  virtual ~TvizNFeConvXmlToDataset() = default;

  // The XML to read.
  std::string Xml;
  // Dictionary file, schema package and export flag of the document set to build.
  std::string XmlDicionario;
  vizNFeUtils::TVersaoEsquema VersaoEsquema = vizNFeUtils::pl_009o;
  bool UsarDatasetExportacao = false;
  // Log folder for the exceptions.
  std::string DiretorioLogErro;
  // Protocol data of the last read: "tpAmb=", "verAplic=", "chNFe=", "dhRecbto=", "nProt=",
  // "digVal=", "cStat=", "xMotivo=", each followed by its value (empty without a protocol).
  std::vector<std::string> DadosAutorizacao;
  // What the last read found wrong in the document without changing it (a key whose check digit
  // does not follow modulus 11, kept as issued), and where the document written differs from the
  // one read (data the model does not hold), one message per line.
  std::vector<std::string> Avisos;

  // Builds a new document set, reads the document into it (saved, its infNFe in LoteNFe()) and
  // fills DadosAutorizacao. Errors of the document set propagate unchanged.
  std::unique_ptr<TvizNFeDataSets> ConvertDataset();

 protected:
  // Reads the document into DS.
  virtual void ConvertXml();
  void ReadDadosAutorizacao();

  // The markup of the first element of that local name anywhere in Xml; empty when none.
  std::string SelectNodeXml(const std::string& aTag);
  // The markup of every element of that local name in aXml (Xml when empty), in document order.
  std::vector<std::string> SelectNodesXml(const std::string& aTag, const std::string& aXml = "");
  // The value of attribute aAttr of the element text's root; empty when absent.
  std::string AttributeOf(const std::string& aElement, const std::string& aAttr);
  // Sets the field to the value read, opening its group for editing when needed; a value with a
  // line break, raw or as a character reference, is refused naming the field.
  void Assign(TvizNFeXMLField* aField, const std::string& aValue);
  // Sets the field to its element's text in aXml, also when that is empty.
  void ReadField(TvizNFeXMLField* aField, const std::string& aXml);
  void ReadField(const char* aField, const std::string& aXml);
  // Fills every field of the group found with a non-empty text in the tag's content (taken from
  // aElement when given, else the first such element of the document); others keep their value.
  void ReadGroup(const std::string& aGroup, const std::string& aTag, const std::string* aElement = nullptr);
  // One record of the group per element of that local name (in aXml, or the whole document).
  void ReadGroupList(const std::string& aTag, const std::string& aGroup, const std::string* aXml = nullptr);

  std::unique_ptr<TvizNFeDataSets> DS;

 private:
  void ReadReferences();
  void ReadKey();
  void CompararComOriginal();
  void ReadItem(const std::string& aDet);
  bool Versao3Or4() const;

  vizGov::TvizGovUtils& utils_;
};

// The converter facade's entry into the reader: the document set of aXML read with the facade's
// dictionary file for aExportacao. The caller owns the result; the protocol data go to
// aDadosAutorizacao when given. Versao is not used.
std::unique_ptr<TvizNFeDataSets> ConvertXmlToDataSet(const TvizNFeConverter& aConverter, const std::string& aXML,
                                                     const std::string& Versao,
                                                     vizNFeUtils::TVersaoEsquema aVersaoEsquema, bool aExportacao,
                                                     std::vector<std::string>* aDadosAutorizacao = nullptr,
                                                     std::vector<std::string>* aAvisos = nullptr);

}  // namespace vizNFeModel
