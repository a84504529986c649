#pragma once
// TF_PesquisaGlobal2: the older look-up dialog: no initial order, "Contendo" first among the
// operators, no automatic pick of a single row, ROWID columns offered and shown.
#include "forms/C_PesquisaGlobal5.h"

namespace C_PesquisaGlobal2 {

class TF_PesquisaGlobal2 : public C_PesquisaGlobal5::TF_PesquisaGlobal5 {
 public:
  // The dialog with its search button "&Pesquisar" (always enabled).
  explicit TF_PesquisaGlobal2(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_PesquisaGlobal2"; }
  ui::TSpeedButton* B_Pesquisa = nullptr;
  // Open without an initial order.
  rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                    C_PesquisaGlobal5::pgStyle Style) {
    return TF_PesquisaGlobal5::Open(SQL, ResultField, DefaultField, DefaultOperator, Style, "");
  }

 protected:
  std::vector<std::string> ItensOperador() const override;
  bool SelecionaUnico() const override { return false; }
  bool EscondeRowid() const override { return false; }
};

}  // namespace C_PesquisaGlobal2
