/*
 * Wraps a caller's SELECT in an outer query and lets the user search, sort and pick a row of it.
 * Open writes the statement with two marker comments, one for the condition and one for the order,
 * then opens it and shows the form. B_LocalizaClick and DBGrid1TitleClick find those markers and
 * replace only their own lines, so a search and a sort can be combined. Every reopening goes
 * through the virtual Reabre, and QueryAfterOpen then rebuilds the grid's columns. The markers
 * must stay in this order, condition first.
 */
#include "forms/C_PesquisaGlobal5.h"

#include "forms/OrdenaTitulo.h"
#include "platform/rtl/StrUtils.h"

namespace C_PesquisaGlobal5 {

// The value never enters the returned text; it comes back in valorLigado for the caller to bind.
// For " ana ", "Contendo" gives "%ana%", "Iniciado" gives "ana%" and "Finalizado" gives "%ana",
// while the comparisons bind "ana".
std::string Predicado(const std::string& operador, const std::string& valor, std::string& valorLigado) {
  std::string v = rtl::Trim(valor);
  if (operador == "Contendo") {
    valorLigado = "%" + v + "%";
    return "LIKE :PESQUISA ";
  }
  if (operador == "Iniciado") {
    valorLigado = v + "%";
    return "LIKE :PESQUISA ";
  }
  if (operador == "Finalizado") {
    valorLigado = "%" + v;
    return "LIKE :PESQUISA ";
  }
  valorLigado = v;
  // Only operators from this fixed list are copied into the SQL text; an empty or unknown one
  // falls through to "=".
  for (const char* op : {"=", "<", "<=", ">", ">=", "<>"})
    if (operador == op) return operador + " :PESQUISA ";
  return "= :PESQUISA ";
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Pesquisa ";
  Position = ui::TPosition::poScreenCenter;
  Monta(this, this);
  using Componentes::Botao;
  B_OK = Botao(this, "B_OK", "&OK", "", ToolBar1);
  B_Cancela = Botao(this, "B_Cancela", "&Cancela", "", ToolBar1);
  B_Localiza = Botao(this, "B_Localiza", "&Localizar", "Localiza um registro", ToolBar1);
  // Stays disabled until the OnChange handler of Word_Search sees some text, and is disabled again
  // when the box is emptied.
  B_Localiza->Enabled = false;
  B_Tabela = Botao(this, "B_Tabela", "&Tabela", "", ToolBar1);
  B_Tabela->Visible = false;
  Panel1 = Componentes::Novo<ui::TPanel>(this, "Panel1", this);
  Panel1->Align = ui::TAlign::alTop;
  Word_Search = Componentes::Novo<ui::TEdit>(this, "Word_Search", Panel1);
  ComboBox1 = Componentes::Novo<ui::TComboBox>(this, "ComboBox1", Panel1);
  ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
  ComboBox2 = Componentes::Novo<ui::TComboBox>(this, "ComboBox2", Panel1);
  ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
  RadioMaiuscula = Componentes::Novo<ui::TRadioButton>(this, "RadioMaiuscula", Panel1);
  RadioMaiuscula->Caption = "&Maiúsculas";
  RadioMinuscula = Componentes::Novo<ui::TRadioButton>(this, "RadioMinuscula", Panel1);
  RadioMinuscula->Caption = "Mi&núsculas";
  RadioIdentico = Componentes::Novo<ui::TRadioButton>(this, "RadioIdentico", Panel1);
  RadioIdentico->Caption = "&Idêntico";
  RadioMaiuscula->SetChecked(true);
  DataSource1.SetDataSet(&Query);
  DBGrid1 = Componentes::Novo<ui::TDBGrid>(this, "DBGrid1", this);
  DBGrid1->Align = ui::TAlign::alClient;
  DBGrid1->ReadOnly = true;
  DBGrid1->SetDataSource(&DataSource1);
  PopupMenu1 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu1");
  Pesquisar1 = Componentes::Item(this, PopupMenu1, "Pesquisar1", "&Localizar", "F3");
  Componentes::Item(this, PopupMenu1, "N1", "-");
  OK1 = Componentes::Item(this, PopupMenu1, "OK1", "OK", "Enter");
  Cancela1 = Componentes::Item(this, PopupMenu1, "Cancela1", "Cancela", "Esc");
  PopupMenu = PopupMenu1;
  DBGrid1->PopupMenu = PopupMenu1;
  PopupMenu2 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu2");
  Localizar1 = Componentes::Item(this, PopupMenu2, "Localizar1", "Localizar", "Enter");
  Word_Search->PopupMenu = PopupMenu2;
  ActiveControl = Word_Search;

  B_OK->OnClick = [this](ui::TComponent*) { ModalResult = ui::mrOk; };
  B_Cancela->OnClick = [this](ui::TComponent*) { ModalResult = ui::mrCancel; };
  B_Localiza->OnClick = [this](ui::TComponent* s) { B_LocalizaClick(s); };
  DBGrid1->OnDblClick = [this](ui::TComponent*) { B_OK->Click(); };
  OK1->OnClick = [this](ui::TComponent*) { B_OK->Click(); };
  Cancela1->OnClick = [this](ui::TComponent*) { B_Cancela->Click(); };
  Pesquisar1->OnClick = [this](ui::TComponent*) { B_Localiza->Click(); };
  Localizar1->OnClick = [this](ui::TComponent*) {
    // After the search the focus moves to the grid, whose own menu gives Enter to OK1.
    B_Localiza->Click();
    if (DBGrid1->CanFocus()) DBGrid1->SetFocus();
  };
  Word_Search->OnKeyDown = [this](ui::TComponent*, std::uint16_t& key, ui::TShiftState) {
    if (key == ui::VK_RETURN) B_Localiza->Click();
  };
  Word_Search->OnChange = [this](ui::TComponent*) { B_Localiza->Enabled = !Word_Search->Text().empty(); };
  DBGrid1->OnTitleClick = [this](ui::TComponent*, ui::TDBGridColumn* c) { DBGrid1TitleClick(c); };
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
  Query.AfterOpen = [this](data::TDataSet&) { QueryAfterOpen(); };
}

// The handler and the grid both refer to members that are destroyed before the TForm base, so they
// are disconnected first.
TF_PesquisaGlobal5::~TF_PesquisaGlobal5() {
  Query.AfterOpen = nullptr;
  DBGrid1->SetDataSource(nullptr);
}

std::vector<std::string> TF_PesquisaGlobal5::ItensOperador() const {
  return {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
}

// Descendants can override this to reload differently; the statement and its parameters are
// already set when it runs.
void TF_PesquisaGlobal5::Reabre() { Query.Open(); }

void TF_PesquisaGlobal5::QueryAfterOpen() {
  DBGrid1->ClearColumns();
  DBGrid1->CreateColumnsFromFields();
  if (!EscondeRowid()) return;
  // The column is hidden, not removed from the query, so the field numbers used by ResultField do
  // not shift.
  for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
    if (rtl::UpperCase(DBGrid1->Columns(i)->FieldName) == "ROWID") DBGrid1->Columns(i)->Visible = false;
}

rtl::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style, const std::string& OrderField) {
  return Open(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, {});
}

// Using the caller's statement as a sub-query lets the outer WHERE and ORDER BY work on its result
// columns, whatever clauses it has itself. With a one-line SQL the lines are: 0 "SELECT * FROM (",
// 1 the SQL, 2 ")", 3 the WHERE marker, 4 the ORDER BY marker and, if OrderField is not blank, 5
// the order.
rtl::Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                      pgStyle Style, const std::string& OrderField, const TValores& Valores) {
  Query.Close();
  Query.SQL.Clear();
  Query.SQL.Add("SELECT * FROM (");
  Query.SQL.Add(SQL);
  Query.SQL.Add(")");
  Query.SQL.Add("/* Clausula WHERE */");
  Query.SQL.Add("/* Clausula ORDER BY */");
  if (!rtl::Trim(OrderField).empty()) Query.SQL.Add("ORDER BY " + OrdenaTitulo::NomeCitado(rtl::Trim(OrderField)));
  for (const auto& [nome, valor] : Valores) {
    // PESQUISA is reserved because each search binds its own value to it. The comparison ignores
    // case, and the check runs before Reabre.
    if (rtl::UpperCase(nome) == "PESQUISA" || !Query.Params().FindParam(nome))
      throw rtl::Exception("Parâmetro de pesquisa inválido: " + nome);
    Query.ParamByName(nome).SetValue(valor);
  }
  // The query has to be open before the panel is filled, since ComboBox1 takes its items from the
  // query's fields.
  Reabre();
  ComboBox2->Items.Clear();
  for (const auto& i : ItensOperador()) ComboBox2->Items.Add(i);
  if (Style == pgWordSearch) {
    B_Localiza->Visible = true;
    Panel1->Visible = true;
    Pesquisar1->Enabled = true;
    ComboBox1->Items.Clear();
    for (int i = 0; i < Query.FieldCount(); ++i) ComboBox1->Items.Add(Query.Fields(i)->FieldName());
    // DefaultField counts from 1. Zero, or a number above the field count, gives -1 and leaves no
    // field selected.
    ComboBox1->SetItemIndex(DefaultField - 1 < ComboBox1->Items.Count() ? DefaultField - 1 : -1);
    if (EscondeRowid()) {
      int rowid = -1;
      for (int i = 0; i < ComboBox1->Items.Count(); ++i)
        if (rtl::UpperCase(ComboBox1->Items.Strings(i)) == "ROWID") rowid = i;
      if (rowid >= 0) {
        // The default is chosen while ROWID is still listed, because DefaultField counts it too.
        // With ROWID, CODIGO, NOME and DefaultField 2, CODIGO is at index 1; deleting ROWID moves
        // it to 0, so it is selected again by its text.
        std::string escolhido = ComboBox1->Text();
        ComboBox1->Items.Delete(rowid);
        ComboBox1->SetItemIndex(ComboBox1->Items.IndexOf(escolhido));
      }
    }
    ComboBox2->SetItemIndex(DefaultOperator - 1 < ComboBox2->Items.Count() ? DefaultOperator - 1 : -1);
    // FormShow reads Tag to choose the first focus: 1 for the search box, 0 for the grid.
    Tag = 1;
  } else {
    B_Localiza->Visible = false;
    Panel1->Visible = false;
    Pesquisar1->Enabled = false;
    Tag = 0;
  }
  rtl::Variant resultado = rtl::Variant::Null();
  try {
    // The answer comes from the query's current row and must be read before the Close below. An
    // empty list or a ResultField outside the fields gives Null.
    if (ShowModal() == ui::mrOk && Query.Active() && !Query.IsEmpty() && ResultField >= 1 &&
        ResultField <= Query.FieldCount())
      resultado = Query.Fields(ResultField - 1)->Value();
  } catch (...) {
    Query.Close();
    throw;
  }
  Query.Close();
  return resultado;
}

