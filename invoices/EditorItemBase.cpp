/*
 * Builds the parts of the item form that the invoice item editors share, and runs the checks made
 * when the CFOP, the ICMS situation or the PIS situation is left. The constructor picks a row of
 * the policy table by item kind, and the steps that differ read their columns, statements and
 * flags from it. The creating methods make controls and attach handlers; the handlers later read
 * and write MainTable, the item row. A look-up writes the chosen code and runs the edit's own
 * exit, so picked and typed codes take the same path. The tabs have to exist before their fields,
 * and DBEdit29 before the PIS handlers are attached.
 */
#include "invoices/EditorItemBase.h"

#include <utility>

#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "invoices/EditorItem.h"
#include "invoices/NaturezaOperacaoSaida.h"
#include "invoices/OperacaoDief.h"
#include "invoices/CalculoItemSaida.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace EditorItem {

namespace {

using D = TSituacaoIcmsDesconhecida;
constexpr auto kPalavra = C_PesquisaGlobal5::pgWordSearch, kUnica = C_PesquisaGlobal5::pgSingle;
const char* const kPisCofins = "KORDA_FIS.Situacao_Tributaria_pis_cofins";
const char* const kSqlIcms6752 =
    "SELECT /*PRG #6752*/ Descricao \"Descrição\", Codigo_Situacao_Tributaria \"Situação Tributária\" FROM "
    "KORDA_FIS.SITUACAO_TRIBUTARIA";
const char* const kSqlPis4489 =
    "SELECT /*PRG# 4489*/ Descricao \"Descrição\", Codigo_Situacao_pis_cofins \"Situação Tributária\" FROM "
    "korda_fis.situacao_tributaria_pis_cofins";

// One row per item kind, in the order of TTipoItem:
// name, caption;
// CFOP: tag, column, name column, look-up default, writes operation, only when changed; DIEF with retained ST;
// unknown ICMS situation; PIS: table, key, filter, empty passed over, unknown refused, copied to;
// look-ups: ICMS statement, columns and style; PIS statement, columns and style; remembering the situation.
// clang-format off
const TPoliticaItem kPoliticas[] = {
    {"F_NotasFiscaisAvulsasItensDetalhe", "Detalhes Item Saída - Serviços",
     "/*PRG #6752*/", "CODIGO_NATUREZA_OPERACAO", "DESCRICAO_NATUREZA_OPERACAO", 1, true, false, false,
     D::Avisa, kPisCofins, "Codigo_Situacao_Tributaria", "OPERACAO = 'S'", false, false, "SITUACAO_TRIBUTARIA_COFINS",
     "SELECT /*PRG #6752*/ Descricao \"Descrição\", Codigo_Situacao_Tributaria \"Situação Tributária\"   FROM "
     "KORDA_FIS.Situacao_Tributaria", 2, 1, kPalavra,
     "SELECT Descricao \"Descrição\", Codigo_Situacao_Tributaria \"Situação Tributária\" FROM "
     "korda_fis.situacao_tributaria_pis_cofins WHERE operacao = 'S'", 2, 1, kUnica, false},
    {"F_NotasFiscaisFaturamentoItensDetalhe", "Detalhes Item Saída - Faturamento",
     "/*PRG #6754*/", "CODIGO_NATUREZA_OPERACAO", "NATUREZA_OPERACAO", 1, true, true, true,
     D::Segue, kPisCofins, "Codigo_Situacao_pis_cofins", "", false, false, nullptr,
     "SELECT /*PRG# 4489*/ Codigo_Situacao_Tributaria \"Situação Tributária\", Descricao \"Descrição\" FROM "
     "KORDA_FIS.Situacao_Tributaria", 1, 2, kUnica, kSqlPis4489, 2, 1, kUnica, true},
    {"F_NotasFiscaisDevolucaoItensDetalhe", "Detalhes Itens Devolução - Faturamento",
     "/*PRG #6752*/", "CODIGO_NATUREZA_DEVOLUCAO", "DESCRICAO_NATUREZA_OPERACAO", 2, false, false, false,
     D::Recusa, "KORDA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "Codigo_Situacao_pis_cofins", "", true, true,
     "ST_NOTA_ENTRADA_PIS_COFINS", kSqlIcms6752, 2, 2, kPalavra, kSqlPis4489, 2, 2, kPalavra, false},
    // The cattle item has no tax tabs: of the shared parts only the CFOP and the ICMS look-up are its own.
    {"F_NotasFiscaisGadoItensDetalhe", "Detalhes Item",
     "/*PRG #6754*/", "CODIGO_NATUREZA_OPERACAO", "DESCRICAO_NATUREZA_OPERACAO", 1, false, false, false,
     D::Segue, "", "", "", false, false, nullptr, kSqlIcms6752, 2, 2, kPalavra, "", 0, 0, kUnica, false},
};
// clang-format on

}  // namespace

