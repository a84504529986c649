#pragma once
// The criteria rows of the filter dialog (connector, field, operator, two values). They are never
// written to the database, so an in-memory dataset holds them.
#include <memory>

#include "platform/data/ClientDataSet.h"

namespace Criterios {

// A new, open, empty dataset with the text columns CONECTOR (2), CAMPO (30), OPERADOR (15),
// VALOR1 (40) and VALOR2 (40).
std::unique_ptr<data::TClientDataSet> Cria(const std::string& name);

// Replaces the rows of `destino` by copies of those of `origem`, field by position.
void Copia(data::TDataSet& origem, data::TDataSet& destino);

}  // namespace Criterios
