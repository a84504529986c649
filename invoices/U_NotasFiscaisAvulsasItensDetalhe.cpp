/*
 * Builds the tax editor for one invoice item and keeps its fields consistent while the user
 * changes tax codes, rates and bases. The constructor binds the controls to the item dataset and
 * ties the edits' exit events to the recalculations. FormShowItem then loads the state for the
 * current item: flags decoded from its ICMS situation, and old values that tell a real change from
 * merely leaving an edit. A change of situation goes through verifica_situacao, which refreshes
 * the flags CalculaDesoneracaoIcms reads, so it must run before that calculation. Results go into
 * dataset fields, where the bound edits pick them up.
 */
#include "invoices/U_NotasFiscaisAvulsasItensDetalhe.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "forms/C_PesquisaGlobal5.h"
#include "frame/U_KORDA.h"
#include "invoices/CalculoItemDevolucao.h"
#include "invoices/CalculoItemSaida.h"
#include "invoices/EditorItem.h"
#include "invoices/GrupoIcmsItem.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_NotasFiscaisAvulsasItensDetalhe {
namespace {

using U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe;

using EditorItem::EmEdicao;
using EditorItem::Define;
using EditorItem::Habilita;
using EditorItem::Numero;

// The item kinds of the "Tipo" group, in its order, and the field each kind's code edit shows.
struct Tipo {
  // The value held in the item's TIPO field; FormShowItem looks the row up by it.
  const char* codigo;
  const char* titulo;
  // DBEdit_Codigo is pointed at this field on each show, so it must name a field of the item
  // dataset.
  const char* campo;
};
// The row order is the button order of RG_Tipo. "S" and "M" share CODIGO_MATERIAL, so the code
// field alone does not tell the two kinds apart; TIPO does.
constexpr Tipo kTipos[] = {{"P", "Produto", "CODIGO_PRODUTO"},
                           {"S", "Serviço", "CODIGO_MATERIAL"},
                           {"M", "Matéria - Prima", "CODIGO_MATERIAL"}};

}  // namespace

