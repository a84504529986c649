#pragma once
// TF_NotasFiscaisGadoItensDetalhe: the editor of one item of a cattle return (description, unit,
// CFOP of the paired stand-alone item, ICMS and IPI situations; quantity and unit price for users
// who may change invoice values) on the header editor's cattle query. It computes no taxes.
#include <string>

#include "invoices/EditorItemBase.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_NotasFiscaisDetalhe {
class TF_NotasFiscaisDetalhe;
}

namespace U_NotasFiscaisGadoItensDetalhe {

class TF_NotasFiscaisGadoItensDetalhe : public EditorItem::TF_EditorItemBase {
 public:
  TF_NotasFiscaisGadoItensDetalhe(ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho);
  std::string ClassName() const override { return "TF_NotasFiscaisGadoItensDetalhe"; }

  ui::TDBEdit *DBEdit8 = nullptr, *DBEdit11 = nullptr, *DBEdit2 = nullptr, *DBEdit25 = nullptr, *DBEdit1 = nullptr,
              *DBEdit5 = nullptr, *DBEdit3 = nullptr;
  ui::TDBText *DBText5 = nullptr, *DBText4 = nullptr, *DBText3 = nullptr, *DBText14 = nullptr, *DBText6 = nullptr,
              *DBText1 = nullptr;
  ui::TSpeedButton *b_unidade = nullptr, *SpeedButton1 = nullptr, *b_situacao_ICMS = nullptr, *b_situacao_IPI = nullptr;

  // The total of the item: quantity x unit price, unrounded.
  void CalculaTotal();
  // The CFOP must be an outgoing nature of the invoice's kind when the invoice validates CFOPs.
  void DBEdit2Exit();
};

}  // namespace U_NotasFiscaisGadoItensDetalhe
