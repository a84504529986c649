#include "platform/db/OracleToSqlite.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "platform/db/DbError.h"
#include "platform/db/SqlTokenizer.h"

namespace db {
namespace {

struct W {
  Token t;
  std::string out;
  std::string prefix, suffix;
  bool removed = false;
};

const std::set<std::string>& Keywords() {
  static const std::set<std::string> k = {
      "SELECT",  "FROM",   "WHERE",  "AND",       "OR",        "NOT",   "NULL",     "IS",      "IN",        "EXISTS",
      "BETWEEN", "LIKE",   "JOIN",   "INNER",     "LEFT",      "RIGHT", "FULL",     "OUTER",   "CROSS",     "ON",
      "USING",   "GROUP",  "ORDER",  "BY",        "HAVING",    "UNION", "ALL",      "MINUS",   "INTERSECT", "EXCEPT",
      "AS",      "CASE",   "WHEN",   "THEN",      "ELSE",      "END",   "DISTINCT", "INTO",    "VALUES",    "SET",
      "UPDATE",  "DELETE", "INSERT", "FOR",       "CONNECT",   "START", "WITH",     "NATURAL", "LIMIT",     "OFFSET",
      "ASC",     "DESC",   "NULLS",  "RETURNING", "PARTITION", "OVER",  "ROWNUM",   "SYSDATE", "USER",      "TRUE",
      "FALSE",   "LEVEL",  "PRIOR",  "ESCAPE",    "WINDOW"};
  return k;
}
bool IsKeyword(const Token& t) { return t.kind == TokKind::Ident && Keywords().count(t.upper); }

class Translator {
 public:
  Translator(const std::string& sql, const Catalog& cat) : cat_(cat) {
    for (auto& t : Tokenize(sql)) w_.push_back(W{t, t.text, {}, {}, false});
    for (size_t i = 0; i < w_.size(); ++i)
      if (w_[i].t.Significant()) sig_.push_back(i);
  }

  SqliteTranslation Run() {
    SqliteTranslation r;
    if (sig_.empty()) return r;
    const Token& first = T(0);
    r.isQuery = first.Is("SELECT") || first.Is("WITH") || (first.IsOp("(") && sig_.size() > 1 && T(1).Is("SELECT"));
    r.ddl = first.Is("CREATE") || first.Is("DROP") || first.Is("ALTER");
    ComputeDepths();
    RefuseWhatOracleRefuses();
    RefuseCallsOracleDoesNotKnow(r.ddl);
    if (first.Is("CREATE") && N() > 1 &&
        (T(1).Is("TRIGGER") || (N() > 3 && T(1).Is("OR") && T(2).Is("REPLACE") && T(3).Is("TRIGGER"))))
      Trigger();
    SelectLists(r);
    NullsOrder();
    Rownum();
    Rewrite(r);
    OuterJoins();
    r.dateCandidates = candidates_;
    r.tables = tables_;
    for (auto& x : w_) {
      if (x.removed) continue;
      r.sql += x.prefix;
      r.sql += x.out;
      r.sql += x.suffix;
    }
    return r;
  }

 private:
  const Token& T(size_t k) const { return w_[sig_[k]].t; }
  W& S(size_t k) { return w_[sig_[k]]; }
  size_t N() const { return sig_.size(); }
  bool Prev(size_t k, std::string_view word) const { return k > 0 && T(k - 1).Is(word); }

  // The engine behind the bridge has statements of its own (VACUUM INTO a path, ATTACH DATABASE,
  // PRAGMA writable_schema, ...) that would reach files and settings no Oracle statement reaches:
  // a statement is one Oracle knows, and anything else gets Oracle's answer, whoever sends it.
  void RefuseWhatOracleRefuses() const {
    static const std::set<std::string, std::less<>> kStatements = {
        "SELECT",   "WITH",      "INSERT", "UPDATE",  "DELETE", "MERGE",  "CREATE", "ALTER",
        "DROP",     "TRUNCATE",  "RENAME", "COMMENT", "GRANT",  "REVOKE", "LOCK",   "COMMIT",
        "ROLLBACK", "SAVEPOINT", "SET",    "EXPLAIN", "CALL",   "ANALYZE"};
    const Token& first = T(0);
    const bool known = first.IsOp("(") || (first.kind == TokKind::Ident && kStatements.count(first.upper));
    if (!known) RaiseOra(900, "invalid SQL statement");
    if (first.Is("INSERT") && N() > 1 && T(1).Is("OR")) RaiseOra(925, "missing INTO keyword");
    if (first.Is("CREATE") && N() > 1 && (T(1).Is("VIRTUAL") || T(1).Is("TEMP")))
      RaiseOra(901, "invalid CREATE command");
    if (first.Is("CREATE") && N() > 1 && T(1).Is("TEMPORARY")) RaiseOra(14459, "missing GLOBAL keyword");
    if (first.Is("ANALYZE") && !(N() > 1 && (T(1).Is("TABLE") || T(1).Is("INDEX") || T(1).Is("CLUSTER"))))
      RaiseOra(1490, "invalid ANALYZE command");
    // One statement per call: text after a ';' (a second statement) is refused as Oracle does;
    // a trigger's or a routine's body is the one place where ';' ends its inner statements.
    size_t kind = 1;
    if (first.Is("CREATE") && N() > 2 && T(1).Is("OR") && T(2).Is("REPLACE")) kind = 3;
    const bool body = first.Is("CREATE") && N() > kind &&
                      (T(kind).Is("TRIGGER") || T(kind).Is("PROCEDURE") || T(kind).Is("FUNCTION") ||
                       T(kind).Is("PACKAGE") || T(kind).Is("TYPE"));
    for (size_t k = 0; !body && k + 1 < N(); ++k)
      if (T(k).IsOp(";")) RaiseOra(911, "invalid character");
  }

