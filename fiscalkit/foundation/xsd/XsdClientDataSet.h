#pragma once
// The in-memory table of one XML group of a CT-e or MDF-e document, the handler through which
// components fill and read it, the handler list and the list of tables of one document.
//
// Each table numbers its records 1, 2, 3 ... in its key column ("HANDLE" for CT-e, "XSDDS_ID"
// for MDF-e) for its whole life, and a detail table's master-key column takes the key of the
// master's current record, so the details of a master record are those carrying its key.
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/foundation/XsdFamily.h"
#include "fiscalkit/foundation/XsdFields.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"

namespace vizXsd {

// One XML group as an in-memory table (TVizXSDClientDataSetCTe / TVizXSDMDFeClientDataSet).
class TvizXsdClientDataSet : public data::TClientDataSet {
 public:
  explicit TvizXsdClientDataSet(TvizXsdFamily aFamily);
  ~TvizXsdClientDataSet() override;
  // The family the table belongs to.
  TvizXsdFamily Family() const { return fFamily; }
  // Name of the key column: "HANDLE" (CT-e) or "XSDDS_ID" (MDF-e).
  const char* KeyName() const;
  // XPath of the XML group the table stands for (empty for the main table).
  const std::string& XPath() const { return fXPath; }
  void SetXPath(const std::string& v) { fXPath = v; }
  // The last record key handed out.
  int LastHandle() const { return fLastHandle; }
  // The source through which detail tables link to this one.
  data::TDataSource* DataSource() const { return fDataSource; }
  void SetDataSource(data::TDataSource* v) { fDataSource = v; }
  // MDF-e: XSD type of the group, association flags and names.
  const std::string& TypeName() const { return fTypeName; }
  void SetTypeName(const std::string& v) { fTypeName = v; }
  bool Associativo() const { return fAssociativo; }
  void SetAssociativo(bool v) { fAssociativo = v; }
  bool Abstrato() const { return fAbstrato; }
  void SetAbstrato(bool v) { fAbstrato = v; }
  const std::string& MasterName() const { return fMasterName; }
  void SetMasterName(const std::string& v) { fMasterName = v; }
  const std::string& AssociationName() const { return fAssociationName; }
  void SetAssociationName(const std::string& v) { fAssociationName = v; }
  // The first non-key field whose XPath list holds the path (ignoring case), or null.
  data::TField* FindFieldByXPath(const std::string& anXPath);

 protected:
  std::unique_ptr<data::TField> CreateFieldOfType(data::TFieldType type, int size) override;
  void InternalInsert() override;
  void DoBeforeInsert() override;
  void DoOnNewRecord() override;

 private:
  TvizXsdFamily fFamily;
  std::string fXPath, fTypeName, fMasterName, fAssociationName;
  int fLastHandle = 0;
  bool fAssociativo = false, fAbstrato = false;
  std::unique_ptr<data::TDataSource> fOwnSource;
  data::TDataSource* fDataSource = nullptr;
  // Lower-cased XPath -> first data field bound to it; built on first lookup.
  std::vector<std::pair<std::string, data::TField*>> fXPathIndex;
  int fXPathIndexFields = -1;
};

// Record navigation over one table (TvizCTeXsdClientDatasetHandler / TVizXSDMDFeClientDataSetHandler).
class TvizXsdClientDatasetHandler {
 public:
  explicit TvizXsdClientDatasetHandler(TvizXsdClientDataSet* aXsdClientDataSet) : fDataSet(aXsdClientDataSet) {}
  // The handled table.
  TvizXsdClientDataSet* DataSet() const { return fDataSet; }
  // The column of that name as the text XSD field; raises the field-not-found error for an
  // absent name and rtl::EConvertError "Invalid class typecast" for a column of another class.
  TvizXsdStringField* Campo(const std::string& ANome) const;
  // True when the name is a column after the first (the key).
  bool CampoExiste(const std::string& ANome) const;
  // Appends a record when browsing.
  void Incluir();
  // Edits the current record when browsing.
  void Editar();
  // Posts when inserting or editing.
  void Salvar();
  // Drops pending changes.
  void Cancelar();
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const;
  // Records of the table (of the master's current record, for a detail table).
  int Count() const;
  data::TDataSetState State() const;
  // Column names separated by ";".
  std::string GetFieldList() const;
  const std::string& GetName() const { return fName; }
  void SetName(const std::string& v) { fName = v; }

