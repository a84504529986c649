#pragma once
// Reopens a manager's list and ticks every row (the user's "select all" on the grid).
#include "platform/db/Query.h"

namespace teste {

inline void MarcarTodos(db::TQuery& lista) {
  lista.Close();
  lista.Open();
  for (lista.First(); !lista.Eof(); lista.Next()) {
    lista.Edit();
    lista.FieldByName("SEL")->SetAsInteger(1);
    lista.Post();
  }
}

}  // namespace teste