  static std::string Name(const Token& t) {
    return t.kind == TokKind::QuotedIdent ? t.text.substr(1, t.text.size() - 2) : t.upper;
  }
  static bool IsName(const Token& t) { return t.kind == TokKind::Ident || t.kind == TokKind::QuotedIdent; }

  // The helpers the translation writes for Oracle's constructs are its own: a caller's text that
  // calls one by its name gets the answer Oracle gives for a function it does not have. A column's
  // default value, and the check a column added later keeps, are computed by the engine without
  // asking what they call, so there the check is this one: they call Oracle's built-ins only, as
  // Oracle's do.
  void RefuseCallsOracleDoesNotKnow(bool ddl) const {
    for (size_t k = 0; k + 1 < N(); ++k) {
      if (!IsName(T(k)) || !T(k + 1).IsOp("(") || (k > 0 && T(k - 1).IsOp("."))) continue;
      if (IsBridgeFunction(Name(T(k)))) RaiseOra(904, "\"" + UpperName(Name(T(k))) + "\": invalid identifier");
    }
    for (size_t k = 0; ddl && k + 1 < N(); ++k) {
      if (!(T(k).Is("DEFAULT") || T(k).Is("CHECK")) || !T(k + 1).IsOp("(")) continue;
      for (size_t j = k + 2; j + 1 < Close(k + 1); ++j)
        if (IsName(T(j)) && T(j + 1).IsOp("(") && !T(j - 1).IsOp(".") && !IsOracleFunction(Name(T(j))))
          RaiseOra(904, "\"" + UpperName(Name(T(j))) + "\": invalid identifier");
    }
  }

  [[noreturn]] static void NaoSuportado(const std::string& oQue) {
    RaiseOra(6550, "Gatilho não suportado pelo banco de demonstração: " + oQue);
  }

