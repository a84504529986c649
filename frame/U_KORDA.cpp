/*
 * Answers the screens' shared questions to the database (session, company, configuration, rights,
 * tax data) and does their common chores with files, external programs, PDF and text. A look-up
 * builds its own local TQuery on one alias, opens it and reads the first row, so no result set
 * outlives the call. Column, table and sequence names that must be spliced into SQL pass the
 * Checked helpers first, because a name cannot be bound as a parameter. State kept between calls
 * is small: the audit switch and the queue of audit rows still to be written. External programs go
 * through FindProgram and Run, which hand back an exit status or -1.
 */
#include "frame/U_KORDA.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "frame/DataModule_Library.h"
#include "frame/pdf/UnePdf.h"
#include "platform/db/SqlTokenizer.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

// Run hands this environment to the programs it starts, so a child sees the same variables as this
// process.
extern char** environ;

namespace U_KORDA {

// Off at start: while it is false GravaLogAuditoria queues nothing and writes nothing, whatever
// the configuration says.
bool LogAuditoriaLiberado = false;

namespace {

// The queries below and the audit writer name the same alias, which is what lets an audit row join
// the transaction of the work it records.
const char* kAlias = "Data_Base";

// schema.table.column at most: the names these routines splice into SQL come from the module's
// code; anything else (a blank, a quote, a comment, a second statement) is refused.
bool IsQualifiedName(std::string_view s) { return db::IsIdentifier(s, 3); }
bool IsIdent(std::string_view s) { return db::IsIdentifier(s); }

// Answers the trimmed name, so callers must splice the result and not their own argument. A
// refused name raises before any SQL is built from it.
std::string CheckedName(const std::string& name) {
  std::string t = rtl::Trim(name);
  if (!IsQualifiedName(t)) throw rtl::Exception("Nome inválido para o comando SQL: \"" + name + "\"");
  return t;
}

// The value a look-up selects: a column, or an aggregate or function of the table's columns
// ("COUNT(1)", "SUM(Peso)", "NVL(t.valor, 0) * 2"), as the module's code writes it. Only names,
// numbers, the arithmetic and concatenation operators, commas, dots and balanced parentheses pass:
// no text literal, quoted name, comment, parameter, statement word or second statement.
std::string CheckedExpression(const std::string& expression) {
  // Compared with the token's upper-case form, so "select" and "Select" are refused alike. A word
  // is refused only as a whole token: a column called ORDER_ID passes, ORDER alone does not.
  static const std::set<std::string, std::less<>> kWords = {
      "SELECT", "FROM",   "WHERE",  "UNION",    "INTERSECT", "MINUS",  "INTO",    "INSERT",  "UPDATE",
      "DELETE", "MERGE",  "DROP",   "CREATE",   "ALTER",     "GRANT",  "REVOKE",  "BEGIN",   "END",
      "DECLARE", "EXECUTE", "CALL", "COMMIT",   "ROLLBACK",  "TRUNCATE", "HAVING", "GROUP",  "ORDER",
      "CONNECT", "START", "WITH",   "FOR",      "JOIN",      "ON",     "AND",     "OR",      "NOT"};
  // Comparison signs and the semicolon are absent on purpose of the rule above: an operator not
  // listed here refuses the whole expression.
  static const std::set<std::string, std::less<>> kOps = {"(", ")", ",", ".", "*", "+", "-", "/", "||"};
  auto refuse = [&expression]() -> std::string {
    throw rtl::Exception("Nome inválido para o comando SQL: \"" + expression + "\"");
  };
  // Depth counts open parentheses. "NVL(t.valor, 0) * 2" goes 0, 1, 0 and passes; "COUNT(1" ends
  // at 1 and is refused after the loop.
  int depth = 0;
  // Set by the first token that is not a blank, so an empty or all-blank expression is refused
  // instead of leaving a hole in the SELECT.
  bool any = false;
  for (const db::Token& t : db::Tokenize(expression)) {
    switch (t.kind) {
      case db::TokKind::Space: continue;
      case db::TokKind::Ident:
        if (kWords.count(t.upper)) refuse();
        break;
      case db::TokKind::Number: break;
      case db::TokKind::Op:
        if (!kOps.count(t.text)) refuse();
        if (t.text == "(") ++depth;
        // Tested at each closing parenthesis, not just at the end: ")(" would finish at depth 0
        // but drops to -1 on its first character.
        if (t.text == ")" && --depth < 0) refuse();
        break;
      // Token kinds without a case of their own are refused, so a kind added to the tokenizer
      // stays shut out until it is allowed here.
      default: refuse();
    }
    any = true;
  }
  if (!any || depth != 0) refuse();
  return rtl::Trim(expression);
}

// "schema.table alias, schema.table alias, ...".
std::string CheckedTables(const std::string& tables) {
  // Walks the list comma by comma. In "KORDA.A x, KORDA.B" the first item gives name "KORDA.A" and
  // alias "x", the second a name with no alias.
  std::size_t start = 0;
  // The bound includes size() so that a trailing comma still yields a last, empty item, which is
  // put to the name check rather than skipped.
  while (start <= tables.size()) {
    auto comma = tables.find(',', start);
    std::string item = rtl::Trim(tables.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // The item is already trimmed, so the first blank found separates name from alias. With no
    // blank, substr up to npos takes the whole item as the name.
    auto blank = item.find_first_of(" \t\r\n");
    std::string name = item.substr(0, blank);
    std::string alias = blank == std::string::npos ? "" : rtl::Trim(item.substr(blank));
    if (!IsQualifiedName(name) || (!alias.empty() && !IsIdent(alias)))
      throw rtl::Exception("Nome inválido para o comando SQL: \"" + tables + "\"");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The text goes back exactly as it came in; the pieces cut above serve the check alone.
  return tables;
}

// Expects an open query and reads its first column. No row and an empty text both come out as "",
// so callers cannot tell the two apart.
std::string FirstString(db::TQuery& q) { return q.IsEmpty() ? "" : q.Fields(0)->AsString(); }

std::string Upper(const std::string& s) { return rtl::AnsiUpperCase(s); }

// A program on the PATH, or empty.
std::string FindProgram(const std::string& name) {
  // A name holding a slash is a path already: it is tested as it stands and PATH is not searched.
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= p.size()) {
    auto colon = p.find(':', start);
    std::string dir = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Empty PATH entries are skipped, so the current directory is not searched through them. The
    // first directory holding an executable of that name wins.
    if (!dir.empty()) {
      std::string full = dir + "/" + name;
      if (access(full.c_str(), X_OK) == 0) return full;
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return "";
}

// Cuts at the space character alone and drops empty pieces: "/s  a b" gives "/s", "a", "b". Quotes
// have no meaning here, so an argument that contains a blank cannot be passed this way.
std::vector<std::string> SplitBlanks(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Starts a program; -1 when it could not be started. With wait, answers its exit status.
int Run(const std::string& program, const std::vector<std::string>& args, bool wait, bool keepUiAlive) {
  std::string path = FindProgram(program);
  if (path.empty()) return -1;
  // By convention the first argument is the program's own path; the caller's arguments follow it.
  std::vector<std::string> all{path};
  all.insert(all.end(), args.begin(), args.end());
  // argv points into the strings of all, so that vector must neither change nor go away before
  // posix_spawn returns. The closing null pointer marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (!wait && !keepUiAlive) {
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and is answered as -1, the same as one that did
    // not start. A normal end gives its code: exit 3 answers 3.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  while (true) {
    // WNOHANG makes waitpid answer 0 at once while the child runs, which leaves the loop free to
    // serve the screens. Reaching the child's pid means it has ended and been collected.
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0) return -1;
    // The screens stay responsive while the program runs.
    if (keepUiAlive && ui::Application()->HasDriver()) ui::Application()->ProcessMessages();
    // The short pause keeps the polling from taking a whole processor; it also bounds how often
    // the screens' messages are processed.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Hands a file to the desktop: opens it, or prints it.
bool ShellFile(const std::string& file, bool print) {
  // A missing file answers false without a message, whereas a missing tool below tells the user
  // which program to install.
  if (!std::filesystem::exists(file)) return false;
  std::string tool = print ? "lp" : "xdg-open";
  if (FindProgram(tool).empty()) {
    ui::MessageDlg("Não foi possível " + std::string(print ? "imprimir" : "abrir") + " o arquivo " + file +
                       ": o programa \"" + tool + "\" não está instalado.",
                   ui::TMsgDlgType::mtWarning, ui::mbOK);
    return false;
  }
  // True means that the tool ran to a normal end. Its exit code is not examined, so a tool that
  // reports an error of its own still counts as true.
  return Run(tool, {file}, false, false) >= 0;
}

// Audit rows not yet written (a failed insert): the next audit call writes them first, in order.
struct LinhaAuditoria {
  std::string form, acao, observacao;
};
// A function-local static, created on first use and kept for the life of the process.
// GravaAuditoriaPendente replaces its contents as a whole after each pass.
std::vector<LinhaAuditoria>& AuditoriaPendente() {
  static std::vector<LinhaAuditoria> pendentes;
  return pendentes;
}

// Writes the pending audit rows on the module's own connection, inside the caller's transaction
// when it has one (the row goes with the work it records, and nothing waits on a lock this session
// already holds), on their own otherwise. Each row stands under a savepoint, so a failed insert
// takes nothing of the caller's work with it; a row that could not be written stays pending.
void GravaAuditoriaPendente() {
  // Raised before the queue is touched, so with no connection registered the rows stay where they
  // are for a later call.
  db::TDatabase* base = db::TDatabase::FindDatabase(kAlias);
  if (!base) throw rtl::Exception("Conexão \"Data_Base\" inexistente");
  // Failed rows are gathered apart because the queue must not change while it is being walked.
  // With rows A, B, C and a failure on B, the queue ends as just B.
  std::vector<LinhaAuditoria> falhas;
  for (LinhaAuditoria& l : AuditoriaPendente()) {
    try {
      db::DriverConnection& c = base->Connection();
      c.Savepoint("LOG_AUDITORIA");
      try {
        db::ExecParams p{{"form", db::BindValue{rtl::Variant(l.form), data::ftString}, db::ParamDir::In},
                         {"action", db::BindValue{rtl::Variant(l.acao), data::ftString}, db::ParamDir::In},
                         {"log", db::BindValue{rtl::Variant(l.observacao), data::ftString}, db::ParamDir::In}};
        base->Execute(
            "insert into KORDA.LOG_KORDA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\r\n"
            "    values (USER, sysdate, :form, :action, :log ) ",
            p);
      } catch (...) {
        // Rolling back undoes the failed insert but leaves the savepoint standing, so it is
        // released as well. The rethrow hands the failure to the outer handler, which keeps the
        // row.
        c.RollbackToSavepoint("LOG_AUDITORIA");
        c.ReleaseSavepoint("LOG_AUDITORIA");
        throw;
      }
      c.ReleaseSavepoint("LOG_AUDITORIA");
    } catch (const std::exception&) {
      // As the database block did, a failed log write never stops the user's work; the row waits.
      falhas.push_back(std::move(l));
    }
  }
  AuditoriaPendente() = std::move(falhas);
}

}  // namespace

// ---- Session and company ----

rtl::TDateTime DataHoraServidor() {
  // Reads the database's clock, so stations whose own clocks differ still get the same time base.
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT SYSDATE \"Data\" FROM DUAL");
  q.Open();
  return q.FieldByName("Data")->AsDateTime();
}

// This is the database session's user, not the operating system's. GravaLogAuditoria and
// VerificaPermissao compare it with the schema owner's name.
std::string UsuarioAtual() {
  db::TQuery q(kAlias);
  q.SQL.Add("select user \"USER\" from dual");
  q.Open();
  return q.FieldByName("USER")->AsString();
}

rtl::Variant EmpresaAtual() {
  db::TQuery q(kAlias);
  q.SQL.Add("select KORDA.PKG_KORDA.Get_Empresa EMPRESA from dual");
  q.Open();
  return q.FieldByName("EMPRESA")->AsVariant();
}

std::string NomeEmpresa(double empresa) {
  // Zero or a negative code stands for all companies and is answered without a query. An unknown
  // positive code gives "".
  if (empresa <= 0) return "<Todas>";
  db::TQuery q(kAlias);
  q.SQL.Add("select RAZAO_SOCIAL NOME from KORDA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa");
  q.ParamByName("empresa").SetAsFloat(empresa);
  q.Open();
  return Upper(FirstString(q));
}

// The logo is optional: no row, a null column, content that is not a bitmap and any exception all
// answer "", so a caller needs one test only.
std::string LogotipoEmpresa() {
  try {
    db::TQuery q(kAlias);
    q.SQL.Add("SELECT LOGOTIPO FROM KORDA_FIS.EMPRESA");
    q.SQL.Add(" WHERE CODIGO_EMPRESA = KORDA.PKG_KORDA.GET_EMPRESA");
    q.Open();
    if (q.IsEmpty() || q.Fields(0)->IsNull()) return "";
    std::string bytes = q.Fields(0)->AsString();
    // A Windows bitmap starts with "BM" and carries its file size in the header.
    if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return "";
    return bytes;
  } catch (...) {
    return "";
  }
}

std::string RamoAtividadeEmpresa(double empresa) {
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT RAMO_ATIVIDADE FROM KORDA_FIS.EMPRESA ");
  q.SQL.Add(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ");
  q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
  q.Open();
  return FirstString(q);
}

std::string NomeBancoDados() {
  db::TQuery q(kAlias);
  // The aggregate makes the query return one row however many rows the table holds.
  q.SQL.Add("select UPPER(min(name)) NAME from KORDA.parameters");
  q.Open();
  return FirstString(q);
}

// ---- Configuration and generic look-up ----

rtl::Variant ValorConfiguracao(const std::string& coluna) {
  db::TQuery q(kAlias);
  // The column name is part of the statement's text, hence the check. An empty table answers a
  // null Variant, the same as a null column.
  q.SQL.Add("SELECT " + CheckedName(coluna) + " FROM KORDA.CONFIG_KORDA");
  q.Open();
  return q.IsEmpty() ? rtl::Variant::Null() : q.Fields(0)->AsVariant();
}

rtl::Variant BuscaValorCampo(const std::string& tabela, const std::string& campo, const std::string& campoChave,
                             const std::string& condicao, const rtl::Variant& valorChave) {
  // The checks run while the text is being built, so a refused name raises before the query is
  // opened.
  db::TQuery q(kAlias);
  q.SQL.Add("SELECT " + CheckedExpression(campo) + " FROM " + CheckedTables(tabela) + " WHERE " + CheckedName(campoChave) +
            " = :1");
  // The parentheses keep the extra condition together: without them "A = 1 OR B = 2" would let
  // rows through on B alone, whatever their key.
  if (!condicao.empty()) q.SQL.Add("AND (" + condicao + ")");
  // A number goes as a number: its text would carry the process's decimal comma ("5,101"), which a
  // numeric key column does not read back as the same number. Every other key goes as its text.
  if (valorChave.IsNumeric()) q.ParamByName("1").SetAsFloat(valorChave.AsFloat());
  else q.ParamByName("1").SetAsString(rtl::VarToStr(valorChave));
  q.Open();
  return q.IsEmpty() ? rtl::Variant::Null() : q.Fields(0)->AsVariant();
}

// ---- Sequences ----

double ProximoSequencial(const std::string& sequence) {
  std::string nome = rtl::Trim(sequence);
  try {
    db::TQuery q(kAlias);
    // NEXTVAL uses up a number on each call, and a rollback does not give it back, so gaps are
    // normal. Call once per record and keep the result.
    q.SQL.Add("SELECT " + CheckedName(nome) + ".NEXTVAL SEQUENCIAL FROM DUAL");
    q.Open();
    return q.FieldByName("SEQUENCIAL")->AsFloat();
  } catch (const std::exception&) {
    // A refused name and a failed query reach the caller as this same message.
    throw rtl::Exception("Sequence " + nome + " não existe!");
  }
}

// ---- Temporary IN-lists ----

void LimpaClausulaIn(int chave) {
  // Removes the whole list stored under the key. InsereClausulaIn only adds, so clear a key before
  // filling it or its earlier values stay in the list.
  db::TQuery q(kAlias);
  q.SQL.Add("DELETE KORDA.CLAUSULA_IN WHERE CHAVE = :Chave");
  q.ParamByName("Chave").SetAsInteger(chave);
  q.ExecSQL();
}

void InsereClausulaIn(int chave, const rtl::Variant& valor) {
  using rtl::VarType;
  std::string coluna;
  // The Variant's type picks the one column that receives the value: an Integer 15 goes to NUMERO,
  // a text to CARACTER, a date to DATA. A type not listed raises before any query is made.
  switch (valor.Type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::Byte: coluna = "NUMERO ) "; break;
    case VarType::Date: coluna = "DATA )"; break;
    case VarType::String: coluna = "CARACTER ) "; break;
    default: throw rtl::Exception("Tipo de dado inválido!");
  }
  db::TQuery q(kAlias);
  q.SQL.Add("INSERT INTO KORDA.CLAUSULA_IN ( CHAVE , ");
  q.SQL.Add(coluna);
  q.SQL.Add("VALUES ( :CHAVE , :DADOS )");
  q.ParamByName("CHAVE").SetAsInteger(chave);
  // Always text in the process's format (decimal comma, dd/mm/yyyy): the session's language
  // settings turn it into the column's type.
  q.ParamByName("DADOS").SetAsString(valor.AsString());
  q.ExecSQL();
}

// ---- Audit log ----

void GravaLogAuditoria(const std::string& observacao, const std::string& acao, const std::string& form) {
  // The tests come before the row is queued, so a call stopped by one of them neither records its
  // row nor retries the rows still pending.
  rtl::Variant ativa = ValorConfiguracao("ativa_log_auditoria");
  if (ativa.IsNullOrEmpty()) return;
  double v = 0;
  if (ativa.IsNumeric()) v = ativa.AsFloat();
  else if (!rtl::TryStrToFloat(rtl::VarToStr(ativa), v)) return;
  if (v != 0) return;
  // The owner of the KORDA schema is not logged.
  if (UsuarioAtual() == "KORDA") return;
  if (!LogAuditoriaLiberado) return;
  // The new row joins the end of the queue and the whole queue is then written, which puts earlier
  // failures ahead of it.
  AuditoriaPendente().push_back({form, acao, observacao});
  GravaAuditoriaPendente();
}

// ---- Messages and rights ----

std::string TraduzMensagemErro(const std::string& mensagem) {
  db::TQuery q(kAlias);
  q.SQL.Add("select korda.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual");
  q.ParamByName("mensagem").SetAsString(mensagem);
  q.Open();
  std::string r = FirstString(q);
  // A translation that is empty or blank gives the original message back, so the user is never
  // shown an empty text because none was found.
  return rtl::Trim(r).empty() ? mensagem : r;
}

bool VerificaPermissao(const std::string& acao, const std::string& form) {
  if (UsuarioAtual() == "KORDA") return true;
  db::TQuery q(kAlias);
  // With several rows for the same user, form and action the lowest value decides: 1 and 0 give 0,
  // a refusal. With no row, min is null and nvl makes it 1, so what is not registered is allowed.
  q.SQL.Add("select nvl(min(permite), 1) permite");
  q.SQL.Add("  from korda.permissao_usuario");
  q.SQL.Add(" where username = user");
  q.SQL.Add("   and upper(form) = upper(:form)");
  q.SQL.Add("   and upper(acao) = upper(:acao)");
  q.ParamByName("form").SetAsString(form);
  q.ParamByName("acao").SetAsString(acao);
  q.Open();
  return q.IsEmpty() || q.Fields(0)->AsFloat() != 0;
}

void VerificaPermissaoCTe() {
  db::TQuery q(kAlias);
  q.SQL.Add("Select nvl(cte_permitir_faturar,1) cte_permitir_faturar");
  q.SQL.Add("  from korda_rh.funcionario");
  q.SQL.Add(" where username = TRIM(User) ");
  q.Open();
  // A missing employee row counts as 0 and refuses, while a row whose column is null counts as 1
  // and permits.
  double v = q.IsEmpty() ? 0 : q.Fields(0)->AsFloat();
  if (v == 0) {
    ui::MessageDlg(
        "O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" sub-aba "
        "\"CTe\". Por Favor Verifique!",
        ui::TMsgDlgType::mtWarning, ui::mbOK);
    // The routine returns no value, so ending the caller's action here is how the refusal takes
    // effect. Call it before the work it protects.
    rtl::Abort();
  }
}

// ---- Dataset routines ----

bool DataSetModificado(db::TQuery* query) {
  if (!query || !query->Active()) return false;
  auto state = query->State();
  // The record being inserted is the current record, also in a list that has no rows yet.
  if (state != data::dsInsert && query->IsEmpty()) return false;
  for (int i = 0; i < query->FieldCount(); ++i) {
    data::TField* f = query->Fields(i);
    // A new record has no earlier values to compare, so one field with content is enough. A
    // default value filled in beforehand counts too.
    if (state == data::dsInsert) {
      if (!f->IsNull()) return true;
    } else if (state == data::dsEdit) {
      // A blob counts when it was written to; a plain field when its text changed.
      if (rtl::VarToStr(f->NewValue()) != rtl::VarToStr(f->OldValue())) return true;
    }
  }
  return false;
}

std::string AlternaMarcadores(std::string s, const std::vector<std::string>& marcadores, bool ativar) {
  for (const std::string& m : marcadores) {
    std::string abre = ativar ? "/*" + m + "(R)" : "/*" + m + "(I)*/";
    std::string fecha = ativar ? m + "(R)*/" : "/*" + m + "(F)*/";
    std::string novoAbre = ativar ? "/*" + m + "(I)*/" : "/*" + m + "(R)";
    std::string novoFecha = ativar ? "/*" + m + "(F)*/" : m + "(R)*/";
    // Each pass rewrites one block and searches again from the start. It ends because a rewritten
    // block carries the other pair of markers and no longer matches; an opening marker with no
    // closing one is left as it is.
    while (true) {
      auto p = s.find(abre);
      if (p == std::string::npos) break;
      // The closing marker that ends this block (a closing one before the opening is no block).
      auto q = s.find(fecha, p + abre.size());
      if (q == std::string::npos) break;
      std::size_t fim = q + fecha.size();
      std::string trecho = s.substr(p, fim - p);
      trecho = rtl::StringReplace(trecho, abre, novoAbre, rtl::rfReplaceAll);
      trecho = rtl::StringReplace(trecho, fecha, novoFecha, rtl::rfReplaceAll);
      // Inside an inactive block every colon is doubled, so it creates no parameter.
      trecho = ativar ? rtl::StringReplace(trecho, "::", ":", rtl::rfReplaceAll)
                      : rtl::StringReplace(trecho, ":", "::", rtl::rfReplaceAll);
      s = s.substr(0, p) + trecho + s.substr(fim);
    }
  }
  return s;
}

void AlternaMarcadoresSQL(db::TQuery& query, const std::vector<std::string>& marcadores, bool ativar) {
  std::string s;
  // The lines are joined first because a block may open on one line and close on another.
  for (std::size_t i = 0; i < query.SQL.Count(); ++i) s += (i ? "\r\n" : "") + query.SQL[i];
  std::string novo = AlternaMarcadores(s, marcadores, ativar);
  query.SQL.SetText(novo);
}

// ---- Tax, product and customer look-ups ----

std::string RegiaoCliente(double cliente) {
  db::TQuery q(kAlias);
  q.SQL.Add("select uf from Korda_Fin.Cliente where codigo_cliente = :codigo_cliente");
  q.ParamByName("codigo_cliente").SetAsFloat(cliente);
  q.Open();
  std::string uf = FirstString(q);
  // Without a state there is no region to look up, so the second query is not made. An unknown
  // customer ends here as well.
  if (rtl::Trim(uf).empty()) return "";
  db::TQuery r(kAlias);
  r.SQL.Add("select codigo_regiao_uf from korda_mat.estado where uf = :uf");
  r.ParamByName("uf").SetAsString(uf);
  r.Open();
  return FirstString(r);
}

bool CSTMonofasica(const std::string& cst) {
  db::TQuery q(kAlias);
  q.SQL.Add("select st.codigo_situacao_tributaria");
  q.SQL.Add("  from korda_fis.situacao_tributaria st");
  q.SQL.Add(" where st.codigo_situacao_tributaria = :codigo_situacao_tributaria");
  q.SQL.Add("   and nvl(st.tributacao_monofasica,0) = 1");
  q.ParamByName("codigo_situacao_tributaria").SetAsString(cst);
  q.Open();
  // Both tests must hold: the table marks the code as single-phase, and its last two digits are
  // among those below. "102" gives 2 and passes; "110" gives 10 and fails even when marked.
  if (q.IsEmpty() || rtl::Utf8Length(cst) < 3) return false;
  int fim = rtl::StrToIntDef(rtl::RightStr(cst, 2), 0);
  return fim == 2 || fim == 15 || fim == 53 || fim == 61;
}

int TributacaoMonofasicaProduto(const std::string& tipo, double sequencialProduto) {
  db::TQuery q(kAlias);
  q.SQL.Add("select korda_ven.pkg_produto_origem_combustivel.produto_tributacao_monofasica(:sequencial_produto");
  q.SQL.Add(",:tipo)tributacao_monofasica ");
  q.SQL.Add(" from korda.dual ");
  q.ParamByName("sequencial_produto").SetAsFloat(sequencialProduto);
  q.ParamByName("tipo").SetAsString(tipo);
  q.Open();
  // Both a missing row and a null result of the function read as 0.
  return q.IsEmpty() || q.Fields(0)->IsNull() ? 0 : q.Fields(0)->AsInteger();
}

std::string UnidadeTributavelProduto(double sequencialProduto) {
  db::TQuery q(kAlias);
  q.SQL.Add("select cf.unidade_tributavel");
  q.SQL.Add("  from korda_ven.produto p");
  // An inner join: a product without a fiscal classification yields no row and so answers "".
  q.SQL.Add("  join korda_fis.classificacao_fiscal cf on cf.id_classificacao_fiscal = p.id_classificacao_fiscal");
  q.SQL.Add(" where p.sequencial_produto = :sequencial_produto");
  q.ParamByName("sequencial_produto").SetAsFloat(sequencialProduto);
  q.Open();
  return FirstString(q);
}

void DadosCombustivel(double codigoMaterial, rtl::TDateTime dataEntrada, double& adremIcms, double& indiceMistura) {
  // Cleared first, so that when no row fits the caller reads zeros and not what its variables held
  // before.
  adremIcms = 0;
  indiceMistura = 0;
  db::TQuery q(kAlias);
  q.SQL.Add("select c.adrem_icms, p.indice_mistura");
  q.SQL.Add("  from korda_ven.produto p");
  q.SQL.Add("  join korda_mat.material m on m.codigo_material = p.codigo_material");
  q.SQL.Add("                           and m.codigo_unidade_medida = p.codigo_unidade_medida");
  q.SQL.Add("  join korda_fis.combustiveis_trib_monofasic c on c.codigo_produto_anp = p.codigo_produto_anp");
  q.SQL.Add(" where m.codigo_material      = :codigo_material");
  // trunc drops the time of day, which makes both ends of the validity period inclusive. A null
  // end date leaves the period open.
  q.SQL.Add("   and trunc(:data_entrada) >= trunc(c.inicio_vigencia)");
  q.SQL.Add("   and (c.fim_vigencia is null or trunc(:data_entrada) <= trunc(c.fim_vigencia))");
  q.ParamByName("codigo_material").SetAsFloat(codigoMaterial);
  q.ParamByName("data_entrada").SetAsDate(dataEntrada);
  q.Open();
  if (q.IsEmpty()) return;
  adremIcms = q.Fields(0)->AsFloat();
  indiceMistura = q.Fields(1)->AsFloat();
}

bool RecursoIntegracaoExiste(const std::string& nomeApi, const std::string& nomeRecurso) {
  db::TQuery q(kAlias);
  q.SQL.Add("select 1");
  q.SQL.Add("  from korda_mat.integracao_api ia");
  q.SQL.Add("  join korda_mat.integracao_recurso ir on ir.id_integracao_api = ia.id_integracao_api");
  q.SQL.Add("where upper(ir.nome_recurso) = upper(:NomeRecurso)");
  // The API's name is matched by containment and the resource's as a whole, both ignoring case:
  // "nfe" finds "API NFe". A percent sign in nomeApi acts as a wildcard.
  q.SQL.Add("and upper(ia.nome)         like ('%'||upper(:nomeApi)||'%')");
  q.SQL.Add("and ia.url                 is not null");
  q.ParamByName("NomeRecurso").SetAsString(nomeRecurso);
  q.ParamByName("nomeApi").SetAsString(nomeApi);
  q.Open();
  return !q.IsEmpty();
}

// ---- Shell, file, PDF and grid export ----

bool AbreArquivo(const std::string& arquivo) { return ShellFile(arquivo, false); }

bool ImprimeArquivo(const std::string& arquivo) { return ShellFile(arquivo, true); }

bool ExecutaComoAdministrador(const std::string& programa, const std::string& parametros) {
  // There is no elevation prompt here: the program runs with the user's own rights.
  return Run(programa, SplitBlanks(parametros), true, true) >= 0;
}

void RegistraDLL(const std::string&, const std::string& biblioteca, bool registrar, bool notificar) {
  try {
    // RTLD_NOW resolves the symbols at once, so a library with an unmet dependency fails here. One
    // that cannot be loaded ends the routine quietly, with no message.
    void* h = dlopen(biblioteca.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return;
    bool precisa = dlsym(h, "DllRegisterServer") != nullptr;
    dlclose(h);
    if (precisa) {
      int rc = Run("regsvr32", {(registrar ? "/s " : "/u ") + biblioteca}, true, true);
      // Never report a registration that did not happen.
      if (rc < 0) throw rtl::Exception("A ferramenta de registro \"regsvr32\" não está disponível.");
      if (rc != 0) throw rtl::Exception("A ferramenta de registro terminou com o código " + rtl::IntToStr(rc) + ".");
    }
    if (notificar)
      ui::MessageDlg(rtl::Format("DLL %s registrada com sucesso!", {biblioteca}), ui::TMsgDlgType::mtInformation,
                     ui::mbOK);
  } catch (const std::exception& e) {
    // Failures are shown here and not raised, even when notificar is false: that flag governs the
    // success message alone.
    ui::MessageDlg(rtl::Format("Atenção não foi possível registrar a DLL %s", {biblioteca}) + "\r\n" + e.what(),
                   ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

std::string DiretorioSistema() { return os::SpecialFolder(os::TSpecialFolder::System); }

std::string PastaEspecial(int csidl) {
  switch (csidl) {
    case 0x0000: return os::SpecialFolder(os::TSpecialFolder::Desktop);
    case 0x0005: return os::SpecialFolder(os::TSpecialFolder::Documents);  // personal documents
    case 0x001A: return os::SpecialFolder(os::TSpecialFolder::Config);     // application data
    case 0x001C: return os::SpecialFolder(os::TSpecialFolder::Data);       // local application data
    case 0x0023: return os::SpecialFolder(os::TSpecialFolder::CommonAppData);
    case 0x0025: return DiretorioSistema();
    default: return "";
  }
}

// 35 is 0x0023 in the table above (2 * 16 + 3), the common application data folder.
std::string PastaDadosComuns() { return PastaEspecial(35); }

// Loading is the test itself, so the library's start-up code runs; the handle is closed again at
// once.
bool BibliotecaCarregavel(const std::string& biblioteca) {
  void* h = dlopen(biblioteca.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  dlclose(h);
  return true;
}

std::string CaminhoRegsvr32() {
  std::string dir = DiretorioSistema();
  // A folder that cannot be entered answers "". On success the process stays in it, so relative
  // paths used afterwards resolve from there.
  if (chdir(dir.c_str()) != 0) return "";
  return std::filesystem::exists(dir + "/regsvr32.exe") ? dir + "/regsvr32.exe" : "";
}

void InstalaBibliotecaPDF(bool notificar) {
  std::string pasta = PastaDadosComuns() + "/Quenmar";
  std::error_code ec;
  std::filesystem::create_directories(pasta, ec);
  // The link names the running executable, so the libraries are sought beside the program and not
  // in the current directory.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  for (auto [de, para] : {std::pair<const char*, const char*>{"PDFSplitMerge.DLL", "PDFSplitMerge.DLL"},
                          std::pair<const char*, const char*>{"pdfkit.dll", "pdfkit.DLL"}}) {
    // A failed copy is not reported at this point. skip_existing keeps a library already in place,
    // even when the one beside the program differs.
    std::error_code copyErr;
    std::filesystem::copy_file(exe / de, std::filesystem::path(pasta) / para,
                               std::filesystem::copy_options::skip_existing, copyErr);
  }
  RegistraDLL(CaminhoRegsvr32(), pasta + "/PDFSplitMerge.DLL", true, notificar);
}

std::string NomeArquivoValido(const std::string& texto) {
  std::string r = texto;
  // One character is exchanged for one hyphen, so the length stays: "a/b:c" becomes "a-b-c".
  // Working byte by byte does not harm accented letters, whose UTF-8 bytes lie outside ASCII.
  for (char& c : r)
    if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) c = '-';
  return r;
}

std::string UneArquivosPDF(const std::vector<std::string>& arquivos, const std::string& nomeSaida) {
  std::string saida = (std::filesystem::temp_directory_path() / nomeSaida).string();
  try {
    rtl::SaveFileBytes(saida, UnePdf::UnePaginas(arquivos));
  } catch (const std::exception& e) {
    // Adds the output path to the cause, whether the merge or the writing of the file failed.
    throw rtl::Exception("Não foi possível unir os arquivos PDF em " + saida + ": " + e.what());
  }
  return saida;
}

std::string EscolheArquivoExportacao() {
  ui::TSaveDialog dlg(nullptr);
  dlg.Title = "Exportar dados do grid";
  dlg.Filter = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";
  dlg.DefaultExt = "Null";
  // Cancelling and declining to overwrite both answer "", which ExportaGridExcel takes as nothing
  // to do.
  if (!dlg.Execute()) return "";
  if (std::filesystem::exists(dlg.FileName) &&
      ui::MessageDlg("Arquivo já existe. Deseja substituí-lo?", ui::TMsgDlgType::mtConfirmation,
                     ui::mbYes | ui::mbNo) != ui::mrYes)
    return "";
  return dlg.FileName;
}

void ExportaGridExcel(ui::TDBGrid& grid) {
  std::string arquivo = EscolheArquivoExportacao();
  if (arquivo.empty()) return;
  // Upper-cased, so "dados.xlsx" and "dados.XLSX" choose the same export. A name with no extension
  // matches neither and raises.
  std::string ext = rtl::UpperCase(std::filesystem::path(arquivo).extension().string());
  if (ext == ".XLS") grid.ExportToXLS(arquivo);
  else if (ext == ".XLSX") grid.ExportToXLSX(arquivo);
  else throw rtl::Exception("Extensão de arquivo não suportada!");
  ui::MessageDlg("Exportação do grid concluída.", ui::TMsgDlgType::mtInformation, ui::mbOK);
}

// ---- Text and variant routines ----

std::string NomeMes(unsigned char mes) {
  static const char* kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                 "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  // Month 1 is index 0 of the table; 0 and anything above 12 answer "" instead of reading outside
  // it.
  return mes >= 1 && mes <= 12 ? kMeses[mes - 1] : "";
}

std::string SubstituiTexto(const std::string& texto, const std::string& de, const std::string& para) {
  // An empty search text is found at every position without moving forward, so the loop below
  // would not end.
  if (de.empty()) return texto;
  std::string r;
  std::size_t i = 0;
  while (true) {
    auto p = texto.find(de, i);
    if (p == std::string::npos) break;
    r += texto.substr(i, p - i) + para;
    // The search resumes after the piece replaced, and inserted text is not searched again:
    // replacing "a" by "aa" ends normally, and "aaa" with "aa" to "b" gives "ba".
    i = p + de.size();
  }
  return r + texto.substr(i);
}

std::string JuntaLinhas(const std::string& texto) {
  rtl::TStringList linhas;
  linhas.SetText(texto);
  std::string r;
  // An empty line still adds its blank: lines "a", "" and "b" come out as "a  b", with two blanks
  // between them.
  for (std::size_t i = 0; i < linhas.Count(); ++i) r += rtl::Trim(linhas[i]) + " ";
  return rtl::Trim(r);
}

// Both values are evaluated by the caller before the call, unlike the language's own conditional,
// so neither may depend on the condition for being valid.
rtl::Variant Se(const rtl::Variant& condicao, const rtl::Variant& seVerdadeiro, const rtl::Variant& seFalso) {
  // Null is no Boolean: the condition raises as a Variant conversion would.
  if (condicao.IsNull())
    throw rtl::EVariantTypeCastError("Não foi possível converter variante do tipo (Null) para o tipo (Boolean)");
  return condicao.AsBoolean() ? seVerdadeiro : seFalso;
}

// Cuts at any one character of separadores and keeps empty pieces: "a;;b" with ";" gives "a", ""
// and "b". Line breaks are removed first, so they join text and cannot serve as separators.
std::vector<std::string> SeparaLinhas(const std::string& texto, const std::string& separadores) {
  std::string t;
  for (char c : texto)
    if (c != '\r' && c != '\n') t += c;
  std::vector<std::string> r;
  std::string atual;
  for (char c : t) {
    if (separadores.find(c) != std::string::npos) {
      r.push_back(atual);
      atual.clear();
    } else {
      atual += c;
    }
  }
  // The last piece has no separator after it and is added here; an empty text therefore gives a
  // list with one empty string.
  r.push_back(atual);
  return r;
}

}  // namespace U_KORDA
