/*
 * Stands in for the certificate screen: it holds the values of edits, check boxes, option groups,
 * dates, plain fields and queries in maps keyed by component name, and offers them to printing
 * code through a C table of functions. The host fills the fields, opens the queries, selects
 * orders and then calls OpenJob, which takes its starting values from the opened report query.
 * Printing calls come back through CertificateFormOps, reach one of two report printers and are
 * also recorded in cells_. The C++ methods report errors by throwing, while the guarded C
 * operations return 1 and keep the message for LastError.
 */
#include "host/CertificateForm.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Regex.h"

namespace host {

// The host's five queries. The chosen orders are the rows of KORDA.CLAUSULA_IN with CHAVE 0,
// which the host fills before a print.
// Q_Empresa: the company of the chosen orders (its city and name).
const char* const CertificateForm::kSqlEmpresa =
    "SELECT E.CODIGO_EMPRESA, E.CIDADE, E.NOME_EMPRESA FROM KORDA_FIS.EMPRESA E "
    "WHERE E.CODIGO_EMPRESA = (SELECT MIN(P.CODIGO_EMPRESA) FROM KORDA_VEN.PEDIDO P "
    "WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0))";
// Q_RelatorioFrig: one row per item of the chosen orders, in order and item order, with the
// load's data, the company's SIF and city, the order's first invoice and its lots' dates.
const char* const CertificateForm::kSqlRelatorioFrig =
    "SELECT P.SEQUENCIAL_PEDIDO, IP.SEQUENCIAL_PRODUTO, P.CODIGO_EMPRESA, PROD.DESCRICAO, IP.PESO, IP.QUANTIDADE, "
    "PROD.NATUREZA_VOLUME, "
    "(SELECT TO_CHAR(MIN(N.NOTA_SAIDA)) FROM KORDA_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) "
    "NOTAS, "
    "P.CONSIGNATARIO, P.DESTINO, P.REMETENTE, P.EMBARCADOR, P.PONTO_EMBARQUE, P.MARCA, P.ESTABELECIMENTO_ORIGEM, "
    "TO_CHAR(E.SIF) SIF, TO_CHAR(E.SIF) SIF_EMPRESA, E.NOME_EMPRESA NOME_FANTASIA, P.MEIO_TRANSPORTE, P.PLACAS, "
    "P.PLACA_VEICULO, P.NUMERO_LACRE, E.CIDADE, "
    "(SELECT MIN(N.DATA_EMISSAO) FROM KORDA_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) "
    "DATA_EMISSAO, "
    "P.OBSERVACAO_CERTIFICADO, "
    "(SELECT COUNT(*) FROM KORDA_VEN.ITEM_PEDIDO I2 WHERE I2.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) QTDE_ITEM_NOTA, "
    "(SELECT 'PROD ' || TO_CHAR(MIN(LE.DATA_PRODUCAO), 'DD/MM/YYYY') || ' VAL ' || "
    "TO_CHAR(MIN(LE.DATA_VALIDADE), 'DD/MM/YYYY') FROM KORDA_VEN.ITEM_PEDIDO_LOTE IPL, KORDA_PCP.LOTE_ENTRADA LE "
    "WHERE IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO AND LE.ID_ITEM_PEDIDO_LOTE = "
    "IPL.ID_ITEM_PEDIDO_LOTE) "
    "PRODUCAO_VALIDADE_PRODUTO "
    "FROM KORDA_VEN.PEDIDO P, KORDA_VEN.ITEM_PEDIDO IP, KORDA_VEN.PRODUTO PROD, KORDA_FIS.EMPRESA E "
    "WHERE IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND PROD.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO "
    "AND E.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
    "AND P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0) "
    "ORDER BY P.SEQUENCIAL_PEDIDO, IP.SEQUENCIAL_ITEM_PEDIDO";
// Q_Pedidos: the orders of the chosen orders' loads.
const char* const CertificateForm::kSqlPedidos =
    "SELECT P.SEQUENCIAL_PEDIDO, P.OBSERVACAO_CERTIFICADO FROM KORDA_VEN.PEDIDO P "
    "WHERE P.NUMERO_CARGA IN (SELECT P2.NUMERO_CARGA FROM KORDA_VEN.PEDIDO P2 "
    "WHERE P2.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0)) "
    "ORDER BY P.SEQUENCIAL_PEDIDO";
// Q_Verifica_Imprime_Dados: the company's certificate print option.
const char* const CertificateForm::kSqlVerificaImprimeDados =
    "SELECT NVL(E.IMPRIME_DADOS_CERTIFICADO, 0) IMPRIME_DADOS_CERTIFICADO FROM KORDA_FIS.EMPRESA E "
    "WHERE E.CODIGO_EMPRESA = (SELECT MIN(P.CODIGO_EMPRESA) FROM KORDA_VEN.PEDIDO P "
    "WHERE P.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0))";
// Q_SIF: the distinct SIF numbers of the establishments of the chosen orders' lots.
const char* const CertificateForm::kSqlSif =
    "SELECT DISTINCT LE.CODIGO_SIF SIF FROM KORDA_VEN.ITEM_PEDIDO IP, KORDA_VEN.ITEM_PEDIDO_LOTE IPL, "
    "KORDA_PCP.LOTE_ENTRADA LE WHERE IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO "
    "AND LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE "
    "AND IP.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0) ORDER BY 1";

namespace {

// Registered up front with empty text so that the Text operation finds them; a name that was never
// registered or set is an error there.
const char* const kTexts[] = {"edSerie",         "edGrau2",
                              "edVias",          "edGrau1",
                              "edit_notas",      "edit_consignatario",
                              "edit_destino",    "edtPontoEmbarque",
                              "edtMarca",        "edtEstabelecimentoOrigem",
                              "edtRemetente",    "edtEmbarcador",
                              "EdtSIF",          "DBMemo1",
                              "Memo1",           "edObsGeral",
                              "edit_embarcador", "edit_remetente"};
// These start as the number 0. That type matters to SetField, which then tries to read a new value
// as a number.
const char* const kNumbers[] = {
    "DeslocamentoColunaDados", "ImprimeDiversos", "DiversosVerificado", "QuantidadeDados",  "PesoDados",
    "TotalQuantidade",         "TotalPeso",       "NumeroDocumento",    "QuantidadePedidos"};
// These start as text, so SetField keeps even a value like "123" as text.
const char* const kStrings[] = {"ConsignatarioAnterior", "ConsignatarioAtual", "DestinoAnterior",
                                "DestinoAtual",          "ConsignatarioLinha", "DestinoLinha"};

// Declared ahead because the constructor needs the table, which can only be defined after
// CertificateFormOps at the end.
const KordaCertificateFormOps* FormOps();

// The host pointer is the form's own address, set in the constructor, so a handle is valid only
// while that same object lives at that address.
CertificateForm* Self(KordaCertificateForm* f) { return static_cast<CertificateForm*>(f->host); }

// Bit k stands for the TFonte enumerator with value k: bits 5 (binary 101) includes enumerators 0
// and 2. The KORDA_FONT values must therefore follow the order of TFonte. Bits above comp15 are
// ignored.
report::TTipoFonte Fonts(unsigned bits) {
  report::TTipoFonte t;
  for (unsigned k = 0; k <= static_cast<unsigned>(report::TFonte::comp15); ++k)
    if (bits & (1u << k)) t.Include(static_cast<report::TFonte>(k));
  return t;
}

}  // namespace

// The Avulsa kind gets numbered edits and one fixed query without rows, so it needs no database.
// The other kind gets its five SQL texts, but none of them runs here: the OpenJob at the end still
// sees a closed report query and leaves the compared texts empty. Call OpenJob again once the
// queries are open.
CertificateForm::CertificateForm(db::TDatabase* database, Tipo tipo) : database_(database), tipo_(tipo) {
  handle_.ops = FormOps();
  handle_.host = this;
  if (tipo == Tipo::Avulsa) {
    for (int i = 1; i <= 15; ++i) texts_["Edit" + std::to_string(i)] = "";
    texts_["Memo1"] = "";
    SetQueryRows("Q_Certificado_Avulsa", {"DESCRICAO", "PESO", "VOLUME", "NATUREZA"}, {});
    OpenJob();
    return;
  }
  for (const char* t : kTexts) texts_[t] = "";
  checks_["CheckBox1"] = false;
  checks_["CheckBox2"] = false;
  indexes_["AdrockRadioGroup1"] = 1;  // "Certificado Sanitário"
  dates_["edit_data_emissao"] = 0;
  dates_["AdrockDateTimeEdit3"] = 0;
  for (const char* n : kNumbers) plain_[n] = rtl::Variant(0.0);
  for (const char* s : kStrings) plain_[s] = rtl::Variant(std::string());
  queries_["Q_Empresa"].sql = kSqlEmpresa;
  queries_["Q_RelatorioFrig"].sql = kSqlRelatorioFrig;
  queries_["Q_Pedidos"].sql = kSqlPedidos;
  queries_["Q_Verifica_Imprime_Dados"].sql = kSqlVerificaImprimeDados;
  queries_["Q_SIF"].sql = kSqlSif;
  OpenJob();
}

// Accepts only names the constructor registered, so a misspelt name fails instead of creating a
// field nobody reads. The new value may have another type than the old one, including Null.
void CertificateForm::SetPlain(const std::string& name, const rtl::Variant& value) {
  auto it = plain_.find(name);
  if (it == plain_.end()) throw std::invalid_argument("campo do formulário desconhecido: " + name);
  it->second = value;
}

rtl::Variant CertificateForm::Plain(const std::string& name) const {
  auto it = plain_.find(name);
  if (it == plain_.end()) throw std::invalid_argument("campo do formulário desconhecido: " + name);
  return it->second;
}

// The name decides how the text is read: plain fields are tried first, then check boxes, option
// groups and dates, and a name found in none of them becomes a text component, created when new.
void CertificateForm::SetField(const std::string& name, const std::string& value) {
  auto number = [&](double& out) {
    auto r = std::from_chars(value.data(), value.data() + value.size(), out);
    // The whole text must be consumed, with a point as decimal separator: "12.5" is a number,
    // "12,5" and "12a" are not.
    return r.ec == std::errc() && r.ptr == value.data() + value.size();
  };
  double n = 0;
  if (plain_.count(name)) {
    // The number test must run before n is read. A text field skips the test, and a value that is
    // no number is stored as text.
    plain_[name] = plain_[name].Type() == rtl::VarType::String || !number(n) ? rtl::Variant(value) : rtl::Variant(n);
  } else if (checks_.count(name)) {
    checks_[name] = value == "1" || value == "true" || value == "sim";
  } else if (indexes_.count(name) && number(n)) {
    indexes_[name] = static_cast<int>(n);
  } else if (dates_.count(name)) {
    int d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0;
    // The date form is tried first. For "08:30:00" it stops at the first colon with one value
    // read, so the time form gets its turn; "05/03/2024" is 5 March.
    if (std::sscanf(value.c_str(), "%d/%d/%d", &d, &m, &y) == 3) dates_[name] = rtl::EncodeDate(y, m, d);
    else if (std::sscanf(value.c_str(), "%d:%d:%d", &h, &mi, &s) == 3) dates_[name] = rtl::EncodeTime(h, mi, s, 0);
    else throw std::invalid_argument(name + " espera dd/mm/aaaa ou hh:mm:ss");
  } else {
    texts_[name] = value;
  }
}

// Replaces fixed rows as the source too. The query stays closed until it is opened again, and
// reading it through the C operations before that fails.
void CertificateForm::SetQuerySql(const std::string& query, const std::string& sql) {
  Query& q = FindQuery(query);
  q.sql = sql;
  q.fixed = false;
  q.open = false;
}

// Creates the query when the name is new, unlike SetQuerySql, and leaves it open at the first row.
// Each row needs one value per column, because the readers index a row by column position without
// checking its length.
void CertificateForm::SetQueryRows(const std::string& query, const std::vector<std::string>& columns,
                                   const std::vector<std::vector<rtl::Variant>>& rows) {
  Query& q = queries_[query];
  q.fixed = true;
  q.columns = columns;
  // The look-ups compare with upper-case names, so the stored names must be upper case.
  for (auto& c : q.columns) c = rtl::UpperCase(c);
  q.rows = rows;
  q.open = true;
  q.position = 0;
}

CertificateForm::Query& CertificateForm::FindQuery(const std::string& name) {
  auto it = queries_.find(name);
  if (it == queries_.end()) throw std::invalid_argument("consulta desconhecida no formulário: " + name);
  return it->second;
}

// A fixed query only goes back to its first row. An SQL query runs again on each call and its
// whole result is copied into rows, so later moves and reads work on the copy and need no open
// dataset.
void CertificateForm::OpenQuery(Query& q) {
  q.position = 0;
  q.open = true;
  if (q.fixed) return;
  // Checked after the fixed case, so a form that holds only fixed rows works without a database.
  if (!database_) throw std::runtime_error("o formulário não tem banco de dados para as suas consultas");
  db::TQuery query(database_->DatabaseName());
  query.SQL.Add(q.sql);
  query.Open();
  q.columns.clear();
  q.rows.clear();
  for (int i = 0; i < query.FieldCount(); ++i) q.columns.push_back(rtl::UpperCase(query.Fields(i)->FieldName()));
  for (; !query.Eof(); query.Next()) {
    std::vector<rtl::Variant> row;
    for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.Fields(i)->Value());
    q.rows.push_back(std::move(row));
  }
}

