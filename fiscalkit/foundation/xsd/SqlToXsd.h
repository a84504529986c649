#pragma once
// The MDF-e bridge between the XSD dataset tree and a relational database: SQL texts (written
// for PostgreSQL) that load and save the tree's datasets, each dataset standing for a table of
// the same name with HANDLE keys, and a converter that copies a database dataset's rows into the
// XSD dataset of the same name. Filter, order and select texts come from the calling code only;
// field values are written as quoted literals.
#include <memory>
#include <string>

#include "fiscalkit/foundation/XsdConvertFactory.h"
#include "platform/rtl/StringList.h"

namespace vizXsd {

// Options of the SQL texts (TvizMDFeConvertSQLOptions).
class TvizMDFeConvertSQLOptions {
 public:
  TvizMDFeConvertSQLOptions();
  // Select list used instead of the generated one (lines joined by line breaks).
  rtl::TStringList& Fields() { return fFields; }
  // Detail datasets to build sub-queries for: "name" or "name=select list" lines.
  rtl::TStringList& Relationships() { return fRelationships; }
  // Rows per page (0 = no paging) and offset of the first row.
  int Limit = 0;
  int Start = 0;
  // Condition of the main query (the argument list when IsFunction).
  std::string Filter;
  // Ordering.
  std::string Order;
  // The main table is a set-returning function.
  bool IsFunction = false;

 private:
  rtl::TStringList fFields, fRelationships;
};

// Builds SQL texts over the XSD datasets (TvizMDFeSQLFactory).
class TvizMDFeSQLFactory {
 public:
  TvizMDFeSQLFactory();
  // The options; reading them unset raises "Opções de conversão de SQL estão vazias".
  TvizMDFeConvertSQLOptions& Options() const;
  void SetOptions(TvizMDFeConvertSQLOptions* v) { fOptions = v; }
  // The main load query and the "dataset=query" sub-query lines of the last GetLoadQueries.
  const std::string& MainQuery() const { return fMainQuery; }
  const rtl::TStringList& SubQueries() const { return fSubQueries; }
  // Fills MainQuery and SubQueries for the tree.
  void GetLoadQueries(TvizCustomXsdDataset& aXsdDS);
  // INSERT or UPDATE of the dataset's current record, followed by a line break.
  std::string GetSaveQuery(TvizXsdClientDataSet& aDataset) const;
  // DELETE of the current record followed by a line break, or empty.
  std::string GetDeleteQuery(TvizXsdClientDataSet& aDataset, const std::string& aMainTable) const;
  // The quoted literal of a field's value (NULL for an empty dateTime or integer).
  static std::string SqlValue(data::TField& aField);
  // The column of a field: its name with XSDDS_ID replaced by HANDLE.
  static std::string GetColumnName(const data::TField& aField);

 private:
  TvizMDFeConvertSQLOptions* fOptions = nullptr;
  std::string fMainQuery;
  rtl::TStringList fSubQueries;
};

// Copies database rows into the XSD dataset of the same name (TvizMDFeConvertDatasetToXSDDataSet).
class TvizMDFeConvertDatasetToXSDDataSet : public TvizConvertFactory {
 public:
  explicit TvizMDFeConvertDatasetToXSDDataSet(TvizCustomXsdDataset* aCustomXsdDataset)
      : TvizConvertFactory(aCustomXsdDataset) {}
  // Not offered by this converter: raises "Abstract error".
  void PopulaDataSet() override;
  // For each source row, the target record receives the source's non-null values by field name.
  void LoadFromDataset(data::TDataSet& aDataset) override;
  TvizMDFeSQLFactory& SQLFactory() { return fSQLFactory; }

 private:
  TvizMDFeSQLFactory fSQLFactory;
};

}  // namespace vizXsd

namespace vizMDFe {
using vizXsd::TvizMDFeConvertDatasetToXSDDataSet;
using vizXsd::TvizMDFeConvertSQLOptions;
using vizXsd::TvizMDFeSQLFactory;
}  // namespace vizMDFe
