#pragma once
// TF_Global_Form: the oldest plain base form, a tool bar frame under the caption "<Inserir um Título>".
#include "forms/Componentes.h"
#include "platform/ui/Forms.h"

namespace C_Global_Form {

class TF_Global_Form : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The form with its tool bar frame, single border, centred.
  explicit TF_Global_Form(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Global_Form"; }
  // Closes the form (for descendants' exit buttons).
  void B_SairClick(ui::TComponent* Sender);
};

}  // namespace C_Global_Form
