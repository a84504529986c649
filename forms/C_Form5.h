#pragma once
// TF_Single_Form5: the single-screen base of the module's newer screens: exit button, Esc through
// the pop-up menu, Enter moves on except in DB grids and memos.
#include "forms/C_Global_Form5.h"

namespace C_Form5 {

class TF_Single_Form5 : public C_Global_Form5::TF_Global_Form5 {
 public:
  // The form with B_Sair, PopupMenu3/Sair1 (Esc) and its handlers bound.
  explicit TF_Single_Form5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Single_Form5"; }
  ui::TSpeedButton* B_Sair = nullptr;
  ui::TPopupMenu* PopupMenu3 = nullptr;
  ui::TMenuItem* Sair1 = nullptr;
  // Closes the form.
  void B_SairClick(ui::TComponent* Sender);
  // Clicks B_Sair.
  void Sair1Click(ui::TComponent* Sender);
  // Lets the application process pending messages.
  void FormCreate(ui::TComponent* Sender);
  // Nothing another part observes; descendants chain their own.
  void FormShow(ui::TComponent* Sender) {}
  // The Enter-key rule with DB grids and memos exempt.
  void FormKeyPress(ui::TComponent* Sender, char& Key);
};

}  // namespace C_Form5
