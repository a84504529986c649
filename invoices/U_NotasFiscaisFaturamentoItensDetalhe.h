#pragma once
// TF_NotasFiscaisFaturamentoItensDetalhe: the editor of the tax data of one billing item of an
// outgoing invoice (CFOP, ICMS, ICMS ST, IPI, PIS/COFINS and DIFAL) on the header editor's item
// query. Product, quantities and prices are shown only. Closing guards the item's weighings.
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

namespace U_NotasFiscaisFaturamentoItensDetalhe {

class TF_NotasFiscaisFaturamentoItensDetalhe : public EditorItem::TF_EditorItemBase {
 public:
  TF_NotasFiscaisFaturamentoItensDetalhe(ui::TComponent* AOwner,
                                         U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho);
  ~TF_NotasFiscaisFaturamentoItensDetalhe() override;
  std::string ClassName() const override { return "TF_NotasFiscaisFaturamentoItensDetalhe"; }

  // Top panel (shown only, but the NCM).
  ui::TDBEdit *DBEdit1 = nullptr, *DBEdit3 = nullptr, *DBEdit4 = nullptr, *DBEdit2 = nullptr, *DBEdit7 = nullptr,
              *DBEdit_Pauta = nullptr, *DBEdit_Total = nullptr;
  // The unit type of the item ("Peso" = P, "Unidade" = U), shown only.
  ui::TDBRadioGroup* RG_TipoUnidade = nullptr;
  ui::TDBText *DBText2 = nullptr, *DBText3 = nullptr, *DBText15 = nullptr;
  ui::TSpeedButton *b_produto = nullptr, *SpeedButton1 = nullptr, *b_situacao = nullptr, *btnCalculoDifal1 = nullptr;
  // CFOP.
  ui::TDBEdit* DBEdit5 = nullptr;
  ui::TPageControl* PageControl2 = nullptr;
  // ICMS.
  ui::TDBEdit *DBEdit47 = nullptr, *DBEdit19 = nullptr, *DBEdit21 = nullptr, *DBEdit30 = nullptr, *DBEdit20 = nullptr,
              *DBEditdiferido = nullptr, *edtAliquotaDesoneracao = nullptr, *edtValorDesoneracao = nullptr;
  ui::TLabel *Label_Aliquota = nullptr, *Label_Percentual = nullptr, *Label_Base = nullptr, *Label_Valor = nullptr;
  ui::TPanel* Pn_TributacaoMonofasica = nullptr;
  ui::TDBEdit *BEdt_qBCMonoReten = nullptr, *BEdt_adRemICMSReten = nullptr, *Edt_vICMSMonoReten = nullptr,
              *Edt_qBCMonoRet = nullptr, *Edt_adRemICMSRet = nullptr, *Edt_vICMSMonoRet = nullptr;
  // ICMS ST.
  ui::TGroupBox *GBX_AproveitamentoCredito = nullptr, *GBX_SemAproveitamento = nullptr;
  // The pricing modes of the ICMS (shown only) and of the ICMS ST; the choice recomputes nothing.
  ui::TDBRadioGroup *RdG_ModalidadeIcms = nullptr, *RdG_ModalidadeIcmsSt = nullptr;
  ui::TDBEdit *DBEdit22 = nullptr, *DBEdit41 = nullptr, *DBEdit42 = nullptr, *DBEdit23 = nullptr,
              *EdtAnulacao = nullptr, *DBEdit_BaseStRetido = nullptr, *DBEdit_AliquotaStRetido = nullptr,
              *DBEdit_ReducaoStRetido = nullptr, *DBEdit_ValorStRetido = nullptr;
  ui::TDBLookupComboBox* DBLKFormato = nullptr;
  // IPI (PIS/COFINS are the base's).
  ui::TDBEdit* DBEdit48 = nullptr;
  // DIFAL.
  ui::TDBEdit *DB_BaseUfDestino = nullptr, *DB_AliquotaUfDestino = nullptr, *DB_ValorIcmsInicio = nullptr,
              *DB_ReducaoUfDestino = nullptr, *DB_PercentualPartilha = nullptr, *DB_ValorIcmsTermino = nullptr,
              *DB_PercentualPobreza = nullptr, *DB_ValorPobreza = nullptr;

  db::TQuery Q_Item_Lote{"Data_Base"}, Q_Formato{"Data_Base"}, Q_Entidade{"Data_Base"};
  data::TDataSource DS_Formato;

  int V_CodigoTipoTributacao = 0, V_Diferimento = 0, V_CodigoTipoReducao = 0;
  std::string V_CodigoSituacaoTributaria;
  bool V_SituacaoTributariaIcmsOrigemMonofasica = false;
  bool Old_SituacaoTributariaIcms_015 = false;
  double old_aliquota_reducao = 0, Old_BaseCalculoICMS = 0;
  double old_aliquota_desoneracao = 0, old_adRemICMSReten = 0, old_adRemICMSRet = 0;
  double vicmsDiferidoGrupoICMS = 0;
  // The item's state resolution flag at opening and the adjustment code of its group's benefit.
  int V_PossuiResolucaoSefaz_33 = 0;
  std::string V_CodigoAjusteIcmsDesonerado;

  // The enabling rules of the ICMS, PIS/COFINS and ST edits by the item's situations.
  void verifica_situacao(const std::string& situacao_icms, const std::string& situacao_ipi,
                         const std::string& situacao_cofins, const std::string& situacao_pis);
  // Refuses (error, row back in edit, silent abort) an item whose weighings do not add up to its
  // quantity; nothing to check without weighings.
  void Verifica_Pesagens();
  void DBEdit5Exit();
  void DBEdit47Exit();
  void DBEdit29Exit();
  void DBEdit21Exit();
  void DBEdit30Exit();
  void DBEdit41Exit();
  // Leaving "Percentual Partilha": the product's description read again while the item is edited.
  void DBEdit1Exit();
  void btnCalculoDifal1Click();
  // The relief of the item by the plant's billing method.
  void CalculaDesoneracaoIcms();
  // The ICMS group defaults after a situation change: the group's deferral and, under the state
  // resolution, its reduction for an item without one. With `exit` (the "Percentual Partilha" edit
  // left) only the product's description is read again.
  void existeProduto(bool exit = false);
  // The monophasic rates of the item's group for its situation, written to the row in edit.
  void CarregaAliquotasMonofasicas();

 private:
  void HabilitaGruposST();
  void FormShowItem();
};

}  // namespace U_NotasFiscaisFaturamentoItensDetalhe
