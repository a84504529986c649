#pragma once
// The document dataset that the CT-e and MDF-e components and their print data use: an XSD
// document dataset configured from one section of a mapping file, loaded from TX2 text or XML
// through the right converter, written as XML, with handlers per dataset and a generator of a
// skeleton mapping file for its own tree.
//
//   vizMDFe::TvizXSDMDFeDataset doc("/cfg/Mapping.txt", "XML", true);
//   doc.LoadFromTx2("/in/mdfe.tx2");
//   std::string xml = doc.AsXML();
#include <memory>
#include <string>

#include "fiscalkit/foundation/XsdConvertFactory.h"
#include "fiscalkit/foundation/XsdDocumentDataSet.h"
#include "platform/rtl/StringList.h"

namespace vizXsd {

// Shared implementation of TvizXSDDatasetCTe and TvizXSDMDFeDataset.
class TvizXsdFileDataSet : public TvizCustomXsdDataset {
 public:
  // An empty document dataset of the family (FileType ftTx2; empty fields are not written).
  explicit TvizXsdFileDataSet(TvizXsdFamily aFamily);
  // Reads the configuration section of the mapping file (which must exist, else
  // EvizXSDFileNotFound "Arquivo não encontrado: "%s"") and builds the tree when asked.
  TvizXsdFileDataSet(TvizXsdFamily aFamily, const std::string& aMappingFile, const std::string& aConfigSection,
                     bool ACreateDatasets);
  ~TvizXsdFileDataSet() override;

  // Schema element and start node of the tree.
  const std::string& XSDElementName() const { return fXSDElementName; }
  void SetXSDElementName(const std::string& v) { fXSDElementName = v; }
  const std::string& XSDStartNode() const { return fXSDStartNode; }
  void SetXSDStartNode(const std::string& v) { fXSDStartNode = v; }
  // Source file of the last file load (expanded; it must exist, else "Arquivo não encontrado: "%s"").
  const std::string& FileName() const { return fFilename; }
  void SetFileName(const std::string& aValue);
  // Kind of the current source; changing it drops the converter.
  TvizFileType FileType() const { return fFileType; }
  void SetFileType(TvizFileType aValue);
  // Source text of the last text load.
  const std::string& FileContent() const { return fFileContent; }
  void SetFileContent(const std::string& v) { fFileContent = v; }
  // Configuration section of the mapping file; writing it re-reads the configuration.
  const std::string& ConfigSection() const { return fConfigSection; }
  void SetConfigSection(const std::string& aValue);
  // Changing the mapping file re-reads the configuration.
  void SetMappingFileName(const std::string& aValue) override;
  // Handlers handed out by DataSetByName and DataSetByXPath.
  TvizXsdClientDatasetHandlerList& HandlerList() { return fHandlerList; }

  // Applies the configuration section (raises "Propriedade ConfigSection não configurada."
  // without a section name; a missing section changes nothing).
  virtual void LoadConfig();
  // Builds the tree from XSDElementName, starting at XSDStartNode.
  virtual void CreateXSDDataset();
  // Adds the records of a TX2 file (raises "O arquivo TX2 "%s" não foi encontrado.").
  virtual void LoadFromTx2(const std::string& Tx2FileName);
  // Adds the records of an XML file (raises "O arquivo XML "%s" não foi encontrado.").
  virtual void LoadFromXMLFile(const std::string& XMLFileName);
  // Adds the records of an XML text (raises "XML não informado." for an empty text).
  virtual void LoadFromXMLContent(const std::string& XML);
  // The tree as the document's XML (building the tree first when needed).
  virtual std::string AsXML();
  // The handler of the dataset of that name (raises "DataSet %s não foi encontrado").
  virtual TvizXsdClientDatasetHandler* DataSetByName(const std::string& DataSetName);
  // The handler of the dataset of that XPath (raises "DataSet %s não foi encontrado").
  virtual TvizXsdClientDatasetHandler* DataSetByXPath(const std::string& DataSetXPath);
  // Writes a mapping file for this tree: configuration section "XML", TX2 commands and field
  // names by XPath (raises "Datasets não foram gerados" before a build).
  virtual void GenerateMapping(rtl::TStringList& aStrings);
  // Marks for writing exactly the fields whose text is not empty (the record handler).
  virtual void MarkFilledFields(TvizXsdClientDataSet& aDataSet);
  // Frees the tree, the handlers that pointed into it and the converter.
  void Clear() override;

 protected:
  // Adds the records of a TX2 text (CT-e; raises "Conteúdo TX2 não informado.").
  void DoLoadFromTx2Content(const std::string& aTx2Content);
  // The converter for FileType (created on first need).
  virtual TvizConvertFactory& GetConverter();
  // Builds the tree when needed and runs the converter on the source of the load in progress.
  virtual void Populate();
  // Hooks for descendants.
  virtual void DoAfterCreate() {}
  virtual void DoBeforeDestroy() {}

 private:
  std::string fFilename;
  std::unique_ptr<TvizConvertFactory> fConverter;
  std::string fXSDElementName, fXSDStartNode;
  TvizFileType fFileType = ftTx2;
  std::string fFileContent;
  TvizXsdClientDatasetHandlerList fHandlerList;
  std::string fConfigSection;
  bool fSourceIsFile = false;
};

}  // namespace vizXsd
