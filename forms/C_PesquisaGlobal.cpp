/*
 * Runs a modal look-up over a statement the caller has put in Query, and re-sorts a query grid by
 * rewriting its SQL. Open shows the form, FormShow opens the query, and each search binds a new
 * value and reopens it. OK ends the modal loop, after which Open copies the row before it closes
 * the query. A title click goes through OrdenaGridPesquisa, which takes its text from SqlOrdenado
 * and carries the parameter values over.
 */
#include "forms/C_PesquisaGlobal.h"

#include "forms/OrdenaTitulo.h"
#include "platform/db/SqlTokenizer.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace C_PesquisaGlobal {

TF_PesquisaGlobal::TF_PesquisaGlobal(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Pesquisa ";
  Position = ui::TPosition::poScreenCenter;
  Monta(this, this);
  using Componentes::Botao;
  using Componentes::Novo;
  B_OK = Botao(this, "B_OK", "&OK", "", ToolBar1);
  B_Cancela = Botao(this, "B_Cancela", "&Cancela", "", ToolBar1);
  Panel1 = Novo<ui::TPanel>(this, "Panel1", this);
  Panel1->Align = ui::TAlign::alTop;
  B_Pesquisa = Botao(this, "B_Pesquisa", "&Pesquisar", "", Panel1);
  Label1 = Novo<ui::TLabel>(this, "Label1", Panel1);
  Label1->Caption = "Modo de Pesquisa:";
  Word_Search = Novo<ui::TEdit>(this, "Word_Search", Panel1);
  // Only a starting text: FormShow clears it whenever the dialog is shown.
  Word_Search->SetText("%");
  RadioButton1 = Novo<ui::TRadioButton>(this, "RadioButton1", Panel1);
  RadioButton1->Caption = "Conteúdo";
  RadioButton1->Hint = "Considera o conteúdo do campo para executar a pesquisa";
  RadioButton2 = Novo<ui::TRadioButton>(this, "RadioButton2", Panel1);
  RadioButton2->Caption = "Iniciado por";
  RadioButton2->Hint = "Considera o início do campo para executar a pesquisa";
  RadioButton3 = Novo<ui::TRadioButton>(this, "RadioButton3", Panel1);
  RadioButton3->Caption = "Finalizado por";
  RadioButton3->Hint = "Considera o final do campo para executar a pesquisa";
  RadioButton1->SetChecked(true);
  DataSource1.SetDataSet(&Query);
  DBGrid1 = Novo<ui::TDBGrid>(this, "DBGrid1", this);
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->ReadOnly = true;
  DBGrid1->SetDataSource(&DataSource1);
  PopupMenu1 = Novo<ui::TPopupMenu>(this, "PopupMenu1");
  Pesquisar1 = Componentes::Item(this, PopupMenu1, "Pesquisar1", "&Pesquisar", "F3");
  Componentes::Item(this, PopupMenu1, "N1", "-");
  OK1 = Componentes::Item(this, PopupMenu1, "OK1", "OK", "Enter");
  Cancela1 = Componentes::Item(this, PopupMenu1, "Cancela1", "Cancela", "Esc");
  PopupMenu = PopupMenu1;
  DBGrid1->PopupMenu = PopupMenu1;
  PopupMenu2 = Novo<ui::TPopupMenu>(this, "PopupMenu2");
  Pesquisar2 = Componentes::Item(this, PopupMenu2, "Pesquisar2", "&Localizar", "Enter");
  Panel1->PopupMenu = PopupMenu2;
  Word_Search->PopupMenu = PopupMenu2;

  B_OK->OnClick = [this](ui::TComponent*) { ModalResult = ui::mrOk; };
  B_Cancela->OnClick = [this](ui::TComponent*) { ModalResult = ui::mrCancel; };
  B_Pesquisa->OnClick = [this](ui::TComponent* s) { B_PesquisaClick(s); };
  DBGrid1->OnDblClick = [this](ui::TComponent*) { B_OK->Click(); };
  OK1->OnClick = [this](ui::TComponent*) { B_OK->Click(); };
  Cancela1->OnClick = [this](ui::TComponent*) { B_Cancela->Click(); };
  Pesquisar1->OnClick = [this](ui::TComponent*) { B_Pesquisa->Click(); };
  // Enter serves two menus: in the search panel it searches and then moves the focus to the grid,
  // where the same key belongs to OK1.
  Pesquisar2->OnClick = [this](ui::TComponent*) {
    B_Pesquisa->Click();
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
  };
  DBGrid1->OnTitleClick = [this](ui::TComponent*, ui::TDBGridColumn* c) {
    if (c) OrdenaGridPesquisa(*DBGrid1, *c);
  };
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
  // The statement can change between openings, so the columns are rebuilt from the fields of the
  // query just opened.
  Query.AfterOpen = [this](data::TDataSet&) {
    DBGrid1->ClearColumns();
    DBGrid1->CreateColumnsFromFields();
  };
}

