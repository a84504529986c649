#pragma once
// TF_eDoc_Impressao_Comprovantes ("Impressão Comprovantes"): what the "Comprovantes" button prints
// for the selected invoices, the delivery receipts and the invoice-stub list, printed or previewed.
#include "forms/C_Filter.h"
#include "platform/ui/StdCtrls.h"

namespace U_eDoc_Impressao_Comprovantes {

class TF_eDoc_Impressao_Comprovantes : public C_Filter::TFilter {
 public:
  explicit TF_eDoc_Impressao_Comprovantes(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDoc_Impressao_Comprovantes"; }
  // Both ticked when the dialog opens.
  ui::TCheckBox *cbxComprovanteEntrega = nullptr, *cbxRelacaoCanhotos = nullptr;
  // "Visualizar": the user chose the preview (the modal result is OK as for "Imprimir").
  ui::TSpeedButton* B_Visualizar = nullptr;
  bool vVisualiza = false;
};

}  // namespace U_eDoc_Impressao_Comprovantes