// The enum value is the index, so the rows of the table must stay in the order of the enum:
// Devolucao has the value 2 and takes the third row. A new kind needs its row at the same
// position.
const TPoliticaItem& PoliticaItem(TTipoItem tipo) { return kPoliticas[static_cast<int>(tipo)]; }

// The header form and the item source are kept as plain pointers, so both must outlive this form.
// The policy is a reference into a static table and needs no release.
TF_EditorItemBase::TF_EditorItemBase(ui::TComponent* AOwner, U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe* cabecalho,
                                     data::TDataSource* ds, TTipoItem tipo)
    : TF_DetailGrid5(AOwner), cabecalho_(cabecalho), ds_(ds), politica_(PoliticaItem(tipo)) {
  SetName(politica_.Nome);
  Caption = politica_.Titulo;
  B_Novo->Visible = false;
}

TF_EditorItemBase::~TF_EditorItemBase() {
  // dsDief is a member and is destroyed right after this body, before the base class destructors
  // run. Detaching the combo first keeps it from holding a pointer to a source that is gone.
  if (lkpcb_Dief) lkpcb_Dief->ListSource = nullptr;
}

// A control that cannot take the focus, such as a disabled one, is passed over quietly, so callers
// need not test it before asking.
void TF_EditorItemBase::Foca(ui::TControl* c) {
  if (c->CanFocus()) c->SetFocus();
}

ui::TDBEdit* TF_EditorItemBase::CampoItem(const std::string& nome, ui::TControl* pai, const std::string& campo,
                                          const std::string& rotulo) {
  return EditorItem::Campo(this, pai, ds_, nome, campo, rotulo);
}

ui::TDBText* TF_EditorItemBase::TextoItem(const std::string& nome, ui::TControl* pai, const std::string& campo) {
  return EditorItem::Texto(this, pai, ds_, nome, campo);
}

// Two sources meet here: the item source receives the stored key, while `lista` supplies the rows
// to choose from. The query is only attached, not opened, and both it and `lista` must live as
// long as the combo uses them.
ui::TDBLookupComboBox* TF_EditorItemBase::ComboItem(const std::string& nome, ui::TControl* pai,
                                                    const std::string& campo, data::TDataSource& lista,
                                                    db::TQuery& consulta, const std::string& chave,
                                                    const std::string& exibe) {
  auto* c = Componentes::Novo<ui::TDBLookupComboBox>(this, nome, pai);
  c->SetDataSource(ds_);
  c->SetDataField(campo);
  c->ListSource = &lista;
  c->KeyField = chave;
  c->ListField = exibe;
  lista.SetDataSet(&consulta);
  return c;
}

void TF_EditorItemBase::CriaDief(ui::TWinControl* pai) {
  Componentes::Novo<ui::TLabel>(this, "Label_Dief", pai)->Caption = "Operação DIEF";
  lkpcb_Dief = ComboItem("lkpcb_Dief", pai, "OPERACAO_ST_DIEF", dsDief, qryDief, "CODIGO", "DESCRITIVO");
  // Only the statement is set, and only when OnCreate runs; which operations are offered is
  // settled later by configurarDief.
  ui::Chain(OnCreate, [this](ui::TComponent*) { qryDief.SQL.SetText(OperacaoDief::SqlOperacoesDief()); });
}

