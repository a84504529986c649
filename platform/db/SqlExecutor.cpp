/*
 * Runs a statement text by looking at its first tokens: blocks and calls are interpreted here,
 * session commands change the connection's session, and other text goes to the driver. A new block
 * text is walked twice by the same parsing methods, first with run false to check it, then with
 * run true to execute it. Calls inside a block end in CallRoutine, which runs a catalog routine
 * and hands it a runner for its own SQL. OUT values are written into the caller's own parameter
 * list.
 */
#include "platform/db/SqlExecutor.h"

#include <atomic>
#include <memory>
#include <unordered_map>

#include "platform/db/DbError.h"
#include "platform/db/SqlTokenizer.h"

namespace db {
namespace {

// Shared by all threads and raised once per block run, so blocks that nest through routine calls,
// or run at the same moment, get different savepoint names.
std::atomic<int> g_block{0};

[[noreturn]] void Unsupported(const std::string& what) {
  RaiseOra(6550, "Bloco PL/SQL não suportado pelo banco de demonstração: " + what);
}

// Gives one value per name, in the order the cursor listed them, because the vector passed to Bind
// carries no names. A name the caller did not supply raises ORA-01008 before the statement is
// executed.
std::vector<BindValue> BindFor(const std::vector<std::string>& names, ExecParams& params) {
  std::vector<BindValue> b;
  b.reserve(names.size());
  for (auto& n : names) {
    ExecParam* p = FindParam(params, n);
    if (!p) RaiseOra(1008, "not all variables bound (" + n + ")");
    b.push_back(p->bind);
  }
  return b;
}

// Runs a plain SQL text through the driver.
long long RunPlain(DriverConnection& c, const std::string& sql, ExecParams& params) {
  auto cur = c.Prepare(sql);
  cur->Bind(BindFor(cur->ParamNames(), params));
  cur->Execute();
  if (cur->ReturnsRows()) {
    std::vector<rtl::Variant> row;
    while (cur->Fetch(row)) {
    }
    return 0;
  }
  return cur->RowsAffected();
}

// The significant tokens of a text, and whether the block they make was checked. Kept per thread
// by text (nothing is shared between threads): the emulated packages' blocks and the screens'
// statements, run over and over, are split into tokens and a block checked once, not per run. The
// check reads the tokens only, never the catalog, so a schema change leaves it valid.
struct Texto {
  std::vector<Token> t;
  bool blocoConferido = false;
};

std::shared_ptr<Texto> TextoDe(const std::string& sql) {
  constexpr std::size_t kTextosGuardados = 512;
  // The key is the whole text, so one different literal makes another entry. The pointers are
  // shared: when the map is cleared during a nested call, the running block still owns its tokens.
  thread_local std::unordered_map<std::string, std::shared_ptr<Texto>> vistos;
  auto it = vistos.find(sql);
  if (it != vistos.end()) return it->second;
  auto novo = std::make_shared<Texto>();
  for (auto& x : Tokenize(sql))
    if (x.Significant()) novo->t.push_back(x);
  // Texts written with their values (one-off statements) do not pile up.
  if (vistos.size() >= kTextosGuardados) vistos.clear();
  vistos.emplace(sql, novo);
  return novo;
}

struct Stmts {
  const std::vector<Token>& t;  // significant tokens only
};

class BlockRunner {
 public:
  // t_ is bound to the member texto_, not to the argument, which has been moved from by then; this
  // needs texto_ to stay declared before t_.
  BlockRunner(DriverConnection& c, std::shared_ptr<Texto> texto, ExecParams& p, const std::string& src)
      : c_(c), texto_(std::move(texto)), t_(texto_->t), p_(p), src_(src) {}

