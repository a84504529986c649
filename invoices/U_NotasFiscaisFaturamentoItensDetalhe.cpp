/*
 * Edits the fiscal data of one outgoing invoice item on the header editor's item row, and keeps
 * its ICMS, ICMS ST, monophasic and desoneration values in step with what is typed. The
 * constructor builds the controls and ties each edit's exit to a recalculation; FormShowItem then
 * loads the item's state and records the values that later exits compare against. A change of tax
 * situation goes through verifica_situacao, which opens or closes edits and zeroes fields before
 * anything is recomputed, because the calculations read their inputs back from the row. Closing
 * the form checks the lot weighings against the item's quantity and can keep the form open.
 */
#include "invoices/U_NotasFiscaisFaturamentoItensDetalhe.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "invoices/CalculoItemDevolucao.h"
#include "invoices/CalculoItemSaida.h"
#include "invoices/EditorItem.h"
#include "invoices/GrupoIcmsItem.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_NotasFiscaisFaturamentoItensDetalhe {
namespace {

using U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe;

using EditorItem::EmEdicao;
using EditorItem::Define;
using EditorItem::Habilita;
using EditorItem::Numero;

}  // namespace

// The steps depend on their order: controls come first, then the SQL of the queries, then the
// event handlers, which are attached to controls that must already exist. The handlers reach the
// item through MainTable when they fire, so they work on whichever row is current then.
TF_NotasFiscaisFaturamentoItensDetalhe::TF_NotasFiscaisFaturamentoItensDetalhe(ui::TComponent* AOwner,
                                                                               TF_NotasFiscaisDetalhe* cabecalho)
    : TF_EditorItemBase(AOwner, cabecalho, &cabecalho->DS_Item_Saida, EditorItem::TTipoItem::Faturamento) {
  using Componentes::Novo;
  auto* topo = Novo<ui::TPanel>(this, "Panel_Produto", this);
  DBEdit1 = CampoItem("DBEdit1", topo, "CODIGO_PRODUTO", "Produto");
  b_produto = Novo<ui::TSpeedButton>(this, "b_produto", topo);
  DBText2 = TextoItem("DBText2", topo, "DESCRICAO_PRODUTO");
  DBEdit3 = CampoItem("DBEdit3", topo, "QUANTIDADE", "Quantidade");
  DBEdit4 = CampoItem("DBEdit4", topo, "VALOR_UNITARIO", "Valor Unitário");
  DBEdit2 = CampoItem("DBEdit2", topo, "PESO", "Peso");
  RG_TipoUnidade = EditorItem::Grupo(this, topo, ds_, "RG_TipoUnidade", "TIPO_UNIDADE_MEDIDA", "Unidade",
                                     {"Peso", "Unidade"}, {"P", "U"});
  DBEdit_Pauta = CampoItem("DBEdit_Pauta", topo, "VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta");
  DBEdit_Total = CampoItem("DBEdit_Total", topo, "VALOR_TOTAL", "Valor Total");
  // Product, quantity, prices, weight and total are shown but closed here. The calculations below
  // still read some of them from the row, for example DBEdit30Exit, which takes the unit price,
  // the weight and the quantity.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit1, b_produto, DBEdit3, DBEdit4, DBEdit2,
                                                              RG_TipoUnidade, DBEdit_Pauta, DBEdit_Total})
    Habilita(c, false);
  DBEdit7 = CampoItem("DBEdit7", topo, "CODIGO_NCM", "NCM");

  auto* tributacao = Novo<ui::TGroupBox>(this, "GroupBox_Tributacao", this);
  tributacao->Caption = "Tributação";
  DBEdit5 = CampoItem("DBEdit5", tributacao, "CODIGO_NATUREZA_OPERACAO", "Código Natureza Operação");
  SpeedButton1 = Novo<ui::TSpeedButton>(this, "SpeedButton1", tributacao);
  DBText3 = TextoItem("DBText3", tributacao, "NATUREZA_OPERACAO");
  PageControl2 = Novo<ui::TPageControl>(this, "PageControl2", tributacao);
  // The tabs must exist before the fields below can take them as parents.
  CriaAbas(PageControl2);

  DBEdit47 = CampoItem("DBEdit47", TabICMS, "SITUACAO_TRIBUTARIA_ICMS", "Situação Tributária ICMS");
  b_situacao = Novo<ui::TSpeedButton>(this, "b_situacao", TabICMS);
  DBText15 = TextoItem("DBText15", TabICMS, "DESCRICAO_SITUACAO_TRIBUTARIA");
  // The base, rate and value edits get an empty caption because LegendasIcms sets these labels:
  // the wording depends on whether the situation is monophasic and changes with it.
  Label_Base = Novo<ui::TLabel>(this, "Label_Base", TabICMS);
  DBEdit19 = CampoItem("DBEdit19", TabICMS, "BASE_CALCULO_ICMS", "");
  Habilita(DBEdit19, false);
  Label_Aliquota = Novo<ui::TLabel>(this, "Label_Aliquota", TabICMS);
  Label_Percentual = Novo<ui::TLabel>(this, "Label_Percentual", TabICMS);
  DBEdit21 = CampoItem("DBEdit21", TabICMS, "ALIQUOTA_ICMS_NFE", "");
  DBEdit30 = CampoItem("DBEdit30", TabICMS, "ALIQUOTA_REDUCAO", "Aliq. Redução");
  Label_Valor = Novo<ui::TLabel>(this, "Label_Valor", TabICMS);
  DBEdit20 = CampoItem("DBEdit20", TabICMS, "VALOR_ICMS_NFE", "");
  Habilita(DBEdit20, false);
  DBEditdiferido = CampoItem("DBEditdiferido", TabICMS, "icms_diferido", "ICMS Diferido");
  RdG_ModalidadeIcms = EditorItem::GrupoModalidade(this, TabICMS, ds_, "RdG_ModalidadeIcms", "MODALIDADE_ICMS");
  Habilita(RdG_ModalidadeIcms, false);
  edtAliquotaDesoneracao = CampoItem("edtAliquotaDesoneracao", TabICMS, "ALIQUOTA_DESONERACAO", "Alíquota Desoneração");
  edtValorDesoneracao = CampoItem("edtValorDesoneracao", TabICMS, "VALOR_DESONERACAO_ICMS", "Valor Desoneração");
  Pn_TributacaoMonofasica = Novo<ui::TPanel>(this, "Pn_TributacaoMonofasica", TabICMS);
  Pn_TributacaoMonofasica->Caption = "Tributação Monofásica";
  auto mono = EditorItem::CriaGruposMonofasicos(this, Pn_TributacaoMonofasica);
  BEdt_qBCMonoReten = CampoItem("BEdt_qBCMonoReten", mono.Retencao, "QBCMONORETEN", "Base Cálculo");
  BEdt_adRemICMSReten = CampoItem("BEdt_adRemICMSReten", mono.Retencao, "ADREMICMSRETEN", "Valor ad rem");
  Edt_vICMSMonoReten = CampoItem("Edt_vICMSMonoReten", mono.Retencao, "VICMSMONORETEN", "Valor ICMS");
  Edt_qBCMonoRet = CampoItem("Edt_qBCMonoRet", mono.Retido, "QBCMONORET", "Base Cálculo");
  Edt_adRemICMSRet = CampoItem("Edt_adRemICMSRet", mono.Retido, "ADREMICMSRET", "Valor ad rem");
  Edt_vICMSMonoRet = CampoItem("Edt_vICMSMonoRet", mono.Retido, "VICMSMONORET", "Valor ICMS");
  // Both monophasic ICMS values are results of the calculation in DBEdit21Exit, so only their
  // bases and ad-rem rates stay open.
  Habilita(Edt_vICMSMonoReten, false);
  Habilita(Edt_vICMSMonoRet, false);

  GBX_AproveitamentoCredito = Novo<ui::TGroupBox>(this, "GBX_AproveitamentoCredito", TabICMSST);
  GBX_AproveitamentoCredito->Caption = "Aproveitamento de Crédito";
  RdG_ModalidadeIcmsSt = EditorItem::GrupoModalidade(this, GBX_AproveitamentoCredito, ds_, "RdG_ModalidadeIcmsSt",
                                                     "MODALIDADE_ICMS_ST", "Base ICMS ST calculada com Pauta");
  DBEdit22 = CampoItem("DBEdit22", GBX_AproveitamentoCredito, "BASE_CALCULO_ICMS_ST", "Base Cálculo");
  DBEdit41 = CampoItem("DBEdit41", GBX_AproveitamentoCredito, "ALIQUOTA_ICMS_ST", "Aliq.");
  DBEdit42 = CampoItem("DBEdit42", GBX_AproveitamentoCredito, "ALIQUOTA_REDUCAO_ICMS_ST", "Aliq. Redução");
  DBEdit23 = CampoItem("DBEdit23", GBX_AproveitamentoCredito, "VALOR_ICMS_ST", "Valor Imposto");
  EdtAnulacao = CampoItem("EdtAnulacao", GBX_AproveitamentoCredito, "ANULACAO_PROPORCIONAL", "Anulação Proporcional");
  GBX_SemAproveitamento = Novo<ui::TGroupBox>(this, "GBX_SemAproveitamento", TabICMSST);
  GBX_SemAproveitamento->Caption = "Sem Aproveitamento de Crédito";
  DBLKFormato = ComboItem("DBLKFormato", GBX_SemAproveitamento, "formato_icms_st_retido", DS_Formato, Q_Formato,
                          "CODIGO", "DESCRICAO");
  DBEdit_BaseStRetido = CampoItem("DBEdit_BaseStRetido", GBX_SemAproveitamento, "base_calculo_icms_st_retido", "");
  DBEdit_AliquotaStRetido = CampoItem("DBEdit_AliquotaStRetido", GBX_SemAproveitamento, "aliquota_icms_st_retido", "");
  DBEdit_ReducaoStRetido =
      CampoItem("DBEdit_ReducaoStRetido", GBX_SemAproveitamento, "aliquota_red_icms_st_retido", "");
  DBEdit_ValorStRetido = CampoItem("DBEdit_ValorStRetido", GBX_SemAproveitamento, "valor_icms_st_retido", "");
  auto* pnlDief = Novo<ui::TPanel>(this, "pnlDief", TabICMSST);
  CriaDief(pnlDief);

  DBEdit48 = CampoItem("DBEdit48", TabIPI, "SITUACAO_TRIBUTARIA_IPI", "Situação Tributária IPI");
  Habilita(DBEdit48, false);
  CriaValoresIpi();

  CriaAbaPisCofins();

  // CriaCamposDifal hands back only the base edit; the others are fetched by component name. A
  // name that doesn't match gives nullptr, and DB_PercentualPartilha is dereferenced further down,
  // so the names here must stay equal to those used when the fields are created.
  DB_BaseUfDestino = EditorItem::CriaCamposDifal(this, TabDIFAL, ds_, btnCalculoDifal1);
  auto campoDifal = [this](const char* nome) { return dynamic_cast<ui::TDBEdit*>(FindComponent(nome)); };
  DB_AliquotaUfDestino = campoDifal("DB_AliquotaUfDestino");
  DB_ValorIcmsInicio = campoDifal("DB_ValorIcmsInicio");
  DB_ReducaoUfDestino = campoDifal("DB_ReducaoUfDestino");
  DB_PercentualPartilha = campoDifal("DB_PercentualPartilha");
  DB_ValorIcmsTermino = campoDifal("DB_ValorIcmsTermino");
  DB_PercentualPobreza = campoDifal("DB_PercentualPobreza");
  DB_ValorPobreza = campoDifal("DB_ValorPobreza");
  // The interstate rate is bound to its column but hidden and closed, so it can't be typed on this
  // form.
  auto* inter = CampoItem("DB_AliquotaInterestadual", TabDIFAL, "ALIQUOTA_ICMS_INTER", "Aliquota InterEstadual");
  inter->Visible = false;
  Habilita(inter, false);

  Q_Item_Lote.SQL.Add("SELECT i.*");
  Q_Item_Lote.SQL.Add("  FROM KORDA_VEN.Item_Saida_Produto_Lote i");
  Q_Item_Lote.SQL.Add(" WHERE i.id_item_saida_produto = :id_item_saida_produto");
  // With cached updates, a Post keeps the lot's changes in the query until they are applied to the
  // database.
  Q_Item_Lote.CachedUpdates = true;
  Q_Item_Lote.AfterOpen = [this](data::TDataSet&) { Q_Item_Lote.FieldByName("peso")->SetDisplayFormat(",0.000"); };
  // The first SELECT adds a blank row so that the user can choose no format. The view read with
  // FIST.* must therefore yield exactly two columns, code and description in that order, or the
  // UNION fails or mixes them up.
  Q_Formato.SQL.Add("SELECT NULL CODIGO, '' DESCRICAO FROM DUAL");
  Q_Formato.SQL.Add(" UNION ALL");
  Q_Formato.SQL.Add("SELECT FIST.* ");
  Q_Formato.SQL.Add("  FROM KORDA_FIS.VW_FORMATO_ICMS_ST_RETIDO FIST");
  EditorItem::PreparaEntidade(Q_Entidade, [this]() -> data::TDataSet& { return cabecalho_->Nota(); });

  LigaCfop(DBEdit5, SpeedButton1);
  LigaSituacoes(
      DBEdit47, [this] { DBEdit47Exit(); }, [this] { DBEdit29Exit(); });
  DBEdit21->OnExit = [this](ui::TComponent*) { DBEdit21Exit(); };
  DBEditdiferido->OnExit = [this](ui::TComponent*) { DBEdit21Exit(); };
  // Remembers the reduction on entry, with a negative one taken as 0, so that DBEdit30Exit can
  // tell whether it was really changed.
  DBEdit30->OnEnter = [this](ui::TComponent*) {
    double r = Numero(*MainTable, "ALIQUOTA_REDUCAO");
    old_aliquota_reducao = r > 0 ? r : 0;
  };
  DBEdit30->OnExit = [this](ui::TComponent*) { DBEdit30Exit(); };
  EditorItem::LigaValorAlterado(edtAliquotaDesoneracao, [this] { return MainTable; }, "ALIQUOTA_DESONERACAO",
                                old_aliquota_desoneracao, [this] { CalculaDesoneracaoIcms(); });
  // The ad-rem rates: a new rate above 0 recomputes the monophasic ICMS; 0 is only remembered.
  for (auto [edit, coluna, antigo] : {std::tuple{BEdt_adRemICMSReten, "ADREMICMSRETEN", &old_adRemICMSReten},
                                      std::tuple{Edt_adRemICMSRet, "ADREMICMSRET", &old_adRemICMSRet}}) {
    // The column name and the pointer to the remembered rate are captured by copy, since the loop
    // variables are gone when the events fire; the pointer stays valid because it targets a member
    // of the form.
    edit->OnEnter = [this, coluna, antigo](ui::TComponent*) { *antigo = std::max(0.0, Numero(*MainTable, coluna)); };
    edit->OnExit = [this, coluna, antigo](ui::TComponent*) {
      double v = Numero(*MainTable, coluna);
      // Example: entered at 1.20 and left at 1.30, the rate is remembered as 1.30 and the ICMS
      // recomputed; leaving the edit again at 1.30 returns here.
      if (v == *antigo) return;
      *antigo = v > 0 ? v : 0;
      if (v > 0) DBEdit21Exit();
    };
  }
  for (ui::TDBEdit* e : {DBEdit22, DBEdit41, DBEdit42, EdtAnulacao})
    e->OnExit = [this](ui::TComponent*) { DBEdit41Exit(); };
  DB_PercentualPartilha->OnExit = [this](ui::TComponent*) { DBEdit1Exit(); };
  EditorItem::LigaPisCofins([this] { return MainTable; }, DBEdit31, DBEdit32, DBEdit6, DBEdit35);
  btnCalculoDifal1->OnClick = [this](ui::TComponent*) { btnCalculoDifal1Click(); };
  // The situation look-ups: the chosen code goes to the field and the edit's exit logic runs.
  LigaPesquisaIcms(b_situacao, DBEdit47);
  LigaPesquisaPis(b_situacao_pis);
  EditorItem::LigaF3({{DBEdit5, SpeedButton1}, {DBEdit47, b_situacao}, {DBEdit29, b_situacao_pis}});
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowItem(); });
  // If an earlier handler already refused the close, nothing is done. Otherwise a pending lot row
  // is posted before the weighings are checked, and METODO_C skips the check altogether. The
  // EAbort thrown on a mismatch is caught here and turned into caNone, which keeps the form open
  // for correction.
  ui::Chain(OnClose, [this](ui::TComponent*, ui::TCloseAction& Action) {
    if (Action == ui::TCloseAction::caNone) return;
    if (EmEdicao(Q_Item_Lote)) Q_Item_Lote.Post();
    if (rtl::VarToStr(U_KORDA::ValorConfiguracao("calculo_faturamento")) == "METODO_C") return;
    try {
      Verifica_Pesagens();
    } catch (const rtl::EAbort&) {
      Action = ui::TCloseAction::caNone;
    }
  });
}

