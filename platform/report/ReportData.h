#pragma once
// The fiscal kit's report-data JSON (tables, records of field objects, nested detail tables) as pipelines.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/report/Pipeline.h"

namespace report {

struct ReportTable;

// One record of a table: its fields (name, text) in order, then its detail tables.
struct ReportRecord {
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<std::shared_ptr<const ReportTable>> details;
};

// A table of report data; a detail table names the index and master fields that link it.
struct ReportTable {
  std::string name;
  std::string indexFieldNames;
  std::string masterFields;
  std::vector<ReportRecord> records;
  // The declared size of each field of the records, when the table was taken from a dataset
  // (the data's JSON carries them; the report does not read them).
  std::vector<int> fieldSizes;
};

// Parsed report data: one entry per top-level table, each opened as a Pipeline with its details nested.
class ReportData {
 public:
  // Parses the JSON text; raw control characters inside strings (CR LF in values) are accepted. Throws EReportError.
  static ReportData Parse(const std::string& text);
  // The tables as they are, for a caller that holds its data in memory (no text in between).
  static ReportData FromTables(std::vector<std::shared_ptr<const ReportTable>> tables);
  // Reads and parses a file. Throws EReportError.
  static ReportData LoadFile(const std::string& path);
  // The top-level table names in document order.
  std::vector<std::string> TableNames() const;
  // A pipeline over the named top-level table (case-insensitive), or null when absent.
  std::unique_ptr<Pipeline> Open(const std::string& name) const;

 private:
  std::vector<std::shared_ptr<const ReportTable>> tables_;
};

}  // namespace report
