/*
 * Turns the choices of the receipt-printing dialog into answers for its caller. Both confirming
 * buttons end it with mrOk and differ just in vVisualiza, so after an OK result the caller has to
 * read that flag as well as the two check boxes. Cancelling gives mrCancel and leaves vVisualiza
 * as it was.
 */
#include "edoc/common/U_eDoc_Impressao_Comprovantes.h"

#include "forms/Componentes.h"

namespace U_eDoc_Impressao_Comprovantes {

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(ui::TComponent* AOwner) : C_Filter::TFilter(AOwner) {
  SetName("F_eDoc_Impressao_Comprovantes");
  Caption = "Impressão Comprovantes";
  cbxComprovanteEntrega = Componentes::Novo<ui::TCheckBox>(this, "cbxComprovanteEntrega", this);
  cbxComprovanteEntrega->Caption = "Comprovante de Entrega";
  cbxComprovanteEntrega->SetChecked(true);
  cbxRelacaoCanhotos = Componentes::Novo<ui::TCheckBox>(this, "cbxRelacaoCanhotos", this);
  cbxRelacaoCanhotos->Caption = "Relação de Canhotos";
  cbxRelacaoCanhotos->SetChecked(true);
  B_OK->Caption = "Imprimir";
  B_Visualizar = Componentes::Novo<ui::TSpeedButton>(this, "B_Visualizar", this);
  B_Visualizar->Caption = "Visualizar";
  B_OK->OnClick = [this](ui::TComponent*) {
    vVisualiza = false;
    ModalResult = ui::mrOk;
  };
  B_Visualizar->OnClick = [this](ui::TComponent*) {
    vVisualiza = true;
    ModalResult = ui::mrOk;
  };
  B_Cancela->OnClick = [this](ui::TComponent*) { ModalResult = ui::mrCancel; };
}

}  // namespace U_eDoc_Impressao_Comprovantes