// Cuts the links that would outlive their targets: the handlers of the two queries work with this
// form, and the combo points at a data source it doesn't own. The body runs while every member
// still exists, before members and base class are destroyed.
TF_NotasFiscaisFaturamentoItensDetalhe::~TF_NotasFiscaisFaturamentoItensDetalhe() {
  Q_Item_Lote.AfterOpen = nullptr;
  Q_Entidade.BeforeOpen = nullptr;
  DBLKFormato->ListSource = nullptr;
}

// Brings the form to the state of the item being opened. The cached tax flags are cleared first
// because verifica_situacao and the lookups fill them again, and the values used to detect changes
// are recorded only after the situation rules have run.
void TF_NotasFiscaisFaturamentoItensDetalhe::FormShowItem() {
  auto& q = *MainTable;
  V_CodigoTipoTributacao = V_Diferimento = V_CodigoTipoReducao = 0;
  V_CodigoSituacaoTributaria.clear();
  V_CodigoAjusteIcmsDesonerado.clear();
  V_PossuiResolucaoSefaz_33 = 0;
  V_SituacaoTributariaIcmsOrigemMonofasica = Old_SituacaoTributariaIcms_015 = false;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  Old_SituacaoTributariaIcms_015 = cst == "015";
  vicmsDiferidoGrupoICMS = 0;
  // Closed and reopened so that the new id takes effect; otherwise the lots of the item shown
  // before would remain.
  Q_Item_Lote.Close();
  Q_Item_Lote.ParamByName("id_item_saida_produto").SetAsFloat(Numero(q, "id_item_saida_produto"));
  Q_Item_Lote.Open();
  Q_Entidade.Close();
  Q_Entidade.Open();
  configurarDief(q.FieldByName("operacao")->AsString(), q.FieldByName("tipo_natureza")->AsString(), ValorDief());
  std::string pis = q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString();
  verifica_situacao(cst, q.FieldByName("SITUACAO_TRIBUTARIA_IPI")->AsString(), pis, pis);
  PageControl2->SetActivePage(TabICMS);
  habilitarDIFAL();
  Q_Formato.Close();
  Q_Formato.Open();
  // A blank situation has no ST flag to look up, so both groups are closed without a query.
  if (rtl::Trim(cst).empty()) {
    for (ui::TGroupBox* g : {GBX_AproveitamentoCredito, GBX_SemAproveitamento}) g->Enabled = false;
  } else {
    HabilitaGruposST();
  }
  // Read after verifica_situacao, which may just have set the reduction to 0. A stored reduction
  // of 10 on a situation whose type isn't 1 is thus remembered as 0, and leaving the edit doesn't
  // count as a change.
  old_aliquota_desoneracao = Numero(q, "ALIQUOTA_DESONERACAO");
  old_aliquota_reducao = Numero(q, "ALIQUOTA_REDUCAO");
  // The adjustment code depends on the product, the customer's region and the order category. It
  // is looked up once per opening and used by each later CalculaDesoneracaoIcms.
  V_CodigoAjusteIcmsDesonerado = GrupoIcmsItem::CodigoAjusteBeneficio(
      Numero(q, "CODIGO_PRODUTO"), U_KORDA::RegiaoCliente(Numero(cabecalho_->Nota(), "CODIGO_CLIENTE")),
      Numero(cabecalho_->Nota(), "SEQUENCIAL_CATEGORIA_PEDIDO"));
  V_PossuiResolucaoSefaz_33 = static_cast<int>(Numero(q, "POSSUI_RESOLUCAO_ICMS_SEFAZ"));
  old_adRemICMSReten = Numero(q, "ADREMICMSRETEN");
  old_adRemICMSRet = Numero(q, "ADREMICMSRET");
  V_SituacaoTributariaIcmsOrigemMonofasica = CalculoItemDevolucao::CstMonofasica(cst);
  // The ICMS base as it stood at opening. DBEdit47Exit passes it to ZeraMonofasico when a changed
  // situation doesn't get monophasic treatment.
  Old_BaseCalculoICMS = Numero(q, "BASE_CALCULO_ICMS");
  // The panel's visibility doubles as the flag for a monophasic product: the exits of situation,
  // rate and reduction test it together with the situation code. Hiding the panel for layout
  // reasons would switch the calculation too.
  Pn_TributacaoMonofasica->Visible = U_KORDA::TributacaoMonofasicaProduto("P", Numero(q, "SEQUENCIAL_PRODUTO")) == 1;
  // The ICMS captions follow the item's situation from the start, as after a change of it.
  EditorItem::LegendasIcms(V_SituacaoTributariaIcmsOrigemMonofasica, Label_Aliquota, Label_Percentual, Label_Base,
                           Label_Valor);
  // From here on, leaving a situation edit with the same code isn't treated as a change, so merely
  // tabbing through doesn't reapply the situation's rules.
  situacaoTributariaICMSAnterior = cst;
  situacaoTributariaPISCOFINSAnterior = pis;
}

