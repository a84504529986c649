/*
 * Drives the detail form of one item on a return invoice: the constructor builds the edits over
 * the item's dataset and wires their exit steps, which rewrite the dataset's tax columns. On show,
 * and again when a tax situation changes, AplicaSituacoesTributarias decides which edits are open
 * and which columns fall to 0, then refreshes the PIS/COFINS base. ICMS follows one of two paths,
 * chosen by V_TributacaoMonofasica: the ordinary percentage calculation or the monophasic fuel
 * one. The two meet in shared columns such as ALIQUOTA_ICMS_NFE, so the situation has to be
 * applied before either calculation runs. Arithmetic is mostly delegated to CalculoItemDevolucao,
 * EditorItem and the header form.
 */
#include "invoices/U_NotasFiscaisDevolucaoItensDetalhe.h"

#include <algorithm>
#include <tuple>
#include <optional>

#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "invoices/CalculoItemDevolucao.h"
#include "invoices/CalculoItemSaida.h"
#include "invoices/EditorItem.h"
#include "invoices/RegrasImpostoEntrada.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_NotasFiscaisDevolucaoItensDetalhe {
namespace {

using EditorItem::Define;
using EditorItem::EmEdicao;
using EditorItem::Habilita;
using EditorItem::Numero;

// The invoice's entry date (its issue date when the list row has none).
rtl::TDateTime DataEntrada(data::TDataSet& n) {
  // FindField is tested for null because the row may not carry the column at all; a missing column
  // and an empty one both lead to the issue date.
  auto* f = n.FindField("DATA_ENTRADA");
  return f && !f->IsNull() ? f->AsFloat() : Numero(n, "DATA_EMISSAO");
}

// The monophasic columns the fuel data preset.
constexpr const char* kColunasMonofasicas[] = {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET",
                                               "ADREMICMSRET", "VICMSMONORET",   "VICMSMONOOP",    "VICMSMONODIF",
                                               "PERCENTUAL_INDICE_MISTURA",      "PERCENTUAL_DESTINO"};

// Keeps an empty column apart from a stored 0, a difference that Numero's plain double cannot
// carry. CalculaDifal uses it for the two DIFAL percentages.
std::optional<double> Opcional(data::TDataSet& q, const char* campo) {
  auto* f = q.FieldByName(campo);
  return f->IsNull() ? std::nullopt : std::optional<double>(f->AsFloat());
}

}  // namespace

