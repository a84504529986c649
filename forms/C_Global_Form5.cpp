/*
 * Builds a centred window with a fixed border and adds a white separator to ToolBar1, used as a
 * parent only after Monta has run.
 */
#include "forms/C_Global_Form5.h"

namespace C_Global_Form5 {

TF_Global_Form5::TF_Global_Form5(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "<Inserir um Título>";
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  Monta(this, this);
  Panel_Separator_1 = Componentes::Novo<ui::TPanel>(this, "Panel_Separator_1", ToolBar1);
  Panel_Separator_1->Width = 1;
  Panel_Separator_1->Color = ui::clWhite;
}

}  // namespace C_Global_Form5
