#pragma once
// TF_NotasFiscaisDevolucaoItensDetalhe: the editor of the fiscal data of one item of a return
// invoice on the header editor's return query: the CFOP (checked against the invoice's kind), the
// ICMS and PIS/COFINS situations, the DIEF operation and the DIFAL of the purchase being returned;
// it recomputes the ICMS (monophasic for fuel), the ICMS ST, PIS/COFINS and the share returned.
#include <string>

#include "invoices/EditorItemBase.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_NotasFiscaisDetalhe {
class TF_NotasFiscaisDetalhe;
}

namespace U_NotasFiscaisDevolucaoItensDetalhe {

class TF_NotasFiscaisDevolucaoItensDetalhe : public EditorItem::TF_EditorItemBase {
 public:
  TF_NotasFiscaisDevolucaoItensDetalhe(ui::TComponent* AOwner,
                                       U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho);
  ~TF_NotasFiscaisDevolucaoItensDetalhe() override;
  std::string ClassName() const override { return "TF_NotasFiscaisDevolucaoItensDetalhe"; }

  // Written by the header before each opening: the invoice's category asks for the reversal of an
  // undue debit.
  double Gera_Estorno_Debito_Indevido_Devolucao = 0;

  ui::TDBEdit *DBEdit_Material = nullptr, *DBEdit_Quantidade = nullptr, *DBEdit_ValorTotal = nullptr, *NCM = nullptr,
              *DBEdit15 = nullptr, *DBEdit25 = nullptr, *DBEdit_BaseIcms = nullptr, *DBEdit21 = nullptr,
              *DBEdit_ValorIcms = nullptr, *DBEdit41 = nullptr;
  ui::TDBText *DBText_NomeMaterial = nullptr, *DBText_Natureza = nullptr, *DBText_SituacaoIcms = nullptr,
              *DBText_SituacaoPis = nullptr;
  ui::TSpeedButton *b_natureza = nullptr, *b_situacao_ICMS = nullptr;
  ui::TDBCheckBox* CkB_GeraEstornoDebito = nullptr;
  ui::TPageControl* PageControl3 = nullptr;
  // The pricing modes of the ICMS (shown only) and of the ICMS ST, and the ad-rem reduction reason
  // of the monophasic panel. None of them recomputes anything: the choice is stored with the item.
  ui::TDBRadioGroup *RdG_ModalidadeIcms = nullptr, *RdG_ModalidadeIcmsSt = nullptr,
                    *RdG_MotivoReducaoAdRem = nullptr;
  // DIFAL.
  ui::TDBEdit *edtDifalBaseDestino = nullptr, *edtDifalAliquotaDestino = nullptr, *edtDifalPartilha = nullptr,
              *edtDifalValorInicio = nullptr, *edtDifalValorDestino = nullptr, *edtDifalPobreza = nullptr,
              *edtDifaValorCombatePobreza = nullptr, *edtDifalReducao = nullptr, *edtDifalInterestadual = nullptr;
  ui::TSpeedButton* btnCalculoDifal = nullptr;

  // ICMS reduction, deferral and the ICMS highlighted on the returned invoice (PIS and COFINS are the
  // base's).
  ui::TDBEdit *DBEdit30 = nullptr, *DBEditdiferido = nullptr, *Edt_ValorIcmsDestacadoNfe = nullptr;

  // ICMS ST base and rate; the returned IPI and the share of the goods returned.
  ui::TDBEdit *DBEdit_BaseIcmsSt = nullptr, *DBEdit_AliquotaIcmsSt = nullptr, *Edt_ValorIPIDevolvido = nullptr,
              *Edt_PercMercadoriaDevolvida = nullptr;
  // The monophasic fuel panel.
  ui::TPanel* Pn_TributacaoMonofasica = nullptr;
  ui::TDBEdit *BEdt_qBCMonoReten = nullptr, *Edt_PercentualDestino = nullptr, *BEdt_adRemICMSReten = nullptr,
              *Edt_vICMSMonoReten = nullptr, *Edt_qBCMonoRet = nullptr, *Edt_adRemICMSRet = nullptr,
              *Edt_vICMSMonoRet = nullptr;

  bool V_TributacaoMonofasica = false, Old_SituacaoTributariaIcms_015 = false;
  int V_CodigoTipoTributacao = 0;
  double Valor_Icms_Destacado_Nfe_Old = 0, Valor_Icms_Destacado_Nfe_New = 0;
  double old_adRemICMSReten = 0, adRemICMSReten_New = 0, old_adRemICMSRet = 0, adRemICMSRet_New = 0,
         PercentualDestino_Old = 0, PercentualDestino_New = 0;
  // The fuel's ad-rem rate and blend index at the invoice's entry date.
  double v_aliquota_adrem_icms = 0, v_indice_mistura = 0;

  void DBEdit15Exit();
  void DBEdit25Exit();
  void DBEdit29Exit();
  void btnCalculoDifalClick();
  // The DIFAL of the item: the form of calculation (the row's, else the incoming rules'), the base
  // and value of that form from the database, then reduction, poverty fund and sharing.
  void CalculaDifal();
  // The ICMS and PIS/COFINS situations: which edits are open and which values are forced to 0; then
  // the PIS/COFINS bases of an injunction supplier.
  void AplicaSituacoesTributarias(const std::string& situacaoIcms, const std::string& situacaoPis);
  // The ICMS value from base, rate and deferral (unrounded); for an injunction supplier the
  // highlighted ICMS follows.
  void CalculaValorIcms();
  // The ICMS value becomes the highlighted ICMS (taxed, not monophasic); the situations are applied.
  void AtualizaIcmsDestacado();
  // The highlighted ICMS is typed only for a situation that is not taxed in full (type other than 1).
  void HabilitaIcmsDestacado(int tipoTributacao);
  // For a supplier whose court injunction takes the ICMS out of the PIS/COFINS base: the bases less
  // the highlighted ICMS and the poverty fund as the deduction flags say, and their values.
  void RecalculaBasePisCofins();
  // The supplier's injunction flag; 0 when unknown.
  static int FornecedorComLiminar(double fornecedor);
  // The ICMS base and value through the header's ICMS calculation.
  void DBEdit30Exit();
  // The ICMS rate left: the monophasic ICMS for a monophasic situation, else the ICMS value.
  void DBEdit21Exit();
  // The deferral left: a monophasic situation reloads the fuel data first.
  void DBEditdiferidoExit();
  // The ST value from the ST rate and base, less the own ICMS (nothing for an ST rate of 0).
  void DBEdit41Exit();
  // The returned IPI cleared clears the share returned; typed, the share is computed once.
  void Edt_ValorIPIDevolvidoExit();
  // The share of the entry quantity returned, rounded by the database.
  void CalculaPercentualDevolvido();

  // Monophasic fuel: the panel shown for a monophasic product, the captions and edits by situation,
  // the fuel data preset into the row by situation, and base and values by situation.
  void ExibeTributacaoMonofasica(bool produtoMonofasico);
  void RotulosMonofasicos(bool monofasica);
  void HabilitaCamposMonofasicos(const std::string& sufixo);
  void AplicaDadosMonofasicos();
  void CalculaIcmsMonofasico();
  // The product of the material (its first), 0 when none.
  static double ProdutoDoMaterial(double codigoMaterial);

 private:
  void FormShowItem();
};

}  // namespace U_NotasFiscaisDevolucaoItensDetalhe