// Looks up the type, deferral and reduction of the ICMS situation, keeps them in the V_ fields for
// CalculaDesoneracaoIcms, and opens or closes the edits to match. Fields that the situation rules
// out are set to 0 in the row, so callers must recompute afterwards and not before. The PIS code
// alone decides the PIS/COFINS edits.
void TF_NotasFiscaisFaturamentoItensDetalhe::verifica_situacao(const std::string& situacao_icms,
                                                               const std::string& situacao_ipi,
                                                               const std::string& situacao_cofins,
                                                               const std::string& situacao_pis) {
  auto& q = *MainTable;
  auto sit = EditorItem::SituacaoIcms(situacao_icms);
  int tipo = sit.Tipo, diferimento = sit.Diferimento, reducao = sit.Reducao;
  EditorItem::HabilitaDiferimento(q, DBEditdiferido, diferimento, vicmsDiferidoGrupoICMS);
  V_CodigoTipoTributacao = tipo;
  V_Diferimento = diferimento;
  V_CodigoTipoReducao = reducao;
  V_CodigoSituacaoTributaria = situacao_icms;
  // The type also goes into the row because DBEdit30Exit reads it from there for the header's ICMS
  // calculation.
  Define(q, "CODIGO_TIPO_TRIBUTACAO_ICMS", tipo);

  EditorItem::HabilitaPisCofins(q, situacao_pis, DBEdit32, DBEdit35);
  (void)situacao_ipi;
  (void)situacao_cofins;

  // Any answer other than "N" opens the revenue nature, not just an explicit yes.
  bool natureza = TF_NotasFiscaisDetalhe::obrigaNaturezaReceitaNTributada(situacao_pis) != "N";
  EditorItem::HabilitaNaturezaReceita(q, natureza, edtNaturezaReceita, btnNaturezaReceita);

  // Type 1 keeps the rate open, but the reduction only if the situation allows one. Going from a
  // reduced situation at 10 to one without reduction sets both the field and the remembered value
  // to 0, so DBEdit30Exit then finds no change of reduction.
  if (tipo == 1) {
    Habilita(DBEdit21, true);
    Habilita(DBEdit30, reducao != 0);
    if (reducao == 0) {
      Define(q, "ALIQUOTA_REDUCAO", 0);
      old_aliquota_reducao = 0;
    }
  } else {
    Habilita(DBEdit21, false);
    Habilita(DBEdit30, false);
    // For every other type the rate, reduction and value become 0, while BASE_CALCULO_ICMS isn't
    // in the list and is left alone here.
    for (const char* c : {"ALIQUOTA_ICMS_NFE", "ALIQUOTA_REDUCAO", "VALOR_ICMS_NFE"}) Define(q, c, 0);
    old_aliquota_reducao = 0;
  }

  EditorItem::AplicaSituacaoSt(q, sit, {RdG_ModalidadeIcmsSt, DBEdit22, DBEdit23, DBEdit41}, DBEdit42,
                               "ALIQUOTA_REDUCAO_ICMS_ST", EdtAnulacao, "ANULACAO_PROPORCIONAL");
}

