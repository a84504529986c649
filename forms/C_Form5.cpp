/*
 * Builds a resizable screen on top of TF_Global_Form5, whose fixed border it replaces, and binds
 * the window's events to its methods. Esc reaches Sair1, which clicks B_Sair, which closes the
 * form.
 */
#include "forms/C_Form5.h"

#include "forms/RegraEnter.h"

namespace C_Form5 {

TF_Single_Form5::TF_Single_Form5(ui::TComponent* AOwner) : C_Global_Form5::TF_Global_Form5(AOwner) {
  BorderStyle = ui::TFormBorderStyle::bsSizeable;
  // The form has to see keys before the focused control does, or FormKeyPress would not receive
  // Enter.
  KeyPreview = true;
  B_Sair = Componentes::Botao(this, "B_Sair", "&Sair", "Fechar a tela", ToolBar1);
  PopupMenu3 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu3");
  Sair1 = Componentes::Item(this, PopupMenu3, "Sair1", "&Sair", "Esc");
  PopupMenu = PopupMenu3;
  B_Sair->OnClick = [this](ui::TComponent* s) { B_SairClick(s); };
  Sair1->OnClick = [this](ui::TComponent* s) { Sair1Click(s); };
  OnCreate = [this](ui::TComponent* s) { FormCreate(s); };
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

void TF_Single_Form5::B_SairClick(ui::TComponent*) { Close(); }

// Going through the button keeps a single exit path: a handler put on B_Sair later also serves the
// menu item.
void TF_Single_Form5::Sair1Click(ui::TComponent*) { B_Sair->Click(); }

void TF_Single_Form5::FormCreate(ui::TComponent*) { ui::Application()->ProcessMessages(); }

void TF_Single_Form5::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {true, false}); }

}  // namespace C_Form5
