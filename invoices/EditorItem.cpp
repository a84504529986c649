/*
 * Builds the tax controls of an invoice item editor and keeps the item's dataset in step with
 * them. The creating functions make data-bound edits, groups and tabs; the enabling functions take
 * a tax situation, grey out what it does not use and clear the matching columns; the calculating
 * ones copy columns into a CalculoItemSaida structure, let that unit compute and write the results
 * back. The namespace holds no state of its own: values live in the dataset, and event handlers
 * reach it through a callback. Edit mode matters for the order of calls: Define enters it when a
 * value really changes, while RecalculaValorIcms and CalculaMonofasico write directly and leave it
 * to the caller.
 */
#include "invoices/EditorItem.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "forms/Componentes.h"
#include "frame/U_KORDA.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace EditorItem {

// Insert counts as editing too, so callers that test this before Edit() do not call it on a new
// row that is still being filled.
bool EmEdicao(const data::TDataSet& q) {
  return q.State() == data::TDataSetState::dsEdit || q.State() == data::TDataSetState::dsInsert;
}

// Reads a missing column and a null one both as 0, so the same code can serve datasets that lack
// some columns. Define is stricter: it looks the column up with FieldByName.
double Numero(data::TDataSet& q, const char* campo) {
  auto* f = q.FindField(campo);
  return !f || f->IsNull() ? 0 : f->AsFloat();
}

// Writes only on a real change, so that showing an unchanged item does not put its row in edit
// mode. Null counts as equal to 0: defining 0 over null leaves the null, while defining 9 over
// null enters edit mode and writes 9.
void Define(data::TDataSet& q, const char* campo, double valor) {
  auto* f = q.FieldByName(campo);
  if (f->IsNull() ? valor == 0 : f->AsFloat() == valor) return;
  if (!EmEdicao(q)) q.Edit();
  f->SetAsFloat(valor);
}

// Brings the ICMS ST edits and columns in line with the tax situation, as SituacaoIcms returns it.
// The edits, the reduction edit and the optional extra edit are enabled separately because the
// reduction depends on one more condition. Both extra and colunaExtra may be null, and each is
// tested on its own.
void AplicaSituacaoSt(data::TDataSet& q, const TSituacaoIcms& sit, std::initializer_list<ui::TControl*> edicoes,
                      ui::TControl* reducao, const char* colunaReducao, ui::TControl* extra, const char* colunaExtra) {
  // Clears the extra column along with the listed ones, so both calls below cover it without
  // naming it.
  auto zera = [&](std::initializer_list<const char*> colunas) {
    for (const char* c : colunas) Define(q, c, 0);
    if (colunaExtra) Define(q, colunaExtra, 0);
  };
  // Without tax substitution nothing may be typed and the base, rate, reduction and value go to 0.
  // The return keeps the modality from being filled in for such an item.
  if (sit.Substituicao != 1) {
    for (ui::TControl* e : edicoes) Habilita(e, false);
    Habilita(reducao, false);
    if (extra) Habilita(extra, false);
    zera({"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", colunaReducao, "VALOR_ICMS_ST"});
    return;
  }
  // Only an empty ST modality takes over the one of the normal ICMS; a choice already made is
  // kept. Because of Define, a source value of 0 leaves the ST modality null.
  if (q.FieldByName("MODALIDADE_ICMS_ST")->IsNull() && !q.FieldByName("MODALIDADE_ICMS")->IsNull())
    Define(q, "MODALIDADE_ICMS_ST", Numero(q, "MODALIDADE_ICMS"));
  bool tributado = sit.Tipo == 1;
  for (ui::TControl* e : edicoes) Habilita(e, tributado);
  if (extra) Habilita(extra, tributado);
  Habilita(reducao, tributado && sit.Reducao != 0);
  // A reduction survives only when the situation is both taxed and reduced. With Tipo 1 and
  // Reducao 0 the edits are open, but the reduction is greyed and set to 0.
  if (!tributado || sit.Reducao == 0) Define(q, colunaReducao, 0);
  if (!tributado) zera({"ALIQUOTA_ICMS_ST", "VALOR_ICMS_ST"});
}

