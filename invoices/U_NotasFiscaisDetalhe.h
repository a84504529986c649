#pragma once
// TF_NotasFiscaisDetalhe: the outgoing invoice header editor. It edits the list's current invoice
// record (header fields, transport, totals) with its discounts and tax summary lines, and holds
// the services the item and tax editors call.
#include <functional>
#include <string>

#include "forms/C_DetailGrid5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_NotasFiscaisTributacaoDetalhe {
class TF_NotasFiscaisTributacaoDetalhe;
}

namespace U_NotasFiscaisFaturamentoItensDetalhe {
class TF_NotasFiscaisFaturamentoItensDetalhe;
}
namespace U_NotasFiscaisGadoItensDetalhe {
class TF_NotasFiscaisGadoItensDetalhe;
}
namespace U_NotasFiscaisAvulsasItensDetalhe {
class TF_NotasFiscaisAvulsasItensDetalhe;
}
namespace U_NotasFiscaisDevolucaoItensDetalhe {
class TF_NotasFiscaisDevolucaoItensDetalhe;
}

namespace U_NotasFiscaisDetalhe {

// The discount type code of a description ("Promocional" PR, "Especial" ES, "Concedido" CO,
// "Troca" TR); any other description keeps `atual`.
std::string TipoDesconto(const std::string& descricao, const std::string& atual);
// The description a key sets in the discount type column (C, E, P, T in either case); "" for any
// other key, which the column swallows.
std::string DescricaoPorTecla(char tecla);

class TF_NotasFiscaisDetalhe : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  // The editor bound to the list's invoice record (`dsNota`); `qEmpresa` is the list's company.
  TF_NotasFiscaisDetalhe(ui::TComponent* AOwner, data::TDataSource* dsNota, db::TQuery* qEmpresa);
  ~TF_NotasFiscaisDetalhe() override;
  std::string ClassName() const override { return "TF_NotasFiscaisDetalhe"; }

  // Header.
  ui::TPanel *PanelCabecalho = nullptr, *panel_propriedade = nullptr, *panel_categoria = nullptr,
             *panel_chave = nullptr, *panel_referencia = nullptr, *panel_cupom = nullptr;
  ui::TLabel* Label_Parceiro = nullptr;
  ui::TDBEdit *DBEdit_Numero = nullptr, *DBEdit_Especie = nullptr, *DBEdit_Serie = nullptr, *DBEdit5 = nullptr,
              *DBEdit_Empresa = nullptr, *DBEdit_UF = nullptr, *DBEdit11 = nullptr, *DBEdit_ChaveAcessoNFe = nullptr,
              *DBEdit8 = nullptr, *DBEdtNotaRef = nullptr;
  ui::TDBText *DBText2 = nullptr, *DBText_Empresa = nullptr, *DBText_UF = nullptr, *DBText_Situacao = nullptr,
              *DBText_Categoria = nullptr;
  ui::TSpeedButton *b_categoria = nullptr, *b_moeda = nullptr, *b_transportadora = nullptr, *b_ecf = nullptr,
                   *B_Nota_Referencia = nullptr;
  // The referenced documents (tab "Documentos Referenciados").
  ui::TDBGrid* DBGrid_Documentos = nullptr;
  ui::TPageControl* PageControl1 = nullptr;
  ui::TTabSheet *TbCorpoNota = nullptr, *tbTransporte = nullptr, *tbValores = nullptr,
                *TabDocumentosReferenciados = nullptr;
  // Body.
  ui::TDBEdit *DBEdit27 = nullptr, *DBEdit_Saida = nullptr, *DBEdit_Emissao = nullptr, *DBEdit_SeloNumero = nullptr,
              *DBEdit_SeloDigito = nullptr, *DBEdit_SeloSerie = nullptr, *DBEdit_EspecieVolumes = nullptr,
              *DBEdit_QuantidadeVolumes = nullptr, *DBEdit_PesoLiquido = nullptr, *DBEdit_PesoBruto = nullptr,
              *DBEdit_Despesas = nullptr, *DBEdit_Marca = nullptr;
  ui::TDBText* DBText_Moeda = nullptr;
  ui::TDBMemo *DBMemo_ObservacaoCorpo = nullptr, *DBMemo_ObservacaoLivro = nullptr, *DBMemo_Observacoes = nullptr;
  // Transport.
  ui::TDBEdit *DBEdit12 = nullptr, *DBEdit_Frete = nullptr, *DBEdit_AliquotaFrete = nullptr,
              *DBEdit_ValorIcmsFrete = nullptr, *DBEdit_Placa = nullptr, *DBEdit_UFPlaca = nullptr;
  ui::TDBText* DBText_Transportadora = nullptr;
  ui::TLabel* Label_Frete = nullptr;
  ui::TDBLookupComboBox* DBLookup_ModalidadeFrete = nullptr;
  // Values.
  ui::TDBEdit *DBEdit41 = nullptr, *DBEdit30 = nullptr, *DBEdit40 = nullptr;
  ui::TDBText* DBText5 = nullptr;
  ui::TDBGrid *DBGrid3 = nullptr, *DBGrid2 = nullptr;
  ui::TSpeedButton *b_modifica_desconto = nullptr, *btnAdicionaTributacao = nullptr, *btnModificaTributacao = nullptr,
                   *btnExcluiTributacao = nullptr;
  // Items: one of the four "&Itens" tabs shows, by the invoice's origin.
  ui::TTabSheet *tbItensAvulsa = nullptr, *tbItensFaturamento = nullptr, *tbItensDevolucao = nullptr,
                *tbItensGado = nullptr;
  ui::TDBGrid *DBGrid1 = nullptr, *DBGrid4 = nullptr, *DBGrid6 = nullptr, *DBGrid5 = nullptr;
  ui::TSpeedButton *B_Modifica = nullptr, *b_modifica_item = nullptr, *b_modifica_item_devolucao = nullptr,
                   *b_modifica_item_gado = nullptr;