  // CREATE TRIGGER in Oracle's form becomes the engine's trigger of the same meaning: a row trigger
  // (BEFORE, AFTER or INSTEAD OF one event, FOR EACH ROW, WHEN (...) on NEW and OLD) whose block
  // holds DML on :NEW and :OLD, RAISE_APPLICATION_ERROR and NULL. The engine's own trigger syntax
  // (no FOR EACH ROW, NEW.x in the block, SELECT RAISE(...)) is not Oracle's, and gets the error
  // Oracle's compiler gives it; what Oracle has and the engine cannot run is refused by name.
  void Trigger() {
    if (T(1).Is("OR")) NaoSuportado("CREATE OR REPLACE TRIGGER");
    size_t k = 2;
    auto nome = [&](int erro, const char* texto) {  // [schema.]name
      if (k >= N() || !IsName(T(k))) RaiseOra(erro, texto);
      ++k;
      if (k + 1 < N() && T(k).IsOp(".") && IsName(T(k + 1))) k += 2;
    };
    nome(4070, "invalid trigger name");
    bool porLinha = false;
    if (k < N() && (T(k).Is("BEFORE") || T(k).Is("AFTER"))) {
      ++k;
    } else if (k + 1 < N() && T(k).Is("INSTEAD") && T(k + 1).Is("OF")) {
      porLinha = true;  // an INSTEAD OF trigger fires for each row
      k += 2;
    } else {
      RaiseOra(4071, "missing BEFORE, AFTER or INSTEAD OF keyword");
    }
    if (k < N() && (T(k).Is("INSERT") || T(k).Is("DELETE"))) {
      ++k;
    } else if (k < N() && T(k).Is("UPDATE")) {
      ++k;
      if (k < N() && T(k).Is("OF")) {
        do {
          if (++k >= N() || !IsName(T(k))) RaiseOra(904, "invalid identifier");
          ++k;
        } while (k < N() && T(k).IsOp(","));
      }
    } else {
      RaiseOra(4072, "invalid trigger type");
    }
    if (k < N() && T(k).Is("OR")) NaoSuportado("mais de um evento");
    if (k >= N() || !T(k).Is("ON")) RaiseOra(969, "missing ON keyword");
    ++k;
    nome(903, "invalid table name");
    if (k < N() && T(k).IsOp("@")) NaoSuportado("tabela de outro banco");
    if (k < N() && T(k).Is("REFERENCING")) NaoSuportado("REFERENCING");
    if (k + 2 < N() && T(k).Is("FOR") && T(k + 1).Is("EACH") && T(k + 2).Is("ROW")) {
      porLinha = true;
      k += 3;
    }
    if (k < N() && T(k).Is("WHEN")) {
      if (!porLinha) RaiseOra(4077, "WHEN clause cannot be used with table level triggers");
      if (++k >= N() || !T(k).IsOp("(")) RaiseOra(906, "missing left parenthesis");
      const size_t fim = Close(k);
      for (size_t j = k + 1; j < fim; ++j)
        if (T(j).kind == TokKind::Param) RaiseOra(25000, "invalid use of bind variable in trigger WHEN clause");
      k = fim + 1;
    }
    if (k < N() && T(k).Is("DECLARE")) NaoSuportado("DECLARE");
    if (k >= N() || !T(k).Is("BEGIN")) NaoSuportado(k < N() ? T(k).text : "fim inesperado");
    corpo_ = k;
    const int d = depth_[k];
    bool linhas = false;  // the block names :NEW or :OLD
    size_t j = k + 1, comandos = 0;
    for (; j < N() && !(depth_[j] == d && T(j).Is("END")); ++comandos) {
      size_t fim = j;  // the ';' that ends the statement
      while (fim < N() && !(depth_[fim] == d && T(fim).IsOp(";"))) ++fim;
      if (fim == N()) NaoSuportado("fim inesperado");
      const Token& c = T(j);
      if (c.Is("INSERT") || c.Is("UPDATE") || c.Is("DELETE")) {
        for (size_t m = j; m < fim; ++m) {
          const bool linha = (T(m).upper == "NEW" || T(m).upper == "OLD") && m + 2 < fim && T(m + 1).IsOp(".");
          if (T(m).kind == TokKind::Param) {
            if (!linha) RaiseOra(6550, "PLS-00049: bad bind variable '" + T(m).upper + "'");
            S(m).out = T(m).upper;
            linha_.insert(m);
            linhas = true;
          } else if (T(m).kind == TokKind::Ident && linha && !(m > 0 && T(m - 1).IsOp("."))) {
            // In the block the row is :NEW and :OLD; NEW alone names nothing there.
            RaiseOra(904, "\"" + T(m).upper + "\".\"" + Name(T(m + 2)) + "\": invalid identifier");
          }
        }
      } else if (c.Is("RAISE_APPLICATION_ERROR")) {
        // RAISE_APPLICATION_ERROR(-20nnn, 'text'): the engine aborts the statement with that error.
        const bool menos = j + 2 < fim && T(j + 2).IsOp("-");
        const size_t num = j + (menos ? 3 : 2);
        if (!(T(j + 1).IsOp("(") && num + 4 == fim && T(num).kind == TokKind::Number && T(num + 1).IsOp(",") &&
              T(num + 2).kind == TokKind::String && T(num + 3).IsOp(")")))
          NaoSuportado("RAISE_APPLICATION_ERROR sem número e texto literais");
        double n = 0;
        std::from_chars(T(num).text.data(), T(num).text.data() + T(num).text.size(), n);
        if (!menos || n < 20000 || n > 20999)
          RaiseOra(21000, "error number argument to raise_application_error of " + std::string(menos ? "-" : "") +
                              T(num).text + " is out of range");
        S(j).out = "SELECT RAISE(ABORT, '" + OraMessage(static_cast<int>(n), "") + T(num + 2).text.substr(1) + ")";
        for (size_t m = j + 1; m < fim; ++m) Remove(m);
      } else if (c.Is("NULL") && fim == j + 1) {
        S(j).out = "SELECT NULL";
      } else if (c.Is("SELECT") || c.Is("WITH")) {
        bool into = false;
        for (size_t m = j; m < fim; ++m) into = into || (depth_[m] == depth_[j] && T(m).Is("INTO"));
        if (!into) RaiseOra(6550, "PLS-00428: an INTO clause is expected in this SELECT statement");
        NaoSuportado("SELECT INTO");
      } else {
        NaoSuportado(c.text);
      }
      j = fim + 1;
    }
    if (j >= N()) NaoSuportado("fim inesperado");
    if (comandos == 0) RaiseOra(6550, "PLS-00103: Encountered the symbol \"END\"");
    // END [name] [;]
    if (++j < N() && IsName(T(j))) Remove(j++);
    if (j < N() && T(j).IsOp(";")) ++j;
    if (j != N()) RaiseOra(933, "SQL command not properly ended");
    if (!porLinha) {
      if (linhas) RaiseOra(4082, "NEW or OLD references not allowed in table level triggers");
      NaoSuportado("gatilho de comando (sem FOR EACH ROW)");
    }
  }

  // Depth of each token; unbalanced parentheses are refused here, so every '(' has its ')'.
  void ComputeDepths() {
    depth_.resize(N());
    int d = 0;
    for (size_t k = 0; k < N(); ++k) {
      if (T(k).IsOp(")") && --d < 0) RaiseOra(933, "SQL command not properly ended (unmatched ')')");
      depth_[k] = d;
      if (T(k).IsOp("(")) ++d;
    }
    if (d > 0) RaiseOra(907, "missing right parenthesis");
  }
  // Index of the matching ')' of the '(' at k (or N()).
  size_t Close(size_t k) const {
    int d = depth_[k];
    for (size_t j = k + 1; j < N(); ++j)
      if (T(j).IsOp(")") && depth_[j] == d) return j;
    return N();
  }
  // End (exclusive) of the statement level that contains k: its closing ')' or the end.
  size_t LevelEnd(size_t k) const {
    int d = depth_[k];
    for (size_t j = k; j < N(); ++j)
      if (depth_[j] < d || (depth_[j] == d && T(j).IsOp(";"))) return j;
    return N();
  }

  static std::string Quote(const std::string& name) { return "\"" + name + "\""; }

