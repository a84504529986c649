/*
 * Reworks the dialog that the TF_PesquisaGlobal5 constructor has already built: a second search
 * button runs the same B_LocalizaClick, and Enter in the grid accepts the row.
 */
#include "forms/C_PesquisaGlobal2.h"

namespace C_PesquisaGlobal2 {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(ui::TComponent* AOwner) : TF_PesquisaGlobal5(AOwner) {
  KeyPreview = true;
  B_Pesquisa = Componentes::Botao(this, "B_Pesquisa", "&Pesquisar", "", Panel1);
  B_Pesquisa->OnClick = [this](ui::TComponent* s) { B_LocalizaClick(s); };
  Pesquisar1->Caption = "&Pesquisar";
  Localizar1->Caption = "&Localizar";
  Word_Search->OnChange = nullptr;
  DBGrid1->OnKeyDown = [this](ui::TComponent*, std::uint16_t& key, ui::TShiftState) {
    if (key == ui::VK_RETURN) B_OK->Click();
  };
}

// DefaultOperator in Open is a 1-based position in this list, so 1 means "Contendo" here but
// "Iniciado" in the base dialog.
std::vector<std::string> TF_PesquisaGlobal2::ItensOperador() const {
  return {"Contendo", "Iniciado", "Finalizado", "=", "<", "<=", ">", ">=", "<>"};
}

}  // namespace C_PesquisaGlobal2
