#pragma once
// The report data of the auxiliary document prints (DANFE, DANFCE, DACTE, DAMDFE, correction
// letter, cancellation): in-memory tables, master-detail nested, as the report engine's JSON;
// and base64 text in 76-character lines for the events and the CT-e component.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/report/ReportData.h"

namespace vizReportData {

// The report data of a print: the tables a print component filled, kept as they were when taken
// (its datasets are emptied after the print), or a JSON text given as such. The report reads the
// tables themselves; their JSON text is written only when someone asks for it.
class TDadosRelatorio {
 public:
  TDadosRelatorio() = default;
  // A JSON text given where the data is expected (as SerializeDataSetsToJson writes it).
  TDadosRelatorio(std::string aJson) : FJson(std::move(aJson)) {}  // NOLINT(google-explicit-constructor)
  TDadosRelatorio(const char* aJson) : FJson(aJson) {}              // NOLINT(google-explicit-constructor)
  // The tables of the data sources (not owned) as they are now, walked as SerializeDataSetsToJson
  // walks them.
  static TDadosRelatorio DasTabelas(const std::vector<data::TDataSource*>& aDataSources);
  // No data: no text given and no data source taken.
  bool empty() const { return !FDasTabelas && FJson.empty(); }
  // The JSON text: the one given, or the tables' (byte for byte what SerializeDataSetsToJson writes).
  std::string Json() const;
  // The data as the report reads it: the tables themselves, or the text parsed (none when empty).
  // Throws report::EReportError for a text that does not read.
  report::ReportData Dados() const;

 private:
  std::string FJson;
  bool FDasTabelas = false;
  bool FSemFontes = false;
  std::vector<std::shared_ptr<const report::ReportTable>> FTabelas;
};

// The tables of the data sources (not owned) as one compact JSON array: one object
// {"Items", "Name"} per table that is not a detail of another listed table; each record an
// array of field objects {"Name", "Value", "Size", "Type": "string"} followed by one object
// {"Items", "Name", "Type": "dataset", "IndexFieldNames", "MasterFields"} per detail table of
// the listed ones, holding the current master's records. A table without records still gives
// one record of empty values. Every walked table is left at its end. An empty list gives "".
std::string SerializeDataSetsToJson(const std::vector<data::TDataSource*>& aDataSources);

// The text's UTF-8 bytes in standard base64 with padding, in lines of 76 characters separated
// by CR LF (no break after the last line).
std::string EncodeBase64(const std::string& aTexto);

}  // namespace vizReportData