  // The savepoint is taken only after the check, so a refused block changes no data. Later runs of
  // the same text on this thread find it checked and skip that pass.
  void Run() {
    sp_ = "KORDA_BLK_" + std::to_string(++g_block);
    size_t i = 0;
    // Validate the whole block first: nothing runs when it holds an unsupported construct.
    if (!texto_->blocoConferido) {
      ParseBlock(i, false);
      if (i < t_.size() && t_[i].IsOp(";")) ++i;
      if (i != t_.size()) Unsupported(t_[i].text);
      texto_->blocoConferido = true;
    }
    i = 0;
    c_.Savepoint(sp_);
    try {
      ParseBlock(i, true);
    } catch (...) {
      // An unhandled error undoes the whole block, as Oracle does for the calling statement.
      try {
        c_.RollbackToSavepoint(sp_);
        c_.ReleaseSavepoint(sp_);
      } catch (...) {
      }
      throw;
    }
    c_.ReleaseSavepoint(sp_);
  }

 private:
  bool Is(size_t i, std::string_view w) const { return i < t_.size() && t_[i].Is(w); }
  bool IsOp(size_t i, std::string_view w) const { return i < t_.size() && t_[i].IsOp(w); }
  void Expect(size_t& i, std::string_view w) {
    if (!(Is(i, w) || IsOp(i, w))) Unsupported(i < t_.size() ? t_[i].text : "fim inesperado");
    ++i;
  }

  // BEGIN stmts [EXCEPTION WHEN OTHERS THEN stmts] END [;]
  void ParseBlock(size_t& i, bool run) {
    if (Is(i, "DECLARE")) Unsupported("DECLARE");
    Expect(i, "BEGIN");
    std::exception_ptr err;
    size_t handler = 0;
    // Statements of the body.
    while (i < t_.size() && !Is(i, "EXCEPTION") && !Is(i, "END")) {
      // After the first error the rest of the body is only parsed, to bring i to EXCEPTION or END.
      // With A; B; C; and B failing, A has run, C is skipped, and then the handler runs or,
      // without one, B's error goes up to the enclosing block.
      if (run && !err) {
        size_t st = i;
        try {
          Statement(i, true);
        } catch (...) {
          err = std::current_exception();
          // The index may stand past the statement, or anywhere inside a nested block, when the
          // error arrives, so it goes back to the start and the statement is parsed again without
          // running.
          i = st;
          Statement(i, false);  // step over the statement that failed
        }
      } else {
        Statement(i, false);
      }
    }
    bool hasHandler = false;
    if (Is(i, "EXCEPTION")) {
      ++i;
      Expect(i, "WHEN");
      Expect(i, "OTHERS");
      Expect(i, "THEN");
      hasHandler = true;
      handler = i;
      while (i < t_.size() && !Is(i, "END")) Statement(i, false);
    }
    Expect(i, "END");
    if (IsOp(i, ";")) ++i;
    if (!run || !err) return;
    if (!hasHandler) std::rethrow_exception(err);
    // WHEN OTHERS: the failed statement is undone alone; the handler decides what follows.
    size_t h = handler;
    currentError_ = err;
    while (h < t_.size() && !Is(h, "END")) Statement(h, true);
  }

  void SkipStatement(size_t& i) {
    // Advance past the statement that failed (its tokens were consumed up to the error point).
    if (Is(i, "BEGIN")) {
      ParseBlock(i, false);
      return;
    }
    int depth = 0;
    while (i < t_.size()) {
      if (IsOp(i, "(")) ++depth;
      if (IsOp(i, ")")) --depth;
      if (depth == 0 && IsOp(i, ";")) {
        ++i;
        return;
      }
      ++i;
    }
  }