// Derives the ICMS value from the base, rate and deferral now in the row, so it has to run after
// those are updated. It writes even when the result is unchanged and does not enter edit mode, so
// the row must already be in it.
void RecalculaValorIcms(data::TDataSet& q) {
  q.FieldByName("VALOR_ICMS_NFE")
      ->SetAsFloat(CalculoItemSaida::calculaICMS(Numero(q, "BASE_CALCULO_ICMS"), Numero(q, "ALIQUOTA_ICMS_NFE"),
                                                 Numero(q, "ICMS_DIFERIDO")));
}

// Sets the colour together with the state, so a locked edit is recognisable by its button-face
// background. Changing Enabled elsewhere without the colour would leave the two out of step.
void Habilita(ui::TControl* c, bool habilitado) {
  c->Enabled = habilitado;
  c->Color = habilitado ? ui::clWindow : ui::clBtnFace;
}

// Creates an edit bound to one column. The label is made only for a non-empty rotulo and is named
// after the edit, e.g. "Label_DB_ValorPobreza", so nome must differ between the controls of one
// owner.
ui::TDBEdit* Campo(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo, const std::string& rotulo) {
  if (!rotulo.empty()) Componentes::Novo<ui::TLabel>(owner, "Label_" + nome, pai)->Caption = rotulo;
  auto* e = Componentes::Novo<ui::TDBEdit>(owner, nome, pai);
  e->SetDataSource(ds);
  e->SetDataField(campo);
  return e;
}

// Items and values pair up by position: choosing item i stores valores[i], so both lists need the
// same length and order.
ui::TDBRadioGroup* Grupo(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                         const std::string& campo, const std::string& rotulo, std::vector<std::string> itens,
                         std::vector<std::string> valores) {
  auto* g = Componentes::Novo<ui::TDBRadioGroup>(owner, nome, pai);
  g->Caption = rotulo;
  g->Items = std::move(itens);
  g->Values = std::move(valores);
  // One column per item puts the options on a single row. The count comes from g->Items because
  // itens has already been moved from.
  g->Columns = static_cast<int>(g->Items.size());
  g->SetDataSource(ds);
  g->SetDataField(campo);
  return g;
}

// Yes/no choice for a modality column in which "Sim" is stored as 1 and "Não" as 3, not as 1 and
// 0.
ui::TDBRadioGroup* GrupoModalidade(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds,
                                   const std::string& nome, const std::string& campo, const std::string& rotulo) {
  return Grupo(owner, pai, ds, nome, campo, rotulo, {"Sim", "Não"}, {"1", "3"});
}

ui::TDBText* Texto(ui::TComponent* owner, ui::TControl* pai, data::TDataSource* ds, const std::string& nome,
                   const std::string& campo) {
  auto* t = Componentes::Novo<ui::TDBText>(owner, nome, pai);
  t->SetDataSource(ds);
  t->SetDataField(campo);
  return t;
}

ui::TTabSheet* Aba(ui::TComponent* owner, ui::TPageControl* pc, const std::string& nome, const std::string& titulo) {
  auto* t = Componentes::Novo<ui::TTabSheet>(owner, nome, pc);
  t->SetPageControl(pc);
  t->Caption = titulo;
  return t;
}

// Braced initialisers are evaluated from left to right, so the tabs are created in the order
// written, and each lands in the AbasImpostos member at the same position. Reordering the calls
// changes both.
AbasImpostos CriaAbasImpostos(ui::TComponent* owner, ui::TPageControl* pc) {
  return {Aba(owner, pc, "TabICMS", "ICMS"), Aba(owner, pc, "TabICMSST", "ICMS ST"), Aba(owner, pc, "TabIPI", "IPI"),
          Aba(owner, pc, "TabPISCOFINS", "PIS/COFINS"), Aba(owner, pc, "TabDIFAL", "DIFAL")};
}

// Runs a global search form and returns what its Open gives back. The form is created for this one
// search and freed on both paths; an exception is passed on after the form is released.
rtl::Variant Pesquisa(const std::string& sql, int resultado, int padrao, C_PesquisaGlobal5::pgStyle estilo,
                      const C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores& valores) {
  auto* p = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
  rtl::Variant v;
  try {
    v = p->Open(sql, resultado, padrao, 1, estilo, "", valores);
  } catch (...) {
    p->Free();
    throw;
  }
  p->Free();
  return v;
}