// Needs TabPISCOFINS, so CriaAbas comes first. The handlers read MainTable when they fire, not
// now, so the table may be assigned after the tab is built. DBEdit29, set here, is what
// LigaPesquisaPis and LigaSituacoes work on.
void TF_EditorItemBase::CriaAbaPisCofins() {
  auto pis = CriaCamposPisCofins(this, TabPISCOFINS, ds_);
  DBEdit29 = pis.Situacao;
  b_situacao_pis = pis.BotaoSituacao;
  DBEdit31 = pis.BasePis;
  DBEdit32 = pis.AliquotaPis;
  DBEdit33 = pis.ValorPis;
  DBEdit6 = pis.BaseCofins;
  DBEdit35 = pis.AliquotaCofins;
  DBEdit36 = pis.ValorCofins;
  edtNaturezaReceita = pis.NaturezaReceita;
  edtNaturezaReceita->OnExit = [this](ui::TComponent*) { SaiNaturezaReceita(*MainTable); };
  btnNaturezaReceita = Componentes::Novo<ui::TSpeedButton>(this, "btnNaturezaReceita", TabPISCOFINS);
  LigaNaturezaReceita(edtNaturezaReceita, btnNaturezaReceita, [this] { return MainTable; });
  TextoItem("DBText_NaturezaReceita", TabPISCOFINS, "DESCRICAO_NATUREZA_RECEITA_PC");
}

// Needs TabIPI from CriaAbas. The edits are disabled but still bound to the row, so they follow
// its values.
void TF_EditorItemBase::CriaValoresIpi() {
  for (auto [nome, campo] : {std::pair{"DBEdit_BaseIpi", "BASE_CALCULO_IPI"},
                             {"DBEdit_AliquotaIpi", "ALIQUOTA_IPI_NFE"},
                             {"DBEdit_ValorIpi", "VALOR_IPI_NFE"}})
    Habilita(CampoItem(nome, TabIPI, campo, ""), false);
}

// Dereferences the combo, so CriaDief must have run; SaiCfop tests the combo before it calls this.
void TF_EditorItemBase::configurarDief(const std::string& p_operacao, const std::string& p_localOperacao,
                                       double p_valorImposto) {
  OperacaoDief::Configura(qryDief, *lkpcb_Dief, MainTable, p_operacao, p_localOperacao, p_valorImposto);
}

// With 10 in VALOR_ICMS_ST and 5 in VALOR_ICMS_ST_RETIDO, the Faturamento row gives 15 and the
// others 10. An empty or absent field counts as 0.
double TF_EditorItemBase::ValorDief() {
  auto& q = *MainTable;
  return politica_.DiefComStRetido ? Numero(q, "VALOR_ICMS_ST") + Numero(q, "VALOR_ICMS_ST_RETIDO")
                                   : Numero(q, "VALOR_ICMS_ST");
}

// An editor without the DIFAL tab leaves at once, before cfop_ is read. The decision uses the text
// in the edit, not the stored field.
void TF_EditorItemBase::habilitarDIFAL() {
  if (!TabDIFAL) return;
  bool v = CalculoItemSaida::AbaDifalVisivel(cfop_->Text());
  TabDIFAL->TabVisible = v;
  TabDIFAL->Enabled = v;
}

std::string TF_EditorItemBase::UfEmpresa() { return cabecalho_->Nota().FieldByName("uf_empresa")->AsString(); }

// The query is closed and opened again on each call, so the state is that of the invoice's
// recipient now and not the one read earlier. Each call costs a trip to the database.
std::string TF_EditorItemBase::UfDestino() {
  auto& uf = cabecalho_->Q_UF;
  uf.Close();
  uf.Open();
  return uf.FieldByName("uf_cliente_fornecedor")->AsString();
}

// The search statement is built at the click, not here, so it uses the states and the CFOP rule of
// the invoice as they are at that moment.
void TF_EditorItemBase::LigaCfop(ui::TDBEdit* edit, ui::TSpeedButton* botao) {
  cfop_ = edit;
  edit->OnExit = [this](ui::TComponent*) { SaiCfop(); };
  LigaPesquisa(
      botao, edit, politica_.CampoCfop,
      [this] {
        // In a statement of its own, this reopens Q_UF before UfEmpresa reads the invoice; as two
        // arguments of one call their order would be unspecified.
        std::string destino = UfDestino();
        return NaturezaOperacaoSaida::SqlPesquisaNaturezas(politica_.Programa, cabecalho_->valida_cfop, UfEmpresa(),
                                                           destino);
      },
      2, politica_.PadraoPesquisaCfop, C_PesquisaGlobal5::pgWordSearch);
}