  db::TQuery Q_Parametros{"Data_Base"}, Q_ModalidadeFrete{"Data_Base"}, Q_Totais{"Data_Base"},
      Q_Desconto_Nota{"Data_Base"}, Q_Tributacao_Saida{"Data_Base"}, Q_NotaSaidaDocumentos{"Data_Base"},
      Q_Titulos{"Data_Base"};
  db::TUpdateSQL Upd_Desconto_Nota, updtTributacao_Saida;
  data::TDataSource DS_ModalidadeFrete, DS_Totais, DS_Desconto_Nota, DS_Tributacao_Saida, DS_NotaSaidaDocumentos;
  // The item queries the item editors edit, and the invoice's state as they compare it.
  db::TQuery Q_Item_Saida{"Data_Base"}, Q_Item_Servico{"Data_Base"}, Q_Item_Devolucao{"Data_Base"},
      Q_Item_Gado{"Data_Base"}, Q_UF{"Data_Base"};
  db::TUpdateSQL Upd_Item_Saida, Upd_Item_Servico, Upd_Item_Devolucao, Upd_Item_Gado;
  data::TDataSource DS_Item_Saida, DS_Item_Servico, DS_Item_Devolucao, DS_Item_Gado;

  // The tax-line editor, created with this form.
  U_NotasFiscaisTributacaoDetalhe::TF_NotasFiscaisTributacaoDetalhe* F_Tributacao = nullptr;
  // The item editors, created with this form (owned by the application; released once).
  U_NotasFiscaisFaturamentoItensDetalhe::TF_NotasFiscaisFaturamentoItensDetalhe* F_Faturamento = nullptr;
  U_NotasFiscaisGadoItensDetalhe::TF_NotasFiscaisGadoItensDetalhe* F_Gado = nullptr;
  U_NotasFiscaisAvulsasItensDetalhe::TF_NotasFiscaisAvulsasItensDetalhe* F_Avulsa = nullptr;
  U_NotasFiscaisDevolucaoItensDetalhe::TF_NotasFiscaisDevolucaoItensDetalhe* F_Devolucao = nullptr;

