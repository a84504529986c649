/*
 * Supplies a modal dialog whose buttons leave the active control first and then set the result
 * that ends ShowModal.
 */
#include "forms/C_Filter5.h"

#include "forms/RegraEnter.h"

namespace C_Filter5 {

TFilter5::TFilter5(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Filter5";
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  Monta(this, this);
  SpeedButton2 = Componentes::Botao(this, "SpeedButton2", "&OK", "", ToolBar1);
  SpeedButton1 = Componentes::Botao(this, "SpeedButton1", "&Cancela", "", ToolBar1);
  SpeedButton2->OnClick = [this](ui::TComponent* s) { SpeedButton2Click(s); };
  SpeedButton1->OnClick = [this](ui::TComponent* s) { SpeedButton1Click(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

void TFilter5::SpeedButton2Click(ui::TComponent*) {
  FocusControl(nullptr);
  ModalResult = ui::mrOk;
}

// Leaving the control runs its exit logic here too, so an edited value may already be stored on
// cancel; callers should go by the modal result.
void TFilter5::SpeedButton1Click(ui::TComponent*) {
  FocusControl(nullptr);
  ModalResult = ui::mrCancel;
}

void TFilter5::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {false, true}); }

}  // namespace C_Filter5
