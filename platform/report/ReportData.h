#pragma once
// The fiscal kit's report-data JSON (tables, records of field objects, nested detail tables) as pipelines.
#include <memory>
#include <string>
#include <vector>

#include "platform/report/Pipeline.h"

namespace report {

struct JsonTable;

// Parsed report data: one entry per top-level table, each opened as a Pipeline with its details nested.
class ReportData {
 public:
  // Parses the JSON text; raw control characters inside strings (CR LF in values) are accepted. Throws EReportError.
  static ReportData Parse(const std::string& text);
  // Reads and parses a file. Throws EReportError.
  static ReportData LoadFile(const std::string& path);
  // The top-level table names in document order.
  std::vector<std::string> TableNames() const;
  // A pipeline over the named top-level table (case-insensitive), or null when absent.
  std::unique_ptr<Pipeline> Open(const std::string& name) const;

 private:
  std::vector<std::shared_ptr<const JsonTable>> tables_;
};

}  // namespace report
