#pragma once
// TF_Listagem5: the listing of a grid's columns on the report base: a silver column-header band of
// titles and a detail band of the columns' fields, turned to landscape when the columns need it.
#include "forms/U_Relatorio_Default5.h"
#include "platform/ui/DBGrids.h"

namespace U_Listagem5 {

class TF_Listagem5 : public U_Relatorio_Default5::TF_Relatorio_Default5 {
 public:
  // The report with ColumnHeaderBand1 and DetailBand1, the header 66 high, no header or footer line.
  explicit TF_Listagem5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Listagem5"; }
  // Builds the listing from a DB grid: one title and one field text per column; columns that do
  // not fit even in landscape are left out.
  void CriaRelatorio(ui::TDBGrid& grid);
};

}  // namespace U_Listagem5