// Query and DataSource1 are members, destroyed after this body but before the TForm base. The grid
// is therefore detached while both still exist, and the AfterOpen handler, which captures this
// form, is dropped first.
TF_PesquisaGlobal::~TF_PesquisaGlobal() {
  Query.AfterOpen = nullptr;
  DBGrid1->SetDataSource(nullptr);
}

// With " ana " typed, the three modes give "%ANA%", "ANA%" and "%ANA". Empty text gives "%%" or
// "%", which LIKE matches with any non-null value. Only the typed side is upper-cased here; the
// column side is up to the caller's statement.
std::string TF_PesquisaGlobal::ValorPesquisa() const {
  std::string v = rtl::UpperCase(rtl::Trim(Word_Search->Text()));
  if (RadioButton1->Checked()) return "%" + v + "%";
  if (RadioButton2->Checked()) return v + "%";
  if (RadioButton3->Checked()) return "%" + v;
  return v;
}

void TF_PesquisaGlobal::LigaParametro() {
  // A statement without the parameter is left as it is, and the search then just reopens it.
  if (db::TParam* p = Query.Params().FindParam("WORDSEARCH")) p->SetAsString(ValorPesquisa());
}

void TF_PesquisaGlobal::FormShow(ui::TComponent*) {
  Pesquisar1->Enabled = WordSearch;
  Word_Search->SetText("");
  if (WordSearch) {
    Panel1->Visible = true;
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
    // The box has just been cleared, so the value bound for the first list holds only "%" signs.
    // It must be set before the query opens below.
    LigaParametro();
  } else {
    Panel1->Visible = false;
  }
  Query.Close();
  Query.Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(ui::TComponent*) {
  LigaParametro();
  Query.Close();
  Query.Open();
}

rtl::Variant TF_PesquisaGlobal::Open() {
  rtl::Variant resultado = rtl::Variant::Null();
  try {
    if (ShowModal() == ui::mrOk && Query.Active() && !Query.IsEmpty()) {
      // Only an accepted row replaces the kept one: after a cancel or an empty result, GetResults
      // still answers from the earlier choice.
      resultados_.clear();
      for (int i = 0; i < Query.FieldCount(); ++i) resultados_.push_back(Query.Fields(i)->Value());
      // ResultField counts from 1, so 1 reads element 0. A number outside the row leaves the
      // answer Null, though the row is still kept.
      if (ResultField >= 1 && ResultField <= Query.FieldCount()) resultado = resultados_[ResultField - 1];
    }
  } catch (...) {
    Query.Close();
    throw;
  }
  Query.Close();
  return resultado;
}

rtl::Variant TF_PesquisaGlobal::GetResults(int index) const {
  if (index < 1 || index > static_cast<int>(resultados_.size())) return rtl::Variant::Null();
  return resultados_[static_cast<std::size_t>(index - 1)];
}

// Cuts the statement into the part before WHERE, the condition and the old order, then joins the
// first two with a new order. Whatever follows WHERE up to ORDER BY, a GROUP BY included, travels
// with the condition.
std::string SqlOrdenado(const std::string& sql, const std::string& campo) {
  std::vector<db::Token> t = db::Tokenize(sql);
  // Top-level positions of WHERE and of ORDER BY (the index of ORDER and of BY).
  std::size_t w = t.size(), o = t.size(), by = t.size();
  int nivel = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].IsOp("(")) ++nivel;
    if (t[i].IsOp(")")) --nivel;
    // Inside parentheses the level is above zero, so the WHERE or ORDER BY of a sub-query is
    // passed over.
    if (nivel != 0) continue;
    // Only the first WHERE counts, and only ahead of ORDER BY, so w is below o whenever both are
    // found.
    if (w == t.size() && o == t.size() && t[i].Is("WHERE")) w = i;
    if (o == t.size() && t[i].Is("ORDER")) {
      std::size_t j = i + 1;
      while (j < t.size() && !t[j].Significant()) ++j;
      // ORDER counts only when BY is the next significant token; spacing between the two does not
      // matter.
      if (j < t.size() && t[j].Is("BY")) {
        o = i;
        by = j;
      }
    }
  }
  auto junta = [&](std::size_t de, std::size_t ate) {
    return db::Join(std::vector<db::Token>(t.begin() + static_cast<std::ptrdiff_t>(de),
                                           t.begin() + static_cast<std::ptrdiff_t>(ate)));
  };
  // A clause that was not found stands at t.size(), so with neither present this takes the whole
  // statement.
  std::string antes = junta(0, std::min(w, o));
  std::string condicao = w < t.size() ? rtl::Trim(junta(w + 1, o)) : "";
  std::string ordem = o < t.size() ? rtl::Trim(junta(by + 1, t.size())) : "";
  std::string citado = OrdenaTitulo::NomeCitado(campo);
  std::string novo = rtl::TrimRight(antes);
  if (!condicao.empty()) novo += " where " + condicao;
  if (ordem != citado) {
    bool ascendente = sql.find(" order by " + citado + " ASC /* ORDER ASC */") != std::string::npos;
    novo += " order by " + citado + (ascendente ? " DESC /* ORDER DESC */" : " ASC /* ORDER ASC */");
  }
  return novo;
}

