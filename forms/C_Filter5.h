#pragma once
// TFilter5: the newer base of the parameter dialogs: "&OK" and "&Cancela" first post the value of
// the field being edited, then close the dialog with their modal result.
#include "forms/Componentes.h"
#include "platform/ui/Forms.h"

namespace C_Filter5 {

class TFilter5 : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The dialog ("Filter5") with its two buttons bound.
  explicit TFilter5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TFilter5"; }
  ui::TSpeedButton *SpeedButton2 = nullptr, *SpeedButton1 = nullptr;
  // OK: clears the active control (its exit logic runs), then closes with mrOk.
  void SpeedButton2Click(ui::TComponent* Sender);
  // Cancel: the same with mrCancel.
  void SpeedButton1Click(ui::TComponent* Sender);
  // The Enter-key rule with DB grids exempt; nothing without an active control, a failure while
  // moving the focus ignored.
  void FormKeyPress(ui::TComponent* Sender, char& Key);
};

}  // namespace C_Filter5
