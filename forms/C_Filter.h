#pragma once
// TFilter: the plain base of the module's small parameter dialogs: "&OK" and "&Cancela" over the
// tool bar frame; descendants add the fields and decide what OK means.
#include "forms/Componentes.h"
#include "platform/ui/Forms.h"

namespace C_Filter {

class TFilter : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The dialog ("Filter") with its two buttons bound.
  explicit TFilter(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TFilter"; }
  ui::TSpeedButton *B_OK = nullptr, *B_Cancela = nullptr;
  // Both close the form; descendants bind their own.
  void B_OKClick(ui::TComponent* Sender);
  void B_CancelaClick(ui::TComponent* Sender);
  // The Enter-key rule with DB grids and memos exempt.
  void FormKeyPress(ui::TComponent* Sender, char& Key);
};

}  // namespace C_Filter