void TF_PesquisaGlobal5::FormShow(ui::TComponent*) {
  if (Tag == 1) {
    if (Word_Search->CanFocus()) Word_Search->SetFocus();
  } else if (DBGrid1->CanFocus()) {
    DBGrid1->SetFocus();
  }
}

// Puts a new condition in place of the previous one, so searches do not add up. The order lines
// after it are kept.
void TF_PesquisaGlobal5::B_LocalizaClick(ui::TComponent*) {
  ui::Screen()->Cursor = ui::crHourGlass;
  try {
    int w = -1, o = -1;
    for (std::size_t i = 0; i < Query.SQL.Count(); ++i) {
      if (Query.SQL[i].find("/* Clausula WHERE */") != std::string::npos) w = static_cast<int>(i);
      if (Query.SQL[i].find("/* Clausula ORDER BY */") != std::string::npos) o = static_cast<int>(i);
    }
    Query.Close();
    // Removes everything from the WHERE marker up to the ORDER BY marker. With the markers at 3
    // and 4, the first search deletes one line and inserts two, moving the order marker to 5; the
    // next search deletes two.
    if (w >= 0 && o - w > 0)
      for (int k = 0; k < o - w; ++k) Query.SQL.Delete(static_cast<std::size_t>(w));
    if (w < 0) w = static_cast<int>(Query.SQL.Count());
    // Only a field name offered by the dialog itself reaches the statement's text; the typed text
    // is bound.
    std::string campo = ComboBox1->Text();
    if (ComboBox1->Items.IndexOf(campo) < 0) throw rtl::Exception("Campo de pesquisa inválido: " + campo);
    std::string texto = Word_Search->Text();
    std::string expr = OrdenaTitulo::NomeCitado(campo);
    // The column and the typed text are folded to the same case, so the comparison ignores case;
    // with RadioIdentico both stay as they are. Field NOME, "Iniciado" and "ana" in upper case
    // compare Upper of NOME with the bound "ANA%".
    if (RadioMaiuscula->Checked()) {
      expr = "Upper(" + expr + ")";
      texto = rtl::UpperCase(texto);
    } else if (RadioMinuscula->Checked()) {
      expr = "Lower(" + expr + ")";
      texto = rtl::LowerCase(texto);
    }
    std::string valor;
    std::string pred = Predicado(ComboBox2->Text(), texto, valor);
    Query.SQL.Insert(static_cast<std::size_t>(w), "/* Clausula WHERE */");
    Query.SQL.Insert(static_cast<std::size_t>(w) + 1, "WHERE " + expr + " " + pred);
    // The parameter exists only once the WHERE line is in the statement, so it is bound after the
    // inserts and before the reopening.
    Query.ParamByName("PESQUISA").SetAsString(valor);
    Reabre();
  } catch (...) {
    // The cursor belongs to the whole screen, so it is reset before the error goes on to the
    // caller.
    ui::Screen()->Cursor = ui::crDefault;
    throw;
  }
  ui::Screen()->Cursor = ui::crDefault;
  // A single match is accepted at once, which ends the dialog, unless the class turns this off.
  // With no match the dialog stays open for another search.
  if (Query.RecordCount() == 1 && SelecionaUnico()) {
    B_OK->Click();
  } else if (Query.RecordCount() > 1) {
    Query.First();
  }
}