// The header must not be null, since the address of its item data source is taken while the base
// is being built. It must also outlive this form: later steps read the invoice through cabecalho_
// and call its ICMS calculation. Components are created first and handlers attached afterwards, so
// the handlers find the edit pointers already set.
TF_NotasFiscaisDevolucaoItensDetalhe::TF_NotasFiscaisDevolucaoItensDetalhe(
    ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho)
    : TF_EditorItemBase(AOwner, cabecalho, &cabecalho->DS_Item_Devolucao, EditorItem::TTipoItem::Devolucao) {
  using Componentes::Novo;
  // Greys out a control the user may look at but not type in; used below for identification fields
  // and for amounts that other steps calculate.
  auto desabilita = [](ui::TControl* c) {
    c->Enabled = false;
    c->Color = ui::clBtnFace;
  };
  DBEdit_Material = CampoItem("DBEdit_Material", this, "CODIGO_MATERIAL", "Material");
  DBText_NomeMaterial = TextoItem("DBText_NomeMaterial", this, "NOME_MATERIAL");
  DBEdit_Quantidade = CampoItem("DBEdit_Quantidade", this, "QUANTIDADE", "Quantidade");
  DBEdit_ValorTotal = CampoItem("DBEdit_ValorTotal", this, "VALOR_TOTAL", "Valor Total");
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit_Material, DBEdit_Quantidade, DBEdit_ValorTotal})
    desabilita(c);
  TextoItem("DBText_NotaEntrada", this, "NOTA_ENTRADA");
  NCM = CampoItem("NCM", this, "NCM", "NCM");
  NCM->MaxLength = 8;
  auto* painel = Novo<ui::TPanel>(this, "Panel_Tributacao", this);
  DBEdit15 = CampoItem("DBEdit15", painel, "CODIGO_NATUREZA_DEVOLUCAO", "CFOP");
  b_natureza = Novo<ui::TSpeedButton>(this, "b_natureza", painel);
  DBText_Natureza = TextoItem("DBText_Natureza", painel, "DESCRICAO_NATUREZA_OPERACAO");
  PageControl3 = Novo<ui::TPageControl>(this, "PageControl3", painel);
  // The tabs serve as parents for the edits that follow and are not created in this constructor
  // itself, so this call has to come before the first use of TabICMS and the others.
  CriaAbas(PageControl3);
  DBEdit25 = CampoItem("DBEdit25", TabICMS, "SITUACAO_TRIBUTARIA_ICMS", "Situação Tributária ICMS");
  b_situacao_ICMS = Novo<ui::TSpeedButton>(this, "b_situacao_ICMS", TabICMS);
  DBText_SituacaoIcms = TextoItem("DBText_SituacaoIcms", TabICMS, "DESCRICAO_SITUACAO_TRIBUTARIA");
  DBEdit_BaseIcms = CampoItem("DBEdit_BaseIcms", TabICMS, "BASE_CALCULO_ICMS", "Base Cálculo");
  desabilita(DBEdit_BaseIcms);
  DBEdit21 = CampoItem("DBEdit21", TabICMS, "ALIQUOTA_ICMS_NFE", "Aliq.");
  Novo<ui::TLabel>(this, "Label_Percentual", TabICMS)->Caption = "%";
  DBEdit_ValorIcms = CampoItem("DBEdit_ValorIcms", TabICMS, "VALOR_ICMS_NFE", "Valor Imposto");
  desabilita(DBEdit_ValorIcms);
  DBEdit30 = CampoItem("DBEdit30", TabICMS, "REDUCAO_BASE_ICMS", "Aliq. Redução");
  RdG_ModalidadeIcms = EditorItem::GrupoModalidade(this, TabICMS, ds_, "RdG_ModalidadeIcms", "MODALIDADE_ICMS");
  desabilita(RdG_ModalidadeIcms);
  DBEditdiferido = CampoItem("DBEditdiferido", TabICMS, "ICMS_DIFERIDO", "ICMS Diferido");
  Edt_ValorIcmsDestacadoNfe =
      CampoItem("Edt_ValorIcmsDestacadoNfe", TabICMS, "VALOR_ICMS_DESTACADO_NFE", "Valor ICMS Destacado NF-e");
  CkB_GeraEstornoDebito = Novo<ui::TDBCheckBox>(this, "CkB_GeraEstornoDebito", TabICMS);
  CkB_GeraEstornoDebito->Caption = "Gera Estorno de Débito Indevido na Apuração";
  CkB_GeraEstornoDebito->SetDataSource(ds_);
  CkB_GeraEstornoDebito->SetDataField("GERA_ESTORNO_DEBITO_INDEVIDO");
  Pn_TributacaoMonofasica = Novo<ui::TPanel>(this, "Pn_TributacaoMonofasica", TabICMS);
  Pn_TributacaoMonofasica->Caption = "Tributação Monofásica";
  BEdt_qBCMonoReten = CampoItem("BEdt_qBCMonoReten", Pn_TributacaoMonofasica, "QBCMONORETEN", "Base Cálculo");
  Edt_PercentualDestino =
      CampoItem("Edt_PercentualDestino", Pn_TributacaoMonofasica, "PERCENTUAL_DESTINO", "Perc. Destino");
  BEdt_adRemICMSReten = CampoItem("BEdt_adRemICMSReten", Pn_TributacaoMonofasica, "ADREMICMSRETEN", "Valor ad rem");
  Edt_vICMSMonoReten = CampoItem("Edt_vICMSMonoReten", Pn_TributacaoMonofasica, "VICMSMONORETEN", "Valor ICMS");
  Edt_qBCMonoRet = CampoItem("Edt_qBCMonoRet", Pn_TributacaoMonofasica, "QBCMONORET", "Base Cálculo");
  Edt_adRemICMSRet = CampoItem("Edt_adRemICMSRet", Pn_TributacaoMonofasica, "ADREMICMSRET", "Valor ad rem");
  Edt_vICMSMonoRet = CampoItem("Edt_vICMSMonoRet", Pn_TributacaoMonofasica, "VICMSMONORET", "Valor ICMS");
  // The stored codes are 1 and 9, not the positions of the options. AplicaDadosMonofasicos writes
  // 9, \"Outros\", for situations other than 15.
  RdG_MotivoReducaoAdRem =
      EditorItem::Grupo(this, Pn_TributacaoMonofasica, ds_, "RdG_MotivoReducaoAdRem", "MOTREDADREM",
                        "Motivo Redução ad rem", {"Transporte coletivo de passageiros", "Outros"}, {"1", "9"});
  desabilita(Edt_vICMSMonoReten);
  desabilita(Edt_vICMSMonoRet);
  RdG_ModalidadeIcmsSt =
      EditorItem::GrupoModalidade(this, TabICMSST, ds_, "RdG_ModalidadeIcmsSt", "MODALIDADE_ICMS_ST");
  DBEdit_BaseIcmsSt = CampoItem("DBEdit_BaseIcmsSt", TabICMSST, "BASE_CALCULO_ICMS_ST", "Base Cálculo");
  DBEdit_AliquotaIcmsSt = CampoItem("DBEdit_AliquotaIcmsSt", TabICMSST, "ALIQUOTA_ICMS_ST", "Aliq.");
  DBEdit41 = CampoItem("DBEdit41", TabICMSST, "VALOR_ICMS_ST", "Valor Imposto");
  CriaDief(TabICMSST);
  desabilita(CampoItem("DBEdit_SituacaoIpi", TabIPI, "SITUACAO_TRIBUTARIA_IPI", "Situação Tributária IPI"));
  Edt_ValorIPIDevolvido = CampoItem("Edt_ValorIPIDevolvido", TabIPI, "VALOR_IPI_DEVOLVIDO", "Valor IPI Devolvido");
  // Closed to typing: the percentage is worked out, or cleared, when the returned IPI value is
  // left.
  Edt_PercMercadoriaDevolvida =
      CampoItem("Edt_PercMercadoriaDevolvida", TabIPI, "PERC_MERCADORIA_DEVOLVIDA", "% Mercadoria Devolvida");
  desabilita(Edt_PercMercadoriaDevolvida);
  DBEdit29 = CampoItem("DBEdit29", TabPISCOFINS, "SITUACAO_TRIBUTARIA_PIS", "Situação Tributária");
  b_situacao_pis = Novo<ui::TSpeedButton>(this, "b_situacao_pis", TabPISCOFINS);
  DBText_SituacaoPis = TextoItem("DBText_SituacaoPis", TabPISCOFINS, "DESCRICAO_SITUACAO_PIS");
  DBEdit31 = CampoItem("DBEdit31", TabPISCOFINS, "BASE_CALCULO_PIS", "Base Cálculo PIS");
  DBEdit32 = CampoItem("DBEdit32", TabPISCOFINS, "ALIQUOTA_PERCENTUAL_PIS", "Alíquota PIS");
  DBEdit33 = CampoItem("DBEdit33", TabPISCOFINS, "VALOR_PIS_NFE", "Valor PIS");
  DBEdit6 = CampoItem("DBEdit6", TabPISCOFINS, "BASE_CALCULO_COFINS", "Base Cálculo COFINS");
  DBEdit35 = CampoItem("DBEdit35", TabPISCOFINS, "ALIQUOTA_PERCENTUAL_COFINS", "Alíquota COFINS");
  DBEdit36 = CampoItem("DBEdit36", TabPISCOFINS, "VALOR_COFINS_NFE", "Valor COFINS");
  desabilita(DBEdit33);
  desabilita(DBEdit36);
  edtDifalBaseDestino = CampoItem("edtDifalBaseDestino", TabDIFAL, "DIFAL_BASE_ICMS_DESTINO", "Base Calc. UF Término");
  edtDifalAliquotaDestino =
      CampoItem("edtDifalAliquotaDestino", TabDIFAL, "DIFAL_ALIQUOTA_ICMS_DESTINO", "Alíquota UF Término");
  edtDifalPartilha = CampoItem("edtDifalPartilha", TabDIFAL, "DIFAL_PERCENTUAL_PARTILHA", "Percentual Partilha");
  edtDifalValorInicio = CampoItem("edtDifalValorInicio", TabDIFAL, "DIFAL_VALOR_ICMS_INICIO", "Valor ICMS Início");
  edtDifalValorDestino = CampoItem("edtDifalValorDestino", TabDIFAL, "DIFAL_VALOR_ICMS_DESTINO", "Valor ICMS Término");
  edtDifalPobreza = CampoItem("edtDifalPobreza", TabDIFAL, "DIFAL_PERCENTUAL_POBREZA", "% Combate Pobreza");
  edtDifaValorCombatePobreza =
      CampoItem("edtDifaValorCombatePobreza", TabDIFAL, "DIFAL_VALOR_COMBATE_POBREZA", "Valor Combate Pobreza");
  edtDifalReducao =
      CampoItem("edtDifalReducao", TabDIFAL, "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "Alíq. Redução UF Término");
  edtDifalInterestadual =
      CampoItem("edtDifalInterestadual", TabDIFAL, "DIFAL_ALIQUOTA_INTERESTADUAL", "Alíquota InterEstadual");
  btnCalculoDifal = Componentes::Botao(this, "btnCalculoDifal", "Calcular", "Calcular DIFAL", TabDIFAL);

  LigaCfop(DBEdit15, b_natureza);
  LigaSituacoes(
      DBEdit25, [this] { DBEdit25Exit(); }, [this] { DBEdit29Exit(); });
  btnCalculoDifal->OnClick = [this](ui::TComponent*) { btnCalculoDifalClick(); };
  // The rate and the deferral recompute the ICMS value (or the monophasic ICMS); the reduction goes
  // through the header's calculation.
  DBEdit21->OnExit = [this](ui::TComponent*) { DBEdit21Exit(); };
  DBEditdiferido->OnExit = [this](ui::TComponent*) { DBEditdiferidoExit(); };
  DBEdit30->OnExit = [this](ui::TComponent*) { DBEdit30Exit(); };
  // Only the ST rate and base trigger the recalculation. The ST value's own edit is not in this
  // list, so a value typed there stays until the rate or base edit is left.
  for (ui::TDBEdit* e : {DBEdit_AliquotaIcmsSt, DBEdit_BaseIcmsSt})
    e->OnExit = [this](ui::TComponent*) { DBEdit41Exit(); };
  Edt_ValorIPIDevolvido->OnExit = [this](ui::TComponent*) { Edt_ValorIPIDevolvidoExit(); };
  // The ad-rem rates and the destination share recompute the monophasic ICMS when they changed.
  for (auto [edit, coluna, antigo, novo] :
       {std::tuple{BEdt_adRemICMSReten, "ADREMICMSRETEN", &old_adRemICMSReten, &adRemICMSReten_New},
        std::tuple{Edt_adRemICMSRet, "ADREMICMSRET", &old_adRemICMSRet, &adRemICMSRet_New},
        std::tuple{Edt_PercentualDestino, "PERCENTUAL_DESTINO", &PercentualDestino_Old, &PercentualDestino_New}}) {
    // Remembers the value on entry, with negatives taken as 0. Entering on 1.2 and leaving on 1.2
    // recalculates nothing; leaving on 1.3 does. A stored negative compares as different from the
    // remembered 0 and so also triggers the calculation.
    edit->OnEnter = [this, coluna, antigo](ui::TComponent*) { *antigo = std::max(0.0, Numero(*MainTable, coluna)); };
    edit->OnExit = [this, coluna, antigo, novo](ui::TComponent*) {
      *novo = Numero(*MainTable, coluna);
      if (*novo != *antigo) CalculaIcmsMonofasico();
    };
  }
  // The dataset is passed as a function, so it is looked up when needed instead of being fixed
  // while the form is built. The base is recalculated here only if the item has a highlighted ICMS
  // value above 0.
  EditorItem::LigaPisCofins([this] { return MainTable; }, DBEdit31, DBEdit32, DBEdit6, DBEdit35, [this] {
    if (Numero(*MainTable, "VALOR_ICMS_DESTACADO_NFE") > 0) RecalculaBasePisCofins();
  });
  Edt_ValorIcmsDestacadoNfe->OnEnter = [this](ui::TComponent*) {
    Valor_Icms_Destacado_Nfe_Old = Numero(*MainTable, "VALOR_ICMS_DESTACADO_NFE");
  };
  // A changed highlighted ICMS alters the PIS/COFINS base. Reapplying the unchanged situations
  // reaches that calculation, because RecalculaBasePisCofins is the last step of
  // AplicaSituacoesTributarias.
  Edt_ValorIcmsDestacadoNfe->OnExit = [this](ui::TComponent*) {
    auto& q = *MainTable;
    Valor_Icms_Destacado_Nfe_New = Numero(q, "VALOR_ICMS_DESTACADO_NFE");
    if (Valor_Icms_Destacado_Nfe_New == Valor_Icms_Destacado_Nfe_Old) return;
    AplicaSituacoesTributarias(q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString(),
                               q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString());
  };
  // Showing the DIFAL tab puts the focus on the destination base.
  PageControl3->OnChange = [this](ui::TComponent*) {
    // CanFocus is checked first because focus cannot be given to a control that is hidden or
    // disabled.
    if (PageControl3->ActivePage() == TabDIFAL && edtDifalBaseDestino->CanFocus()) edtDifalBaseDestino->SetFocus();
  };
  // The look-ups: a choice goes to the field and the edit's exit step runs.
  LigaPesquisaIcms(b_situacao_ICMS, DBEdit25);
  LigaPesquisaPis(b_situacao_pis);
  EditorItem::LigaF3({{DBEdit15, b_natureza}, {DBEdit25, b_situacao_ICMS}, {DBEdit29, b_situacao_pis}});
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowItem(); });
}