  // Select lists: explicit upper-case aliases so names come back as Oracle reports them.
  void SelectLists(SqliteTranslation& r) {
    bool outer = true;
    for (size_t k = 0; k < N(); ++k) {
      if (!T(k).Is("SELECT")) continue;
      int d = depth_[k];
      size_t a = k + 1;
      if (a < N() && (T(a).Is("DISTINCT") || T(a).Is("ALL") || T(a).Is("UNIQUE"))) {
        if (T(a).Is("UNIQUE")) S(a).out = "DISTINCT";
        ++a;
      }
      size_t end = a;
      while (end < N() && depth_[end] >= d &&
             !(depth_[end] == d && (T(end).Is("FROM") || T(end).Is("INTO") || T(end).IsOp(";"))))
        ++end;
      size_t st = a;
      for (size_t j = a; j <= end; ++j) {
        if (j == end || (depth_[j] == d && T(j).IsOp(","))) {
          if (j > st) Item(st, j, outer ? &r.dateColumns : nullptr);
          st = j + 1;
        }
      }
      outer = false;
    }
  }

  void Item(size_t a, size_t b, std::vector<bool>* dates) {
    size_t last = b - 1;
    const Token& lt = T(last);
    if (lt.IsOp("*")) return;
    if (dates) {
      // The expression without its alias.
      size_t e = b;
      if (b - a >= 2) {
        const Token& pt = T(b - 2);
        bool aliasCtx =
            !pt.IsOp(".") && (pt.IsOp(")") || pt.kind == TokKind::Ident || pt.kind == TokKind::QuotedIdent ||
                              pt.kind == TokKind::Number || pt.kind == TokKind::String || pt.kind == TokKind::Param);
        if (aliasCtx && (lt.kind == TokKind::QuotedIdent || (lt.kind == TokKind::Ident && !IsKeyword(lt)))) {
          e = b - 1;
          if (T(e - 1).Is("AS")) --e;
        }
      }
      dates->push_back(IsDateExpr(a, e));
      candidates_.push_back(DateCandidate(a, e));
    }
    // ROWNUM in a select list numbers the rows.
    for (size_t j = a; j < b; ++j)
      if (T(j).Is("ROWNUM")) S(j).out = "ROW_NUMBER() OVER ()";
    bool single = (a == last);
    if (!single) {
      const Token& pt = T(last - 1);
      bool aliasCtx =
          !pt.IsOp(".") && (pt.IsOp(")") || pt.kind == TokKind::Ident || pt.kind == TokKind::QuotedIdent ||
                            pt.kind == TokKind::Number || pt.kind == TokKind::String || pt.kind == TokKind::Param);
      if (lt.kind == TokKind::QuotedIdent && aliasCtx) return;
      if (lt.kind == TokKind::Ident && aliasCtx && !IsKeyword(lt)) {
        S(last).out = Quote(lt.upper);
        return;
      }
    }
    // Unaliased: a column keeps its (upper-case) name, an expression its text without blanks.
    std::string name;
    if (lt.kind == TokKind::Ident && (single || (last >= a + 2 && T(last - 1).IsOp(".") && b - a == 3) ||
                                      (b - a == 5 && T(a + 1).IsOp(".") && T(a + 3).IsOp(".")))) {
      if (single && lt.Is("ROWNUM")) name = "ROWNUM";
      else name = lt.upper;
    } else if (lt.kind == TokKind::QuotedIdent && (single || T(last - 1).IsOp("."))) {
      return;
    } else {
      for (size_t j = a; j < b; ++j) {
        const Token& t = T(j);
        if (t.kind == TokKind::String) name += t.text;
        else if (t.kind == TokKind::QuotedIdent) name += t.text.substr(1, t.text.size() - 2);
        else if (t.kind == TokKind::Param) name += ":" + t.upper;
        else name += UpperName(t.text);
      }
      std::string clean;
      for (char c : name)
        if (c != '"') clean += c;
      name = clean;
    }
    S(last).suffix += " AS " + Quote(name);
  }

  // A select item computes a date when it starts with a date (SYSDATE, TO_DATE(...), a DATE column)
  // and at most adds or subtracts a number; date - date is a number of days.
  bool DateTail(size_t e, size_t b) const {
    if (e == b) return true;
    if (T(e).IsOp("+")) return true;
    return T(e).IsOp("-") && e + 2 == b && (T(e + 1).kind == TokKind::Number || T(e + 1).kind == TokKind::Param);
  }
  bool IsDateExpr(size_t a, size_t b) const {
    const Token& t = T(a);
    if (t.Is("SYSDATE") || t.Is("CURRENT_DATE")) return DateTail(a + 1, b);
    bool fn =
        t.Is("TO_DATE") || t.Is("ADD_MONTHS") || t.Is("LAST_DAY") ||
        (t.Is("TRUNC") && a + 2 < b && (T(a + 2).Is("SYSDATE") || T(a + 2).Is("TO_DATE") || T(a + 2).Is("ADD_MONTHS")));
    if (fn && a + 1 < b && T(a + 1).IsOp("(")) return DateTail(Close(a + 1) + 1, b);
    return false;
  }
  // The column an item starts with when the rest only adds days ("d + 30"); the driver checks its type.
  std::string DateCandidate(size_t a, size_t b) const {
    size_t e = a;
    if (T(a).kind != TokKind::Ident) return "";
    while (e + 2 < b && T(e + 1).IsOp(".") && T(e + 2).kind == TokKind::Ident) e += 2;
    if (e + 1 == b || !DateTail(e + 1, b) || T(e).Is("SYSDATE")) return "";
    return T(e).upper;
  }