void CertificateForm::OpenQueries() {
  for (auto& [name, q] : queries_)
    if (q.fixed || !q.sql.empty()) OpenQuery(q);
  // DBMemo1 shows the certificate observation of the orders grid's current order.
  const Query& pedidos = queries_["Q_Pedidos"];
  auto col = std::find(pedidos.columns.begin(), pedidos.columns.end(), "OBSERVACAO_CERTIFICADO");
  // Only an empty DBMemo1 is filled: a text the host set beforehand wins, and opening the queries
  // a second time does not replace the first observation.
  if (texts_["DBMemo1"].empty() && !pedidos.rows.empty() && col != pedidos.columns.end())
    texts_["DBMemo1"] = pedidos.rows[0][static_cast<size_t>(col - pedidos.columns.begin())].AsString();
}

// Converts all rows before storing any, so one bad product raises an error and leaves the previous
// products in place.
void CertificateForm::SetProducts(const std::vector<std::vector<std::string>>& rows) {
  auto number = [](const std::string& typed) {
    // Typed as on the screen: a decimal comma and, optionally, dots between groups of three digits.
    static const rtl::Regex kBrasil(R"(-?(\d{1,3}(\.\d{3})+|\d+)(,\d+)?)");
    if (!kBrasil.Matches(typed))
      throw std::invalid_argument("produto do certificado avulso: \"" + typed + "\" não é um número");
    std::string t = typed;
    // The dots must go before the comma becomes a point, or the decimal point would be erased with
    // them: "1.234,5" becomes "1234,5", then "1234.5".
    t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
    std::replace(t.begin(), t.end(), ',', '.');
    double v = 0;
    // The result of the conversion is not looked at; the pattern check above is what rejects text
    // that is no number.
    std::from_chars(t.data(), t.data() + t.size(), v);
    return rtl::Variant(v);
  };
  std::vector<std::vector<rtl::Variant>> values;
  for (const auto& r : rows) {
    if (r.size() != 4)
      throw std::invalid_argument("produto do certificado avulso: descrição, peso, volumes e natureza");
    values.push_back({rtl::Variant(r[0]), number(r[1]), number(r[2]), rtl::Variant(r[3])});
  }
  SetQueryRows("Q_Certificado_Avulsa", {"DESCRICAO", "PESO", "VOLUME", "NATUREZA"}, values);
}