TF_NotasFiscaisDevolucaoItensDetalhe::~TF_NotasFiscaisDevolucaoItensDetalhe() = default;

// Brings the flags, remembered values and enabled states in line with the current item. The order
// matters: the situations set the general state of the edits, then the highlighted ICMS edit is
// opened or closed by tax type, and the monophasic display comes last so that its stricter rules
// win.
void TF_NotasFiscaisDevolucaoItensDetalhe::FormShowItem() {
  auto& q = *MainTable;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  V_TributacaoMonofasica = CalculoItemDevolucao::CstMonofasica(cst);
  // Records whether the item was opened with situation 015. DBEdit25Exit passes this to the check
  // of a situation change and does not update it, so it keeps describing the situation at opening.
  Old_SituacaoTributariaIcms_015 = cst == "015";
  situacaoTributariaICMSAnterior = cst;
  situacaoTributariaPISCOFINSAnterior = q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString();
  AplicaSituacoesTributarias(cst, situacaoTributariaPISCOFINSAnterior);
  PageControl3->SetActivePage(TabICMS);
  habilitarDIFAL();
  configurarDief(q.FieldByName("OPERACAO")->AsString(), q.FieldByName("TIPO_NATUREZA")->AsString(),
                 Numero(q, "VALOR_ICMS_ST"));
  // An item already marked keeps the box visible even when the general setting is off, so the mark
  // does not go unseen.
  CkB_GeraEstornoDebito->Visible =
      Gera_Estorno_Debito_Indevido_Devolucao > 0 || Numero(q, "GERA_ESTORNO_DEBITO_INDEVIDO") > 0;
  V_CodigoTipoTributacao = static_cast<int>(Numero(q, "CODIGO_TIPO_TRIBUTACAO_ICMS"));
  HabilitaIcmsDestacado(V_CodigoTipoTributacao);
  // Old and new start equal, so no change is pending before the user has entered one of these
  // edits.
  old_adRemICMSReten = adRemICMSReten_New = Numero(q, "ADREMICMSRETEN");
  old_adRemICMSRet = adRemICMSRet_New = Numero(q, "ADREMICMSRET");
  PercentualDestino_Old = PercentualDestino_New = Numero(q, "PERCENTUAL_DESTINO");
  double material = Numero(q, "CODIGO_MATERIAL");
  // The panel depends on the product, while the edits inside it depend on the item's tax
  // situation. A monophasic product with an ordinary situation therefore shows the panel with its
  // edits closed.
  ExibeTributacaoMonofasica(U_KORDA::TributacaoMonofasicaProduto("P", ProdutoDoMaterial(material)) == 1);
  if (V_TributacaoMonofasica)
    U_KORDA::DadosCombustivel(material, DataEntrada(cabecalho_->Nota()), v_aliquota_adrem_icms, v_indice_mistura);
}

