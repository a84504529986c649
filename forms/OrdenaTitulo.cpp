/*
 * Re-sorts a query by replacing the tail of its SQL, using marker comments to find where that tail
 * begins.
 */
#include "forms/OrdenaTitulo.h"

#include "platform/ui/Forms.h"

namespace OrdenaTitulo {

// A quoted SQL name is matched exactly, so campo must have the column's own case. A"B becomes
// "A""B".
std::string NomeCitado(const std::string& campo) {
  std::string s = "\"";
  for (char c : campo) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

void Ordena(db::TQuery& query, const std::string& campo, TesteWhere teste, const std::string& direcao) {
  ui::Screen()->Cursor = ui::crHourGlass;
  try {
    bool temWhere = query.SQL.Text().find("/* Clausula WHERE */") != std::string::npos;
    int ordem = -1;
    for (std::size_t i = 0; i < query.SQL.Count(); ++i)
      if (query.SQL[i].find("/* Clausula ORDER BY */") != std::string::npos) ordem = static_cast<int>(i);
    query.Close();
    // Cuts from the last marker to the end, so repeated sorting does not pile up order lines: with
    // the marker at index 2 of 4 lines, 2 remain.
    if (ordem > 0)
      while (query.SQL.Count() > static_cast<std::size_t>(ordem)) query.SQL.Delete(query.SQL.Count() - 1);
    bool poeWhere = teste == TesteWhere::MarcadorOrderBy ? ordem <= 0 : !temWhere;
    if (poeWhere) query.SQL.Add("/* Clausula WHERE */");
    query.SQL.Add("/* Clausula ORDER BY */");
    query.SQL.Add("ORDER BY " + NomeCitado(campo) + (direcao.empty() ? "" : " " + direcao));
    query.Open();
  } catch (...) {
    ui::Screen()->Cursor = ui::crDefault;
    throw;
  }
  ui::Screen()->Cursor = ui::crDefault;
}

}  // namespace OrdenaTitulo