// Stores row positions of Q_Pedidos, in the query's order and not in that of the argument: with
// rows 10, 11, 12 the orders {12, 10} give positions 0 and 2. Order numbers the query lacks are
// ignored. Call it after Q_Pedidos is opened, and again after a reopening that may change its
// rows.
void CertificateForm::SelectOrders(const std::vector<int>& orders) {
  gridRows_.clear();
  const Query& q = FindQuery("Q_Pedidos");
  auto col = std::find(q.columns.begin(), q.columns.end(), "SEQUENCIAL_PEDIDO");
  if (col == q.columns.end()) return;
  for (size_t r = 0; r < q.rows.size(); ++r) {
    const int pedido = q.rows[r][static_cast<size_t>(col - q.columns.begin())].AsInteger();
    if (std::find(orders.begin(), orders.end(), pedido) != orders.end()) gridRows_.push_back(static_cast<int>(r));
  }
}

// Puts both printers back to their default page, undoing what PrinterSet changed during an earlier
// print, and forgets the recorded cells. It reads the report query, so it belongs after
// OpenQueries.
void CertificateForm::OpenJob() {
  for (report::TRDprint* p : {&rdprint1_, &rdprint2_}) {
    const bool first = p == &rdprint1_;
    p->TamanhoQteLinhas = first ? 44 : 50;
    p->TamanhoQteColunas = first ? 136 : 92;
    p->TamanhoQteLPP = report::TTamanhoQteLPP::Seis;
    p->FonteTamanhoPadrao = first ? report::TFonteTamanhoPadrao::S17cpp : report::TFonteTamanhoPadrao::S10cpp;
    p->Abrir();
  }
  cells_.clear();
  // Stops here because the assignments below would create plain fields that this kind of form does
  // not have.
  if (tipo_ == Tipo::Avulsa) return;
  // The "DIVERSOS" decision starts anew: the compared pairs hold the first report row's values.
  plain_["ImprimeDiversos"] = rtl::Variant(0.0);
  plain_["DiversosVerificado"] = rtl::Variant(0.0);
  std::string consignatario, destino;
  auto it = queries_.find("Q_RelatorioFrig");
  // With the query closed or without rows, both texts stay empty and the pairs start out as empty
  // text.
  if (it != queries_.end() && it->second.open && !it->second.rows.empty()) {
    const Query& q = it->second;
    for (size_t c = 0; c < q.columns.size(); ++c) {
      if (q.columns[c] == "CONSIGNATARIO") consignatario = q.rows[0][c].AsString();
      if (q.columns[c] == "DESTINO") destino = q.rows[0][c].AsString();
    }
  }
  plain_["ConsignatarioAnterior"] = plain_["ConsignatarioLinha"] = rtl::Variant(consignatario);
  plain_["DestinoAnterior"] = plain_["DestinoLinha"] = rtl::Variant(destino);
}