// Opens the ST groups and their edits only if the situation's SUBSTITUICAO_TRIBUTARIA is 1; an
// unknown code, a null or another number closes them. Its callers run it after verifica_situacao,
// which handles some of the same edits, so this flag has the last word there.
void TF_NotasFiscaisFaturamentoItensDetalhe::HabilitaGruposST() {
  db::TQuery st("Data_Base");
  st.SQL.Add(
      "SELECT SUBSTITUICAO_TRIBUTARIA FROM KORDA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = "
      ":SITUACAO_TRIBUTARIA");
  st.ParamByName("SITUACAO_TRIBUTARIA")
      .SetAsString(rtl::Trim(MainTable->FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString()));
  st.Open();
  bool habilita = !st.IsEmpty() && !st.Fields(0)->IsNull() && st.Fields(0)->AsInteger() == 1;
  for (ui::TGroupBox* g : {GBX_AproveitamentoCredito, GBX_SemAproveitamento}) g->Enabled = habilita;
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{
           DBEdit22, DBEdit41, DBEdit42, DBEdit23, EdtAnulacao, DBEdit_BaseStRetido, DBEdit_AliquotaStRetido,
           DBEdit_ReducaoStRetido, DBEdit_ValorStRetido, DBLKFormato})
    Habilita(c, habilita);
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit5Exit() { SaiCfop(); }

