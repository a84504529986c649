#pragma once
// The report data of the auxiliary document prints (DANFE, DANFCE, DACTE, DAMDFE, correction
// letter, cancellation): in-memory tables, master-detail nested, as the report engine's JSON;
// and base64 text in 76-character lines for the events and the CT-e component.
#include <string>
#include <vector>

#include "platform/data/DataSource.h"

namespace vizReportData {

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
