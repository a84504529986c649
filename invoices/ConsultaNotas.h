#pragma once
// The statements of the outgoing invoice list: the record query, the grid query and the query of
// the stored documents to export.
#include <string>
#include <vector>

namespace ConsultaNotas {

// Lines of the list's record query (parameters EMPRESA, DATA_INICIAL, DATA_FINAL; states from
// IN-list key 0).
std::vector<std::string> MainTable();

// Lines of the grid query: the record query without its tag, with the access key and agent
// columns, limited to invoices whose NF-e carries an access key.
std::vector<std::string> Grid();

// Lines of the query of the documents to export (NF-e ids in IN-list key 22).
std::vector<std::string> Documentos();

}  // namespace ConsultaNotas