// Turns the pair of tax situations into edit states and dataset values. It writes as well as
// enables: columns the situation does not allow are set to 0, so a calculation that needs the rate
// or reduction must run after this. It also refreshes V_CodigoTipoTributacao and
// V_TributacaoMonofasica, on which the exit steps branch.
void TF_NotasFiscaisDevolucaoItensDetalhe::AplicaSituacoesTributarias(const std::string& situacaoIcms,
                                                                      const std::string& situacaoPis) {
  auto& q = *MainTable;
  auto sit = EditorItem::SituacaoIcms(situacaoIcms);
  if (sit.Diferimento != 1) Define(q, "ICMS_DIFERIDO", 0);
  Habilita(DBEditdiferido, sit.Diferimento == 1);
  Define(q, "CODIGO_TIPO_TRIBUTACAO_ICMS", sit.Tipo);
  V_CodigoTipoTributacao = sit.Tipo;
  // Read from the dataset and not from the parameter, so the ICMS situation must already be in its
  // column when this method is called.
  V_TributacaoMonofasica = CalculoItemDevolucao::CstMonofasica(q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString());
  EditorItem::HabilitaPisCofins(q, situacaoPis, DBEdit32, DBEdit35);
  // Type 1 keeps the rate open and the reduction only where the situation provides for one. For
  // other types both edits close and the rate, reduction and ICMS value become 0, so no amount
  // from the previous situation remains.
  if (sit.Tipo == 1) {
    Habilita(DBEdit30, sit.Reducao != 0);
    if (sit.Reducao == 0) Define(q, "REDUCAO_BASE_ICMS", 0);
    Habilita(DBEdit21, true);
  } else {
    Habilita(DBEdit30, false);
    Habilita(DBEdit21, false);
    for (const char* c : {"ALIQUOTA_ICMS_NFE", "REDUCAO_BASE_ICMS", "VALOR_ICMS_NFE"}) Define(q, c, 0);
  }
  // Fills the ST modality from the item's own ICMS modality, but only while it is empty; a
  // modality already chosen for ST is kept.
  if (sit.Substituicao == 1 && q.FieldByName("MODALIDADE_ICMS_ST")->IsNull() && !q.FieldByName("MODALIDADE_ICMS")->IsNull())
    Define(q, "MODALIDADE_ICMS_ST", Numero(q, "MODALIDADE_ICMS"));
  // The ST edits need both conditions: a situation with substitution whose type is not 1 still
  // leaves them closed.
  for (ui::TControl* e : std::initializer_list<ui::TControl*>{RdG_ModalidadeIcmsSt, DBEdit41, DBEdit_BaseIcmsSt,
                                                                DBEdit_AliquotaIcmsSt})
    Habilita(e, sit.Substituicao == 1 && sit.Tipo == 1);
  // Comes last so that the PIS/COFINS base is worked out after the changes above.
  RecalculaBasePisCofins();
}

// Ordinary percentage ICMS, recalculated only while an existing row is being edited; a dataset in
// any other state, insertion included, is left alone. The highlighted value follows only for
// suppliers whose flag in FornecedorComLiminar is 1, the same suppliers for which
// RecalculaBasePisCofins does its work.
void TF_NotasFiscaisDevolucaoItensDetalhe::CalculaValorIcms() {
  auto& q = *MainTable;
  if (q.State() != data::TDataSetState::dsEdit) return;
  EditorItem::RecalculaValorIcms(q);
  if (FornecedorComLiminar(Numero(cabecalho_->Nota(), "CODIGO_FORNECEDOR")) == 1) AtualizaIcmsDestacado();
}

// Copies the ICMS value to the highlighted one, then reapplies the situations to refresh the
// PIS/COFINS base. The copy is limited to type 1 outside the monophasic regime; the refresh runs
// in either case. It relies on the two flags left by the latest AplicaSituacoesTributarias, so
// that method must have run for the current situation.
void TF_NotasFiscaisDevolucaoItensDetalhe::AtualizaIcmsDestacado() {
  auto& q = *MainTable;
  if (V_CodigoTipoTributacao == 1 && !V_TributacaoMonofasica)
    Define(q, "VALOR_ICMS_DESTACADO_NFE", Numero(q, "VALOR_ICMS_NFE"));
  AplicaSituacoesTributarias(q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString(),
                             q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString());
}

// With type 1 the highlighted ICMS follows the calculated value and is locked. With other types
// there is no such copy to overwrite it, so the user may type it.
void TF_NotasFiscaisDevolucaoItensDetalhe::HabilitaIcmsDestacado(int tipoTributacao) {
  bool aberto = tipoTributacao != 1;
  Habilita(Edt_ValorIcmsDestacadoNfe, aberto);
  Edt_ValorIcmsDestacadoNfe->ReadOnly = !aberto;
}

// Looks up the supplier's flag; a missing supplier or an empty column counts as 0. The result is
// not cached, so each call performs the look-up again, and callers act only on exactly 1.
int TF_NotasFiscaisDevolucaoItensDetalhe::FornecedorComLiminar(double fornecedor) {
  rtl::Variant v = U_KORDA::BuscaValorCampo("KORDA_MAT.FORNECEDOR", "LIMINAR_EXCLUIR_ICMS_BASE_PIS",
                                            "CODIGO_FORNECEDOR", "", rtl::Variant(fornecedor));
  return v.IsNullOrEmpty() ? 0 : static_cast<int>(v.AsFloat());
}

