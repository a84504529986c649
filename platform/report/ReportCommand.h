#pragma once
// The host's "report DEFINITION DATA.json OUT.pdf" command, for people designing layouts.
#include <ostream>
#include <string>

namespace report {

// Renders the definition over the report-data JSON into the PDF. The definition's "pipeline" names
// the table that drives the detail bands (the first table when empty). Returns 0, or 1 after writing
// the reason to `err`.
int RunReportCommand(const std::string& definitionPath, const std::string& dataPath, const std::string& outPdf,
                     std::ostream& err);

}  // namespace report