// Runs when the ICMS situation edit is left. The validation comes first, before this method
// changes anything, and compares with the situation the item had when the form was opened; "mudou"
// instead compares with the last code accepted, which moves on with each change.
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit47Exit() {
  auto& q = *MainTable;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  CalculoItemDevolucao::ValidaTrocaSituacaoIcms(V_SituacaoTributariaIcmsOrigemMonofasica,
                                                Old_SituacaoTributariaIcms_015, cst, [this] { Foca(DBEdit47); });
  bool mudou = cst != situacaoTributariaICMSAnterior;
  std::string pis = q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString();
  if (mudou) {
    DescreveSituacaoIcms(cst);
    // The rules must be applied before DBEdit30Exit, which reads the tax type, rate and reduction
    // that they may just have altered in the row.
    verifica_situacao(cst, q.FieldByName("SITUACAO_TRIBUTARIA_IPI")->AsString(), pis, pis);
    DBEdit30Exit();
  }
  if (rtl::Trim(cst).empty()) {
    for (ui::TGroupBox* g : {GBX_AproveitamentoCredito, GBX_SemAproveitamento}) g->Enabled = false;
  } else {
    HabilitaGruposST();
  }
  // Reached even when the code didn't change. It has to follow verifica_situacao because it passes
  // on whether DBEdit30 is enabled.
  existeProduto();
  bool monofasica = CalculoItemDevolucao::CstMonofasica(cst);
  if (mudou) {
    // Comes after the defaults, so that the desoneration is worked out from the row as they leave
    // it.
    CalculaDesoneracaoIcms();
    situacaoTributariaICMSAnterior = cst;
    // Monophasic treatment needs both a monophasic product and a monophasic code. The ad-rem rates
    // are loaded first, since DBEdit21Exit computes from what is in the row.
    if (Pn_TributacaoMonofasica->Visible && monofasica) {
      CarregaAliquotasMonofasicas();
      DBEdit21Exit();
    } else {
      EditorItem::ZeraMonofasico(q, Old_BaseCalculoICMS);
      Habilita(edtAliquotaDesoneracao, true);
      Habilita(edtValorDesoneracao, true);
    }
  }
  EditorItem::LegendasIcms(monofasica, Label_Aliquota, Label_Percentual, Label_Base, Label_Valor);
}