// The base class is given the address of the header's own DS_Item_Servico, so the edits work
// directly on the header's item data. The header must outlive this form, because the destructor
// still writes to it.
TF_NotasFiscaisAvulsasItensDetalhe::TF_NotasFiscaisAvulsasItensDetalhe(ui::TComponent* AOwner,
                                                                       TF_NotasFiscaisDetalhe* cabecalho)
    : TF_EditorItemBase(AOwner, cabecalho, &cabecalho->DS_Item_Servico, EditorItem::TTipoItem::Avulsa) {
  using Componentes::Novo;
  auto* topo = Novo<ui::TPanel>(this, "Panel_Item", this);
  Novo<ui::TLabel>(this, "Label_Descricao", topo)->Caption = "Descrição";
  DBMemo1 = Novo<ui::TDBMemo>(this, "DBMemo1", topo);
  DBMemo1->SetDataSource(ds_);
  DBMemo1->SetDataField("DESCRICAO");
  DBEdit3 = CampoItem("DBEdit3", topo, "QUANTIDADE", "Quantidade");
  DBEdit4 = CampoItem("DBEdit4", topo, "VALOR_UNITARIO", "Valor Unitário");
  DBEdit2 = CampoItem("DBEdit2", topo, "PESO", "Peso");
  DBEdit_Unidade = CampoItem("DBEdit_Unidade", topo, "CODIGO_UNIDADE_MEDIDA", "Unidade Medida");
  b_unidade = Novo<ui::TSpeedButton>(this, "b_unidade", topo);
  TextoItem("DBText_Unidade", topo, "UNIDADE_MEDIDA");
  // Two parallel lists, titles to show and codes to store: position i of one belongs to position i
  // of the other, which filling both in one loop guarantees.
  std::vector<std::string> tipos, codigos;
  for (const auto& t : kTipos) {
    tipos.emplace_back(t.titulo);
    codigos.emplace_back(t.codigo);
  }
  RG_Tipo = EditorItem::Grupo(this, topo, ds_, "RG_Tipo", "TIPO", "Tipo", std::move(tipos), std::move(codigos));
  Label_Codigo = Novo<ui::TLabel>(this, "Label_Codigo", topo);
  // The caption is left empty because Label_Codigo carries it; FormShowItem sets both the label
  // and the bound field from the item's kind.
  DBEdit_Codigo = CampoItem("DBEdit_Codigo", topo, "CODIGO_PRODUTO", "");
  DBEdit_DescontoPercentual = CampoItem("DBEdit_DescontoPercentual", topo, "DESCONTO_PERCENTUAL", "Desconto");
  DBEdit_DescontoValor = CampoItem("DBEdit_DescontoValor", topo, "DESCONTO_VALOR", "");
  DBEdit_Pauta = CampoItem("DBEdit_Pauta", topo, "VALOR_UNITARIO_PAUTA", "Valor Unit. Pauta");
  DBEdit_Despesas = CampoItem("DBEdit_Despesas", topo, "DESPESAS_ACESSORIAS", "Despesas Acessórias");
  DBEdit_Total = CampoItem("DBEdit_Total", topo, "VALOR_TOTAL", "Valor Total");
  // The commercial data of the item is for display only here. A control added to this panel stays
  // open to input unless it is listed; the NCM edit is created after the loop and is not locked by
  // it.
  for (ui::TControl* c : std::initializer_list<ui::TControl*>{
           DBMemo1, DBEdit3, DBEdit4, DBEdit2, DBEdit_Unidade, b_unidade, RG_Tipo, DBEdit_Codigo,
           DBEdit_DescontoPercentual, DBEdit_DescontoValor, DBEdit_Pauta, DBEdit_Despesas, DBEdit_Total})
    Habilita(c, false);
  DBEdit7 = CampoItem("DBEdit7", topo, "CODIGO_NCM", "NCM");

  auto* tributacao = Novo<ui::TGroupBox>(this, "GroupBox_Tributacao", this);
  tributacao->Caption = "Tributação";
  DBEdit15 = CampoItem("DBEdit15", tributacao, "CODIGO_NATUREZA_OPERACAO", "Código Natureza Operação");
  b_natureza = Novo<ui::TSpeedButton>(this, "b_natureza", tributacao);
  TextoItem("DBText_Natureza", tributacao, "DESCRICAO_NATUREZA_OPERACAO");
  PageControl2 = Novo<ui::TPageControl>(this, "PageControl2", tributacao);
  // Must come before the edits below, which use the tabs as their parents.
  CriaAbas(PageControl2);
  TabOutros = EditorItem::Aba(this, PageControl2, "TabOutros", "Outros Impostos");

  DBEdit47 = CampoItem("DBEdit47", TabICMS, "SITUACAO_TRIBUTARIA_ICMS", "Situação Tributária ICMS");
  SpeedButton8 = Novo<ui::TSpeedButton>(this, "SpeedButton8", TabICMS);
  TextoItem("DBText15", TabICMS, "DESCRICAO_SITUACAO_TRIBUTARIA");
  // This label and the ones for rate, percentage and value get no caption here: LegendasIcms sets
  // them, since the wording depends on whether the situation is monophasic.
  Label_Base = Novo<ui::TLabel>(this, "Label_Base", TabICMS);
  DBEdit19 = CampoItem("DBEdit19", TabICMS, "BASE_CALCULO_ICMS", "");
  Label_Aliquota = Novo<ui::TLabel>(this, "Label_Aliquota", TabICMS);
  Label_Percentual = Novo<ui::TLabel>(this, "Label_Percentual", TabICMS);
  DBEdit21 = CampoItem("DBEdit21", TabICMS, "ALIQUOTA_ICMS_NFE", "");
  DBEdit30 = CampoItem("DBEdit30", TabICMS, "REDUCAO_BASE_ICMS", "Aliq. Redução");
  Label_Valor = Novo<ui::TLabel>(this, "Label_Valor", TabICMS);
  DBEdit20 = CampoItem("DBEdit20", TabICMS, "VALOR_ICMS_NFE", "");
  DBEditdiferido = CampoItem("DBEditdiferido", TabICMS, "ICMS_DIFERIDO", "ICMS Diferido");
  edtAliquotaDesoneracao = CampoItem("edtAliquotaDesoneracao", TabICMS, "ALIQUOTA_DESONERACAO", "Alíquota Desoneração");
  edtValorDesoneracao = CampoItem("edtValorDesoneracao", TabICMS, "VALOR_DESONERACAO", "Valor Desoneração");
  RdG_ModalidadeIcms = EditorItem::GrupoModalidade(this, TabICMS, ds_, "RdG_ModalidadeIcms", "MODALIDADE_ICMS");
  // Locked from the start; verifica_situacao opens it when the order category is a complement.
  Habilita(RdG_ModalidadeIcms, false);
  Pn_TributacaoMonofasica = Novo<ui::TPanel>(this, "Pn_TributacaoMonofasica", TabICMS);
  Pn_TributacaoMonofasica->Caption = "Tributação Monofásica";
  // The ad-rem rates recompute the monophasic ICMS; the quantities and values are computed.
  auto mono = EditorItem::CriaGruposMonofasicos(this, Pn_TributacaoMonofasica);
  // Only the first row spells out std::tuple: the element type of the list is deduced from it, and
  // the other braced rows convert to that type.
  for (auto [nome, grupo, field, rotulo] :
       {std::tuple{"BEdt_qBCMonoReten", mono.Retencao, "QBCMONORETEN", "Base Cálculo"},
        {"BEdt_adRemICMSReten", mono.Retencao, "ADREMICMSRETEN", "Valor ad rem"},
        {"Edt_vICMSMonoReten", mono.Retencao, "VICMSMONORETEN", "Valor ICMS"},
        {"Edt_qBCMonoRet", mono.Retido, "QBCMONORET", "Base Cálculo"},
        {"Edt_adRemICMSRet", mono.Retido, "ADREMICMSRET", "Valor ad rem"},
        {"Edt_vICMSMonoRet", mono.Retido, "VICMSMONORET", "Valor ICMS"}}) {
    auto* e = CampoItem(nome, grupo, field, rotulo);
    // A prefix test: rfind with position 0 can match only at the start. ADREMICMSRETEN and
    // ADREMICMSRET match and get the recalculation on exit; QBCMONORETEN, for instance, does not
    // and is locked.
    if (std::string(field).rfind("ADREM", 0) == 0)
      e->OnExit = [this](ui::TComponent*) { DBEdit21Exit(); };
    else
      Habilita(e, false);
  }

  RdG_ModalidadeIcmsSt =
      EditorItem::GrupoModalidade(this, TabICMSST, ds_, "RdG_ModalidadeIcmsSt", "MODALIDADE_ICMS_ST");
  DBEdit22 = CampoItem("DBEdit22", TabICMSST, "BASE_CALCULO_ICMS_ST", "Base Cálculo");
  DBEdit41 = CampoItem("DBEdit41", TabICMSST, "ALIQUOTA_ICMS_ST", "Aliq.");
  DBEdit42 = CampoItem("DBEdit42", TabICMSST, "REDUCAO_BASE_ICMS_ST", "Aliq. Redução");
  DBEdit23 = CampoItem("DBEdit23", TabICMSST, "VALOR_ICMS_ST", "Valor Imposto");
  CriaDief(TabICMSST);

  DBEdit8 = CampoItem("DBEdit8", TabIPI, "SITUACAO_TRIBUTARIA_IPI", "Situação Tributária IPI");
  b_situacao_ipi = Novo<ui::TSpeedButton>(this, "b_situacao_ipi", TabIPI);
  Habilita(DBEdit8, false);
  b_situacao_ipi->Enabled = false;
  CriaValoresIpi();

  CriaAbaPisCofins();

  for (auto [nome, field, rotulo] :
       {std::tuple{"DBEdit_INSS", "INSS", "INSS"}, {"DBEdit_IRRF", "IRRF", "IRRF"}, {"DBEdit_ISS", "ISS", "ISS"}})
    CampoItem(nome, TabOutros, field, rotulo);

  auto* base = EditorItem::CriaCamposDifal(this, TabDIFAL, ds_, btnCalculoDifal1);
  // Showing the DIFAL tab puts the focus on its base.
  PageControl2->OnChange = [this, base](ui::TComponent*) {
    // OnChange runs for every tab, hence the test of the active page; CanFocus keeps SetFocus from
    // being called on an edit that cannot take the focus.
    if (PageControl2->ActivePage() == TabDIFAL && base->CanFocus()) base->SetFocus();
  };

  // The invoice is passed as a function, so it is looked up through the header when needed instead
  // of being fixed at construction.
  EditorItem::PreparaEntidade(Q_Entidade, [this]() -> data::TDataSet& { return cabecalho_->Nota(); });
  // A CFOP refused on save sends the user back to the CFOP edit.
  cabecalho_->AoRecusarCfopAvulsa = [this] { Foca(DBEdit15); };

  LigaCfop(DBEdit15, b_natureza);
  LigaSituacoes(
      DBEdit47, [this] { DBEdit47Exit(); }, [this] { DBEdit29Exit(); });
  // Rate and deferral share one exit, which itself chooses between the monophasic and the ordinary
  // calculation.
  for (ui::TDBEdit* e : {DBEdit21, DBEditdiferido}) e->OnExit = [this](ui::TComponent*) { DBEdit21Exit(); };
  // A changed base recomputes only the ICMS value and does not take the monophasic branch of
  // DBEdit21Exit. Outside edit state nothing is written.
  DBEdit19->OnExit = [this](ui::TComponent*) {
    auto& q = *MainTable;
    if (!EmEdicao(q)) return;
    EditorItem::RecalculaValorIcms(q);
  };
  DBEdit30->OnEnter = [this](ui::TComponent*) {
    // The value on entry is what the exit handler compares with; a negative reduction is
    // remembered as 0.
    old_reducao_base_icms = std::max(0.0, Numero(*MainTable, "REDUCAO_BASE_ICMS"));
  };
  // A changed reduction recomputes the monophasic ICMS or the relief here (the ordinary base stays).
  DBEdit30->OnExit = [this](ui::TComponent*) {
    auto& q = *MainTable;
    // Entering with 10 and leaving with 10 stops here, so merely passing through the edit
    // overwrites no values. Leaving with 20 recalculates, and 20 becomes the value to compare with
    // next.
    if (!EmEdicao(q) || Numero(q, "REDUCAO_BASE_ICMS") == old_reducao_base_icms) return;
    if (Monofasico(q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString())) DBEdit21Exit();
    else CalculaDesoneracaoIcms();
    old_reducao_base_icms = std::max(0.0, Numero(q, "REDUCAO_BASE_ICMS"));
  };
  EditorItem::LigaValorAlterado(edtAliquotaDesoneracao, [this] { return MainTable; }, "ALIQUOTA_DESONERACAO",
                                old_aliquota_desoneracao, [this] { CalculaDesoneracaoIcms(); });
  // Base, rate and reduction all feed the same ST value, so any of the three recomputes it.
  for (ui::TDBEdit* e : {DBEdit22, DBEdit41, DBEdit42}) e->OnExit = [this](ui::TComponent*) { DBEdit22Exit(); };
  EditorItem::LigaPisCofins([this] { return MainTable; }, DBEdit31, DBEdit32, DBEdit6, DBEdit35);
  btnCalculoDifal1->OnClick = [this](ui::TComponent*) { EditorItem::CalculaDifal(*MainTable, Q_Entidade); };
  // The situation look-ups: the chosen code goes to the field and the edit's exit logic runs.
  LigaPesquisaIcms(SpeedButton8, DBEdit47);
  LigaPesquisaPis(b_situacao_pis);
  EditorItem::LigaF3({{DBEdit15, b_natureza}, {DBEdit47, SpeedButton8}, {DBEdit29, b_situacao_pis}});
  // Chained, not assigned, so that a handler already attached to OnShow is not replaced.
  ui::Chain(OnShow, [this](ui::TComponent*) { FormShowItem(); });
}