// Replaces the order and leaves the condition alone. No direction is written, so clicking the same
// title again repeats the same order.
void TF_PesquisaGlobal5::DBGrid1TitleClick(ui::TDBGridColumn* Column) {
  if (!Column) return;
  rtl::Variant pesquisa;
  // PESQUISA is present only after a search. Its value is saved before the statement changes and
  // bound again before the reopening.
  bool temPesquisa = Query.Params().FindParam("PESQUISA") != nullptr;
  if (temPesquisa) pesquisa = Query.ParamByName("PESQUISA").Value();
  ui::Screen()->Cursor = ui::crHourGlass;
  try {
    int o = -1;
    for (std::size_t i = 0; i < Query.SQL.Count(); ++i)
      if (Query.SQL[i].find("/* Clausula ORDER BY */") != std::string::npos) o = static_cast<int>(i);
    Query.Close();
    // The order is the last part of the statement, so everything from its marker to the end is
    // dropped; the WHERE lines stand before it and stay.
    if (o >= 0)
      while (Query.SQL.Count() > static_cast<std::size_t>(o)) Query.SQL.Delete(Query.SQL.Count() - 1);
    Query.SQL.Add("/* Clausula ORDER BY */");
    Query.SQL.Add("ORDER BY " + OrdenaTitulo::NomeCitado(Column->FieldName));
    if (temPesquisa) Query.ParamByName("PESQUISA").SetAsString(rtl::VarToStr(pesquisa));
    Reabre();
  } catch (...) {
    ui::Screen()->Cursor = ui::crDefault;
    throw;
  }
  ui::Screen()->Cursor = ui::crDefault;
}

}  // namespace C_PesquisaGlobal5
