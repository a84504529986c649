#pragma once
// TF_Global_Form5: the newer plain base form, the tool bar frame with a one-pixel separator.
#include "forms/Componentes.h"
#include "platform/ui/Forms.h"

namespace C_Global_Form5 {

class TF_Global_Form5 : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The form with its tool bar frame, single border, centred.
  explicit TF_Global_Form5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Global_Form5"; }
  ui::TPanel* Panel_Separator_1 = nullptr;
};

}  // namespace C_Global_Form5