TF_NotasFiscaisAvulsasItensDetalhe::~TF_NotasFiscaisAvulsasItensDetalhe() {
  Q_Entidade.BeforeOpen = nullptr;
  // The callback captures this form but lives in the header, which outlives it. Without the reset,
  // a CFOP refused after the editor closes would call into a destroyed object.
  cabecalho_->AoRecusarCfopAvulsa = nullptr;
}

// The situation code alone is not enough: the item must be a product and the panel visible. The
// panel's visibility serves as the stored answer to whether the product is taxed this way, so the
// result is meaningful only after FormShowItem has set it. With TIPO "S" the answer is false for
// every code.
bool TF_NotasFiscaisAvulsasItensDetalhe::Monofasico(const std::string& cst) const {
  return MainTable->FieldByName("TIPO")->AsString() == "P" && Pn_TributacaoMonofasica->Visible &&
         CalculoItemDevolucao::CstMonofasica(cst);
}

// The order matters: the flags are cleared and the entity is reopened first, then
// verifica_situacao runs, and only then are the old relief rate, reduction and base remembered.
// verifica_situacao may set the rate, value and reduction to 0, and the remembered values must
// match what the user then sees.
void TF_NotasFiscaisAvulsasItensDetalhe::FormShowItem() {
  auto& q = *MainTable;
  V_CodigoTipoTributacao = V_Diferimento = V_CodigoTipoReducao = V_PossuiResolucaoSefaz_33 = 0;
  V_CodigoAjusteIcmsDesonerado.clear();
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  Old_SituacaoTributariaIcms_015 = cst == "015";
  // Closed first so that the query runs again for the current invoice and does not keep the rows
  // of an earlier show.
  Q_Entidade.Close();
  Q_Entidade.Open();
  vicmsDiferidoGrupoICMS = 0;
  std::string tipo = q.FieldByName("TIPO")->AsString();
  // For "M" this finds "Matéria - Prima" and CODIGO_MATERIAL. An unknown or empty kind yields the
  // end pointer, which must not be dereferenced; the caption then stays empty and the edit falls
  // back to CODIGO_PRODUTO.
  const Tipo* t = std::find_if(std::begin(kTipos), std::end(kTipos), [&](const Tipo& k) { return tipo == k.codigo; });
  bool conhecido = t != std::end(kTipos);
  Label_Codigo->Caption = conhecido ? t->titulo : "";
  DBEdit_Codigo->SetDataField(conhecido ? t->campo : "CODIGO_PRODUTO");
  // The conditions are evaluated left to right, so the product look-up runs only for a product
  // whose key is not null.
  Pn_TributacaoMonofasica->Visible =
      tipo == "P" && !q.FieldByName("SEQUENCIAL_PRODUTO")->IsNull() &&
      U_KORDA::TributacaoMonofasicaProduto("P", Numero(q, "SEQUENCIAL_PRODUTO")) == 1;
  Width = Pn_TributacaoMonofasica->Visible ? 785 : 666;
  std::string pis = q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString();
  verifica_situacao(cst, q.FieldByName("SITUACAO_TRIBUTARIA_IPI")->AsString(), pis);
  PageControl2->SetActivePage(TabICMS);
  configurarDief(q.FieldByName("OPERACAO")->AsString(), q.FieldByName("TIPO_NATUREZA")->AsString(),
                 Numero(q, "VALOR_ICMS_ST"));
  habilitarDIFAL();
  old_aliquota_desoneracao = Numero(q, "ALIQUOTA_DESONERACAO");
  old_reducao_base_icms = Numero(q, "REDUCAO_BASE_ICMS");
  V_CodigoAjusteIcmsDesonerado = GrupoIcmsItem::CodigoAjusteBeneficio(
      Numero(q, "CODIGO_PRODUTO"), U_KORDA::RegiaoCliente(Numero(cabecalho_->Nota(), "CODIGO_CLIENTE")),
      Numero(cabecalho_->Nota(), "SEQUENCIAL_CATEGORIA_PEDIDO"));
  V_PossuiResolucaoSefaz_33 = static_cast<int>(Numero(q, "POSSUI_RESOLUCAO_ICMS_SEFAZ"));
  // Kept for ZeraMonofasico, which receives it when the user moves the item to a situation that is
  // not monophasic.
  Old_BaseCalculoICMS = Numero(q, "BASE_CALCULO_ICMS");
  // Describes the situation the item had when the editor opened. It is not updated by later
  // changes, because DBEdit47Exit checks each new situation against this origin.
  V_SituacaoTributariaIcmsOrigemMonofasica = CalculoItemDevolucao::CstMonofasica(cst);
  // The ICMS captions follow the item's situation from the start, as after a change of it.
  EditorItem::LegendasIcms(V_SituacaoTributariaIcmsOrigemMonofasica, Label_Aliquota, Label_Percentual, Label_Base,
                           Label_Valor);
  // From here on DBEdit47Exit treats only a code different from this one as a change.
  situacaoTributariaICMSAnterior = cst;
  situacaoTributariaPISCOFINSAnterior = pis;
}