// Without a table, outside edit or with a blank CFOP nothing happens, not even the update of the
// DIFAL tab. Otherwise the CFOP is checked first, because the name, the operation and the DIEF
// list all come from the checked result.
void TF_EditorItemBase::SaiCfop() {
  if (!MainTable) return;
  auto& q = *MainTable;
  if (!EmEdicao(q) || rtl::Trim(cfop_->Text()).empty()) return;
  auto* cfop = q.FieldByName(politica_.CampoCfop);
  if (politica_.CfopSoQuandoMuda) {
    // OldValue is what the field held before the present edit. A row opened with 5102 and left
    // with 5102 ends here without a new check; on an inserted row the old value is empty, so the
    // check goes on.
    rtl::Variant antigo = cfop->OldValue();
    if (!antigo.IsNullOrEmpty() && !cfop->IsNull() && antigo.AsFloat() == cfop->AsFloat()) return;
  }
  try {
    std::string destino = UfDestino();
    auto nat = NaturezaOperacaoSaida::ValidaNaturezaSaida(politica_.Programa, cfop->AsFloat(), cabecalho_->valida_cfop,
                                                          UfEmpresa(), destino, [this] { Foca(cfop_); });
    q.FieldByName(politica_.CampoNomeCfop)->SetAsString(nat.Nome);
    if (politica_.CfopGravaOperacao) {
      q.FieldByName("OPERACAO")->SetAsString(nat.Operacao);
      q.FieldByName("TIPO_NATUREZA")->SetAsString(nat.TipoNatureza);
    }
    // Comes after the check because the list depends on the operation and kind it returned; an
    // editor that never called CriaDief has no combo and skips this.
    if (lkpcb_Dief) configurarDief(nat.Operacao, nat.TipoNatureza, ValorDief());
  } catch (...) {
    // The tab has to follow the typed CFOP even when the check raises. The bare throw passes the
    // same exception on, so the exit is still stopped.
    habilitarDIFAL();
    throw;
  }
  habilitarDIFAL();
}

// The handler keeps copies of the pointers, so `coluna` must be text that lives on, such as a
// literal or a policy entry, and `anterior` must outlive the button.
void TF_EditorItemBase::LigaPesquisa(ui::TSpeedButton* botao, ui::TDBEdit* edit, const char* coluna,
                                     std::function<std::string()> sql, int resultado, int padrao,
                                     C_PesquisaGlobal5::pgStyle estilo, std::string* anterior) {
  botao->OnClick = [=, this, sql = std::move(sql)](ui::TComponent*) {
    Foca(edit);
    // Taken before the dialog can change the column. Focusing an edit that already has the focus
    // does not fire its OnEnter, so without this the exit could compare the new code with an older
    // remembered one.
    if (anterior) *anterior = MainTable->FieldByName(coluna)->AsString();
    rtl::Variant v = Pesquisa(sql(), resultado, padrao, estilo);
    // A cancelled dialog leaves the column as it was and does not run the exit.
    if (v.IsNullOrEmpty()) return;
    MainTable->FieldByName(coluna)->SetValue(v);
    // Writing the field does not make the edit lose the focus, so its exit is run by hand. When
    // the user later leaves the edit it runs again; for PIS that second run finds the situation
    // already remembered and returns.
    if (edit->OnExit) edit->OnExit(edit);
  };
}

void TF_EditorItemBase::CriaAbas(ui::TPageControl* pc) {
  auto abas = CriaAbasImpostos(this, pc);
  TabICMS = abas.ICMS;
  TabICMSST = abas.ICMSST;
  TabIPI = abas.IPI;
  TabPISCOFINS = abas.PISCOFINS;
  TabDIFAL = abas.DIFAL;
}

// `p` is bound to an entry of the static policy table, so the statement lambda captures that entry
// and stays valid after this method returns. With PesquisaLembraSituacao off, a null pointer is
// passed and only OnEnter remembers the situation.
void TF_EditorItemBase::LigaPesquisaIcms(ui::TSpeedButton* botao, ui::TDBEdit* edit) {
  const auto& p = politica_;
  LigaPesquisa(
      botao, edit, "SITUACAO_TRIBUTARIA_ICMS", [&p] { return std::string(p.SqlIcms); }, p.ResultadoIcms, p.PadraoIcms,
      p.EstiloIcms, p.PesquisaLembraSituacao ? &situacaoTributariaICMSAnterior : nullptr);
}