report::TRDprint& CertificateForm::Printer(const std::string& name) {
  if (name == "RDprint1") return rdprint1_;
  if (name == "RDprint2") return rdprint2_;
  throw std::invalid_argument("impressora desconhecida no formulário: " + name);
}

// Answers RDprint2 only when cells were recorded and all of them went there; an empty or mixed job
// gives RDprint1.
const report::TRDprint& CertificateForm::JobPrinter() const {
  bool one = false, two = false;
  for (const auto& c : cells_) (c.printer == "RDprint2" ? two : one) = true;
  return two && !one ? rdprint2_ : rdprint1_;
}

// Returns 1 so that Guard can store the message and fail in one statement. A later success does
// not clear the message, so it is meaningful only right after an operation that failed.
int CertificateForm::Fail(const std::string& message) {
  error_ = message;
  return 1;
}

// The C side of the form: every operation catches what it raises and reports it through
// last_error, so no exception crosses the C interface.
struct CertificateFormOps {
  // Turns an exception into the return value 1, and normal completion into 0. What fn throws must
  // derive from std::exception, and the handle must not be null, since it is resolved before the
  // try.
  template <typename F>
  static int Guard(KordaCertificateForm* f, F&& fn) {
    CertificateForm* self = Self(f);
    try {
      fn(*self);
      return 0;
    } catch (const std::exception& e) {
      return self->Fail(e.what());
    }
  }
  // Text is handed out through scratch_, the form's single buffer, so the pointer holds only until
  // the next call that fills it, here or in Field. A caller that needs two texts at once must copy
  // the first.
  static void Out(CertificateForm& self, const rtl::Variant& v, KordaValue* out) {
    *out = KordaValue{KORDA_VALUE_NULL, 0, nullptr};
    if (v.IsNullOrEmpty()) return;
    switch (v.Type()) {
      case rtl::VarType::String:
      case rtl::VarType::OleStr:
        self.scratch_ = v.AsString();
        *out = KordaValue{KORDA_VALUE_TEXT, 0, self.scratch_.c_str()};
        return;
      case rtl::VarType::Date: *out = KordaValue{KORDA_VALUE_DATE, v.AsDateTime(), nullptr}; return;
      // Every remaining type, such as an integer or a Boolean, leaves as a number.
      default: *out = KordaValue{KORDA_VALUE_NUMBER, v.AsFloat(), nullptr}; return;
    }
  }
  // Opens nothing, unlike the form's method of the same name: it finds the query and raises an
  // error when it is closed.
  static CertificateForm::Query& OpenQuery(CertificateForm& self, const char* name) {
    CertificateForm::Query& q = self.FindQuery(name ? name : "");
    if (!q.open) throw std::runtime_error(std::string(name) + ": consulta fechada");
    return q;
  }

