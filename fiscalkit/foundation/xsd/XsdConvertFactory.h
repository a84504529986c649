#pragma once
// Converters of an XSD document dataset: the base holds the mapping lists (TX2 commands and
// field names), checks the dataset tree, picks the converter for a source kind and writes the
// tree as the document's XML (GeraXMLEnvio). Readers of TX2, XML and database rows derive from it.
#include <memory>
#include <string>

#include "fiscalkit/foundation/XsdDocumentDataSet.h"
#include "fiscalkit/foundation/XsdSchemaModel.h"

struct _xmlDoc;
struct _xmlNode;

namespace data {
class TDataSet;
}

namespace vizXsd {

// Kind of source a converter reads (TvizFileType / TvizMDFeFileType).
enum TvizFileType { ftTx2, ftRec, ftXml, ftDatabase };

// The converter base (TvizConvertFactory / TvizMDFeConvertFactory).
class TvizConvertFactory {
 public:
  explicit TvizConvertFactory(TvizCustomXsdDataset* aCustomXsdDataset);
  virtual ~TvizConvertFactory();
  TvizConvertFactory(const TvizConvertFactory&) = delete;
  TvizConvertFactory& operator=(const TvizConvertFactory&) = delete;

  // The converter for a source kind: TX2 and XML readers for both families, the database
  // converter for MDF-e; null for kinds without one.
  static std::unique_ptr<TvizConvertFactory> GetActionFactory(TvizFileType aType,
                                                              TvizCustomXsdDataset* aCustomXsdDataset);

  // Source file; readers load it when it is written.
  const std::string& FileName() const { return fFileName; }
  virtual void SetFileName(const std::string& aValue) { fFileName = aValue; }
  // Source text; readers parse it when it is written.
  const std::string& FileContent() const { return fFileContent; }
  virtual void SetFileContent(const std::string& aValue) { fFileContent = aValue; }
  // The dataset tree the converter works on.
  TvizCustomXsdDataset* CustomXsdDataSet() const { return fCustomXsdDataSet; }
  // The "comandos" section, lower-cased "name=value" lines.
  TvizXsdStringList& ComandsList() { return fComandsList; }
  // The main dataset's section, lower-cased "name=value" lines.
  TvizXsdStringList& FieldsList() { return fFieldsList; }

  // Fills the dataset tree from the source.
  virtual void PopulaDataSet() = 0;
  // MDF-e database converter: copies a dataset's rows into the XSD dataset of the same name.
  virtual void LoadFromDataset(data::TDataSet& aDataset);
  // The tree as the document's XML (XMLHeader + document).
  std::string GeraXMLEnvio();

 protected:
  TvizXsdFamily Family() const { return fCustomXsdDataSet->Family(); }
  // Loads the mapping file's "comandos" and main-dataset sections into the lists.
  void LoadMappingLists();
  // Raises when the tree is missing, not built or empty, or (with a name) when no dataset has
  // that name or XPath and unknown elements are not ignored.
  void CheckDataSets(TvizCustomXsdDataset* aTree, const std::string& aName) const;

 private:
  class Writer;
  TvizMappingFile fMapping;
  TvizXsdStringList fComandsList;
  TvizXsdStringList fFieldsList;
  TvizCustomXsdDataset* fCustomXsdDataSet;
  std::string fFileName, fFileContent;
};

}  // namespace vizXsd

namespace vizCTe {
using TvizConvertFactory = vizXsd::TvizConvertFactory;
using TvizFileType = vizXsd::TvizFileType;
}  // namespace vizCTe

namespace vizMDFe {
using TvizMDFeConvertFactory = vizXsd::TvizConvertFactory;
using TvizMDFeFileType = vizXsd::TvizFileType;
}  // namespace vizMDFe