  // Run when the stand-alone item's save refuses its CFOP (the item editor focuses its CFOP edit).
  std::function<void()> AoRecusarCfopAvulsa;

  std::string v_calculo_faturamento;
  double utiliza_nfe = 0;
  // Set by the tax-line editor when it saved a change; closing then validates the invoice.
  bool alterou_tributacao = false;
  int valida_cfop = 0;
  double NFE_transferencia_icms = 0;

  // The invoice record being edited (the list's record query).
  db::TQuery& Nota() const;
  // Vr rounded to Casas places, ties to the even neighbour.
  static double ArredondaValores(double Vr, unsigned char Casas);
  // "O" when a PIS/COFINS situation requires the revenue nature, else "N".
  static std::string obrigaNaturezaReceitaNTributada(const std::string& codigoSituacaoPisCofins);
  // Refuses (error message, silent abort) an NCM missing from the fiscal classification.
  static void validaNCM(const std::string& NCM);
  // True when the database user may change the invoice's totals.
  static bool Usuario_Autorizado_Alterar_Notas();
  // Regenerates the invoice's tax lines in the database and reopens them.
  void GerarTributacao(double sequencial_nota, const std::string& tipo_nota, double sequencial_nota_saida,
                       double codigo_empresa);
  // The category's rules: reference and coupon panels, documents tab, ICMS transfer flag.
  void validaCategoria();
  // The ICMS of an item through the database's routine: the in-out values are read and written
  // back; the flags ask for the base and the value.
  void CalculoIcms(double p_descontos, double p_valor_mercadoria, double p_total_produtos,
                   double p_despesas_acessorias_nota, double p_valor_frete, double p_valor_ipi,
                   double p_tipo_tributacao_icms, bool p_atualiza_base, bool p_atualiza_valor_imposto,
                   double& p_aliquota_icms, double& p_reducao_icms, double& p_base_calculo_icms,
                   double& p_valor_desconto, double& p_despesas_acessorias_item, double& p_valor_icms_nfe);
  // Warns (error message, no abort) of the return's items whose product unit differs from the
  // material's.
  static void validaUnidadeMedida(double ID_NOTA_DEVOLUCAO);
  // The statement of the billing items: with their weighings, or (`metodoC`, for "FRIG" and "SOAP"
  // companies) as stored with the product's billing description.
  static std::string SqlItemSaida(bool metodoC);

  // Runs the database's validation of the invoice (KORDA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA); raises
  // the database's error when it does not validate.
  void ValidaNota();
  void FormShowDetalhe();
  void FormCloseDetalhe();
  void DBEdit11Exit();
  void DBEdit27Exit();
  void DBEdit12Exit();
  // The point of sale of the referenced coupon: its sequence and name, or a warning and the focus
  // back in the code when the company has no such point of sale.
  void DBEdit8Exit();
  // The referenced invoice chosen from the look-up, or typed by number with the species and series.
  void B_Nota_ReferenciaClick(ui::TComponent* Sender);
  void DBEdtNotaRefExit();
  // True when the rural-property panel shows for this invoice's customer and company branch.
  bool MostraPropriedadeRural();
  void b_modifica_descontoClick(ui::TComponent* Sender);
  void btnAdicionaTributacaoClick(ui::TComponent* Sender);
  void btnModificaTributacaoClick(ui::TComponent* Sender);
  void btnExcluiTributacaoClick(ui::TComponent* Sender);

 private:
  void CriaCabecalho();
  void CriaCorpo();
  void CriaTransporte();
  void CriaValores();
  void CriaItens();
  // Creates the item editors and binds the item tabs' buttons, menus and grids to them.
  void CriaEditoresItens();
  void LiberaEditoresItens();
  void PreparaConsultas();
  void PreparaConsultasItens();
  // Opens the item query of the invoice's mode and shows its tab.
  void AbreItens();
  void LigaEventos();
  void SalvaCabecalhoSeEditando();
  void AbreTributacao();
  data::TDataSource* dsNota_ = nullptr;
  db::TQuery* qEmpresa_ = nullptr;
};

}  // namespace U_NotasFiscaisDetalhe
