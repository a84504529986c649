#pragma once
// TF_NotasFiscaisDevolucaoItensDetalhe: the editor of the fiscal data of one item of a return
// invoice on the header editor's return query: the CFOP (checked against the invoice's kind), the
// ICMS and PIS/COFINS situations, the DIEF operation and the DIFAL of the purchase being returned.
#include <string>

#include "forms/C_DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_NotasFiscaisDetalhe {
class TF_NotasFiscaisDetalhe;
}

namespace U_NotasFiscaisDevolucaoItensDetalhe {

class TF_NotasFiscaisDevolucaoItensDetalhe : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  TF_NotasFiscaisDevolucaoItensDetalhe(ui::TComponent* AOwner,
                                       U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho);
  ~TF_NotasFiscaisDevolucaoItensDetalhe() override;
  std::string ClassName() const override { return "TF_NotasFiscaisDevolucaoItensDetalhe"; }

  // Written by the header before each opening: the invoice's category asks for the reversal of an
  // undue debit.
  double Gera_Estorno_Debito_Indevido_Devolucao = 0;

  ui::TDBEdit *DBEdit_Material = nullptr, *DBEdit_Quantidade = nullptr, *DBEdit_ValorTotal = nullptr, *NCM = nullptr,
              *DBEdit15 = nullptr, *DBEdit25 = nullptr, *DBEdit29 = nullptr, *DBEdit_BaseIcms = nullptr,
              *DBEdit21 = nullptr, *DBEdit_ValorIcms = nullptr, *DBEdit41 = nullptr;
  ui::TDBText *DBText_NomeMaterial = nullptr, *DBText_Natureza = nullptr, *DBText_SituacaoIcms = nullptr,
              *DBText_SituacaoPis = nullptr;
  ui::TSpeedButton *b_natureza = nullptr, *b_situacao_ICMS = nullptr, *b_situacao_pis = nullptr;
  ui::TDBCheckBox* CkB_GeraEstornoDebito = nullptr;
  ui::TPageControl* PageControl3 = nullptr;
  ui::TTabSheet *TabICMS = nullptr, *TabICMSST = nullptr, *TabIPI = nullptr, *TabPISCOFINS = nullptr,
                *TabDIFAL = nullptr;
  ui::TDBLookupComboBox* lkpcb_Dief = nullptr;
  // DIFAL.
  ui::TDBEdit *edtDifalBaseDestino = nullptr, *edtDifalAliquotaDestino = nullptr, *edtDifalPartilha = nullptr,
              *edtDifalValorInicio = nullptr, *edtDifalValorDestino = nullptr, *edtDifalPobreza = nullptr,
              *edtDifaValorCombatePobreza = nullptr, *edtDifalReducao = nullptr, *edtDifalInterestadual = nullptr;
  ui::TSpeedButton* btnCalculoDifal = nullptr;

  db::TQuery qryDief{"Data_Base"};
  data::TDataSource dsDief;
  std::string situacaoTributariaICMSAnterior, situacaoTributariaPISCOFINSAnterior;
  bool V_TributacaoMonofasica = false, Old_SituacaoTributariaIcms_015 = false;

  void configurarDief(const std::string& p_operacao, const std::string& p_localOperacao, double p_valorImposto);
  void DBEdit15Exit();
  void DBEdit25Exit();
  void DBEdit29Exit();
  void btnCalculoDifalClick();
  // The DIFAL of the item: the form of calculation (the row's, else the incoming rules'), the base
  // and value of that form from the database, then reduction, poverty fund and sharing.
  void CalculaDifal();

 private:
  void HabilitaAbaDifal();
  void FormShowItem();
  U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho_;
};

}  // namespace U_NotasFiscaisDevolucaoItensDetalhe