  // Each branch moves i past the whole statement whether run is true or not, which ParseBlock and
  // ForLoop need to step over code. What cannot be handled must be refused while parsing, or the
  // check would miss it.
  void Statement(size_t& i, bool run) {
    if (i >= t_.size()) Unsupported("fim inesperado");
    const Token& t = t_[i];
    if (t.Is("BEGIN") || t.Is("DECLARE")) return ParseBlock(i, run);
    if (t.Is("NULL")) {
      ++i;
      Expect(i, ";");
      return;
    }
    if (t.Is("COMMIT") || t.Is("ROLLBACK")) {
      bool commit = t.Is("COMMIT");
      ++i;
      if (Is(i, "WORK")) ++i;
      Expect(i, ";");
      if (run) {
        // Commit and rollback end the transaction and its savepoints, so the block's own one is
        // released first and set again after, for Run to find. What a COMMIT wrote can no longer
        // be undone by a later error in the block.
        c_.ReleaseSavepoint(sp_);
        if (c_.InTransaction()) {
          if (commit) c_.Commit();
          else c_.Rollback();
        }
        c_.Savepoint(sp_);
      }
      return;
    }
    if (t.Is("RAISE")) {
      ++i;
      if (!IsOp(i, ";")) Unsupported("RAISE " + t_[i].text);
      ++i;
      if (run) {
        if (currentError_) std::rethrow_exception(currentError_);
        RaiseOra(6510, "PL/SQL: unhandled user-defined exception");
      }
      return;
    }
    if (t.Is("FOR")) return ForLoop(i, run);
    if (t.Is("INSERT") || t.Is("UPDATE") || t.Is("DELETE") || t.Is("MERGE")) {
      size_t a = i;
      int depth = 0;
      while (i < t_.size() && !(depth == 0 && IsOp(i, ";"))) {
        if (IsOp(i, "(")) ++depth;
        if (IsOp(i, ")")) --depth;
        if (t_[i].Is("RETURNING")) Unsupported("RETURNING");
        ++i;
      }
      Expect(i, ";");
      if (run) {
        // WithRecords adds parameters for loop columns; they go into a copy so the caller's list
        // does not grow with each row. The range stops at i - 1 because i has already passed the
        // semicolon.
        ExecParams params = p_;
        RunPlain(c_, WithRecords(a, i - 1, params), params);
      }
      return;
    }
    // For pkg.proc@lnk(a => 1, :b); the name is PKG.PROC, the link LNK, and the arguments are the
    // token 1 under the name A and the parameter :b without a name.
    if (t.kind == TokKind::Ident && !IsControl(t)) {
      // A procedure call: name[.name...] [ ( args ) ] ;
      std::string name = t.upper;
      ++i;
      while (IsOp(i, ".") && i + 1 < t_.size() && t_[i + 1].kind == TokKind::Ident) {
        name += "." + t_[i + 1].upper;
        i += 2;
      }
      if (IsOp(i, ":=")) Unsupported("atribuição de variável");
      // name@LINK: the routine of the database behind the link.
      std::string link;
      if (IsOp(i, "@") && i + 1 < t_.size() && t_[i + 1].kind == TokKind::Ident) {
        link = t_[i + 1].upper;
        i += 2;
      }
      std::vector<std::pair<std::string, std::vector<Token>>> args;
      if (IsOp(i, "(")) {
        ++i;
        int depth = 0;
        std::vector<Token> cur;
        std::string named;
        while (i < t_.size()) {
          // Only a comma or parenthesis at depth 0 belongs to the call itself: in p(NVL(:a, 0), 2)
          // the first comma stays inside the first argument, kept as tokens for Call.
          if (depth == 0 && (IsOp(i, ",") || IsOp(i, ")"))) {
            args.push_back({named, cur});
            cur.clear();
            named.clear();
            if (IsOp(i, ")")) {
              ++i;
              break;
            }
            ++i;
            continue;
          }
          if (depth == 0 && cur.empty() && i + 1 < t_.size() && t_[i].kind == TokKind::Ident && t_[i + 1].IsOp("=>")) {
            named = t_[i].upper;
            i += 2;
            continue;
          }
          if (IsOp(i, "(")) ++depth;
          if (IsOp(i, ")")) --depth;
          cur.push_back(t_[i]);
          ++i;
        }
      }
      Expect(i, ";");
      if (run) Call(name, args, link);
      return;
    }
    Unsupported(t.text);
  }