  // Oracle sorts NULL as the greatest value: last ascending, first descending, unless the term
  // says NULLS FIRST or NULLS LAST (SQLite sorts it as the least).
  void NullsOrder() {
    for (size_t k = 0; k + 1 < N(); ++k) {
      if (!T(k).Is("ORDER") || !T(k + 1).Is("BY")) continue;
      int d = depth_[k];
      size_t st = k + 2;
      for (size_t j = st; j <= N(); ++j) {
        bool endLevel = j == N() || depth_[j] < d ||
                        (depth_[j] == d && (T(j).IsOp(";") || T(j).Is("FOR") || T(j).Is("LIMIT") || T(j).Is("OFFSET")));
        if (!endLevel && !(depth_[j] == d && T(j).IsOp(","))) continue;
        if (j > st) {
          size_t last = j - 1;
          bool explicitNulls = last > st && T(last - 1).Is("NULLS");
          if (!explicitNulls) S(last).suffix.insert(0, T(last).Is("DESC") ? " NULLS FIRST" : " NULLS LAST");
        }
        st = j + 1;
        if (endLevel) break;
      }
    }
  }

  // The ORDER BY of the query block that starts at the SELECT `sel` and ends before `end`, or N().
  size_t OrderByOf(size_t from, size_t end) const {
    for (size_t j = from; j + 1 < end; ++j)
      if (depth_[j] == depth_[from] && T(j).Is("ORDER") && T(j + 1).Is("BY")) return j;
    return N();
  }

  // ROWNUM limits: "ROWNUM = 1", "ROWNUM <= n", "ROWNUM < n" become LIMIT at the end of that level.
  // Oracle numbers the rows before it sorts them: with an ORDER BY in the same block the limited
  // block becomes a sub-select that the ORDER BY sorts.
  void Rownum() {
    for (size_t k = 0; k < N(); ++k) {
      if (!T(k).Is("ROWNUM") || k + 2 >= N()) continue;
      const Token& op = T(k + 1);
      const Token& val = T(k + 2);
      if (!(op.IsOp("=") || op.IsOp("<=") || op.IsOp("<"))) continue;
      if (val.kind != TokKind::Number && val.kind != TokKind::Param) continue;
      if (k == 0) continue;
      bool prevAnd = T(k - 1).Is("AND"), prevWhere = T(k - 1).Is("WHERE");
      if (!prevAnd && !prevWhere) continue;
      bool nextAnd = k + 3 < N() && T(k + 3).Is("AND") && depth_[k + 3] == depth_[k];
      std::string limit;
      if (val.kind == TokKind::Number) {
        // Any number: "< 2.5" keeps two rows, "<= -1" none, a huge one every row.
        double n = 0;
        std::from_chars(val.text.data(), val.text.data() + val.text.size(), n);
        const double rows = op.IsOp("=") ? (n == 1 ? 1 : 0) : op.IsOp("<") ? std::ceil(n) - 1 : std::floor(n);
        limit = std::to_string(static_cast<long long>(std::clamp(rows, 0.0, 1e18)));
      } else {
        limit = op.IsOp("<") ? "(" + val.text + " - 1)" : val.text;
        if (op.IsOp("=")) limit = "(CASE WHEN " + val.text + " = 1 THEN 1 ELSE 0 END)";
      }
      for (size_t j = k; j <= k + 2; ++j) Remove(j);
      if (prevAnd) Remove(k - 1);
      else if (nextAnd) Remove(k + 3);
      else Remove(k - 1);
      size_t end = LevelEnd(k);
      // Trailing FOR UPDATE is removed later; the limit goes before it.
      size_t at = end;
      for (size_t j = k; j < end; ++j)
        if (T(j).Is("FOR") && j + 1 < N() && T(j + 1).Is("UPDATE") && depth_[j] == depth_[k]) {
          at = j;
          break;
        }
      size_t order = OrderByOf(k, at);
      size_t sel = k;
      while (sel > 0 && !(T(sel).Is("SELECT") && depth_[sel] == depth_[k])) --sel;
      if (order < at && T(sel).Is("SELECT")) {
        size_t antes = order;
        while (antes > 0 && S(antes - 1).removed) --antes;
        if (antes == 0) continue;
        // Materialised, so that SQLite does not fold the sort back in before the limit.
        S(sel).prefix = "SELECT * FROM (WITH korda_rownum AS MATERIALIZED (" + S(sel).prefix;
        S(antes - 1).suffix += " LIMIT " + limit + ") SELECT * FROM korda_rownum)";
        // Outside the sub-select the sort terms name its columns, without their table.
        for (size_t j = order + 2; j < at; ++j)
          if (depth_[j] == depth_[k] && j + 2 < at && T(j).kind == TokKind::Ident && T(j + 1).IsOp(".") &&
              !(j > 0 && T(j - 1).IsOp("."))) {
            S(j).out.clear();
            S(j + 1).out.clear();
          }
        continue;
      }
      // The limit goes after the last token that stays (the ROWNUM test itself may be last).
      while (at > 0 && S(at - 1).removed) --at;
      if (at == 0) continue;
      S(at - 1).suffix += " LIMIT " + limit;
    }
  }
  // The text that tokens [a, b) print, blanks between them included.
  std::string Text(size_t a, size_t b) const {
    std::string s;
    for (size_t i = sig_[a]; i <= sig_[b - 1]; ++i) {
      const W& x = w_[i];
      if (x.removed) continue;
      s += x.prefix + x.out + x.suffix;
    }
    return s;
  }
  static bool ClauseEnd(const Token& t) {
    return t.IsOp(";") || t.Is("GROUP") || t.Is("ORDER") || t.Is("HAVING") || t.Is("CONNECT") || t.Is("START") ||
           t.Is("UNION") || t.Is("MINUS") || t.Is("INTERSECT") || t.Is("EXCEPT") || t.Is("FOR") || t.Is("LIMIT");
  }

