#pragma once
// TF_Single_Form: the older single-screen base: exit button, Esc through the pop-up menu, Enter
// moves on except in DB grids.
#include "forms/C_Global_Form.h"

namespace C_Form {

class TF_Single_Form : public C_Global_Form::TF_Global_Form {
 public:
  // The form with B_Sair, PopupMenu3/Sair1 (Esc) and its handlers bound.
  explicit TF_Single_Form(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Single_Form"; }
  ui::TSpeedButton* B_Sair = nullptr;
  ui::TPopupMenu* PopupMenu3 = nullptr;
  ui::TMenuItem* Sair1 = nullptr;
  // Closes the form.
  void B_SairClick(ui::TComponent* Sender);
  // Clicks B_Sair.
  void Sair1Click(ui::TComponent* Sender);
  // Lets the application process pending messages.
  void FormCreate(ui::TComponent* Sender);
  // The Enter-key rule with DB grids exempt.
  void FormKeyPress(ui::TComponent* Sender, char& Key);
};

}  // namespace C_Form
