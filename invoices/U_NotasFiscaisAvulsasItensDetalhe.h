#pragma once
// TF_NotasFiscaisAvulsasItensDetalhe: the editor of the tax data of one item of a stand-alone
// invoice (product, service or raw material typed by hand) on the header editor's service item
// query: CFOP, ICMS with the monophasic fuel ICMS, ICMS ST, PIS/COFINS, the other taxes and DIFAL.
// Description, quantities, prices and kind are shown only.
#include <string>

#include "invoices/EditorItemBase.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_NotasFiscaisDetalhe {
class TF_NotasFiscaisDetalhe;
}

namespace U_NotasFiscaisAvulsasItensDetalhe {

class TF_NotasFiscaisAvulsasItensDetalhe : public EditorItem::TF_EditorItemBase {
 public:
  TF_NotasFiscaisAvulsasItensDetalhe(ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho);
  ~TF_NotasFiscaisAvulsasItensDetalhe() override;
  std::string ClassName() const override { return "TF_NotasFiscaisAvulsasItensDetalhe"; }

  // Top panel (shown only, but the NCM).
  ui::TDBMemo* DBMemo1 = nullptr;
  ui::TDBEdit *DBEdit3 = nullptr, *DBEdit4 = nullptr, *DBEdit2 = nullptr, *DBEdit_Unidade = nullptr,
              *DBEdit_Codigo = nullptr, *DBEdit_DescontoPercentual = nullptr, *DBEdit_DescontoValor = nullptr,
              *DBEdit_Pauta = nullptr, *DBEdit_Despesas = nullptr, *DBEdit_Total = nullptr, *DBEdit7 = nullptr;
  ui::TLabel* Label_Codigo = nullptr;
  // The item kind ("Tipo", shown only) and the pricing modes of the ICMS and of the ICMS ST; a
  // pricing-mode choice is stored with the item and recomputes nothing.
  ui::TDBRadioGroup *RG_Tipo = nullptr, *RdG_ModalidadeIcms = nullptr, *RdG_ModalidadeIcmsSt = nullptr;
  ui::TSpeedButton *b_unidade = nullptr, *b_natureza = nullptr, *SpeedButton8 = nullptr, *b_situacao_ipi = nullptr,
                   *btnCalculoDifal1 = nullptr;
  // CFOP.
  ui::TDBEdit* DBEdit15 = nullptr;
  ui::TPageControl* PageControl2 = nullptr;
  ui::TTabSheet* TabOutros = nullptr;
  // ICMS.
  ui::TDBEdit *DBEdit47 = nullptr, *DBEdit19 = nullptr, *DBEdit21 = nullptr, *DBEdit30 = nullptr, *DBEdit20 = nullptr,
              *DBEditdiferido = nullptr, *edtAliquotaDesoneracao = nullptr, *edtValorDesoneracao = nullptr;
  ui::TLabel *Label_Aliquota = nullptr, *Label_Percentual = nullptr, *Label_Base = nullptr, *Label_Valor = nullptr;
  ui::TPanel* Pn_TributacaoMonofasica = nullptr;
  // ICMS ST.
  ui::TDBEdit *DBEdit22 = nullptr, *DBEdit41 = nullptr, *DBEdit42 = nullptr, *DBEdit23 = nullptr;
  // IPI (PIS/COFINS are the base's).
  ui::TDBEdit* DBEdit8 = nullptr;

  db::TQuery Q_Entidade{"Data_Base"};

  int V_CodigoTipoTributacao = 0, V_Diferimento = 0, V_CodigoTipoReducao = 0;
  bool V_SituacaoTributariaIcmsOrigemMonofasica = false;
  bool Old_SituacaoTributariaIcms_015 = false;
  double old_reducao_base_icms = 0, Old_BaseCalculoICMS = 0, old_aliquota_desoneracao = 0;
  double vicmsDiferidoGrupoICMS = 0;
  // The item's state resolution flag at opening and the adjustment code of its group's benefit.
  int V_PossuiResolucaoSefaz_33 = 0;
  std::string V_CodigoAjusteIcmsDesonerado;

  // The enabling rules of the ICMS, ST and PIS/COFINS edits by the item's situations (the PIS
  // situation stands for PIS and COFINS).
  void verifica_situacao(const std::string& situacao_icms, const std::string& situacao_ipi,
                         const std::string& situacao_pis);
  void DBEdit15Exit();
  void DBEdit47Exit();
  void DBEdit29Exit();
  void DBEdit21Exit();
  void DBEdit22Exit();
  // The relief of the item (the stand-alone rule, on the item's price base).
  void CalculaDesoneracaoIcms();
  // The ICMS group defaults after a situation change: the group's deferral and, under the state
  // resolution, its reduction for an item without one.
  void exitProduto();

 private:
  void FormShowItem();
  bool Monofasico(const std::string& cst) const;
};

}  // namespace U_NotasFiscaisAvulsasItensDetalhe