  // Oracle's outer join marker: "a.x = b.y(+)" keeps every row of the other tables and joins the
  // rows of b that match. The table of b leaves the comma list and is joined last with LEFT JOIN,
  // with every condition that marks it as its ON; the other conditions stay in WHERE.
  void OuterJoins() {
    for (size_t w = 0; w < N(); ++w) {
      if (!T(w).Is("WHERE")) continue;
      const int d = depth_[w];
      size_t end = w + 1;
      while (end < N() && depth_[end] >= d && !(depth_[end] == d && ClauseEnd(T(end)))) ++end;
      std::vector<std::pair<size_t, size_t>> conds;
      size_t st = w + 1;
      for (size_t j = w + 1; j <= end; ++j)
        if (j == end || (depth_[j] == d && T(j).Is("AND"))) {
          conds.push_back({st, j});
          st = j + 1;
        }
      // The optional table of each condition that carries the marker.
      std::vector<std::string> optional(conds.size());
      bool any = false;
      for (size_t c = 0; c < conds.size(); ++c) {
        for (size_t j = conds[c].first; j + 2 < conds[c].second; ++j) {
          if (!(T(j).IsOp("(") && T(j + 1).IsOp("+") && T(j + 2).IsOp(")"))) continue;
          if (depth_[j] != d || j < conds[c].first + 3 || !T(j - 2).IsOp(".") || T(j - 3).kind != TokKind::Ident)
            RaiseOra(1719, "outer join operator (+) not allowed in operand of OR or IN, nor on an unqualified column");
          const std::string& alias = T(j - 3).upper;
          if (!optional[c].empty() && optional[c] != alias)
            RaiseOra(1468, "a predicate may reference only one outer-joined table");
          optional[c] = alias;
          any = true;
        }
        for (size_t j = conds[c].first; j < conds[c].second && !optional[c].empty(); ++j)
          if (depth_[j] == d && T(j).Is("OR"))
            RaiseOra(1719, "outer join operator (+) not allowed in operand of OR or IN");
      }
      if (!any) continue;
      // The FROM list of this query block.
      size_t from = w;
      while (from > 0 && !(depth_[from] == d && T(from).Is("FROM"))) --from;
      if (!T(from).Is("FROM")) RaiseOra(1719, "outer join operator (+) outside a query");
      std::vector<std::pair<size_t, size_t>> items;
      st = from + 1;
      for (size_t j = from + 1; j <= w; ++j) {
        if (j < w && depth_[j] == d && T(j).Is("JOIN"))
          RaiseOra(25156, "old style outer join (+) cannot be used with ANSI joins");
        if (j == w || (depth_[j] == d && T(j).IsOp(","))) {
          items.push_back({st, j});
          st = j + 1;
        }
      }
      auto aliasOf = [&](std::pair<size_t, size_t> it) {
        const Token& last = T(it.second - 1);
        return last.kind == TokKind::QuotedIdent ? last.text.substr(1, last.text.size() - 2) : last.upper;
      };
      size_t kept = 0;
      for (auto& it : items)
        if (std::find(optional.begin(), optional.end(), aliasOf(it)) == optional.end()) ++kept;
      if (kept == 0) RaiseOra(1416, "two tables cannot be outer-joined to each other");
      std::string joins;
      for (size_t i = 0; i < items.size(); ++i) {
        const std::string alias = aliasOf(items[i]);
        std::vector<size_t> mine;
        for (size_t c = 0; c < conds.size(); ++c)
          if (optional[c] == alias) mine.push_back(c);
        if (mine.empty()) continue;
        std::string on;
        for (size_t c : mine) {
          for (size_t j = conds[c].first; j + 2 < conds[c].second; ++j)
            if (T(j).IsOp("(") && T(j + 1).IsOp("+") && T(j + 2).IsOp(")"))
              for (size_t m = j; m <= j + 2; ++m) S(m).removed = true;
          on += (on.empty() ? "" : " AND ") + Text(conds[c].first, conds[c].second);
          W& first = S(conds[c].first);
          first.prefix.clear();
          first.out = "1 = 1";
          first.suffix.clear();
          for (size_t j = conds[c].first + 1; j < conds[c].second; ++j) S(j).removed = true;
          optional[c] = "\x01";  // joined
        }
        joins += " LEFT JOIN " + Text(items[i].first, items[i].second) + " ON " + on;
        for (size_t j = items[i].first; j < items[i].second; ++j) S(j).removed = true;
        // The comma that separated the item from its neighbour.
        if (i > 0) Remove(items[i].first - 1);
        else if (items.size() > 1) S(items[i].second).removed = true;
        items[i].second = items[i].first;  // gone
      }
      for (const std::string& o : optional)
        if (!o.empty() && o != "\x01") RaiseOra(904, "\"" + o + "\": invalid identifier");
      size_t last = w;
      while (last > from + 1 && S(last - 1).removed) --last;
      S(last - 1).suffix += joins;
    }
  }
  void Remove(size_t k) {
    S(k).removed = true;
    // Drop the blank before a removed token so the text stays tidy.
    size_t i = sig_[k];
    if (i > 0 && w_[i - 1].t.kind == TokKind::Space) w_[i - 1].removed = true;
  }

