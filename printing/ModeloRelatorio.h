#pragma once
// Report-engine templates kept in the database (invoice layouts, document models): they are data.
// A template is read as a report definition and refused, with its name and the reason, when it
// reaches a file (an image read from a path) or names a pipeline the print does not offer.
#include <string>
#include <vector>

#include "platform/report/ReportDefinition.h"

namespace ModeloRelatorio {

// The definition of the stored template `nome`; `pipelines` are the data the print offers (the
// template's main pipeline and its sub-reports must be among them; none named is allowed).
report::ReportDefinition Carrega(const std::string& nome, const std::string& modelo,
                                 const std::vector<std::string>& pipelines);

// An empty template named after the record (one blank detail band), as a new layout starts.
std::string ModeloVazio(const std::string& nome);

}  // namespace ModeloRelatorio