  // FOR rec IN (SELECT ...) LOOP stmts END LOOP;  The query's rows are read first, then the body
  // runs once per row with rec.COLUMN bound to that row's value.
  void ForLoop(size_t& i, bool run) {
    Expect(i, "FOR");
    if (i >= t_.size() || t_[i].kind != TokKind::Ident) Unsupported(i < t_.size() ? t_[i].text : "fim inesperado");
    std::string rec = t_[i++].upper;
    Expect(i, "IN");
    Expect(i, "(");
    size_t a = i;
    int depth = 0;
    while (i < t_.size() && !(depth == 0 && IsOp(i, ")"))) {
      if (IsOp(i, "(")) ++depth;
      if (IsOp(i, ")")) --depth;
      ++i;
    }
    size_t queryEnd = i;
    Expect(i, ")");
    if (!(Is(a, "SELECT") || Is(a, "WITH"))) Unsupported("FOR sem consulta");
    Expect(i, "LOOP");
    // The body is parsed once without running and kept as a token range. Inner loops are consumed
    // whole by Statement, so the END LOOP that stops the scan is this loop's own.
    size_t body = i;
    while (i < t_.size() && !(Is(i, "END") && Is(i + 1, "LOOP"))) Statement(i, false);
    size_t bodyEnd = i;
    Expect(i, "END");
    Expect(i, "LOOP");
    Expect(i, ";");
    if (!run) return;
    ExecParams params = p_;
    auto cur = c_.Prepare(WithRecords(a, queryEnd, params));
    cur->Bind(BindFor(cur->ParamNames(), params));
    cur->Execute();
    Record r{rec, {}, {}};
    for (const auto& col : cur->Columns()) r.columns.push_back(UpperName(col.name));
    std::vector<std::vector<rtl::Variant>> rows;
    std::vector<rtl::Variant> row;
    while (cur->Fetch(row)) rows.push_back(row);
    // The cursor is closed before the body runs, so the body can commit or change the same tables
    // without this query still open on them.
    cur.reset();
    // The record is visible only while the body runs; it is removed on an error too, so a handler
    // that goes on after the loop does not resolve names against it.
    records_.push_back(r);
    try {
      for (auto& values : rows) {
        records_.back().values = values;
        for (size_t k = body; k < bodyEnd;) Statement(k, true);
      }
    } catch (...) {
      records_.pop_back();
      throw;
    }
    records_.pop_back();
  }

  // The SQL of tokens [a, b) with every rec.COLUMN of an open loop turned into a bound parameter.
  std::string WithRecords(size_t a, size_t b, ExecParams& params) {
    // With two parameters already in the list, WHERE ID = rec.ID becomes WHERE ID = :KORDA_REC_2.
    // The number is the list's size, which grows with each addition, so generated names do not
    // repeat. Names of no open loop, such as a table alias, stay as text.
    std::string sql;
    for (size_t k = a; k < b; ++k) {
      if (t_[k].kind == TokKind::Ident && k + 2 < b && IsOp(k + 1, ".") && t_[k + 2].kind == TokKind::Ident) {
        if (const Record* r = FindRecord(t_[k].upper)) {
          const std::string& col = t_[k + 2].upper;
          size_t c = 0;
          while (c < r->columns.size() && r->columns[c] != col) ++c;
          if (c == r->columns.size()) RaiseOra(904, "\"" + r->name + "\".\"" + col + "\": invalid identifier");
          std::string name = "KORDA_REC_" + std::to_string(params.size());
          params.push_back({name, BindValue{r->values[c], data::ftUnknown}, ParamDir::In});
          sql += ":" + name + " ";
          k += 2;
          continue;
        }
      }
      sql += t_[k].text + " ";
    }
    return sql;
  }

