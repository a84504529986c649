/*
 * Adds an exit button and a matching menu item to the global form, with both routes ending in the
 * base class's exit handler.
 */
#include "forms/C_Form.h"

#include "forms/RegraEnter.h"

namespace C_Form {

TF_Single_Form::TF_Single_Form(ui::TComponent* AOwner) : C_Global_Form::TF_Global_Form(AOwner) {
  BorderStyle = ui::TFormBorderStyle::bsSizeable;
  KeyPreview = true;
  B_Sair = Componentes::Botao(this, "B_Sair", "&Sair", "Cerra la pantalla", ToolBar1);
  PopupMenu3 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu3");
  Sair1 = Componentes::Item(this, PopupMenu3, "Sair1", "&Salir", "Esc");
  PopupMenu = PopupMenu3;
  B_Sair->OnClick = [this](ui::TComponent* s) { B_SairClick(s); };
  Sair1->OnClick = [this](ui::TComponent* s) { Sair1Click(s); };
  OnCreate = [this](ui::TComponent* s) { FormCreate(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

// The qualifier is essential: this method hides the base one of the same name, so an unqualified
// call would recurse without end.
void TF_Single_Form::B_SairClick(ui::TComponent* Sender) { TF_Global_Form::B_SairClick(Sender); }

// Goes through the button, so rebinding B_Sair's OnClick also changes what Esc does.
void TF_Single_Form::Sair1Click(ui::TComponent*) { B_Sair->Click(); }

void TF_Single_Form::FormCreate(ui::TComponent*) { ui::Application()->ProcessMessages(); }

void TF_Single_Form::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {}); }

}  // namespace C_Form
