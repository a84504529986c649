#pragma once
// Reads an XML document of the schema into an XSD document dataset: one record per occurrence
// of every group that has a dataset, every leaf and attribute stored in the field bound to its
// path. Paths are made of local names, so namespace prefixes of the document do not matter.
#include <string>

#include "fiscalkit/foundation/XsdConvertFactory.h"
#include "platform/xml/Document.h"

namespace vizXsd {

// The XML reader (TVizConvertXMLToDataSet / TVizMDFeConvertXMLToDataSet).
class TVizConvertXMLToDataSet : public TvizConvertFactory {
 public:
  explicit TVizConvertXMLToDataSet(TvizCustomXsdDataset* aCustomXsdDataset) : TvizConvertFactory(aCustomXsdDataset) {}
  // Reads and parses the file (errors of the XML layer propagate).
  void SetFileName(const std::string& aValue) override;
  // Parses the text.
  void SetFileContent(const std::string& aValue) override;
  // The parsed document.
  const xml::Document& Xml() const { return fXml; }
  // Appends the document's records to the datasets (records already there stay).
  void PopulaDataSet() override;

 private:
  void ReadNode(void* aNode, const std::string& aPath);
  TvizXsdClientDataSet* FindDataSetForNode(const std::string& aName, const std::string& aPath) const;
  xml::Document fXml;
  bool fLoaded = false;
  TvizXsdClientDataSet* fDsAtual = nullptr;
};

}  // namespace vizXsd

namespace vizCTe {
using TVizConvertXMLToDataSet = vizXsd::TVizConvertXMLToDataSet;
}
namespace vizMDFe {
using TVizMDFeConvertXMLToDataSet = vizXsd::TVizConvertXMLToDataSet;
}
