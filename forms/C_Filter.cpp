/*
 * Supplies a minimal dialog whose two buttons and Enter-key handling are bound in the constructor,
 * ready for descendants to rebind.
 */
#include "forms/C_Filter.h"

#include "forms/RegraEnter.h"

namespace C_Filter {

TFilter::TFilter(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Filter";
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  Monta(this, this);
  B_OK = Componentes::Botao(this, "B_OK", "&OK", "", ToolBar1);
  B_Cancela = Componentes::Botao(this, "B_Cancela", "&Cancela", "", ToolBar1);
  B_OK->OnClick = [this](ui::TComponent* s) { B_OKClick(s); };
  B_Cancela->OnClick = [this](ui::TComponent* s) { B_CancelaClick(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

// Assigns no ModalResult, just as B_CancelaClick does, so a descendant whose caller must tell the
// two apart binds its own handlers.
void TFilter::B_OKClick(ui::TComponent*) { Close(); }

void TFilter::B_CancelaClick(ui::TComponent*) { Close(); }

void TFilter::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {true, false}); }

}  // namespace C_Filter
