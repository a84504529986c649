/*
 * Builds a report window with view, print and exit buttons and a shortcut menu, and lets a
 * permission decide whether its report can be used. The constructor creates the controls and binds
 * the form events. FormCreate then hands the two report buttons to protecao_, and FormShow sets
 * whether they are enabled.
 */
#include "forms/C_Print_Form.h"

#include "forms/RegraEnter.h"
#include "frame/U_KORDA.h"

namespace C_Print_Form {

TF_Print_Form::TF_Print_Form(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Relatorio";
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  Monta(this, this, 87);
  using Componentes::Botao;
  B_Visualiza = Botao(this, "B_Visualiza", "&Visualiza", "Exibe o relatório no vídeo", ToolBar1);
  B_Imprime = Botao(this, "B_Imprime", "&Imprime", "Imprime o relatório", ToolBar1);
  Componentes::Novo<ui::TBevel>(this, "ToolButton1", ToolBar1);
  B_Sair = Botao(this, "B_Sair", "&Sair", "Fecha a tela", ToolBar1);
  PrintDialog1 = Componentes::Novo<ui::TPrintDialog>(this, "PrintDialog1");
  PopupMenu1 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu1");
  Visualiza1 = Componentes::Item(this, PopupMenu1, "Visualiza1", "&Visualiza", "Ctrl+L");
  Imprime1 = Componentes::Item(this, PopupMenu1, "Imprime1", "&Imprime", "Ctrl+P");
  Componentes::Item(this, PopupMenu1, "N1", "-");
  Sair1 = Componentes::Item(this, PopupMenu1, "Sair1", "&Sair", "Esc");
  PopupMenu = PopupMenu1;
  B_Sair->OnClick = [this](ui::TComponent* s) { B_SairClick(s); };
  OnCreate = [this](ui::TComponent* s) { FormCreate(s); };
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

void TF_Print_Form::FormCreate(ui::TComponent*) {
  ui::Application()->ProcessMessages();
  // The buttons are passed by reference, so they must already exist; the constructor creates them
  // before it binds OnCreate.
  protecao_.Instala(*this, *B_Visualiza, *B_Imprime);
}

void TF_Print_Form::FormShow(ui::TComponent*) {
  // The permission is looked up under the form's Name, so a descendant or instance with another
  // name is checked separately. It is asked again at each showing, and one answer governs both
  // buttons.
  bool pode = U_KORDA::VerificaPermissao("print", Name());
  B_Imprime->Enabled = pode;
  B_Visualiza->Enabled = pode;
}

// Works only because KeyPreview is on; the Enter rule runs here with its default options.
void TF_Print_Form::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {}); }

void TF_Print_Form::B_SairClick(ui::TComponent*) { Close(); }

void TF_Print_Form::B_ConfiguraClick(ui::TComponent*) { PrintDialog1->Execute(); }

}  // namespace C_Print_Form