  // Table reference context: the previous significant token opens a table list.
  bool TableContext(size_t k) const {
    if (k == 0) return false;
    const Token& p = T(k - 1);
    if (p.Is("FROM") || p.Is("JOIN") || p.Is("UPDATE")) return true;
    if (p.Is("DELETE")) return true;
    if (p.IsOp(",")) {
      // A comma inside a FROM list: look back at this depth for FROM before any other clause.
      for (size_t j = k - 1; j-- > 0;) {
        if (depth_[j] < depth_[k]) return false;
        if (depth_[j] != depth_[k]) continue;
        if (T(j).Is("FROM")) return true;
        if (T(j).Is("SELECT") || T(j).Is("WHERE") || T(j).Is("SET") || T(j).Is("BY") || T(j).Is("VALUES") ||
            T(j).Is("ON"))
          return false;
      }
    }
    return false;
  }
  // The table an UPDATE or DELETE of a trigger's block writes: the engine takes it there by its
  // name only.
  bool DmlOfTrigger(size_t k) const {
    if (!corpo_ || k < corpo_ || k == 0) return false;
    const size_t p = T(k - 1).Is("FROM") && k >= 2 ? k - 2 : k - 1;
    return T(p).Is("UPDATE") || T(p).Is("DELETE");
  }
  bool HasAlias(size_t next) const {
    if (next >= N()) return false;
    const Token& t = T(next);
    if (t.Is("AS")) return true;
    if (t.kind == TokKind::QuotedIdent) return true;
    return t.kind == TokKind::Ident && !IsKeyword(t);
  }

  void Rewrite(SqliteTranslation& r) {
    // FOR UPDATE [OF ...] [NOWAIT | WAIT n | SKIP LOCKED] at the end: SQLite runs one writer anyway.
    for (size_t k = 0; k + 1 < N(); ++k) {
      if (T(k).Is("FOR") && T(k + 1).Is("UPDATE")) {
        size_t e = LevelEnd(k);
        for (size_t j = k; j < e; ++j) Remove(j);
      }
    }
    for (size_t k = 0; k < N(); ++k) {
      if (S(k).removed) continue;
      Token& t = S(k).t;
      W& w = S(k);
      switch (t.kind) {
        case TokKind::Param: {
          if (linha_.count(k)) break;  // :NEW or :OLD of a trigger's row
          auto it = std::find(r.params.begin(), r.params.end(), t.upper);
          size_t idx = it - r.params.begin();
          if (it == r.params.end()) r.params.push_back(t.upper);
          w.out = "?" + std::to_string(idx + 1);
          break;
        }
        case TokKind::String:
          // Oracle stores no empty text: '' is NULL.
          if (t.text == "''") w.out = "NULL";
          break;
        case TokKind::Op:
          if (t.text == "||") Concat(k);
          // Oracle divides numbers exactly; SQLite divides two integers as integers.
          if (t.text == "/") w.out = "* 1.0 /";
          break;
        case TokKind::Ident: k = Ident(k); break;
        default: break;
      }
    }
  }

  // a || b || c  ->  korda_concat(a, b, c): Oracle ignores NULL operands of '||'.
  void Concat(size_t k) {
    if (done_concat_.count(k)) return;
    // Collect the chain of operands at this depth.
    std::vector<std::pair<size_t, size_t>> ops;  // [start, end) of each operand
    size_t s = OperandStart(k);
    if (s == N()) return;
    size_t j = k;
    size_t start = s;
    while (true) {
      ops.push_back({start, j});
      done_concat_.insert(j);
      size_t ns = j + 1;
      size_t ne = OperandEnd(ns);
      if (ne == ns) return;
      if (ne < N() && T(ne).IsOp("||")) {
        start = ns;
        j = ne;
        continue;
      }
      ops.push_back({ns, ne});
      break;
    }
    S(ops.front().first).prefix = "korda_concat(" + S(ops.front().first).prefix;
    for (size_t o = 0; o + 1 < ops.size(); ++o) S(ops[o].second).out = ",";
    S(ops.back().second - 1).suffix.insert(0, ")");
  }
  bool Primary(size_t k) const {
    const Token& t = T(k);
    return t.kind == TokKind::Ident || t.kind == TokKind::QuotedIdent || t.kind == TokKind::String ||
           t.kind == TokKind::Number || t.kind == TokKind::Param;
  }
  size_t OperandStart(size_t opIdx) const {
    if (opIdx == 0) return N();
    size_t j = opIdx - 1;
    if (T(j).IsOp(")")) {
      int d = depth_[j];
      while (j > 0 && !(T(j).IsOp("(") && depth_[j] == d)) --j;
      if (j > 0 && T(j - 1).kind == TokKind::Ident && !IsKeyword(T(j - 1))) --j;
    } else if (!Primary(j)) {
      return N();
    }
    while (j >= 2 && T(j - 1).IsOp(".") && Primary(j - 2)) j -= 2;
    return j;
  }
  size_t OperandEnd(size_t j) const {
    if (j >= N()) return j;
    if (T(j).IsOp("(")) return Close(j) + 1;
    if (!Primary(j)) return j;
    size_t e = j + 1;
    while (e + 1 < N() && T(e).IsOp(".") && Primary(e + 1)) e += 2;
    if (e < N() && T(e).IsOp("(") && T(e - 1).kind == TokKind::Ident) e = Close(e) + 1;
    return std::min(e, N());
  }

