/*
 * Turns a list of criteria rows into a WHERE clause with bound values and puts it into a query.
 * The row controls write to Q_Criterio; after OK, Filtro cuts the old clause from a copy of the
 * statement, has MontaCondicao build the new one and tries the result on a separate query. The
 * filtered query is touched only after that trial succeeds. Parameter values it held before are
 * saved ahead of the dialog and assigned again after the rewrite, with the new filter values on
 * top.
 */
#include "forms/C_FiltroGlobal2.h"

#include "forms/Criterios.h"
#include "forms/OrdenaTitulo.h"
#include "forms/RegraEnter.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtEdits.h"

namespace C_FiltroGlobal2 {

const std::vector<std::string>& Operadores() {
  static const std::vector<std::string> ops = {"CONTENDO", "DENTRO", "DIFERENTE",   "ENTRE", "FINALIZADO",  "IGUAL",
                                               "INICIADO", "MAIOR",  "MAIOR IGUAL", "MENOR", "MENOR IGUAL", "NULO"};
  return ops;
}

namespace {

// Must cover each item of Operadores(): an operator without a mapping gives an empty string, which
// MontaCondicao rejects as an invalid criterion.
std::string OperadorSql(const std::string& op) {
  if (op == "IGUAL") return "=";
  if (op == "DIFERENTE") return "<>";
  if (op == "MAIOR") return ">";
  if (op == "MAIOR IGUAL") return ">=";
  if (op == "MENOR") return "<";
  if (op == "MENOR IGUAL") return "<=";
  if (op == "INICIADO" || op == "FINALIZADO" || op == "CONTENDO") return "LIKE";
  if (op == "ENTRE") return "BETWEEN";
  if (op == "NULO") return "IS NULL";
  if (op == "DENTRO") return "IN";
  return "";
}

enum class Classe { Texto, Data, Numero };

Classe ClasseDo(const data::TField& f) {
  switch (f.DataType()) {
    case data::ftDate:
    case data::ftTime:
    case data::ftDateTime:
    case data::ftTimeStamp: return Classe::Data;
    case data::ftSmallint:
    case data::ftInteger:
    case data::ftWord:
    case data::ftFloat:
    case data::ftCurrency:
    case data::ftBCD:
    case data::ftLargeint:
    case data::ftAutoInc:
    case data::ftFMTBcd: return Classe::Numero;
    // Field types not listed above are compared as text.
    default: return Classe::Texto;
  }
}

// Collects the bound values for one MontaCondicao call. The counter runs across all rows, so names
// do not repeat: a BETWEEN in the first row takes FILTRO_1 and FILTRO_2, and the next row starts
// at FILTRO_3.
struct Montador {
  TCondicao& saida;
  int n = 0;
  // Writes one value as a bound parameter of the field's class; false when it cannot be read.
  TFalhaCriterio Valor(Classe c, const std::string& texto, std::string& sql) {
    std::string nome = "FILTRO_" + std::to_string(++n);
    if (c == Classe::Data) {
      rtl::TDateTime d;
      if (!rtl::TryStrToDate(texto, d)) return TFalhaCriterio::DataInvalida;
      // The date travels as text, so this mask and the one in TO_DATE must agree; 5 March 2024 is
      // bound as "05-03-2024".
      saida.valores.emplace_back(nome, rtl::Variant(rtl::FormatDateTime("dd-mm-yyyy", d)));
      sql = "TO_DATE(:" + nome + ", 'DD-MM-YYYY')";
    } else if (c == Classe::Numero) {
      double v;
      if (!rtl::TryStrToFloat(texto, v)) return TFalhaCriterio::CriterioInvalido;
      saida.valores.emplace_back(nome, rtl::Variant(v));
      sql = ":" + nome;
    } else {
      saida.valores.emplace_back(nome, rtl::Variant(texto));
      sql = ":" + nome;
    }
    return TFalhaCriterio::Nenhuma;
  }
};

std::string TiraAspas(std::string s) {
  s = rtl::Trim(s);
  // The size test keeps a lone quote from counting as both the opening and the closing one. 'SP'
  // in quotes becomes SP.
  if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
  return s;
}

}  // namespace

// Walks the rows in order and stops at the first bad one, leaving saida partly filled, so callers
// must check the result before using it. Rows NOME INICIADO "AB" (text) and OU IDADE ENTRE 18, 30
// (integer) bind FILTRO_1 = "AB%", FILTRO_2 = 18 and FILTRO_3 = 30; the second line starts with OR
// and ends in "BETWEEN :FILTRO_2 AND :FILTRO_3".
TFalhaCriterio MontaCondicao(data::TDataSet& criterios, data::TDataSet& tabela, TCondicao& saida) {
  Montador m{saida};
  bool primeiro = true;
  criterios.First();
  while (!criterios.Eof()) {
    std::string conector = rtl::Trim(criterios.FieldByName("CONECTOR")->AsString());
    std::string campo = rtl::Trim(criterios.FieldByName("CAMPO")->AsString());
    std::string op = rtl::Trim(criterios.FieldByName("OPERADOR")->AsString());
    std::string v1 = rtl::Trim(criterios.FieldByName("VALOR1")->AsString());
    std::string v2 = rtl::Trim(criterios.FieldByName("VALOR2")->AsString());
    // Only the query's own field names reach the statement's text.
    data::TField* f = tabela.FindField(campo);
    std::string sqlOp = OperadorSql(op);
    if (!f || sqlOp.empty()) return TFalhaCriterio::CriterioInvalido;
    Classe c = ClasseDo(*f);
    std::string valor;
    TFalhaCriterio falha = TFalhaCriterio::Nenhuma;
    // IS NULL takes no operand, so valor stays empty and nothing is bound.
    if (op == "NULO") {
    } else if (op == "DENTRO") {
      std::vector<std::string> itens;
      std::string atual;
      // The added comma closes the last item, so no extra step is needed after the loop: "A,'B'"
      // gives A and B, and then "(:FILTRO_1,:FILTRO_2)".
      for (char ch : v1 + ",") {
        if (ch == ',') {
          itens.push_back(TiraAspas(atual));
          atual.clear();
        } else {
          atual += ch;
        }
      }
      valor = "(";
      for (std::size_t i = 0; i < itens.size() && falha == TFalhaCriterio::Nenhuma; ++i) {
        std::string um;
        falha = m.Valor(c, itens[i], um);
        valor += (i ? "," : "") + um;
      }
      valor += ")";
    } else {
      std::string texto = v1;
      // The wildcards go into the bound value, not the SQL text. On a number or date field they
      // make the value unreadable, so "%5" is refused instead of compared.
      if (op == "INICIADO") texto = v1 + "%";
      if (op == "FINALIZADO") texto = "%" + v1;
      if (op == "CONTENDO") texto = "%" + v1 + "%";
      falha = m.Valor(c, texto, valor);
      if (falha == TFalhaCriterio::Nenhuma && op == "ENTRE") {
        std::string segundo;
        falha = m.Valor(c, v2, segundo);
        valor += " AND " + segundo;
      }
    }
    if (falha != TFalhaCriterio::Nenhuma) return falha;
    // The heading is written with the first row, so an empty criteria list yields no lines at all
    // and the rewritten statement carries no filter.
    if (primeiro) {
      saida.linhas.push_back("/* Clausula WHERE */");
      saida.linhas.push_back("WHERE ");
    }
    // The first row's connector is ignored, and anything other than "OU" joins with AND.
    std::string con = primeiro ? "" : conector == "OU" ? "OR" : "AND";
    saida.linhas.push_back(con + "  " + OrdenaTitulo::NomeCitado(campo) + " " + sqlOp + " " + valor);
    primeiro = false;
    criterios.Next();
  }
  return TFalhaCriterio::Nenhuma;
}

TF_FiltroGlobal2::TF_FiltroGlobal2(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "Filtro";
  KeyPreview = true;
  Position = ui::TPosition::poScreenCenter;
  Monta(this, this);
  B_OK = Componentes::Botao(this, "B_OK", "&OK", "", ToolBar1);
  B_Cancela = Componentes::Botao(this, "B_Cancela", "&Cancela", "", ToolBar1);
  Q_Criterio = Criterios::Cria("Q_Criterio");
  DS_Criterio.SetDataSet(Q_Criterio.get());
  DBComboBox3 = Componentes::Novo<ui::TComboBox>(this, "DBComboBox3", this);
  DBComboBox3->Style = ui::TComboBoxStyle::csDropDownList;
  DBComboBox3->Items.Add("E");
  DBComboBox3->Items.Add("OU");
  DBComboBox1 = Componentes::Novo<ui::TComboBox>(this, "DBComboBox1", this);
  DBComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
  DBComboBox2 = Componentes::Novo<ui::TComboBox>(this, "DBComboBox2", this);
  DBComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
  for (const auto& op : Operadores()) DBComboBox2->Items.Add(op);
  DBEdit1 = Componentes::Novo<ui::TDBEdit>(this, "DBEdit1", this);
  DBEdit1->SetDataSource(&DS_Criterio);
  DBEdit1->SetDataField("VALOR1");
  DBEdit2 = Componentes::Novo<ui::TDBEdit>(this, "DBEdit2", this);
  DBEdit2->SetDataSource(&DS_Criterio);
  DBEdit2->SetDataField("VALOR2");
  // The row's combos write into the current criteria row.
  auto escreve = [this](const char* campo, ui::TComboBox* cb) {
    // Captures by value because the handler outlives escreve. The row is put into edit mode only
    // when browsing, since a newly inserted row is already writable.
    cb->OnChange = [this, campo, cb](ui::TComponent* s) {
      if (Q_Criterio->State() == data::dsBrowse) Q_Criterio->Edit();
      Q_Criterio->FieldByName(campo)->SetValue(rtl::Variant(cb->Text()));
      // Runs after the field is written because DBComboBox2Change reads the operator from the row,
      // not from the combo.
      if (cb == DBComboBox2) DBComboBox2Change(s);
    };
  };
  escreve("CONECTOR", DBComboBox3);
  escreve("CAMPO", DBComboBox1);
  escreve("OPERADOR", DBComboBox2);
  Q_Criterio->AfterInsert = [this](data::TDataSet&) { Q_CriterioAfterInsert(); };
  B_OK->OnClick = [this](ui::TComponent* s) { B_OK1Click(s); };
  B_Cancela->OnClick = [this](ui::TComponent* s) { B_Cancela1Click(s); };
  DBEdit1->OnClick = [this](ui::TComponent* s) { DBEdit1Click(s); };
  // Entering DBEdit2 by keyboard also has to refresh its read-only state, so three events share
  // the handler.
  for (auto* ev : {&DBEdit2->OnClick, &DBEdit2->OnDblClick, &DBEdit2->OnEnter})
    *ev = [this](ui::TComponent* s) { DBEdit2Click(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

// DS_Criterio and Q_Criterio are members and are destroyed before the form base, so the edits are
// detached from them first.
TF_FiltroGlobal2::~TF_FiltroGlobal2() {
  DBEdit1->SetDataSource(nullptr);
  DBEdit2->SetDataSource(nullptr);
  Q_Criterio->AfterInsert = nullptr;
}

void TF_FiltroGlobal2::B_OK1Click(ui::TComponent*) { ModalResult = ui::mrOk; }

void TF_FiltroGlobal2::B_Cancela1Click(ui::TComponent*) { ModalResult = ui::mrCancel; }

void TF_FiltroGlobal2::Q_CriterioAfterInsert() {
  Q_Criterio->FieldByName("CONECTOR")->SetValue(rtl::Variant("E"));
  Q_Criterio->FieldByName("OPERADOR")->SetValue(rtl::Variant("IGUAL"));
  if (DBComboBox1->ItemIndex() < 0) Q_Criterio->FieldByName("CAMPO")->SetValue(rtl::Variant(CampoDefault));
}

void TF_FiltroGlobal2::DBComboBox2Change(ui::TComponent*) {
  std::string op = Q_Criterio->FieldByName("OPERADOR")->AsString();
  if (Q_Criterio->State() == data::dsBrowse) Q_Criterio->Edit();
  if (op == "NULO") Q_Criterio->FieldByName("VALOR1")->Clear();
  // Also true for "NULO", which therefore ends with both values empty.
  if (op != "ENTRE") Q_Criterio->FieldByName("VALOR2")->Clear();
}

void TF_FiltroGlobal2::DBEdit1Click(ui::TComponent*) {
  DBEdit1->ReadOnly = Q_Criterio->FieldByName("OPERADOR")->AsString() == "NULO";
}

void TF_FiltroGlobal2::DBEdit2Click(ui::TComponent*) {
  DBEdit2->ReadOnly = Q_Criterio->FieldByName("OPERADOR")->AsString() != "ENTRE";
}

void TF_FiltroGlobal2::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {true, false}); }

// Works on a copy of the statement, so cancelling, a bad criterion or a failed trial leaves MTable
// open and unchanged.
void TF_FiltroGlobal2::Filtro(db::TQuery& MTable) {
  DBComboBox1->Items.Clear();
  for (int i = 0; i < MTable.FieldCount(); ++i) DBComboBox1->Items.Add(MTable.Fields(i)->FieldName());
  CampoDefault = MTable.FieldCount() > 0 ? MTable.Fields(0)->FieldName() : "";
  ParametersValues.clear();
  for (int i = 0; i < MTable.ParamCount(); ++i)
    ParametersValues.emplace_back(MTable.Params()[i].Name(), MTable.Params()[i].Value());
  // Clears the saved values on every way out, including cancel and exceptions; atribui needs them
  // until then.
  struct Limpa {
    TF_FiltroGlobal2* f;
    ~Limpa() { f->ParametersValues.clear(); }
  } limpa{this};

  std::vector<std::string> trabalho = MTable.SQL.Lines(), cauda;
  if (Q_Criterio->Active()) Q_Criterio->First();
  OK = false;
  if (ShowModal() != ui::mrOk) return;
  // Posts a row still being edited so that its last changes are part of what MontaCondicao reads.
  if (Q_Criterio->State() == data::dsEdit || Q_Criterio->State() == data::dsInsert) Q_Criterio->Post();

  int w = -1, o = -1;
  for (std::size_t i = 0; i < trabalho.size(); ++i) {
    if (trabalho[i].find("/* Clausula WHERE */") != std::string::npos) w = static_cast<int>(i);
    if (trabalho[i].find("/* Clausula ORDER BY */") != std::string::npos) o = static_cast<int>(i);
  }
  if (o > 0) {
    cauda.assign(trabalho.begin() + o, trabalho.end());
    trabalho.resize(static_cast<std::size_t>(o));
  }
  // The size test skips a WHERE marker that went away with the tail.
  if (w > 0 && static_cast<std::size_t>(w) < trabalho.size()) trabalho.resize(static_cast<std::size_t>(w));

  TCondicao cond;
  TFalhaCriterio falha = MontaCondicao(*Q_Criterio, MTable, cond);
  if (falha == TFalhaCriterio::DataInvalida) {
    ui::MessageDlg("Data Inválida!\n\rFormato válido : DD/MM/AAAA", ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  trabalho.insert(trabalho.end(), cond.linhas.begin(), cond.linhas.end());
  // Order matters: the saved values may include a FILTRO_1 from the previous filter, which the
  // second loop overwrites with the new one. Names the statement no longer has are skipped.
  auto atribui = [&](db::TQuery& q) {
    for (const auto& [nome, valor] : ParametersValues)
      if (auto* p = q.Params().FindParam(nome)) p->SetValue(valor);
    for (const auto& [nome, valor] : cond.valores)
      if (auto* p = q.Params().FindParam(nome))
        valor.IsString() ? p->SetAsString(valor.AsString()) : p->SetAsFloat(valor.AsFloat());
  };
  bool passou = falha == TFalhaCriterio::Nenhuma;
  if (passou) {
    db::TQuery QryTeste("Data_Base");
    for (const auto& l : trabalho) QryTeste.SQL.Add(l);
    // The ORDER BY tail is left out of the trial so that a condition can go at the end; it opens a
    // WHERE when the criteria produced none.
    QryTeste.SQL.Add(cond.linhas.empty() ? "WHERE 1 = 0" : "AND 1 = 0");
    try {
      atribui(QryTeste);
      QryTeste.Open();
      QryTeste.Close();
    } catch (const std::exception&) {
      passou = false;
    }
  }
  if (!passou) {
    ui::MessageDlg("Erro no Critério de Seleção!", ui::TMsgDlgType::mtError, ui::mbOK);
    return;
  }
  // From here MTable really changes. The whole statement is put in place before atribui, which
  // finds parameters by name, and an exception from Open leaves OK false.
  MTable.Close();
  MTable.SQL.Clear();
  for (const auto& l : trabalho) MTable.SQL.Add(l);
  for (const auto& l : cauda) MTable.SQL.Add(l);
  atribui(MTable);
  MTable.Open();
  OK = true;
}

}  // namespace C_FiltroGlobal2