// Runs calcula on leaving the edit only if the column changed since it was entered. The variable
// behind antigo is held by reference and must outlive the edit's handlers, as must the text campo
// points to. The dataset is asked for at each event, so it may change between them.
void LigaValorAlterado(ui::TDBEdit* edit, std::function<data::TDataSet*()> item, const char* campo, double& antigo,
                       std::function<void()> calcula) {
  edit->OnEnter = [item, campo, &antigo](ui::TComponent*) { antigo = std::max(0.0, Numero(*item(), campo)); };
  edit->OnExit = [item, campo, &antigo, calcula](ui::TComponent*) {
    data::TDataSet& q = *item();
    if (Numero(q, campo) == antigo) return;
    calcula();
    // Read again because calcula may itself have altered the column; the next comparison then
    // starts from the final value.
    antigo = std::max(0.0, Numero(q, campo));
  };
}

// Makes F3 in an edit act like a click on its paired button. The button pointer is copied into
// each handler, so the list need not live on after the call.
void LigaF3(std::initializer_list<std::pair<ui::TDBEdit*, ui::TSpeedButton*>> pares) {
  for (auto [edit, botao] : pares)
    edit->OnKeyDown = [b = botao](ui::TComponent*, std::uint16_t& tecla, ui::TShiftState) {
      if (tecla != ui::VK_F3) return;
      // Zeroing the key marks it as handled before the click, which may open a search window.
      tecla = 0;
      b->Click();
    };
}

// Builds the DIFAL tab. Only the destination base edit is returned and the button comes back
// through calcular; the other edits can be reached later only by their component names.
ui::TDBEdit* CriaCamposDifal(ui::TComponent* owner, ui::TTabSheet* aba, data::TDataSource* ds,
                             ui::TSpeedButton*& calcular) {
  auto* base = Campo(owner, aba, ds, "DB_BaseUfDestino", "BASE_CALCULO_ICMS_UF_DESTINO", "Base Calc. UF Término");
  // The first entry names std::tuple and so fixes the element type; the braced entries after it
  // are converted to that type.
  for (auto [nome, campo, rotulo] :
       {std::tuple{"DB_AliquotaUfDestino", "ALIQ_ICMS_INTERNA_UF_DESTINO", "Aliquota UF Término"},
        {"DB_ValorIcmsInicio", "VALOR_ICMS_INTER_UF_REM", "Valor ICMS Início"},
        {"DB_ReducaoUfDestino", "ALIQ_INT_REDUCAO_DEST_DIFAL", "Aliquota Redução UF Término"},
        {"DB_PercentualPartilha", "PERCENTUAL_ICMS_INTER_PART", "Percentual Partilha"},
        {"DB_ValorIcmsTermino", "VALOR_ICMS_INTER_UF_DESTINO", "Valor ICMS Término"},
        {"DB_PercentualPobreza", "PERCENTUAL_COMBATE_POBREZA", "Percentual Combate Pobreza"},
        {"DB_ValorPobreza", "VALOR_COMBATE_POBREZA", "Valor Combate Pobreza"}})
    Campo(owner, aba, ds, nome, campo, rotulo);
  calcular = Componentes::Botao(owner, "btnCalculoDifal1", "Calcular", "Calcular DIFAL", aba);
  return base;
}

// Creates the PIS/COFINS edits in order and hands them back together, so the caller can pass them
// on to LigaPisCofins and HabilitaPisCofins. The situation button gets no click handler here.
CamposPisCofins CriaCamposPisCofins(ui::TComponent* owner, ui::TTabSheet* aba, data::TDataSource* ds) {
  CamposPisCofins c{};
  c.Situacao = Campo(owner, aba, ds, "DBEdit29", "SITUACAO_TRIBUTARIA_PIS", "Situação Tributária");
  c.BotaoSituacao = Componentes::Novo<ui::TSpeedButton>(owner, "b_situacao_pis", aba);
  Texto(owner, aba, ds, "DBText_SituacaoPis", "DESCRICAO_SITUACAO_PIS");
  c.BasePis = Campo(owner, aba, ds, "DBEdit31", "BASE_CALCULO_PIS", "Base Cálculo PIS");
  c.AliquotaPis = Campo(owner, aba, ds, "DBEdit32", "ALIQUOTA_PERCENTUAL_PIS", "Alíquota PIS");
  c.ValorPis = Campo(owner, aba, ds, "DBEdit33", "VALOR_PIS_NFE", "Valor PIS");
  c.BaseCofins = Campo(owner, aba, ds, "DBEdit6", "BASE_CALCULO_COFINS", "Base Cálculo COFINS");
  c.AliquotaCofins = Campo(owner, aba, ds, "DBEdit35", "ALIQUOTA_PERCENTUAL_COFINS", "Alíquota COFINS");
  c.ValorCofins = Campo(owner, aba, ds, "DBEdit36", "VALOR_COFINS_NFE", "Valor COFINS");
  // The two values are computed from base and rate by LigaPisCofins, so they are shown but cannot
  // be typed.
  Habilita(c.ValorPis, false);
  Habilita(c.ValorCofins, false);
  c.NaturezaReceita = Campo(owner, aba, ds, "edtNaturezaReceita", "CODIGO_NATUREZA_RECEITA", "Natureza Receita");
  return c;
}