// Decodes the ICMS situation into the three V_ flags, then locks or opens the edits to match. It
// also writes to the item: situations without an ordinary rate get their ICMS fields zeroed. The
// ICMS and PIS codes come in as arguments, so callers pass the values that are to apply now.
void TF_NotasFiscaisAvulsasItensDetalhe::verifica_situacao(const std::string& situacao_icms,
                                                           const std::string& situacao_ipi,
                                                           const std::string& situacao_pis) {
  (void)situacao_ipi;
  auto& q = *MainTable;
  auto sit = EditorItem::SituacaoIcms(situacao_icms);
  int tipo = sit.Tipo, diferimento = sit.Diferimento, reducao = sit.Reducao;
  V_CodigoTipoTributacao = tipo;
  V_Diferimento = diferimento;
  V_CodigoTipoReducao = reducao;
  EditorItem::HabilitaDiferimento(q, DBEditdiferido, diferimento, vicmsDiferidoGrupoICMS);

  EditorItem::HabilitaPisCofins(q, situacao_pis, DBEdit32, DBEdit35);
  EditorItem::HabilitaNaturezaReceita(
      q, TF_NotasFiscaisDetalhe::obrigaNaturezaReceitaNTributada(situacao_pis) != "N", edtNaturezaReceita, btnNaturezaReceita);

  // Reads whether the order category is a complement. Only a value of 1 counts; a missing category
  // or a null column means no. The query runs on every call, so also on each change of situation.
  db::TQuery categoria("Data_Base");
  categoria.SQL.Add(" select c.nota_complemento from korda_ven.categoria_pedido c ");
  categoria.SQL.Add("  where c.sequencial_categoria_pedido = :sequencial_categoria ");
  categoria.ParamByName("sequencial_categoria")
      .SetAsFloat(Numero(cabecalho_->Nota(), "SEQUENCIAL_CATEGORIA_PEDIDO"));
  categoria.Open();
  bool complemento = !categoria.IsEmpty() && categoria.Fields(0)->AsVariant().IsNullOrEmpty() == false &&
                     categoria.Fields(0)->AsInteger() == 1;

  bool transferencia = cabecalho_->NFE_transferencia_icms == 1;
  // Type 1 is the case with an editable rate; the reduction also needs a reduction flag other than
  // 0. For other types both edits are locked and the rate, value and reduction become 0, except on
  // an ICMS transfer that already has a rate. With 18 in ALIQUOTA_ICMS_NFE, a transfer keeps its
  // 18 while any other invoice loses it.
  if (tipo == 1) {
    Habilita(DBEdit21, true);
    Habilita(DBEdit30, reducao != 0);
  } else {
    Habilita(DBEdit21, false);
    Habilita(DBEdit30, false);
    if (!(transferencia && Numero(q, "ALIQUOTA_ICMS_NFE") > 0)) {
      for (const char* c : {"ALIQUOTA_ICMS_NFE", "VALOR_ICMS_NFE", "REDUCAO_BASE_ICMS"}) Define(q, c, 0);
      // Kept in step with the field just zeroed, so that this reset is not taken for a change made
      // by the user.
      old_reducao_base_icms = 0;
    }
  }

  EditorItem::AplicaSituacaoSt(q, sit, {RdG_ModalidadeIcmsSt, DBEdit22, DBEdit23, DBEdit41}, DBEdit42,
                               "REDUCAO_BASE_ICMS_ST");

  // Must follow the type block above, since it reopens the rate edit that block may have locked.
  // Both spellings of the code, with and without the leading zero, are accepted. In the other
  // cases base and modality open only for a complement, and the value also needs type 1.
  if (transferencia && (situacao_icms == "090" || situacao_icms == "90")) {
    for (ui::TDBEdit* e : {DBEdit19, DBEdit21, DBEdit20}) Habilita(e, true);
  } else {
    Habilita(RdG_ModalidadeIcms, complemento);
    Habilita(DBEdit19, complemento);
    Habilita(DBEdit20, complemento && tipo == 1);
  }
}