void TF_EditorItemBase::LigaPesquisaPis(ui::TSpeedButton* botao) {
  const auto& p = politica_;
  LigaPesquisa(
      botao, DBEdit29, "SITUACAO_TRIBUTARIA_PIS", [&p] { return std::string(p.SqlPis); }, p.ResultadoPis, p.PadraoPis,
      p.EstiloPis, p.PesquisaLembraSituacao ? &situacaoTributariaPISCOFINSAnterior : nullptr);
}

// Needs DBEdit29, so CriaAbaPisCofins or an equivalent comes first. It also records the ICMS edit
// that DescreveSituacaoIcms focuses on an unknown code, so it must run before that method can
// report one.
void TF_EditorItemBase::LigaSituacoes(ui::TDBEdit* icms, std::function<void()> saiIcms, std::function<void()> saiPis) {
  situacaoIcms_ = icms;
  icms->OnEnter = [this](ui::TComponent*) {
    situacaoTributariaICMSAnterior = MainTable->FieldByName("SITUACAO_TRIBUTARIA_ICMS")->AsString();
  };
  icms->OnExit = [saiIcms = std::move(saiIcms)](ui::TComponent*) { saiIcms(); };
  DBEdit29->OnEnter = [this](ui::TComponent*) {
    situacaoTributariaPISCOFINSAnterior = MainTable->FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString();
  };
  DBEdit29->OnExit = [saiPis = std::move(saiPis)](ui::TComponent*) { saiPis(); };
}

void TF_EditorItemBase::DescreveSituacaoIcms(const std::string& cst) {
  auto& q = *MainTable;
  const auto modo = politica_.IcmsDesconhecida;
  // Outside edit, Avisa and Recusa neither write nor complain, which lets the method be called on
  // a row that is only shown. Segue writes the description in either state.
  if (modo != TSituacaoIcmsDesconhecida::Segue && !EmEdicao(q)) return;
  rtl::Variant d = U_KORDA::BuscaValorCampo("KORDA_FIS.Situacao_Tributaria", "Descricao", "Codigo_Situacao_Tributaria",
                                            "", rtl::Variant(cst));
  q.FieldByName("descricao_situacao_tributaria")->SetValue(d);
  if (modo == TSituacaoIcmsDesconhecida::Segue) return;
  bool desconhecida = modo == TSituacaoIcmsDesconhecida::Recusa ? d.IsNullOrEmpty() : rtl::VarToStr(d).empty();
  if (!desconhecida) return;
  ui::MessageDlg("É necessário informar a situação tributária do ICMS!", ui::TMsgDlgType::mtError, ui::mbOK);
  Foca(situacaoIcms_);
  // The message has already been shown; EAbort ends the exit silently, so the caller's remaining
  // steps do not run. Under Avisa the method returns normally and the caller goes on.
  if (modo == TSituacaoIcmsDesconhecida::Recusa) throw rtl::EAbort();
}

// Compares the row's PIS situation with the one remembered on entry, so merely passing through the
// edit costs no query and recomputes nothing.
void TF_EditorItemBase::SaiSituacaoPis(const std::function<void(const std::string& pis)>& aplica) {
  auto& q = *MainTable;
  std::string pis = q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString();
  if (pis == situacaoTributariaPISCOFINSAnterior) return;
  if (politica_.PisIgnoraVazia && rtl::Trim(DBEdit29->Text()).empty()) return;
  rtl::Variant d = U_KORDA::BuscaValorCampo(politica_.TabelaPis, "Descricao", politica_.ChavePis, politica_.FiltroPis,
                                            rtl::Variant(pis));
  if (politica_.PisRecusaDesconhecida && d.IsNullOrEmpty()) {
    ui::MessageDlg("Situação Tributária Inválida.", ui::TMsgDlgType::mtError, ui::mbOK);
    // Both situations are emptied together so that no refused code stays behind in either. In the
    // Devolucao row, which also passes over an empty edit, the user can then leave the edit
    // without being stopped again.
    for (const char* c : {"SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS"})
      q.FieldByName(c)->SetValue(rtl::Variant::Null());
    Foca(DBEdit29);
    throw rtl::EAbort();
  }
  q.FieldByName("descricao_situacao_pis")->SetValue(d);
  if (politica_.CopiaPisPara) q.FieldByName(politica_.CopiaPisPara)->SetAsString(pis);
  aplica(pis);
  // Remembered last: if `aplica` raises, the old situation stays remembered and the next exit
  // applies the change again.
  situacaoTributariaPISCOFINSAnterior = pis;
}

}  // namespace EditorItem