// Looks up how an ICMS situation code is taxed. An unknown code or a null column gives 0, which
// AplicaSituacaoSt and HabilitaDiferimento treat as no substitution and no deferral.
TSituacaoIcms SituacaoIcms(const std::string& cst) {
  db::TQuery st("Data_Base");
  for (const char* l :
       {"select st.codigo_tipo_tributacao tipo_tributacao_icms, st.codigo_tipo_reducao tipo_reducao_icms, ",
        "st.substituicao_tributaria, st.diferimento ", "from korda_fis.situacao_tributaria st ",
        "where st.codigo_situacao_tributaria = :situacao_icms "})
    st.SQL.Add(l);
  st.ParamByName("situacao_icms").SetAsString(cst);
  st.Open();
  auto valor = [&st](const char* c) {
    return st.IsEmpty() || st.FieldByName(c)->IsNull() ? 0 : st.FieldByName(c)->AsInteger();
  };
  // The structure is filled by position but the columns are fetched by alias, so the order matters
  // here and not in the SELECT, which lists them differently.
  return {valor("tipo_tributacao_icms"), valor("diferimento"), valor("tipo_reducao_icms"),
          valor("substituicao_tributaria")};
}

// Only diferimento 1 opens the deferral edit; otherwise the column is cleared. The group's
// percentage is just a default: with 30 in the group, a row at 0 becomes 30, while a row holding
// 20 keeps 20.
void HabilitaDiferimento(data::TDataSet& q, ui::TDBEdit* edit, int diferimento, double diferidoGrupo) {
  if (diferimento != 1) {
    Define(q, "ICMS_DIFERIDO", 0);
    Habilita(edit, false);
  } else {
    Habilita(edit, true);
    if (Numero(q, "ICMS_DIFERIDO") == 0) Define(q, "ICMS_DIFERIDO", diferidoGrupo);
  }
}

