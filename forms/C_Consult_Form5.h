#pragma once
// TF_Consult_Form5: the base of the query screens: "&Localizar", "&Detalhes", "&Imprime" and a
// hidden "&Gráfico" on the tool bar, and the title sort of a grid's query.
#include "forms/C_Form5.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"

namespace C_Consult_Form5 {

class TF_Consult_Form5 : public C_Form5::TF_Single_Form5 {
 public:
  // The form ("F_Consult_Form5") with its tool bar buttons and print dialog.
  explicit TF_Consult_Form5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Consult_Form5"; }
  ui::TSpeedButton *B_Localiza = nullptr, *b_detalhe = nullptr, *b_imprime = nullptr, *b_grafico = nullptr;
  ui::TPrintDialog* PrintDialog1 = nullptr;
  // Clears the active control, so that the field being edited posts its value.
  void B_LocalizaClick(ui::TComponent* Sender);
  // Sorts the grid's query by the clicked column (ascending).
  static void CliqueTitulo(ui::TDBGridColumn* Column, ui::TDBGrid& grid);
};

}  // namespace C_Consult_Form5