  struct Record {
    std::string name;
    std::vector<std::string> columns;
    std::vector<rtl::Variant> values;
  };
  // The value of an argument written as rec.COLUMN of an open FOR loop; null for anything else.
  const rtl::Variant* RecordField(const std::vector<Token>& toks) const {
    // A three-token name that is not an open record, such as SEQ.NEXTVAL, yields null and is then
    // evaluated by Call as an expression.
    if (toks.size() != 3 || toks[0].kind != TokKind::Ident || !toks[1].IsOp(".") || toks[2].kind != TokKind::Ident)
      return nullptr;
    const Record* r = FindRecord(toks[0].upper);
    if (!r) return nullptr;
    for (size_t c = 0; c < r->columns.size(); ++c)
      if (r->columns[c] == toks[2].upper) return &r->values[c];
    RaiseOra(904, "\"" + r->name + "\".\"" + toks[2].upper + "\": invalid identifier");
  }
  const Record* FindRecord(const std::string& name) const {
    // Searched from the innermost loop outwards, so an inner loop hides an outer one that uses the
    // same record name.
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  std::vector<Record> records_;

  // Words that start a construct this interpreter does not run as a call. Without the list, IF or
  // OPEN would be an identifier like any other and be taken for a procedure name.
  static bool IsControl(const Token& t) {
    for (auto w : {"IF",    "LOOP",    "FOR",    "WHILE", "CASE",   "GOTO",   "EXIT", "RETURN", "OPEN",     "FETCH",
                   "CLOSE", "EXECUTE", "SELECT", "WITH",  "FORALL", "PRAGMA", "ELSE", "ELSIF",  "CONTINUE", "LOCK"})
      if (t.Is(w)) return true;
    return false;
  }

  void Call(const std::string& name, const std::vector<std::pair<std::string, std::vector<Token>>>& args,
            const std::string& link = {}) {
    const Routine* r = c_.GetCatalog().Find(name);
    if (!r) RaiseOra(6550, "PLS-00201: identifier '" + name + "' must be declared");
    ExecParams call;
    std::vector<std::string> outTargets(std::max(args.size(), r->params.size()));
    for (size_t k = 0; k < args.size(); ++k) {
      auto& [named, toks] = args[k];
      ExecParam ep;
      ep.name = named;
      if (toks.size() == 1 && toks[0].kind == TokKind::Param) {
        ExecParam* src = FindParam(p_, toks[0].upper);
        if (!src) RaiseOra(1008, "not all variables bound (" + toks[0].upper + ")");
        ep.bind = src->bind;
        outTargets[k] = toks[0].upper;
      } else if (const rtl::Variant* v = RecordField(toks)) {
        ep.bind.value = *v;  // rec.COLUMN of a FOR loop's current row
      } else {
        // Any other argument is computed through a one-row query with the caller's parameters
        // bound: TRUNC(:d) becomes SELECT TRUNC ( :d ) FROM DUAL.
        std::string expr;
        for (auto& x : toks) expr += x.text + " ";
        auto cur = c_.Prepare("SELECT " + expr + " FROM DUAL");
        cur->Bind(BindFor(cur->ParamNames(), p_));
        cur->Execute();
        std::vector<rtl::Variant> row;
        ep.bind.value = cur->Fetch(row) && !row.empty() ? row[0] : rtl::Variant::Null();
      }
      call.push_back(ep);
    }
    {
      // A routine called over a link reads the link from the session while it runs (kDbLinkVar).
      auto& vars = c_.Session().vars;
      const rtl::Variant antes = c_.Session().Var(kDbLinkVar);
      // The destructor puts the former link back even when the routine raises. A local call stores
      // Null, so it does not take over the link of a call that is still running around it.
      struct Restaura {
        std::map<std::string, rtl::Variant>& v;
        rtl::Variant a;
        ~Restaura() { v[kDbLinkVar] = a; }
      } restaura{vars, antes};
      vars[kDbLinkVar] = link.empty() ? rtl::Variant::Null() : rtl::Variant(link);
      CallRoutine(c_, name, call);
    }
    // Reached only when the routine returned normally, so a failed call leaves the caller's
    // parameters as they were. CallRoutine has set each direction from the routine's declaration.
    for (size_t k = 0; k < call.size(); ++k) {
      if (outTargets[k].empty()) continue;
      if (ExecParam* dst = FindParam(p_, outTargets[k])) {
        if (call[k].dir != ParamDir::In) dst->bind.value = call[k].bind.value;
      }
    }
  }

  DriverConnection& c_;
  std::shared_ptr<Texto> texto_;
  const std::vector<Token>& t_;
  ExecParams& p_;
  std::string src_;
  std::string sp_;
  std::exception_ptr currentError_;
};

void SetRole(DriverConnection& c, const std::vector<Token>& t) {
  // SET ROLE <role> [IDENTIFIED BY <password>] | SET ROLE ALL | SET ROLE NONE
  if (t.size() >= 3 && (t[2].Is("ALL") || t[2].Is("NONE"))) {
    if (t[2].Is("NONE")) c.Session().enabledRole.clear();
    return;
  }
  if (t.size() < 3) RaiseOra(1919, "role does not exist");
  std::string role = t[2].kind == TokKind::QuotedIdent ? t[2].text.substr(1, t[2].text.size() - 2) : t[2].upper;
  std::string pwd;
  if (t.size() >= 6 && t[3].Is("IDENTIFIED") && t[4].Is("BY")) {
    pwd = t[5].kind == TokKind::QuotedIdent ? t[5].text.substr(1, t[5].text.size() - 2) : t[5].text;
  }
  // The password is checked and forgotten: it is never written to a log or a message.
  if (!c.GetCatalog().CheckRole(role, pwd)) RaiseOra(1979, "missing or invalid password for role '" + role + "'");
  c.Session().enabledRole = role;
}

// Halves doubled quotes in a string literal: 'it''s' gives it's. An unquoted word comes back in
// upper case.
std::string Unquote(const Token& t) {
  if (t.kind == TokKind::String) {
    std::string s = t.text.substr(1, t.text.size() - 2);
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
      r += s[i];
      if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
    }
    return r;
  }
  return t.upper;
}

void AlterSession(DriverConnection& c, const std::vector<Token>& t) {
  // ALTER SESSION SET NAME = value [NAME = value ...]
  NlsSettings& n = c.Session().nls;
  // Settings are read three tokens at a time, starting after ALTER SESSION SET.
  // NLS_NUMERIC_CHARACTERS = ',.' makes the comma the decimal sign and the dot the group sign.
  // Names not handled below are passed over without an error.
  for (size_t i = 3; i + 2 < t.size(); i += 3) {
    if (!t[i + 1].IsOp("=")) break;
    std::string v = Unquote(t[i + 2]);
    const std::string& k = t[i].upper;
    if (k == "NLS_DATE_FORMAT") n.dateFormat = v;
    else if (k == "NLS_NUMERIC_CHARACTERS" && v.size() >= 2) {
      n.decimalSep = v[0];
      n.groupSep = v[1];
    } else if (k == "NLS_LANGUAGE") n.language = v;
    else if (k == "NLS_CURRENCY") n.currency = v;
  }
}

}  // namespace

ExecParam* FindParam(ExecParams& params, const std::string& name) {
  for (auto& p : params)
    if (SameName(p.name, name)) return &p;
  return nullptr;
}

long long ExecuteSql(DriverConnection& c, const std::string& sql, ExecParams& params) {
  const std::shared_ptr<Texto> texto = TextoDe(sql);
  const std::vector<Token>& t = texto->t;
  if (t.empty()) return 0;
  if (t[0].Is("BEGIN") || t[0].Is("DECLARE")) {
    BlockRunner(c, texto, params, sql).Run();
    return 0;
  }
  if (t[0].Is("SET") && t.size() > 1 && t[1].Is("ROLE")) {
    SetRole(c, t);
    return 0;
  }
  if (t[0].Is("ALTER") && t.size() > 2 && t[1].Is("SESSION") && t[2].Is("SET")) {
    AlterSession(c, t);
    return 0;
  }
  if ((t[0].Is("COMMIT") || t[0].Is("ROLLBACK")) && (t.size() == 1 || t[1].Is("WORK") || t[1].IsOp(";"))) {
    if (c.InTransaction()) {
      if (t[0].Is("COMMIT")) c.Commit();
      else c.Rollback();
    }
    return 0;
  }
  if (t[0].Is("CALL") || t[0].Is("EXEC") || t[0].Is("EXECUTE")) {
    std::string rest = sql.substr(sql.find(t[0].text) + t[0].text.size());
    // EXEC p(:a) is run as the block BEGIN p(:a); END; and so gets the same check, savepoint and
    // writing back of OUT values as a call inside a block.
    BlockRunner(c, TextoDe("BEGIN " + rest + (t.back().IsOp(";") ? "" : ";") + " END;"), params, sql).Run();
    return 0;
  }
  return RunPlain(c, sql, params);
}

std::unique_ptr<DriverCursor> OpenSql(DriverConnection& c, const std::string& sql, const ExecParams& params) {
  auto cur = c.Prepare(sql);
  ExecParams& p = const_cast<ExecParams&>(params);
  cur->Bind(BindFor(cur->ParamNames(), p));
  cur->Execute();
  return cur;
}

rtl::Variant CallRoutine(DriverConnection& c, const std::string& name, ExecParams& params) {
  const Routine* r = c.GetCatalog().Find(name);
  if (!r) RaiseOra(6550, "PLS-00201: identifier '" + UpperName(name) + "' must be declared");
  // Arguments in the routine's order: by name where named, else by position.
  std::vector<rtl::Variant> args(r->params.size(), rtl::Variant::Null());
  // Remembers the caller's parameter behind each argument for the write-back. The pointers go into
  // params, so nothing may be added to it until then.
  std::vector<ExecParam*> slot(r->params.size(), nullptr);
  size_t pos = 0;
  for (auto& p : params) {
    if (UpperName(p.name) == "RESULT") continue;
    size_t k = r->params.size();
    if (!p.name.empty()) {
      for (size_t j = 0; j < r->params.size(); ++j)
        if (r->params[j].name == UpperName(p.name)) k = j;
    } else {
      // Only unnamed parameters move the position. For a routine with A, B and C, an unnamed 1
      // followed by C => 3 gives 1, Null and 3; B, not given, stays Null.
      k = pos++;
    }
    if (k >= r->params.size()) {
      // An undeclared name is an error, but positional arguments beyond the declared ones are
      // passed on at the end as IN.
      if (!p.name.empty()) RaiseOra(6550, "PLS-00306: wrong number or types of arguments in call to '" + r->name + "'");
      args.push_back(p.bind.value);
      slot.push_back(&p);
      continue;
    }
    args[k] = p.bind.value;
    slot[k] = &p;
  }
  struct Runner : SqlRunner {
    DriverConnection& c;
    explicit Runner(DriverConnection& cc) : c(cc) {}
    // Prepares and runs the statement with the arguments bound by position (":1", ":2" pick
    // their argument by number; other names take the next argument in order).
    std::unique_ptr<DriverCursor> Run(const std::string& sql, const std::vector<rtl::Variant>& a) {
      auto cur = c.Prepare(sql);
      std::vector<BindValue> b;
      size_t k = 0;
      for (auto& n : cur->ParamNames()) {
        // For names 2 and 1 the indexes are 1 and 0; for X and Y they are 0 and 1. An index beyond
        // the arguments binds Null.
        size_t idx = !n.empty() && std::isdigit(static_cast<unsigned char>(n[0])) ? std::stoul(n) - 1 : k;
        ++k;
        b.push_back(BindValue{idx < a.size() ? a[idx] : rtl::Variant::Null(), data::ftUnknown});
      }
      cur->Bind(b);
      cur->Execute();
      return cur;
    }
    std::vector<std::vector<rtl::Variant>> Select(const std::string& sql, const std::vector<rtl::Variant>& a) override {
      auto cur = Run(sql, a);
      std::vector<std::vector<rtl::Variant>> rows;
      std::vector<rtl::Variant> row;
      while (cur->Fetch(row)) rows.push_back(row);
      return rows;
    }
    long long Exec(const std::string& sql, const std::vector<rtl::Variant>& a) override {
      auto cur = Run(sql, a);
      return cur->RowsAffected();
    }
  } runner(c);
  CallContext ctx{c.Session(), args, runner};
  rtl::Variant result = r->fn(ctx);
  for (size_t k = 0; k < slot.size() && k < args.size(); ++k) {
    if (!slot[k]) continue;
    ParamDir d = k < r->params.size() ? r->params[k].dir : ParamDir::In;
    if (d != ParamDir::In) {
      slot[k]->bind.value = args[k];
      slot[k]->dir = d;
    }
  }
  if (ExecParam* res = FindParam(params, "RESULT")) res->bind.value = result;
  return result;
}

std::string SetRoleSql(const std::string& role, const std::string& password) {
  // Read as unsigned char so that accented letters, negative where char is signed, are not
  // mistaken for control characters. A double quote would end the quoted password early.
  for (unsigned char c : password)
    if (c == '"' || c < 0x20) RaiseOra(988, "missing or invalid password(s)");
  return "SET ROLE " + QuoteIdentifier(role) + " IDENTIFIED BY \"" + password + "\"";
}

}  // namespace db
