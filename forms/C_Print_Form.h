#pragma once
// TF_Print_Form: the older base of the print dialogs: "&Visualiza", "&Imprime" and "&Sair", the
// buttons guarded against a second click and enabled by the user's "print" right on the form.
#include "forms/Componentes.h"
#include "forms/ProtecaoClique.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace C_Print_Form {

class TF_Print_Form : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The dialog ("Relatorio") with its tool bar, print dialog and pop-up menu.
  explicit TF_Print_Form(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Print_Form"; }
  ui::TSpeedButton *B_Visualiza = nullptr, *B_Imprime = nullptr, *B_Sair = nullptr;
  ui::TPrintDialog* PrintDialog1 = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem *Visualiza1 = nullptr, *Imprime1 = nullptr, *Sair1 = nullptr;

  // Lets pending messages run, then puts the guard around the buttons' handlers.
  void FormCreate(ui::TComponent* Sender);
  // Enables B_Imprime and B_Visualiza by the user's "print" right on this form's Name.
  void FormShow(ui::TComponent* Sender);
  // The Enter-key rule with DB grids exempt.
  void FormKeyPress(ui::TComponent* Sender, char& Key);
  // Closes the form.
  void B_SairClick(ui::TComponent* Sender);
  // Opens the print dialog (for descendants with a set-up button).
  void B_ConfiguraClick(ui::TComponent* Sender);

 private:
  ProtecaoClique::TProtecaoClique protecao_;
};

}  // namespace C_Print_Form
