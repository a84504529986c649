/*
 * Creates the in-memory criteria table and copies its rows between datasets. Column order matters,
 * since copying goes by position.
 */
#include "forms/Criterios.h"

namespace Criterios {

std::unique_ptr<data::TClientDataSet> Cria(const std::string& name) {
  auto ds = std::make_unique<data::TClientDataSet>(name);
  ds->FieldDefs().Add("CONECTOR", data::ftString, 2);
  ds->FieldDefs().Add("CAMPO", data::ftString, 30);
  ds->FieldDefs().Add("OPERADOR", data::ftString, 15);
  ds->FieldDefs().Add("VALOR1", data::ftString, 40);
  ds->FieldDefs().Add("VALOR2", data::ftString, 40);
  ds->CreateDataSet();
  return ds;
}

// An inactive origem leaves destino empty. The two must be different datasets, because destino is
// emptied before reading starts; origem ends up past its last row.
void Copia(data::TDataSet& origem, data::TDataSet& destino) {
  // Close and reopen the target: the kept rows replace whatever it held.
  destino.Close();
  destino.Open();
  destino.EmptyDataSet();
  if (!origem.Active()) return;
  origem.First();
  while (!origem.Eof()) {
    destino.Append();
    for (int i = 0; i < origem.FieldCount() && i < destino.FieldCount(); ++i)
      destino.Fields(i)->SetValue(origem.Fields(i)->Value());
    destino.Post();
    origem.Next();
  }
}

}  // namespace Criterios
