#pragma once
// Reads an NFC-e held as XML (the signed NFe, or the nfeProc with its protocol) back into a new
// document set of a schema package, group by group, so it can be worked on, printed or written
// again as one typed from TX2; the protocol's data are kept apart.
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/nfce/TvizNFCeDataSets.h"

namespace xml {
class Node;
}

namespace vizNFCeModel {

class TvizNFCeConvXmlToDataset {
 public:
  // The XML to read.
  std::string Xml;
  // Dictionary file and schema package of the document set to build.
  std::string XmlDicionario;
  vizNFCeUtils::TVersaoEsquema VersaoEsquema = vizNFCeUtils::pl_009o;
  std::string DiretorioLogErro;
  // After a read: "tpAmb=", "verAplic=", "chNFe=", "dhRecbto=", "nProt=", "digVal=", "cStat=",
  // "xMotivo=", each followed by the protocol's value (empty without a protocol).
  std::vector<std::string> DadosAutorizacao;

  // A new document set with the document read and saved (its XML in LoteNFCe); the caller owns it.
  // A text that is not an NFC-e (no infNFe) raises EvizNFCeDataSetsException; the document set's
  // own failures pass unchanged.
  std::unique_ptr<TvizNFCeDataSets> ConvertDataset();

 private:
  // Every field of the group whose tag has a non-empty element inside aElemento takes its text
  // (the fields named in aExcluir keep theirs).
  void Preencher(const std::string& aGrupo, const xml::Node& aElemento, const std::vector<std::string>& aExcluir = {});
  // One part of the group for every element of that local name below aPai, in document order.
  void Partes(const std::string& aTag, const std::string& aGrupo, const xml::Node& aPai);
  // The same, the part's first field from the element's attribute and the second from its child.
  void PartesComAtributo(const std::string& aTag, const std::string& aGrupo, const xml::Node& aPai,
                         const std::string& aAtributo, const std::string& aCampoAtributo,
                         const std::string& aCampoTexto);
  // The field takes the text of the first element of its tag inside aElemento (empty when none).
  void Campo(const std::string& aCampo, const xml::Node& aElemento);
  void Atribuir(const std::string& aCampo, const std::string& aValor);
  // Sets the field to the value read, opening its group for editing when needed; a value with a
  // line break is refused naming the field.
  void Gravar(TvizNFCeXMLField* aCampo, const std::string& aValor);
  void LerItem(const xml::Node& aDet);

  std::unique_ptr<TvizNFCeDataSets> ds_;
};

}  // namespace vizNFCeModel