// Rebuilds the PIS and COFINS bases and values when the supplier's flag is 1; for other suppliers
// the columns stay as they are. The inputs are the ICMS base, the highlighted ICMS and the DIFAL
// poverty amount, so those columns must be current before the call.
void TF_NotasFiscaisDevolucaoItensDetalhe::RecalculaBasePisCofins() {
  auto& q = *MainTable;
  auto& n = cabecalho_->Nota();
  if (FornecedorComLiminar(Numero(n, "CODIGO_FORNECEDOR")) != 1) return;
  // The deduction flags: the incoming invoice's PIS/COFINS situation when it has its own rule,
  // otherwise the company's.
  db::TQuery st("Data_Base");
  // Both queries return their flags in the same order: ICMS from PIS, ICMS from COFINS, FECP from
  // PIS, FECP from COFINS. They are read by position below, so a change to one column list must be
  // made in the other too.
  st.SQL.Add(
      "SELECT NVL(DEDUZ_ICMS_BASE_PIS, 0), NVL(DEDUZ_ICMS_BASE_COFINS, 0), NVL(DEDUZ_FECP_BASE_PIS, 0), "
      "NVL(DEDUZ_FECP_BASE_COFINS, 0) FROM KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS "
      "WHERE CODIGO_SITUACAO_PIS_COFINS = :SITUACAO AND NVL(POSSUI_EXCECAO_BASE_PIS_COFINS, 0) = 1");
  st.ParamByName("SITUACAO").SetAsString(q.FieldByName("ST_NOTA_ENTRADA_PIS_COFINS")->AsString());
  st.Open();
  // No row means the situation is unknown or has no exception marked. The query object is reused,
  // so the old text is closed and cleared before the company's query is added.
  if (st.IsEmpty()) {
    st.Close();
    st.SQL.Clear();
    st.SQL.Add(
        "SELECT NVL(DEDUZ_ICMS_PIS, 0), NVL(DEDUZ_ICMS_COFINS, 0), NVL(DEDUZ_FECP_BASE_PIS, 0), "
        "NVL(DEDUZ_FECP_BASE_COFINS, 0) FROM KORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA");
    st.ParamByName("EMPRESA").SetAsFloat(Numero(n, "CODIGO_EMPRESA"));
    st.Open();
  }
  // If the company's row is missing as well, each flag reads as false and nothing is marked for
  // deduction.
  auto flag = [&st](int i) { return !st.IsEmpty() && !st.Fields(i)->IsNull() && st.Fields(i)->AsInteger() == 1; };
  CalculoItemDevolucao::TBasePisCofins p;
  p.BaseCalculoIcms = Numero(q, "BASE_CALCULO_ICMS");
  p.ValorIcmsDestacadoNfe = Numero(q, "VALOR_ICMS_DESTACADO_NFE");
  p.DifalValorCombatePobreza = Numero(q, "DIFAL_VALOR_COMBATE_POBREZA");
  p.DeduzIcmsPis = flag(0);
  p.DeduzIcmsCofins = flag(1);
  p.DeduzFecpPis = flag(2);
  p.DeduzFecpCofins = flag(3);
  p.AliquotaPis = Numero(q, "ALIQUOTA_PERCENTUAL_PIS");
  p.AliquotaCofins = Numero(q, "ALIQUOTA_PERCENTUAL_COFINS");
  // The present values go in with the rates, and what the structure holds afterwards is written
  // back. A value the calculation leaves untouched is thus preserved instead of becoming 0.
  p.ValorPis = Numero(q, "VALOR_PIS_NFE");
  p.ValorCofins = Numero(q, "VALOR_COFINS_NFE");
  CalculoItemDevolucao::RecalculaBasePisCofins(p);
  const std::pair<const char*, double> r[] = {{"BASE_CALCULO_PIS", p.BasePis},
                                              {"BASE_CALCULO_COFINS", p.BaseCofins},
                                              {"VALOR_PIS_NFE", p.ValorPis},
                                              {"VALOR_COFINS_NFE", p.ValorCofins}};
  for (auto [c, v] : r) Define(q, c, v);
}

// Recalculates the item's ICMS through the header, which needs invoice totals as well as item
// values. The base and value go in with the current amounts and come back through the same
// variables; the discount and expenses used in the call are not written to the item.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit30Exit() {
  auto& q = *MainTable;
  if (!EmEdicao(q)) return;
  auto& n = cabecalho_->Nota();
  double valor = Numero(q, "VALOR_ICMS_NFE"), despesas = Numero(q, "DESPESAS_ACESSORIAS"), desconto = 0;
  double base = Numero(q, "BASE_CALCULO_ICMS"), reducao = Numero(q, "REDUCAO_BASE_ICMS");
  double aliquota = Numero(q, "ALIQUOTA_ICMS_NFE");
  // IPI enters the calculation only when the item says it is part of the ICMS base: an IPI of 50
  // is passed as 50 with the flag at 1, and as 0 otherwise.
  double ipi = Numero(q, "DESTACA_IPI_BASE_CALCULO_ICMS") == 1 ? Numero(q, "VALOR_IPI_NFE") : 0;
  cabecalho_->CalculoIcms(Numero(n, "DESCONTO"), Numero(q, "VALOR_TOTAL"), Numero(n, "TOTAL_PRODUTOS"),
                          Numero(n, "DESPESAS_ACESSORIAS"), Numero(q, "VALOR_FRETE"), ipi,
                          Numero(q, "CODIGO_TIPO_TRIBUTACAO_ICMS"), true, true, aliquota, reducao, base, desconto,
                          despesas, valor);
  // The monophasic fuel ICMS keeps its own base and value.
  if (V_TributacaoMonofasica) {
    // The amounts just calculated are dropped here. What the reduction changes in this regime is
    // the ad-rem rate, which this call works out again.
    AplicaDadosMonofasicos();
    return;
  }
  Define(q, "BASE_CALCULO_ICMS", base);
  Define(q, "VALOR_ICMS_NFE", valor);
}

void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit15Exit() { SaiCfop(); }

// Runs the full sequence for a new ICMS situation. An unchanged code returns at once, so merely
// passing through the edit does not overwrite amounts the user has adjusted.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit25Exit() {
  auto& q = *MainTable;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  if (cst == situacaoTributariaICMSAnterior) return;
  DescreveSituacaoIcms(cst);
  // V_TributacaoMonofasica still describes the previous situation at this point, because
  // AplicaSituacoesTributarias has not run yet. The check needs that old state beside the new
  // code, so it must stay ahead of the update below.
  CalculoItemDevolucao::ValidaTrocaSituacaoIcms(V_TributacaoMonofasica, Old_SituacaoTributariaIcms_015, cst,
                                                [this] { Foca(DBEdit25); });
  situacaoTributariaICMSAnterior = cst;
  AplicaSituacoesTributarias(cst, q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString());
  DBEdit30Exit();
  if (V_TributacaoMonofasica) {
    // The fuel data comes first: it clears the columns the new situation does not use and sets the
    // ad-rem rate that the calculation then works from.
    AplicaDadosMonofasicos();
    CalculaIcmsMonofasico();
  } else {
    // Copied whatever the tax type, so the highlighted value from the previous situation does not
    // survive the change. AtualizaIcmsDestacado then refreshes the PIS/COFINS base, and the edit
    // is locked or opened for the new type.
    Define(q, "VALOR_ICMS_DESTACADO_NFE", Numero(q, "VALOR_ICMS_NFE"));
    AtualizaIcmsDestacado();
    HabilitaIcmsDestacado(V_CodigoTipoTributacao);
  }
}