void TF_NotasFiscaisAvulsasItensDetalhe::DBEdit15Exit() { SaiCfop(); }

void TF_NotasFiscaisAvulsasItensDetalhe::DBEdit47Exit() {
  auto& q = *MainTable;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  // Runs before anything is written, so the change is checked against the item as it was on
  // opening; the function passed in puts the focus back on the situation edit.
  CalculoItemDevolucao::ValidaTrocaSituacaoIcms(V_SituacaoTributariaIcmsOrigemMonofasica,
                                                Old_SituacaoTributariaIcms_015, cst, [this] { Foca(DBEdit47); });
  bool monofasica = CalculoItemDevolucao::CstMonofasica(cst);
  if (cst != situacaoTributariaICMSAnterior) {
    // An unknown situation: the change goes on, the user is only sent back to the situation.
    DescreveSituacaoIcms(cst);
    // The product's defaults come first because the next steps correct them. On a transfer the
    // rate is then zeroed, so verifica_situacao finds no rate to preserve and, for a type other
    // than 1, clears the reduction too.
    exitProduto();
    if (cabecalho_->NFE_transferencia_icms == 1)
      for (const char* c : {"ALIQUOTA_ICMS_NFE", "VALOR_ICMS_NFE"}) Define(q, c, 0);
    std::string pis = q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString();
    verifica_situacao(cst, q.FieldByName("SITUACAO_TRIBUTARIA_IPI")->AsString(), pis);
    // Applied a second time because exitProduto passes on whether DBEdit30 is enabled, and only
    // now does that reflect the new situation.
    if (V_PossuiResolucaoSefaz_33 == 1) exitProduto();
    // Needs the V_ flags that verifica_situacao has just refreshed.
    CalculaDesoneracaoIcms();
    situacaoTributariaICMSAnterior = cst;
    // Leaving the monophasic case clears its fields and reopens the relief edits. In the other
    // branch the ad-rem rates for product, customer region and situation are loaded before the
    // calculation that uses them.
    if (q.FieldByName("TIPO")->AsString() != "P" || !monofasica) {
      EditorItem::ZeraMonofasico(q, Old_BaseCalculoICMS);
      Habilita(edtAliquotaDesoneracao, true);
      Habilita(edtValorDesoneracao, true);
    } else if (Pn_TributacaoMonofasica->Visible) {
      GrupoIcmsItem::AplicaAliquotasMonofasicas(
          q, cst,
          GrupoIcmsItem::AliquotasMonofasicas(Numero(q, "CODIGO_PRODUTO"),
                                              U_KORDA::RegiaoCliente(Numero(cabecalho_->Nota(), "CODIGO_CLIENTE")),
                                              cst),
          true);
      // Cleared before the call so that DBEdit21Exit passes false for the manual base to
      // CalculaMonofasico.
      Define(q, "BASE_ICMS_MANUAL", 0);
      DBEdit21Exit();
    }
  }
  // Outside the change test, so the captions are set on every exit, even when the code is the
  // same.
  EditorItem::LegendasIcms(monofasica, Label_Aliquota, Label_Percentual, Label_Base, Label_Valor);
}