// The callback reapplies the rules with the ICMS code unchanged and the new PIS code standing for
// COFINS too. It then remembers the code and moves the focus to DBEdit31.
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit29Exit() {
  SaiSituacaoPis([this](const std::string& pis) {
    auto& q = *MainTable;
    verifica_situacao(q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString(),
                      q.FieldByName("SITUACAO_TRIBUTARIA_IPI")->AsString(), pis, pis);
    situacaoTributariaPISCOFINSAnterior = pis;
    Foca(DBEdit31);
  });
}

// The common recalculation after a change of rate, deferral or ad-rem rate, also called by the
// situation and reduction exits. It acts only on a row in dsEdit, so a row being inserted is left
// as it is. A monophasic product with a monophasic code takes the ad-rem calculation and never
// reaches the rate-based one.
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit21Exit() {
  auto& q = *MainTable;
  if (q.State() != data::TDataSetState::dsEdit) return;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  if (Pn_TributacaoMonofasica->Visible && CalculoItemDevolucao::CstMonofasica(cst)) {
    EditorItem::CalculaMonofasico(q, cst, CalculoItemSaida::TEditorItem::Faturamento, false);
    return;
  }
  EditorItem::RecalculaValorIcms(q);
}

// Recomputes the ICMS base and value through the header's calculation, which takes the invoice's
// discount, product total and accessory expenses along with the item's own figures. A monophasic
// item leaves early and is recalculated only if the reduction changed.
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit30Exit() {
  auto& q = *MainTable;
  if (!EmEdicao(q)) return;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  if (Pn_TributacaoMonofasica->Visible && CalculoItemDevolucao::CstMonofasica(cst)) {
    if (Numero(q, "ALIQUOTA_REDUCAO") != old_aliquota_reducao) DBEdit21Exit();
    old_aliquota_reducao = std::max(0.0, Numero(q, "ALIQUOTA_REDUCAO"));
    return;
  }
  auto& n = cabecalho_->Nota();
  double aliquota = Numero(q, "ALIQUOTA_ICMS_NFE"), reducao = Numero(q, "ALIQUOTA_REDUCAO");
  double base = Numero(q, "BASE_CALCULO_ICMS"), desconto = Numero(q, "DESCONTO"), despesas = 0;
  double valor = Numero(q, "VALOR_ICMS_NFE");
  // The higher of the sale price and the pauta price counts. With a price of 10.00, a pauta of
  // 12.00, unit type "P" and a weight of 50, the item enters the calculation as 50 * 12.00 =
  // 600.00.
  double unitario = std::max(Numero(q, "VALOR_UNITARIO"), Numero(q, "VALOR_UNITARIO_PAUTA"));
  // Only "P" measures by weight; any other unit type, blank included, uses the quantity.
  double medida = q.FieldByName("TIPO_UNIDADE_MEDIDA")->AsString() == "P" ? Numero(q, "PESO") : Numero(q, "QUANTIDADE");
  // The IPI joins the calculation only when the item's agregar_ipi_icms is 1; otherwise it is
  // passed as 0.
  double ipi = Numero(q, "agregar_ipi_icms") == 1 ? Numero(q, "VALOR_IPI_NFE") : 0;
  cabecalho_->CalculoIcms(Numero(n, "DESCONTO"), medida * unitario, Numero(n, "TOTAL_PRODUTOS"),
                          Numero(n, "DESPESAS_ACESSORIAS"), Numero(q, "VALOR_FRETE"), ipi,
                          Numero(q, "CODIGO_TIPO_TRIBUTACAO_ICMS"), true, true, aliquota, reducao, base, desconto,
                          despesas, valor);
  // Of the working variables passed to CalculoIcms, only base and value are written back; the row
  // keeps its own rate, reduction and discount.
  q.FieldByName("BASE_CALCULO_ICMS")->SetAsFloat(base);
  q.FieldByName("VALOR_ICMS_NFE")->SetAsFloat(valor);
  // The desoneration is redone only for a new reduction, and after base and value are stored.
  // Going from 10 to 20 recomputes it and remembers 20, so a second exit at 20 skips this step.
  if (Numero(q, "ALIQUOTA_REDUCAO") != old_aliquota_reducao) {
    CalculaDesoneracaoIcms();
    old_aliquota_reducao = std::max(0.0, Numero(q, "ALIQUOTA_REDUCAO"));
  }
}