void OrdenaGridPesquisa(ui::TDBGrid& grid, ui::TDBGridColumn& column) {
  auto* q = dynamic_cast<db::TQuery*>(grid.DataSet());
  if (!q) return;
  ui::Screen()->Cursor = ui::crHourGlass;
  struct Valor {
    std::string nome;
    rtl::Variant v;
    data::TFieldType tipo;
  };
  // Names, types and values are copied before the SQL is touched, because the parameters belong to
  // the statement being replaced.
  std::vector<Valor> params;
  for (int i = 0; i < q->ParamCount(); ++i)
    params.push_back({q->Params()[i].Name(), q->Params()[i].Value(), q->Params()[i].DataType()});
  // Parameters are matched by name, not position, and one that the current text lacks is skipped.
  // The type is set before the value.
  auto restaura = [&] {
    for (const Valor& p : params)
      if (db::TParam* n = q->Params().FindParam(p.nome)) {
        n->SetDataType(p.tipo);
        n->SetValue(p.v);
      }
  };
  std::string anterior = q->SQL.Text();
  std::string novo = SqlOrdenado(anterior, column.FieldName);
  try {
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(novo);
    restaura();
    q->Open();
  } catch (const std::exception&) {
    ui::Screen()->Cursor = ui::crDefault;
    ui::MessageDlg("Erro no filtro!", ui::TMsgDlgType::mtError, ui::mbOK);
    // The old text and its values go back together before reopening. An error from this second
    // Open is not caught here and reaches the caller.
    q->Close();
    q->SQL.SetText(anterior);
    restaura();
    q->Open();
    return;
  }
  ui::Screen()->Cursor = ui::crDefault;
}

}  // namespace C_PesquisaGlobal