// The callback receives the PIS code and passes it on with the item's current ICMS and IPI codes,
// because verifica_situacao sets the state for all of them in one pass.
void TF_NotasFiscaisAvulsasItensDetalhe::DBEdit29Exit() {
  SaiSituacaoPis([this](const std::string& pis) {
    auto& q = *MainTable;
    verifica_situacao(q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString(),
                      q.FieldByName("SITUACAO_TRIBUTARIA_IPI")->AsString(), pis);
  });
}

// Also called by the ad-rem edits, by the reduction edit and after a change of situation. The
// monophasic case returns early so that the ordinary formula does not run on top of its result.
// BASE_ICMS_MANUAL other than 0 marks the base as manual for the calculation.
void TF_NotasFiscaisAvulsasItensDetalhe::DBEdit21Exit() {
  auto& q = *MainTable;
  if (!EmEdicao(q)) return;
  std::string cst = q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  if (Monofasico(cst)) {
    EditorItem::CalculaMonofasico(q, cst, CalculoItemSaida::TEditorItem::Avulsa, Numero(q, "BASE_ICMS_MANUAL") != 0);
    return;
  }
  EditorItem::RecalculaValorIcms(q);
}

// With a rate of 0 or less the stored ST value is left as it is. The item's own ICMS value is one
// of the inputs, so it should be up to date before this runs.
void TF_NotasFiscaisAvulsasItensDetalhe::DBEdit22Exit() {
  auto& q = *MainTable;
  if (!EmEdicao(q) || Numero(q, "ALIQUOTA_ICMS_ST") <= 0) return;
  q.FieldByName("VALOR_ICMS_ST")
      ->SetAsFloat(CalculoItemSaida::ValorIcmsStAvulsa(Numero(q, "ALIQUOTA_ICMS_ST"), Numero(q, "BASE_CALCULO_ICMS_ST"),
                                                       Numero(q, "REDUCAO_BASE_ICMS_ST"), Numero(q, "VALOR_ICMS_NFE")));
}