// Gathers the row, the invoice and the flags left by verifica_situacao into one structure, has it
// calculated by the method configured in calculo_faturamento, and writes the result to the row.
// The flags must belong to the current situation, so a new code has to pass through
// verifica_situacao first.
void TF_NotasFiscaisFaturamentoItensDetalhe::CalculaDesoneracaoIcms() {
  auto& q = *MainTable;
  auto d = GrupoIcmsItem::Desoneracao(q, cabecalho_->Nota(),
                                      {V_CodigoSituacaoTributaria, V_CodigoTipoTributacao, V_Diferimento,
                                       V_CodigoTipoReducao, V_PossuiResolucaoSefaz_33, V_CodigoAjusteIcmsDesonerado},
                                      "ALIQUOTA_REDUCAO", "VALOR_DESONERACAO_ICMS");
  d.PNF = Numero(q, "PRECO_NOTA_FISCAL");
  CalculoItemSaida::CalculaDesoneracaoIcms(rtl::VarToStr(U_KORDA::ValorConfiguracao("calculo_faturamento")), d);
  GrupoIcmsItem::GravaDesoneracao(q, "VALOR_DESONERACAO_ICMS", d);
}

// Does two separate jobs: with exit true it only refreshes the description from the product code;
// otherwise it applies the tax defaults for this invoice and product. Neither touches a row that
// isn't being edited.
void TF_NotasFiscaisFaturamentoItensDetalhe::existeProduto(bool exit) {
  auto& q = *MainTable;
  if (!EmEdicao(q)) return;
  if (exit) {
    q.FieldByName("descricao_produto")
        ->SetValue(U_KORDA::BuscaValorCampo("KORDA_VEN.Produto", "Descricao", "Codigo_Produto", "",
                                            q.FieldByName("Codigo_Produto")->AsVariant()));
    return;
  }
  // The defaults are applied only once CFOP, rate and reduction are all filled; a single null
  // among them leaves the row alone. A 0 counts as filled.
  for (const char* c : {"codigo_natureza_operacao", "aliquota_icms", "aliquota_reducao"})
    if (q.FieldByName(c)->IsNull()) return;
  // When no defaults are found, the row keeps its values.
  if (auto g = GrupoIcmsItem::PadroesFaturamento(cabecalho_->Nota(), Numero(q, "SEQUENCIAL_PRODUTO")))
    GrupoIcmsItem::AplicaPadroes(q, *g, V_PossuiResolucaoSefaz_33, "aliquota_reducao", DBEdit30->Enabled,
                                 vicmsDiferidoGrupoICMS);
}