// The ICMS situation is unchanged here, but both codes are passed because the edit states and the
// PIS/COFINS base are settled together.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit29Exit() {
  SaiSituacaoPis([this](const std::string& pis) {
    situacaoTributariaPISCOFINSAnterior = pis;
    AplicaSituacoesTributarias(MainTable->FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString(), pis);
  });
}

// Calculates straight away when none of the three DIFAL amounts is above 0. A single positive
// amount, such as 120 at the destination with the other two at 0, asks for confirmation first,
// since the calculation overwrites the tab.
void TF_NotasFiscaisDevolucaoItensDetalhe::btnCalculoDifalClick() {
  auto& q = *MainTable;
  if (Numero(q, "DIFAL_VALOR_ICMS_INICIO") <= 0 && Numero(q, "DIFAL_VALOR_ICMS_DESTINO") <= 0 &&
      Numero(q, "DIFAL_VALOR_COMBATE_POBREZA") <= 0) {
    CalculaDifal();
  } else if (ui::Application()->MessageBox("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.", "",
                                           ui::MB_ICONQUESTION | ui::MB_YESNO) == ui::mrYes) {
    CalculaDifal();
  }
}

// Gathers the item's DIFAL inputs, obtains base and value for the calculation form in force, and
// writes the results back. It puts the dataset into edit mode itself, because the button can be
// pressed before any field has been changed.
void TF_NotasFiscaisDevolucaoItensDetalhe::CalculaDifal() {
  auto& q = *MainTable;
  auto& n = cabecalho_->Nota();
  if (!EmEdicao(q)) q.Edit();
  std::string forma = q.FieldByName("FORMA_CALCULO_DIFAL")->AsString();
  // A form already stored on the item takes precedence. The tax rules are consulted only when it
  // is empty, and the form used is saved at the end, so later recalculations of the item can reuse
  // it.
  if (forma.empty())
    forma = RegrasImpostoEntrada::FormaCalculoDifalEntrada(
        q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString(), n.FieldByName("UF_CLIENTE_FORNECEDOR")->AsString(),
        n.FieldByName("UF_EMPRESA")->AsString(), Numero(n, "CODIGO_FORNECEDOR"), Numero(q, "CODIGO_MATERIAL"),
        Numero(n, "SEQUENCIAL_CATEGORIA_ENTRADA"), Numero(n, "NATUREZA_ESTABELECIMENTO"), Numero(n, "ENQUADRAMENTO"),
        Numero(q, "ID_CLASSIFICACAO_FISCAL"), Numero(q, "CODIGO_NATUREZA_OPERACAO"),
        DataEntrada(n));
  CalculoItemDevolucao::TDifalEntrada d;
  d.Forma = forma;
  d.BaseCalculoIcms = Numero(q, "BASE_CALCULO_ICMS");
  d.ValorMercadoria = Numero(q, "VALOR_MERCADORIA");
  d.AliquotaIcmsDestino = Numero(q, "DIFAL_ALIQUOTA_ICMS_DESTINO");
  d.AliquotaInterestadual = Numero(q, "DIFAL_ALIQUOTA_INTERESTADUAL");
  d.AliquotaReducaoDestino = Numero(q, "DIFAL_ALIQUOTA_REDUCAO_DESTINO");
  // The two percentages stay optional so that CalculaDifal can tell \"not informed\" from an
  // explicit 0.
  d.PercentualPartilha = Opcional(q, "DIFAL_PERCENTUAL_PARTILHA");
  d.PercentualPobreza = Opcional(q, "DIFAL_PERCENTUAL_POBREZA");
  d.BaseIcmsDestino = Numero(q, "DIFAL_BASE_ICMS_DESTINO");
  d.ValorIcmsInicio = Numero(q, "DIFAL_VALOR_ICMS_INICIO");
  d.ValorIcmsDestino = Numero(q, "DIFAL_VALOR_ICMS_DESTINO");
  d.ValorCombatePobreza = Numero(q, "DIFAL_VALOR_COMBATE_POBREZA");
  // The base and value of the form come from the database only when the calculation gets that far.
  double b = 0, v = 0;
  // All three must be positive. With rates of 18 and 12 but a merchandise value of 0, the rules
  // are not consulted and both b and v remain 0.
  if (d.AliquotaIcmsDestino > 0 && d.AliquotaInterestadual > 0 && d.ValorMercadoria > 0) {
    double diff = RegrasImpostoEntrada::DiferencaAliquotaIcms(d.AliquotaIcmsDestino, d.AliquotaInterestadual);
    b = RegrasImpostoEntrada::BaseDifalEntrada(forma, d.BaseCalculoIcms, diff, d.AliquotaInterestadual,
                                               d.AliquotaIcmsDestino, 0, 0);
    // The value takes the base just obtained as its last argument, so the two calls cannot be
    // swapped.
    v = RegrasImpostoEntrada::ValorDifalEntrada(forma, d.BaseCalculoIcms, diff, d.AliquotaInterestadual,
                                                d.AliquotaIcmsDestino, b);
  }
  CalculoItemDevolucao::CalculaDifal(d, b, v);
  // A percentage that is still absent after the calculation is stored as 0; from then on the
  // column reads as informed.
  const std::pair<const char*, double> r[] = {{"DIFAL_BASE_ICMS_DESTINO", d.BaseIcmsDestino},
                                              {"DIFAL_VALOR_ICMS_INICIO", d.ValorIcmsInicio},
                                              {"DIFAL_VALOR_ICMS_DESTINO", d.ValorIcmsDestino},
                                              {"DIFAL_VALOR_COMBATE_POBREZA", d.ValorCombatePobreza},
                                              {"DIFAL_PERCENTUAL_PARTILHA", d.PercentualPartilha.value_or(0)},
                                              {"DIFAL_PERCENTUAL_POBREZA", d.PercentualPobreza.value_or(0)}};
  for (auto [c, x] : r) q.FieldByName(c)->SetAsFloat(x);
  q.FieldByName("FORMA_CALCULO_DIFAL")->SetAsString(d.FormaCalculoDifal);
}