  size_t Ident(size_t k) {
    Token& t = S(k).t;
    if (k > 0 && T(k - 1).IsOp(".")) return k;
    // The dotted chain a.b.c
    std::vector<size_t> parts{k};
    size_t j = k;
    while (j + 2 < N() && T(j + 1).IsOp(".") &&
           (T(j + 2).kind == TokKind::Ident || T(j + 2).kind == TokKind::QuotedIdent)) {
      j += 2;
      parts.push_back(j);
    }
    size_t after = j + 1;
    std::string link;
    if (after + 1 < N() && T(after).IsOp("@") && T(after + 1).kind == TokKind::Ident) {
      link = T(after + 1).text;
      Remove(after);
      Remove(after + 1);
      after += 2;
    }
    auto up = [&](size_t p) {
      const Token& x = T(p);
      return x.kind == TokKind::QuotedIdent ? x.text.substr(1, x.text.size() - 2) : x.upper;
    };
    auto clearChain = [&]() {
      for (size_t p = k + 1; p <= j; ++p) {
        S(p).out.clear();
      }
      // blanks between chain parts are not expected; leave them.
    };
    std::string lastUp = up(parts.back());
    if (parts.size() >= 2 && (lastUp == "NEXTVAL" || lastUp == "CURRVAL")) {
      std::string seq;
      for (size_t p = 0; p + 1 < parts.size(); ++p) seq += (p ? "." : "") + up(parts[p]);
      if (!link.empty()) seq += "@" + UpperName(link);  // the sequence of the database behind the link
      clearChain();
      S(k).out = std::string(lastUp == "NEXTVAL" ? "korda_nextval('" : "korda_currval('") + seq + "')";
      return j;
    }
    bool call = after < N() && T(after).IsOp("(");
    if (parts.size() >= 2 && cat_.IsSchema(up(parts[0]))) {
      std::string full;
      for (size_t p = 0; p < parts.size(); ++p) full += (p ? "." : "") + up(parts[p]);
      if (call) {
        clearChain();
        // A routine, or a table followed by its column list (INSERT INTO t@LINK (...)).
        S(k).out = (link.empty() || cat_.Find(full) ? "" : link + ".") + Quote(full);
        return j;
      }
      if (cat_.Find(full)) {
        clearChain();
        S(k).out = Quote(full) + "()";
        return j;
      }
      if (parts.size() == 3) {  // schema.table.column
        clearChain();
        S(k).out = up(parts[1]) + "." + up(parts[2]);
        return j;
      }
      if (parts.size() == 2 && up(parts[1]) == "DUAL") full = "DUAL";  // one DUAL, whatever schema names it
      clearChain();
      S(k).out = (link.empty() ? "" : link + ".") + Quote(full);
      if (TableContext(k)) tables_.push_back(full);
      if (TableContext(k) && !HasAlias(after) && !DmlOfTrigger(k)) S(j).suffix.insert(0, " AS " + up(parts[1]));
      return j;
    }
    if (parts.size() == 1) {
      if (!link.empty()) {
        S(k).out = link + "." + t.text;
        return j;
      }
      if (call && t.Is("EXTRACT") && after + 2 < N() && T(after + 2).Is("FROM")) {
        S(after + 1).out = "'" + T(after + 1).upper + "'";
        S(after + 2).out = ",";
        S(k).out = "korda_extract";
        return k;
      }
      if (call) return k;
      if (t.Is("SYSDATE") || t.Is("CURRENT_DATE") || t.Is("SYSTIMESTAMP")) {
        bool dflt = k > 0 && T(k - 1).Is("DEFAULT");
        S(k).out = dflt ? "(korda_sysdate())" : "korda_sysdate()";
      } else if (t.Is("USER") && !(k > 0 && T(k - 1).Is("AS"))) {
        S(k).out = "korda_user()";
      } else if (t.Is("MINUS")) {
        S(k).out = "EXCEPT";
      } else if (t.Is("DELETE") && k + 1 < N() && !T(k + 1).Is("FROM") && !(corpo_ && k < corpo_)) {
        S(k).suffix += " FROM";
      }
    }
    return j;
  }

  const Catalog& cat_;
  std::vector<W> w_;
  std::vector<size_t> sig_;
  std::vector<int> depth_;
  std::set<size_t> done_concat_;
  size_t corpo_ = 0;        // the BEGIN of a trigger's block (its header before it)
  std::set<size_t> linha_;  // :NEW and :OLD of a trigger's block
  std::vector<std::string> candidates_;
  std::vector<std::string> tables_;
};

}  // namespace

SqliteTranslation TranslateOracle(const std::string& sql, const Catalog& catalog) {
  return Translator(sql, catalog).Run();
}

}  // namespace db