  // Answers an empty text for an unknown name, where GetField fails. Plain fields win over text
  // components of the same name. A plain field's text lives in scratch_ and is overwritten by the
  // next read that uses it.
  static const char* Field(KordaCertificateForm* f, const char* name) {
    CertificateForm* self = Self(f);
    std::string n = name ? name : "";
    if (auto it = self->plain_.find(n); it != self->plain_.end())
      return (self->scratch_ = it->second.AsString()).c_str();
    auto it = self->texts_.find(n);
    return it == self->texts_.end() ? "" : it->second.c_str();
  }
  // Style 1 is bold, style 2 is KORDA_FONT_COMP17, and other values print plainly. The call
  // returns nothing, so a failure shows only in LastError.
  static void PrintText(KordaCertificateForm* f, int row, int column, const char* text, int style) {
    unsigned fonts = style == 1 ? KORDA_FONT_BOLD : style == 2 ? KORDA_FONT_COMP17 : 0;
    PrinterPrint(f, "RDprint1", row, column, text, fonts);
  }
  static void NewPage(KordaCertificateForm* f) { PrinterNewPage(f, "RDprint1"); }
  static const char* LastError(KordaCertificateForm* f) { return Self(f)->error_.c_str(); }
  static int Text(KordaCertificateForm* f, const char* c, const char** out) {
    return Guard(f, [&](CertificateForm& s) {
      auto it = s.texts_.find(c ? c : "");
      if (it == s.texts_.end()) throw std::invalid_argument(std::string("componente sem texto no formulário: ") + c);
      *out = it->second.c_str();
    });
  }
  // Each component read looks only in the map of its own kind, so CheckBox1 answers here but fails
  // in Text. On failure *out keeps its old value.
  static int Checked(KordaCertificateForm* f, const char* c, int* out) {
    return Guard(f, [&](CertificateForm& s) {
      auto it = s.checks_.find(c ? c : "");
      if (it == s.checks_.end()) throw std::invalid_argument(std::string("caixa de seleção desconhecida: ") + c);
      *out = it->second ? 1 : 0;
    });
  }
  static int ItemIndex(KordaCertificateForm* f, const char* c, int* out) {
    return Guard(f, [&](CertificateForm& s) {
      auto it = s.indexes_.find(c ? c : "");
      if (it == s.indexes_.end()) throw std::invalid_argument(std::string("grupo de opções desconhecido: ") + c);
      *out = it->second;
    });
  }
  static int DateTime(KordaCertificateForm* f, const char* c, double* out) {
    return Guard(f, [&](CertificateForm& s) {
      auto it = s.dates_.find(c ? c : "");
      if (it == s.dates_.end()) throw std::invalid_argument(std::string("editor de data desconhecido: ") + c);
      *out = it->second;
    });
  }
  static int GetField(KordaCertificateForm* f, const char* n, KordaValue* out) {
    return Guard(f, [&](CertificateForm& s) { Out(s, s.Plain(n ? n : ""), out); });
  }
  // Stores the value with the type the caller names, without the text parsing of SetField. A kind
  // that is not text, number or date stores Null.
  static int SetFieldValue(KordaCertificateForm* f, const char* n, const KordaValue* v) {
    return Guard(f, [&](CertificateForm& s) {
      rtl::Variant value = v->kind == KORDA_VALUE_TEXT     ? rtl::Variant(std::string(v->text ? v->text : ""))
                           : v->kind == KORDA_VALUE_NUMBER ? rtl::Variant(v->number)
                           : v->kind == KORDA_VALUE_DATE   ? rtl::Variant::FromDate(v->number)
                                                           : rtl::Variant::Null();
      s.SetPlain(n ? n : "", value);
    });
  }
  static int QueryOp(KordaCertificateForm* f, const char* name, int op) {
    return Guard(f, [&](CertificateForm& s) {
      CertificateForm::Query& q = s.FindQuery(name ? name : "");
      switch (op) {
        case KORDA_QUERY_OPEN: s.OpenQuery(q); break;
        case KORDA_QUERY_CLOSE:
          // A fixed query stays open and keeps its rows, since there is no SQL to fetch them
          // again; an SQL query drops them and runs anew at the next open.
          q.open = q.fixed;
          q.position = 0;
          if (!q.fixed) q.rows.clear();
          break;
        case KORDA_QUERY_FIRST: OpenQuery(s, name).position = 0; break;
        case KORDA_QUERY_NEXT: {
          auto& oq = OpenQuery(s, name);
          // The position stops at the row count, which is the end mark: with 3 rows it goes 0, 1,
          // 2, 3 and stays there.
          if (oq.position < oq.rows.size()) ++oq.position;
          break;
        }
        default: throw std::invalid_argument("operação de consulta desconhecida");
      }
    });
  }
  // An empty result is at its end immediately, because position 0 already equals the row count.
  static int QueryEof(KordaCertificateForm* f, const char* name, int* out) {
    return Guard(f, [&](CertificateForm& s) {
      auto& q = OpenQuery(s, name);
      *out = q.position >= q.rows.size() ? 1 : 0;
    });
  }
  static int QueryField(KordaCertificateForm* f, const char* name, const char* column, KordaValue* out) {
    return Guard(f, [&](CertificateForm& s) {
      auto& q = OpenQuery(s, name);
      std::string c = rtl::UpperCase(column ? column : "");
      auto it = std::find(q.columns.begin(), q.columns.end(), c);
      // Checked before the rows, so a wrong column name fails even when the result is empty.
      if (it == q.columns.end()) throw std::runtime_error(std::string(name) + ": Field '" + c + "' not found");
      // Must precede the line that picks the row: with no rows, size() - 1 would wrap to a huge
      // unsigned number. With 3 rows and position 3, that line picks row 2.
      if (q.rows.empty()) return Out(s, rtl::Variant::Null(), out);
      // Past the last row the dataset still shows the last one.
      size_t row = std::min(q.position, q.rows.size() - 1);
      Out(s, q.rows[row][static_cast<size_t>(it - q.columns.begin())], out);
    });
  }
  // Leaves the query closed, so the caller must follow with KORDA_QUERY_OPEN before reading.
  static int QuerySetSql(KordaCertificateForm* f, const char* name, const char* sql) {
    return Guard(f, [&](CertificateForm& s) { s.SetQuerySql(name ? name : "", sql ? sql : ""); });
  }
  static int GridCount(KordaCertificateForm* f, const char* grid, int* out) {
    return Guard(f, [&](CertificateForm& s) {
      if (std::string(grid ? grid : "") != "DBGrid2") throw std::invalid_argument("grade desconhecida");
      *out = static_cast<int>(s.gridRows_.size());
    });
  }
  // The index counts selected orders, not query rows: when SelectOrders stored positions 0 and 2,
  // index 1 reads row 2 of Q_Pedidos. The query's own cursor is neither used nor moved.
  static int GridField(KordaCertificateForm* f, const char* grid, int index, const char* column, KordaValue* out) {
    return Guard(f, [&](CertificateForm& s) {
      if (std::string(grid ? grid : "") != "DBGrid2") throw std::invalid_argument("grade desconhecida");
      if (index < 0 || index >= static_cast<int>(s.gridRows_.size()))
        throw std::out_of_range("DBGrid2: linha selecionada inexistente");
      auto& q = OpenQuery(s, "Q_Pedidos");
      size_t row = static_cast<size_t>(s.gridRows_[static_cast<size_t>(index)]);
      std::string c = rtl::UpperCase(column ? column : "");
      auto it = std::find(q.columns.begin(), q.columns.end(), c);
      // The row is tested too, because a reopening after the selection may have left fewer rows
      // than the stored position expects.
      if (it == q.columns.end() || row >= q.rows.size())
        throw std::runtime_error("DBGrid2: Field '" + c + "' not found");
      Out(s, q.rows[row][static_cast<size_t>(it - q.columns.begin())], out);
    });
  }
  static int PrinterPrint(KordaCertificateForm* f, const char* printer, int row, int column, const char* text,
                          unsigned fonts) {
    return Guard(f, [&](CertificateForm& s) {
      report::TRDprint& p = s.Printer(printer ? printer : "");
      std::string t = text ? text : "";
      p.ImpF(row, column, t, Fonts(fonts));
      // Recorded after the print call, so text the printer refused leaves no cell. The page count
      // at this moment goes with it, and JobPrinter later decides from these records. A null
      // printer name cannot get here, because Printer has already rejected it.
      s.cells_.push_back({printer, p.PageCount(), row, column, fonts, t});
    });
  }
  static int PrinterNewPage(KordaCertificateForm* f, const char* printer) {
    return Guard(f, [&](CertificateForm& s) { s.Printer(printer ? printer : "").Novapagina(); });
  }
  static int PrinterGet(KordaCertificateForm* f, const char* printer, int prop, int* out) {
    return Guard(f, [&](CertificateForm& s) {
      report::TRDprint& p = s.Printer(printer ? printer : "");
      switch (prop) {
        case KORDA_PRINTER_LINES: *out = p.TamanhoQteLinhas; break;
        case KORDA_PRINTER_COLUMNS: *out = p.TamanhoQteColunas; break;
        case KORDA_PRINTER_LPP: *out = static_cast<int>(p.TamanhoQteLPP); break;
        case KORDA_PRINTER_PITCH: *out = static_cast<int>(p.FonteTamanhoPadrao); break;
        default: throw std::invalid_argument("propriedade de impressora desconhecida");
      }
    });
  }
  // Changes one page setting of one printer; it lasts until the next OpenJob restores the
  // defaults.
  static int PrinterSet(KordaCertificateForm* f, const char* printer, int prop, int v) {
    return Guard(f, [&](CertificateForm& s) {
      report::TRDprint& p = s.Printer(printer ? printer : "");
      switch (prop) {
        case KORDA_PRINTER_LINES:
        case KORDA_PRINTER_COLUMNS:
          if (v < 1 || v > 1000) throw std::out_of_range("tamanho de página fora do intervalo: " + std::to_string(v));
          (prop == KORDA_PRINTER_LINES ? p.TamanhoQteLinhas : p.TamanhoQteColunas) = v;
          break;
        case KORDA_PRINTER_LPP:
          // The number is cast straight to the enumeration, so a value outside its range is
          // refused first; the pitch below is handled the same way.
          if (v < 0 || v > 1) throw std::out_of_range("espaçamento de linhas desconhecido");
          p.TamanhoQteLPP = static_cast<report::TTamanhoQteLPP>(v);
          break;
        case KORDA_PRINTER_PITCH:
          if (v < 0 || v > 5) throw std::out_of_range("tamanho de fonte padrão desconhecido");
          p.FonteTamanhoPadrao = static_cast<report::TFonteTamanhoPadrao>(v);
          break;
        default: throw std::invalid_argument("propriedade de impressora desconhecida");
      }
    });
  }
  static const KordaCertificateFormOps2 kOps;
};