// In the monophasic regime the same edit holds an ad-rem amount instead of a percentage, hence the
// separate calculation.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit21Exit() {
  if (V_TributacaoMonofasica)
    CalculaIcmsMonofasico();
  else
    CalculaValorIcms();
}

// The monophasic branch reloads the fuel data before calculating. That step does not touch
// V_TributacaoMonofasica, so DBEdit21Exit is sure to take its monophasic branch.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEditdiferidoExit() {
  if (!V_TributacaoMonofasica) {
    CalculaValorIcms();
    return;
  }
  AplicaDadosMonofasicos();
  DBEdit21Exit();
}

// The ST value is the tax on the ST base less the item's own ICMS: 18% of 1500 is 270, and with
// 120 of own ICMS the result is 150. Without a positive rate nothing is calculated, which leaves a
// typed ST value in place.
void TF_NotasFiscaisDevolucaoItensDetalhe::DBEdit41Exit() {
  auto& q = *MainTable;
  double aliquota = Numero(q, "ALIQUOTA_ICMS_ST");
  if (!EmEdicao(q) || aliquota <= 0) return;
  q.FieldByName("VALOR_ICMS_ST")
      ->SetAsFloat(aliquota * Numero(q, "BASE_CALCULO_ICMS_ST") / 100 - Numero(q, "VALOR_ICMS_NFE"));
}

// Keeps the returned percentage consistent with the returned IPI. An IPI of 0 clears the
// percentage, and a positive IPI fills it only while it is 0. Changing the IPI from 50 to 80 with
// a percentage already stored therefore leaves that percentage alone.
void TF_NotasFiscaisDevolucaoItensDetalhe::Edt_ValorIPIDevolvidoExit() {
  auto& q = *MainTable;
  if (!EmEdicao(q)) return;
  double ipi = Numero(q, "VALOR_IPI_DEVOLVIDO"), percentual = Numero(q, "PERC_MERCADORIA_DEVOLVIDA");
  if (ipi == 0) {
    if (percentual > 0) Define(q, "PERC_MERCADORIA_DEVOLVIDA", 0);
  } else if (ipi > 0 && percentual == 0) {
    CalculaPercentualDevolvido();
  }
}

// Compares the quantity typed for the return with the quantity of the same material on the
// incoming invoice. The caller has already made sure the dataset is being edited; this method does
// not check again.
void TF_NotasFiscaisDevolucaoItensDetalhe::CalculaPercentualDevolvido() {
  auto& q = *MainTable;
  db::TQuery e("Data_Base");
  e.SQL.Add(
      "SELECT NVL(IE.QUANTIDADE, 0) QUANTIDADE FROM KORDA_MAT.ENTRADA_NOTA_DEVOLUCAO EN JOIN KORDA_MAT.ITEM_ENTRADA IE "
      "ON IE.SEQUENCIAL_NOTA_ENTRADA = EN.SEQUENCIAL_NOTA_ENTRADA WHERE IE.CODIGO_MATERIAL = :CODIGO_MATERIAL AND "
      "EN.ID_ENTRADA_NOTA_DEVOLUCAO = :ID_ENTRADA_NOTA_DEVOLUCAO");
  e.ParamByName("CODIGO_MATERIAL").SetAsFloat(Numero(q, "CODIGO_MATERIAL"));
  e.ParamByName("ID_ENTRADA_NOTA_DEVOLUCAO").SetAsFloat(Numero(q, "ID_ENTRADA_NOTA_DEVOLUCAO"));
  e.Open();
  // Only the first row is used, and an incoming item that cannot be found counts as quantity 0.
  double entrada = e.IsEmpty() ? 0 : e.Fields(0)->AsFloat();
  auto p = CalculoItemDevolucao::PercentualDevolvido(Numero(q, "QUANTIDADE_DIGITADA"), entrada,
                                                     Numero(q, "VALOR_IPI_DEVOLVIDO"));
  // An empty result means no percentage could be given, and the stored one is then left as it is.
  if (p) Define(q, "PERC_MERCADORIA_DEVOLVIDA", *p);
}

// Leads from the material to its product, since the monophasic look-ups work by product. A
// material without a product yields 0, which callers pass on as the product number.
double TF_NotasFiscaisDevolucaoItensDetalhe::ProdutoDoMaterial(double codigoMaterial) {
  rtl::Variant v = U_KORDA::BuscaValorCampo("KORDA_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_MATERIAL", "",
                                            rtl::Variant(codigoMaterial));
  return v.IsNullOrEmpty() ? 0 : v.AsFloat();
}

// Adapts the form to the product: the window widens from 573 to 781 for the monophasic panel, and
// the situation's description narrows from 325 to 187. The captions follow the tax situation
// instead, so a monophasic product under an ordinary situation keeps the ordinary captions.
void TF_NotasFiscaisDevolucaoItensDetalhe::ExibeTributacaoMonofasica(bool produtoMonofasico) {
  Width = produtoMonofasico ? 781 : 573;
  DBText_SituacaoIcms->Width = produtoMonofasico ? 187 : 325;
  Pn_TributacaoMonofasica->Visible = produtoMonofasico;
  std::string cst = MainTable->FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  RotulosMonofasicos(CalculoItemDevolucao::CstMonofasica(cst));
  // The last two digits identify the monophasic situation, so 015 is passed as 15. For other
  // products the panel is hidden and the edit states are not touched.
  if (produtoMonofasico) HabilitaCamposMonofasicos(rtl::RightStr(cst, 2));
}

// The labels are found by component name, so the names here must keep matching those given when
// the edits and the percent sign were created.
void TF_NotasFiscaisDevolucaoItensDetalhe::RotulosMonofasicos(bool monofasica) {
  EditorItem::LegendasIcms(monofasica, Find<ui::TLabel>("Label_DBEdit21"),
                           Find<ui::TLabel>("Label_Percentual"),
                           Find<ui::TLabel>("Label_DBEdit_BaseIcms"),
                           Find<ui::TLabel>("Label_DBEdit_ValorIcms"));
}

