#pragma once
// Sorting a grid's query by a clicked column title: the lines after "/* Clausula ORDER BY */" are
// rewritten and the query is opened again.
#include <string>

#include "platform/db/Query.h"

namespace OrdenaTitulo {

// How the absence of a WHERE marker is detected before the order lines are appended.
enum class TesteWhere {
  // The record editor's test: no ORDER BY marker line found above line 0.
  MarcadorOrderBy,
  // The list form's test: "/* Clausula WHERE */" nowhere in the whole text.
  TextoWhere
};

// Quotes a field name for the order line (a double quote inside doubled).
std::string NomeCitado(const std::string& campo);

// Rewrites the query's order lines to "ORDER BY <campo> [direcao]" and opens it, with the
// hourglass cursor meanwhile (restored also on failure). An empty direction writes none.
void Ordena(db::TQuery& query, const std::string& campo, TesteWhere teste, const std::string& direcao = "");

}  // namespace OrdenaTitulo