// The entries are matched by position, so their order must follow the declaration of
// KordaCertificateFormOps2. Functions with the same signature could be swapped without a compile
// error.
const KordaCertificateFormOps2 CertificateFormOps::kOps = {
    {KORDA_CERTIFICATE_FORM_VERSION, &CertificateFormOps::Field, &CertificateFormOps::PrintText,
     &CertificateFormOps::NewPage},
    &CertificateFormOps::LastError,
    &CertificateFormOps::Text,
    &CertificateFormOps::Checked,
    &CertificateFormOps::ItemIndex,
    &CertificateFormOps::DateTime,
    &CertificateFormOps::GetField,
    &CertificateFormOps::SetFieldValue,
    &CertificateFormOps::QueryOp,
    &CertificateFormOps::QueryEof,
    &CertificateFormOps::QueryField,
    &CertificateFormOps::QuerySetSql,
    &CertificateFormOps::GridCount,
    &CertificateFormOps::GridField,
    &CertificateFormOps::PrinterPrint,
    &CertificateFormOps::PrinterNewPage,
    &CertificateFormOps::PrinterGet,
    &CertificateFormOps::PrinterSet};

namespace {
// Hands out only the base table. It is the first member of the larger one, so a caller that knows
// the larger layout can reach the other operations from the same address.
const KordaCertificateFormOps* FormOps() { return &CertificateFormOps::kOps.base; }
}  // namespace

}  // namespace host