// Gathers item, invoice and the V_ flags into one record, calculates on it and writes it back. The
// flags must therefore belong to the item's current situation, or the relief follows the previous
// one.
void TF_NotasFiscaisAvulsasItensDetalhe::CalculaDesoneracaoIcms() {
  auto& q = *MainTable;
  auto d = GrupoIcmsItem::Desoneracao(q, cabecalho_->Nota(),
                                      {q.FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString(), V_CodigoTipoTributacao,
                                       V_Diferimento, V_CodigoTipoReducao, V_PossuiResolucaoSefaz_33,
                                       V_CodigoAjusteIcmsDesonerado},
                                      "REDUCAO_BASE_ICMS", "VALOR_DESONERACAO");
  // The price base is read only where the gross-up can need it.
  if (!d.SUF && !d.PUB && d.RS != 0 && d.VT > 0) d.PNF = GrupoIcmsItem::ValorBaseDesoneracao(q);
  // Takes its inputs from d, so PNF has to be filled in before this call; GravaDesoneracao then
  // stores the same record.
  CalculoItemSaida::CalculaDesoneracaoIcmsAvulsa(d);
  GrupoIcmsItem::GravaDesoneracao(q, "VALOR_DESONERACAO", d);
}

// Applies the tax defaults for the invoice and product. If none are found, the result is empty and
// the item keeps its values; outside edit state nothing happens. vicmsDiferidoGrupoICMS is handed
// over here and is used again by verifica_situacao for the deferral edit.
void TF_NotasFiscaisAvulsasItensDetalhe::exitProduto() {
  auto& q = *MainTable;
  if (!EmEdicao(q)) return;
  if (auto g = GrupoIcmsItem::PadroesAvulsa(cabecalho_->Nota(), Numero(q, "CODIGO_PRODUTO")))
    GrupoIcmsItem::AplicaPadroes(q, *g, V_PossuiResolucaoSefaz_33, "REDUCAO_BASE_ICMS", DBEdit30->Enabled,
                                 vicmsDiferidoGrupoICMS);
}

}  // namespace U_NotasFiscaisAvulsasItensDetalhe
