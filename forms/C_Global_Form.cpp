/*
 * Builds a centred window with a fixed border and a placeholder title, and offers a handler that
 * closes it.
 */
#include "forms/C_Global_Form.h"

namespace C_Global_Form {

TF_Global_Form::TF_Global_Form(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "<Inserir um Título>";
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  Monta(this, this);
}

void TF_Global_Form::B_SairClick(ui::TComponent*) { Close(); }

}  // namespace C_Global_Form