// Finds the taxation type of the PIS situation among those for outgoing operations and applies it
// to both PIS and COFINS.
void HabilitaPisCofins(data::TDataSet& q, const std::string& situacaoPis, ui::TDBEdit* aliquotaPis,
                       ui::TDBEdit* aliquotaCofins) {
  auto tipoPis = U_KORDA::BuscaValorCampo("korda_fis.situacao_tributaria_pis_cofins", "codigo_tipo_tributacao",
                                          "codigo_situacao_tributaria", "OPERACAO = 'S'", rtl::Variant(situacaoPis));
  int tp = tipoPis.IsNullOrEmpty() ? 0 : static_cast<int>(tipoPis.AsFloat());
  // Types 1 and 3 leave the rates editable. Any other type, including 0 for a situation not found,
  // locks them and clears rates and values; the bases stay as they are.
  bool tributado = tp == 1 || tp == 3;
  Habilita(aliquotaPis, tributado);
  Habilita(aliquotaCofins, tributado);
  if (!tributado)
    for (const char* c : {"VALOR_PIS_NFE", "VALOR_COFINS_NFE", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"})
      Define(q, c, 0);
}

// Checks the revenue nature code when its edit is left, and fills in the id and description.
// Outside edit mode nothing was typed, so it returns without touching the row.
void SaiNaturezaReceita(data::TDataSet& q) {
  if (!EmEdicao(q)) return;
  std::string codigo = rtl::Trim(q.FieldByName("codigo_natureza_receita")->AsString());
  if (!codigo.empty()) {
    db::TQuery n("Data_Base");
    for (const char* l : {"SELECT id_natureza_receita_pis_cofins, ", "       descricao ",
                          "  FROM korda_fis.natureza_receita_pis_cofins ",
                          " WHERE codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins ",
                          "   AND codigo_natureza_receita = :codigo_natureza_receita "})
      n.SQL.Add(l);
    // A nature code is looked up together with the item's PIS situation, so a code that exists
    // only under another situation counts as not found.
    n.ParamByName("codigo_situacao_pis_cofins").SetAsString(q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString());
    n.ParamByName("codigo_natureza_receita").SetAsString(codigo);
    n.Open();
    if (!n.IsEmpty()) {
      q.FieldByName("id_natureza_receita_pis_cofins")->SetValue(n.Fields(0)->AsVariant());
      q.FieldByName("descricao_natureza_receita_pc")->SetValue(n.Fields(1)->AsVariant());
      return;
    }
  }
  // Reached with a blank or unknown code. Clearing all three columns, the typed code included,
  // keeps the id and description from pointing to an earlier nature.
  for (const char* c : {"id_natureza_receita_pis_cofins", "codigo_natureza_receita", "descricao_natureza_receita_pc"})
    q.FieldByName(c)->SetValue(rtl::Variant::Null());
}

// Connects the search button, and F3 through it, to the natures allowed for the item's current PIS
// situation. The situation is read at the click, so a change made since is respected.
void LigaNaturezaReceita(ui::TDBEdit* edit, ui::TSpeedButton* botao, std::function<data::TDataSet*()> item) {
  botao->OnClick = [edit, item](ui::TComponent*) {
    if (edit->CanFocus()) edit->SetFocus();
    data::TDataSet& q = *item();
    rtl::Variant v = Pesquisa(
        "SELECT codigo_natureza_receita \"Código\", descricao \"Descrição\" "
        "FROM korda_fis.natureza_receita_pis_cofins WHERE codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins",
        1, 2, C_PesquisaGlobal5::pgWordSearch,
        {{"codigo_situacao_pis_cofins", rtl::Variant(q.FieldByName("SITUACAO_TRIBUTARIA_PIS")->AsString())}});
    if (v.IsNullOrEmpty()) return;
    // Edit mode must come first: SaiNaturezaReceita returns at once without it, and the id and
    // description would not follow the chosen code.
    if (!EmEdicao(q)) q.Edit();
    q.FieldByName("codigo_natureza_receita")->SetValue(v);
    SaiNaturezaReceita(q);
  };
  LigaF3({{edit, botao}});
}

// Opens or closes the revenue nature entry; botao may be null. When no nature is required, the
// three columns are cleared.
void HabilitaNaturezaReceita(data::TDataSet& q, bool exigida, ui::TDBEdit* edit, ui::TSpeedButton* botao) {
  Habilita(edit, exigida);
  if (botao) botao->Enabled = exigida;
  if (exigida) return;
  for (const char* c : {"id_natureza_receita_pis_cofins", "codigo_natureza_receita", "descricao_natureza_receita_pc"}) {
    auto* f = q.FieldByName(c);
    // Skipping empty columns before calling Edit() avoids putting an already clean row in edit
    // mode.
    if (f->IsNull()) continue;
    if (!EmEdicao(q)) q.Edit();
    f->SetValue(rtl::Variant::Null());
  }
}

// Removes single-phase ICMS figures from an item and sets the ICMS base the caller passes. Going
// through Define, a second call with the same base changes nothing.
void ZeraMonofasico(data::TDataSet& q, double base) {
  Define(q, "BASE_CALCULO_ICMS", base);
  for (const char* c : {"QBCMONORETEN", "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET", "ADREMICMSRET",
                        "VICMSMONORET", "VICMSMONOOP", "VICMSMONODIF"})
    Define(q, c, 0);
  // This column is reset to 9 rather than 0; a null here is also replaced, since Define matches
  // null only with 0.
  Define(q, "MOTREDADREM", 9);
}

GruposMonofasicos CriaGruposMonofasicos(ui::TComponent* owner, ui::TWinControl* painel) {
  auto* retencao = Componentes::Novo<ui::TGroupBox>(owner, "GBX_ICMSMonoReten", painel);
  retencao->Caption = "ICMS sujeito a Retenção";
  auto* retido = Componentes::Novo<ui::TGroupBox>(owner, "GBX_ICMSMonoRet", painel);
  retido->Caption = "ICMS Retido Anteriormente";
  return {retencao, retido};
}

// Renames the same ICMS labels for the two kinds of taxation. The percent sign disappears for
// single-phase ICMS because its rate is an ad rem amount, not a percentage.
void LegendasIcms(bool monofasica, ui::TLabel* aliquota, ui::TLabel* percentual, ui::TLabel* base, ui::TLabel* valor) {
  aliquota->Caption = monofasica ? "Valor ad rem" : "Aliq.";
  percentual->Caption = monofasica ? "" : "%";
  base->Caption = monofasica ? "Base ICMS Monofásico" : "Base Cálculo";
  valor->Caption = monofasica ? "Valor ICMS" : "Valor Imposto";
}

void PreparaEntidade(db::TQuery& entidade, std::function<data::TDataSet&()> nota) {
  // The first half finds a customer, the second a supplier, and each yields rows only if its code
  // is above 0. INDICADOR is decided in order: 9 for a non-contributor or state EX, then for types
  // J and F 2 if the registration is ISENTO or missing and 1 otherwise, and 9 for other types.
  // Suppliers get CONSUMIDOR_FINAL 0.
  entidade.SQL.SetText(

      "SELECT CASE WHEN NVL(ENT.NAO_CONTRIBUINTE_ICMS, 0) = 1 THEN 9 WHEN ENT.UF = 'EX' THEN 9 WHEN "
      "ENT.TIPO_ENTIDADE IN ('J', 'F') THEN CASE WHEN TRIM(ENT.RG_INSCRICAO) = 'ISENTO' OR TRIM(ENT.RG_INSCRICAO) IS "
      "NULL THEN 2 ELSE 1 END ELSE 9 END INDICADOR, NVL(ENT.NAO_CONTRIBUINTE_ICMS, 0) NAO_CONTRIBUINTE_ICMS, "
      "NVL(CLI.CONSUMIDOR_FINAL, 0) CONSUMIDOR_FINAL FROM KORDA_VEN.ENTIDADE ENT JOIN KORDA_FIN.CLIENTE CLI ON "
      "CLI.ID_ENTIDADE = ENT.ID_ENTIDADE WHERE CLI.CODIGO_CLIENTE = :CODIGO_CLIENTE AND NVL(:CODIGO_CLIENTE, 0) > 0 "
      "UNION ALL SELECT CASE WHEN NVL(ENT.NAO_CONTRIBUINTE_ICMS, 0) = 1 THEN 9 WHEN ENT.UF = 'EX' THEN 9 WHEN "
      "ENT.TIPO_ENTIDADE IN ('J', 'F') THEN CASE WHEN TRIM(ENT.RG_INSCRICAO) = 'ISENTO' OR TRIM(ENT.RG_INSCRICAO) IS "
      "NULL THEN 2 ELSE 1 END ELSE 9 END, NVL(ENT.NAO_CONTRIBUINTE_ICMS, 0), 0 FROM KORDA_VEN.ENTIDADE ENT JOIN "
      "KORDA_MAT.FORNECEDOR FRN ON FRN.ID_ENTIDADE = ENT.ID_ENTIDADE WHERE FRN.CODIGO_FORNECEDOR = "
      ":CODIGO_FORNECEDOR AND NVL(:CODIGO_FORNECEDOR, 0) > 0");
  // Takes the codes from the invoice at each opening. While the query stays open it keeps the
  // earlier entity, so a changed customer or supplier is seen only after closing and reopening.
  entidade.BeforeOpen = [&entidade, nota](data::TDataSet&) {
    auto& n = nota();
    entidade.ParamByName("CODIGO_CLIENTE").SetAsFloat(Numero(n, "CODIGO_CLIENTE"));
    entidade.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(Numero(n, "CODIGO_FORNECEDOR"));
  };
}

// Recomputes the PIS or COFINS value when a base or rate edit is left, provided an item exists and
// is being edited. The callback depois may be empty; otherwise it runs even if no value was
// written.
void LigaPisCofins(std::function<data::TDataSet*()> item, ui::TDBEdit* basePis, ui::TDBEdit* aliquotaPis,
                   ui::TDBEdit* baseCofins, ui::TDBEdit* aliquotaCofins, std::function<void()> depois) {
  auto valor = [item, depois](const char* base, const char* aliquota, const char* campoValor, bool sempre) {
    return [=](ui::TComponent*) {
      data::TDataSet* q = item();
      if (!q || !EmEdicao(*q)) return;
      double b = Numero(*q, base), a = Numero(*q, aliquota);
      // Leaving a rate writes every time, so a rate of 0 brings the value to 0; leaving a base
      // writes only if both numbers are positive. Base 1000 at rate 1.65 gives 1.65 * 1000 / 100 =
      // 16.5.
      if (sempre || (b > 0 && a > 0)) q->FieldByName(campoValor)->SetAsFloat(a * b / 100);
      if (depois) depois();
    };
  };
  basePis->OnExit = valor("BASE_CALCULO_PIS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", false);
  baseCofins->OnExit = valor("BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", false);
  aliquotaPis->OnExit = valor("BASE_CALCULO_PIS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", true);
  aliquotaCofins->OnExit = valor("BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", true);
}

// Shorthand for rows that carry the product sequence and ANP code themselves; it uses the
// ArredondaPar rounding.
void CalculaMonofasico(data::TDataSet& q, const std::string& cst, CalculoItemSaida::TEditorItem editor,
                       bool baseManual) {
  CalculaMonofasico(q, cst, editor, baseManual, Numero(q, "SEQUENCIAL_PRODUTO"), Numero(q, "CODIGO_PRODUTO_ANP"),
                    CalculoItemSaida::ArredondaPar);
}

// Computes single-phase ICMS for rows whose product data come from the caller, with the rounding
// function to use. All inputs are copied before any result is written, so the writes cannot
// disturb the calculation.
void CalculaMonofasico(data::TDataSet& q, const std::string& cst, CalculoItemSaida::TEditorItem editor,
                       bool baseManual, double sequencialProduto, double codigoProdutoAnp,
                       CalculoItemSaida::TArredonda arredonda) {
  CalculoItemSaida::TIcmsMonofasico m;
  m.CodigoSituacaoTributaria = cst;
  m.AliquotaIcmsNfe = Numero(q, "ALIQUOTA_ICMS_NFE");
  m.PercentualIndiceMistura = Numero(q, "PERCENTUAL_INDICE_MISTURA");
  m.AdRemIcmsReten = Numero(q, "ADREMICMSRETEN");
  m.AdRemIcmsRet = Numero(q, "ADREMICMSRET");
  m.PercentualDestino = Numero(q, "PERCENTUAL_DESTINO");
  m.IcmsDiferido = Numero(q, "ICMS_DIFERIDO");
  m.CodigoProdutoAnp = codigoProdutoAnp;
  m.BaseCalculoIcms = Numero(q, "BASE_CALCULO_ICMS");
  m.BaseManual = baseManual;
  // The calculation works on the quantity in the product's taxable unit, so the item's quantity is
  // converted from its own unit of measure first.
  double quantidade = CalculoItemSaida::QuantidadeUnidadeTributavel(
      Numero(q, "QUANTIDADE"), q.FieldByName("CODIGO_UNIDADE_MEDIDA")->AsString(),
      U_KORDA::UnidadeTributavelProduto(sequencialProduto), editor);
  CalculoItemSaida::CalculaIcmsMonofasico(m, quantidade, arredonda);
  // BASE_CALCULO_ICMS is both input and output: the calculation receives the row's base and its
  // result replaces it.
  const std::pair<const char*, double> r[] = {{"BASE_CALCULO_ICMS", m.BaseCalculoIcms},
                                              {"VALOR_ICMS_NFE", m.ValorIcmsNfe},
                                              {"QBCMONORETEN", m.QBCMonoReten},
                                              {"VICMSMONORETEN", m.VICMSMonoReten},
                                              {"VICMSMONOOP", m.VICMSMonoOp},
                                              {"VICMSMONODIF", m.VICMSMonoDif},
                                              {"QBCMONORET", m.QBCMonoRet},
                                              {"VICMSMONORET", m.VICMSMonoRet}};
  for (auto [c, v] : r) q.FieldByName(c)->SetAsFloat(v);
}

// Computes the interstate ICMS difference from the row and the entity prepared by PreparaEntidade,
// then stores it in the row.
void CalculaDifal(data::TDataSet& q, db::TQuery& entidade) {
  // Asks only when an earlier result would be overwritten. Any answer other than yes leaves before
  // Edit(), so the row stays untouched.
  if (Numero(q, "VALOR_ICMS_INTER_UF_REM") > 0 || Numero(q, "VALOR_ICMS_INTER_UF_DESTINO") > 0 ||
      Numero(q, "VALOR_COMBATE_POBREZA") > 0) {
    if (ui::Application()->MessageBox("Deseja recalcular o DIFAL? Os valores da aba DIFAL serão atualizados.", "",
                                      ui::MB_ICONQUESTION | ui::MB_YESNO) != ui::mrYes)
      return;
  }
  if (!EmEdicao(q)) q.Edit();
  CalculoItemSaida::TDifal d;
  std::string forma = q.FieldByName("FORMA_CALCULO_DIFAL")->AsString();
  // An empty calculation form falls back to "U".
  d.FormaGrupo = forma.empty() ? std::string("U") : std::move(forma);
  d.AliqIcmsInternaUfDestino = Numero(q, "ALIQ_ICMS_INTERNA_UF_DESTINO");
  d.AliquotaIcmsNfe = Numero(q, "ALIQUOTA_ICMS_NFE");
  // Keeps null apart from 0 for the two percentages, so the calculation can tell one not filled in
  // from one set to zero. Numero would merge the two.
  auto opcional = [&q](const char* c) -> std::optional<double> {
    auto* f = q.FieldByName(c);
    return f->IsNull() ? std::nullopt : std::optional<double>(f->AsFloat());
  };
  d.PercentualIcmsInterPart = opcional("PERCENTUAL_ICMS_INTER_PART");
  d.PercentualCombatePobreza = opcional("PERCENTUAL_COMBATE_POBREZA");
  d.AliqIntReducaoDestDifal = Numero(q, "ALIQ_INT_REDUCAO_DEST_DIFAL");
  d.BaseCalculoIcms = Numero(q, "BASE_CALCULO_ICMS");
  d.ValorIcmsNfe = Numero(q, "VALOR_ICMS_NFE");
  d.ValorTotal = Numero(q, "VALOR_TOTAL");
  // An entity query that is already open is used as it stands, without binding the codes again. If
  // it has no row, the three entity members keep their initial values.
  if (!entidade.Active()) entidade.Open();
  if (!entidade.IsEmpty()) {
    d.NaoContribuinteIcms = entidade.FieldByName("NAO_CONTRIBUINTE_ICMS")->AsInteger();
    d.Indicador = entidade.FieldByName("INDICADOR")->AsInteger();
    d.ConsumidorFinal = entidade.FieldByName("CONSUMIDOR_FINAL")->AsInteger();
  }
  CalculoItemSaida::CalcularDIFAL(d);
  const std::pair<const char*, double> r[] = {{"ALIQUOTA_ICMS_INTER", d.AliquotaIcmsInter},
                                              {"BASE_CALCULO_ICMS_UF_DESTINO", d.BaseCalculoIcmsUfDestino},
                                              {"VALOR_ICMS_INTER_UF_DESTINO", d.ValorIcmsInterUfDestino},
                                              {"VALOR_ICMS_INTER_UF_REM", d.ValorIcmsInterUfRem},
                                              {"VALOR_COMBATE_POBREZA", d.ValorCombatePobreza}};
  for (auto [c, v] : r) q.FieldByName(c)->SetAsFloat(v);
  // The share percentage is written only if it has a value after the calculation, and the form
  // below only if not empty, so an absent result does not overwrite the column.
  if (d.PercentualIcmsInterPart) q.FieldByName("PERCENTUAL_ICMS_INTER_PART")->SetAsFloat(*d.PercentualIcmsInterPart);
  if (!d.FormaCalculoDifal.empty()) q.FieldByName("FORMA_CALCULO_DIFAL")->SetAsString(d.FormaCalculoDifal);
}

}  // namespace EditorItem