// Fetches the ad-rem rates for the product, the customer's region and the situation, and writes
// them only to a row in dsEdit. It calculates nothing itself, so the caller follows it with
// DBEdit21Exit, which has the same state condition.
void TF_NotasFiscaisFaturamentoItensDetalhe::CarregaAliquotasMonofasicas() {
  auto& q = *MainTable;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  auto a = GrupoIcmsItem::AliquotasMonofasicas(
      Numero(q, "CODIGO_PRODUTO"), U_KORDA::RegiaoCliente(Numero(cabecalho_->Nota(), "CODIGO_CLIENTE")), cst);
  if (q.State() == data::TDataSetState::dsEdit) GrupoIcmsItem::AplicaAliquotasMonofasicas(q, cst, a, false);
}

// Shared by the exits of the ST base, rate, reduction and proportional annulment. An ST rate of 0
// or less writes nothing. The item's own ICMS rate and base go into the calculation as well, so
// they should be up to date in the row.
void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit41Exit() {
  auto& q = *MainTable;
  if (!EmEdicao(q) || Numero(q, "ALIQUOTA_ICMS_ST") <= 0) return;
  q.FieldByName("VALOR_ICMS_ST")
      ->SetAsFloat(CalculoItemSaida::ValorIcmsSt(Numero(q, "aliquota_icms_st"), Numero(q, "base_calculo_icms_st"),
                                                 Numero(q, "aliquota_icms"), Numero(q, "base_calculo_icms"),
                                                 Numero(q, "ANULACAO_PROPORCIONAL")));
}

void TF_NotasFiscaisFaturamentoItensDetalhe::DBEdit1Exit() { existeProduto(true); }

// Relies on Q_Entidade, which FormShowItem reopens for the current invoice at each opening.
void TF_NotasFiscaisFaturamentoItensDetalhe::btnCalculoDifal1Click() { EditorItem::CalculaDifal(*MainTable, Q_Entidade); }

// Compares the lots with the item's quantity and throws EAbort after the message if they differ;
// the close handler turns that into a refusal to close. An item without lots passes, so weighings
// aren't compulsory.
void TF_NotasFiscaisFaturamentoItensDetalhe::Verifica_Pesagens() {
  if (!Q_Item_Lote.Active() || Q_Item_Lote.IsEmpty()) return;
  auto& q = *MainTable;
  rtl::Variant id = q.FieldByName("id_item_saida_produto")->AsVariant();
  const char* tabela = "KORDA_VEN.Item_Saida_Produto_Lote";
  // Compared as formatted; a unit item's message shows the count and the quantity as they read.
  std::string pesagens, quantidade;
  bool confere = false;
  if (q.FieldByName("TIPO_UNIDADE_MEDIDA")->AsString() == "U") {
    rtl::Variant n = U_KORDA::BuscaValorCampo(tabela, "COUNT(1)", "id_item_saida_produto", "", id);
    const double contagem = n.IsNullOrEmpty() ? 0 : n.AsFloat();
    // For a unit item each lot row counts as one piece, and the quantity is rounded to a whole
    // number first: 12 rows match a quantity of 12 or 12.4, while 11 rows don't.
    confere = rtl::FormatFloat(",0", contagem) ==
              rtl::FormatFloat(",0", static_cast<double>(rtl::Round(Numero(q, "quantidade"))));
    pesagens = rtl::FloatToStr(contagem);
    quantidade = q.FieldByName("quantidade")->AsString();
  } else {
    // For other items the lot weights are summed, with an empty sum taken as 0. Comparing the
    // texts at three decimals keeps tiny differences from blocking the close: 10.0004 and 10 both
    // read as 10.000 and match.
    rtl::Variant s = U_KORDA::BuscaValorCampo(tabela, "SUM(Peso)", "id_item_saida_produto", "", id);
    pesagens = rtl::FormatFloat(",0.000", s.IsNullOrEmpty() ? 0 : s.AsFloat());
    quantidade = rtl::FormatFloat(",0.000", Numero(q, "quantidade"));
    confere = pesagens == quantidade;
  }
  if (confere) return;
  ui::MessageDlg(
      "O total de pesagens ( " + pesagens + " ), não confere com a quantidade do item ( " + quantidade + " ) !",
      ui::TMsgDlgType::mtError, ui::mbOK);
  // The row is put into edit before the abort, so the user returns to a form where the item can be
  // corrected.
  if (!EmEdicao(q)) q.Edit();
  throw rtl::EAbort();
}

}  // namespace U_NotasFiscaisFaturamentoItensDetalhe