 private:
  TvizXsdClientDataSet* fDataSet;
  std::string fName;
};

// Owning list of handlers (TvizXsdClientDatasetHandlerList / TVizXSDMDFeClientDataSetHandlerList).
class TvizXsdClientDatasetHandlerList {
 public:
  explicit TvizXsdClientDatasetHandlerList(TvizXsdFamily aFamily) : fFamily(aFamily) {}
  // Frees every handler.
  void Clear() { fList.clear(); }
  int Count() const { return static_cast<int>(fList.size()); }
  // The first handler of that name (case-sensitive), or null.
  TvizXsdClientDatasetHandler* GetHandlerByName(const std::string& AName) const;
  // The handler named "hndl" + the table name, or null.
  TvizXsdClientDatasetHandler* GetHandlerByDataSet(const std::string& AXSDClientDataSetName) const;
  // The handler at a position; raises "Indexador "%d" não foi encontrado." past the end.
  TvizXsdClientDatasetHandler* GetHandlerByIndex(int AIndex) const;
  // The first handler whose table's XPath equals the path (case-sensitive), or null.
  TvizXsdClientDatasetHandler* GetHandlerByXPath(const std::string& AXPath) const;
  // The handler of the table by its name, created when absent.
  TvizXsdClientDatasetHandler* Load(TvizXsdClientDataSet* XSDClientDataset);
  // The handler of the table by its XPath, created when absent.
  TvizXsdClientDatasetHandler* LoadXPath(TvizXsdClientDataSet* XSDClientDataset);

 private:
  TvizXsdFamily fFamily;
  std::vector<std::unique_ptr<TvizXsdClientDatasetHandler>> fList;
};

// The tables of one document in creation order; owns them (TvizXsdDatasetList / TvizXsdMDFeDatasetList).
class TvizXsdDatasetList {
 public:
  // Appends a table (the list takes it) and answers its position.
  int Add(std::unique_ptr<TvizXsdClientDataSet> aXSDClientDataSet);
  TvizXsdClientDataSet* GetItems(int Index) const { return fItems.at(static_cast<size_t>(Index)).get(); }
  // Replaces the table at a position (the old one is freed).
  void SetItems(int Index, std::unique_ptr<TvizXsdClientDataSet> aXSDClientDataSet);
  int Count() const { return static_cast<int>(fItems.size()); }
  // The first table of that name ignoring case, or null.
  TvizXsdClientDataSet* GetDataSetByName(const std::string& aDatasetName) const;
  // Posts every inserting or editing table, last to first (details before masters).
  void PostDataSetsInList();
  // Cancels every table, first to last.
  void CancelDataSetsInList();
  // Empties every table, first to last.
  void CleanDataSetsInList();
  // Frees every table (details first, so no table outlives its master's source).
  void Clear();
  // Frees the table at a position.
  void Delete(int aIndex);

 private:
  std::vector<std::unique_ptr<TvizXsdClientDataSet>> fItems;
};

}  // namespace vizXsd

namespace vizCTe {
using TVizXSDClientDataSetCTe = vizXsd::TvizXsdClientDataSet;
using TvizCTeXsdClientDatasetHandler = vizXsd::TvizXsdClientDatasetHandler;
using TvizXsdClientDatasetHandlerList = vizXsd::TvizXsdClientDatasetHandlerList;
using TvizXsdDatasetList = vizXsd::TvizXsdDatasetList;
}  // namespace vizCTe

namespace vizMDFe {
using TVizXSDMDFeClientDataSet = vizXsd::TvizXsdClientDataSet;
using TVizXSDMDFeClientDataSetHandler = vizXsd::TvizXsdClientDatasetHandler;
using TVizXSDMDFeClientDataSetHandlerList = vizXsd::TvizXsdClientDatasetHandlerList;
using TvizXsdMDFeDatasetList = vizXsd::TvizXsdDatasetList;
}  // namespace vizMDFe