// Opens only the edits in which the user supplies something. The monophasic bases and ICMS values
// stay closed in every situation, because they are presets or results. It overrides states set by
// AplicaSituacoesTributarias, so it has to run after it.
void TF_NotasFiscaisDevolucaoItensDetalhe::HabilitaCamposMonofasicos(const std::string& sufixo) {
  ui::TDBEdit* painel[] = {BEdt_qBCMonoReten, BEdt_adRemICMSReten, Edt_vICMSMonoReten, Edt_PercentualDestino,
                           Edt_qBCMonoRet,    Edt_adRemICMSRet,    Edt_vICMSMonoRet};
  if (!U_KORDA::CSTMonofasica(MainTable->FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString())) {
    Habilita(DBEdit21, true);
    for (ui::TDBEdit* e : painel) Habilita(e, false);
    Habilita(RdG_MotivoReducaoAdRem, false);
    return;
  }
  // A suffix that is not a number becomes 0, which matches none of the situations below and leaves
  // the panel closed.
  int s = rtl::StrToIntDef(sufixo, 0);
  // Which panel edits each situation opens: the retention's ad-rem rate and destination share for
  // 15, the retained-before ad-rem rate for 61.
  for (ui::TDBEdit* e : painel)
    Habilita(e, (s == 15 && (e == BEdt_adRemICMSReten || e == Edt_PercentualDestino)) ||
                    (s == 61 && e == Edt_adRemICMSRet));
  // The reason for the reduction follows the destination share, so in effect it can be chosen only
  // in situation 15.
  Habilita(RdG_MotivoReducaoAdRem, Edt_PercentualDestino->Enabled);
  // Other monophasic codes stop here and keep the reduction, deferral and highlighted ICMS edits
  // as they were.
  if (s != 2 && s != 15 && s != 53 && s != 61) return;
  // Reduction belongs to 15 and deferral to 53. The highlighted ICMS is closed for all four codes,
  // in line with AplicaDadosMonofasicos setting it to 0.
  Habilita(DBEdit30, s == 15);
  Habilita(DBEditdiferido, s == 53);
  Habilita(Edt_ValorIcmsDestacadoNfe, false);
  // For 61 the item's own rate is fixed at 0 and the amount lies in the retained-before rate, so
  // there is nothing to type here.
  if (s == 61) Habilita(DBEdit21, false);
}

// Presets the monophasic columns from the fuel data valid on the invoice's entry date. It prepares
// rates and clears leftovers but does not work out the ICMS value; CalculaIcmsMonofasico does that
// and should follow it.
void TF_NotasFiscaisDevolucaoItensDetalhe::AplicaDadosMonofasicos() {
  auto& q = *MainTable;
  double material = Numero(q, "CODIGO_MATERIAL");
  U_KORDA::DadosCombustivel(material, DataEntrada(cabecalho_->Nota()), v_aliquota_adrem_icms, v_indice_mistura);
  double reducao = Numero(q, "REDUCAO_BASE_ICMS");
  // A retained rate already on the item wins over the preset: 1.1 on the item is kept, while 0
  // takes the fuel rate.
  double retido = Numero(q, "ADREMICMSRET") > 0 ? Numero(q, "ADREMICMSRET") : v_aliquota_adrem_icms;
  ExibeTributacaoMonofasica(U_KORDA::TributacaoMonofasicaProduto("P", ProdutoDoMaterial(material)) == 1);
  // The display is refreshed in any state, but the columns are written only while the dataset is
  // being edited.
  if (!EmEdicao(q)) return;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  // An ordinary situation gives 0. That keeps no monophasic column and leads to the default case,
  // so data from an earlier fuel situation is cleared.
  int s = U_KORDA::CSTMonofasica(cst) ? rtl::StrToIntDef(rtl::RightStr(cst, 2), 0) : 0;
  if (s != 0) Define(q, "VALOR_ICMS_DESTACADO_NFE", 0);
  // What each situation keeps of the monophasic columns; the others become 0.
  auto mantem = [s](const std::string& c) {
    if (s == 15)
      return c == "QBCMONORETEN" || c == "VICMSMONORETEN" || c == "ADREMICMSRETEN" ||
             c == "PERCENTUAL_INDICE_MISTURA" || c == "PERCENTUAL_DESTINO";
    return s == 61 && c == "ADREMICMSRET";
  };
  for (const char* c : kColunasMonofasicas)
    if (!mantem(c)) Define(q, c, 0);
  // Only 15 has a reason for the reduction that the user may choose; elsewhere it returns to 9,
  // the code of \"Outros\".
  if (s != 15) Define(q, "MOTREDADREM", 9);
  switch (s) {
    case 2:
    case 53: Define(q, "ALIQUOTA_ICMS_NFE", v_aliquota_adrem_icms); break;
    case 15:
      // The item's rate is the ad-rem rate after the reduction: 1.5 with a reduction of 10 gives
      // 1.5 - 0.15 = 1.35. ADREMICMSRETEN below receives the unreduced 1.5, because the reduction
      // applies to the item's own rate only.
      Define(q, "ALIQUOTA_ICMS_NFE",
             CalculoItemDevolucao::ArredondaBanco(4, v_aliquota_adrem_icms - v_aliquota_adrem_icms * reducao / 100));
      Define(q, "ADREMICMSRETEN", CalculoItemDevolucao::ArredondaBanco(4, v_aliquota_adrem_icms));
      Define(q, "PERCENTUAL_INDICE_MISTURA", v_indice_mistura);
      break;
    // The fall-through is needed: besides storing the retained rate, 61 must also have its own
    // rate set to 0.
    case 61: Define(q, "ADREMICMSRET", retido); [[fallthrough]];
    default: Define(q, "ALIQUOTA_ICMS_NFE", 0); break;
  }
}

// Works out the monophasic ICMS from the rates already in the dataset, so AplicaDadosMonofasicos
// has to come first after a change of situation. It does nothing outside edit mode, without a
// material or for an ordinary situation.
void TF_NotasFiscaisDevolucaoItensDetalhe::CalculaIcmsMonofasico() {
  auto& q = *MainTable;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  double material = Numero(q, "CODIGO_MATERIAL");
  if (!EmEdicao(q) || material == 0 || !U_KORDA::CSTMonofasica(cst)) return;
  double produto = ProdutoDoMaterial(material);
  ExibeTributacaoMonofasica(U_KORDA::TributacaoMonofasicaProduto("P", produto) == 1);
  // The calculation also needs the product's ANP code; a missing or non-numeric code is passed as
  // 0.
  rtl::Variant anp = U_KORDA::BuscaValorCampo("KORDA_VEN.PRODUTO", "CODIGO_PRODUTO_ANP", "SEQUENCIAL_PRODUTO", "",
                                              rtl::Variant(produto));
  // The rounding function is handed over so that the shared calculation rounds the same way as the
  // rates preset for the return item.
  EditorItem::CalculaMonofasico(q, cst, CalculoItemSaida::TEditorItem::Devolucao, false, produto,
                                rtl::StrToIntDef(rtl::VarToStr(anp), 0), CalculoItemDevolucao::ArredondaBanco);
}

}  // namespace U_NotasFiscaisDevolucaoItensDetalhe
