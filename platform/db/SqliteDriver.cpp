// The "sqlite" driver: connections and cursors over the shared SQLite engine of a database.
#include <atomic>
#include <charconv>
#include <cctype>
#include <cstdlib>
#include <set>

#include "platform/db/DbError.h"
#include "platform/db/SqlTokenizer.h"
#include "platform/db/SqliteEngine.h"
#include "platform/rtl/Format.h"

namespace db {

void RegisterCatalogRoutine(SqliteEngine& e, const std::string& name);

namespace {

std::atomic<int> g_nextSession{1};

data::TFieldType TypeFromDecl(const char* declC, int& size) {
  size = 0;
  if (!declC) return data::ftUnknown;
  std::string d = UpperName(declC);
  auto num = [&](size_t& p) {
    int v = 0;
    while (p < d.size() && std::isdigit(static_cast<unsigned char>(d[p]))) v = v * 10 + (d[p++] - '0');
    return v;
  };
  if (d.find("DATE") != std::string::npos || d.find("TIMESTAMP") != std::string::npos) return data::ftDateTime;
  if (d.find("CLOB") != std::string::npos || d == "LONG") return data::ftMemo;
  if (d.find("BLOB") != std::string::npos || d.find("RAW") != std::string::npos) return data::ftBlob;
  if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos) {
    size_t p = d.find('(');
    if (p != std::string::npos) {
      ++p;
      size = num(p);
    }
    return data::ftString;
  }
  if (d.find("INT") != std::string::npos) return data::ftInteger;
  if (d.find("NUMBER") != std::string::npos || d.find("NUMERIC") != std::string::npos ||
      d.find("DECIMAL") != std::string::npos) {
    size_t p = d.find('(');
    if (p == std::string::npos) return data::ftFloat;
    ++p;
    int prec = num(p);
    int scale = 0;
    while (p < d.size() && (d[p] == ' ' || d[p] == ',')) ++p;
    if (p < d.size() && std::isdigit(static_cast<unsigned char>(d[p]))) scale = num(p);
    return scale == 0 && prec <= 9 ? data::ftInteger : data::ftFloat;
  }
  if (d.find("FLOAT") != std::string::npos || d.find("REAL") != std::string::npos ||
      d.find("DOUBLE") != std::string::npos)
    return data::ftFloat;
  return data::ftUnknown;
}

// A native statement with its values bound apart from the text.
struct NativeSql {
  std::string sql;
  std::vector<BindValue> binds;
};

BindValue Bound(rtl::Variant v) { return BindValue{std::move(v), data::ftUnknown}; }

// The sequence a DDL names ("SQ_X" or "KORDA.SQ_X"); anything else is refused, naming it.
std::string SequenceName(const std::vector<const Token*>& s, size_t from, size_t& next) {
  std::string name;
  size_t i = from;
  for (; i < s.size() && (s[i]->kind == TokKind::Ident || s[i]->kind == TokKind::QuotedIdent || s[i]->IsOp(".")); ++i) {
    if (i > from && s[i]->kind != TokKind::Op && !s[i - 1]->IsOp(".")) break;  // START, INCREMENT...
    name += s[i]->kind == TokKind::QuotedIdent ? s[i]->text.substr(1, s[i]->text.size() - 2) : s[i]->text;
  }
  const bool end = i == s.size() || s[i]->IsOp(";") || s[i]->kind == TokKind::Ident;
  if (!end || !IsIdentifier(name, 2)) {
    std::string all;
    for (size_t k = from; k < s.size(); ++k) all += s[k]->text;
    RaiseOra(911, "invalid character in name \"" + all + "\"");
  }
  next = i;
  return UpperName(name);
}

double SequenceNumber(const Token* t) {
  double v = 0;
  const auto r = std::from_chars(t->text.data(), t->text.data() + t->text.size(), v);
  if (t->kind != TokKind::Number || r.ec != std::errc() || r.ptr != t->text.data() + t->text.size())
    RaiseOra(1722, "invalid number \"" + t->text + "\"");
  return v;
}

// True when the first word of the text (after blanks and comments) is CREATE or DROP: only those
// texts are tokenized whole to look for a sequence.
bool MayBeDdl(const std::string& sql) {
  size_t i = 0;
  while (i < sql.size()) {
    if (std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    else if (sql.compare(i, 2, "--") == 0) {
      i = sql.find('\n', i);
      if (i == std::string::npos) return false;
    } else if (sql.compare(i, 2, "/*") == 0) {
      i = sql.find("*/", i + 2);
      if (i == std::string::npos) return false;
      i += 2;
    } else break;
  }
  auto word = [&](const char* w) {
    const size_t n = std::char_traits<char>::length(w);
    if (sql.size() - i < n) return false;
    for (size_t k = 0; k < n; ++k)
      if (std::toupper(static_cast<unsigned char>(sql[i + k])) != w[k]) return false;
    return i + n == sql.size() || !std::isalnum(static_cast<unsigned char>(sql[i + n]));
  };
  return i < sql.size() && (word("CREATE") || word("DROP"));
}

// CREATE SEQUENCE / DROP SEQUENCE become rows of the engine's sequence table.
bool SequenceDdl(const std::string& sql, NativeSql& out) {
  if (!MayBeDdl(sql)) return false;
  auto toks = Tokenize(sql);
  std::vector<const Token*> s;
  for (auto& t : toks)
    if (t.Significant()) s.push_back(&t);
  size_t i = 0;
  if (s.size() >= 3 && s[0]->Is("DROP") && s[1]->Is("SEQUENCE")) {
    const std::string name = SequenceName(s, 2, i);
    out = {"DELETE FROM \"KORDA$SEQUENCES\" WHERE NAME = ?1", {Bound(rtl::Variant(name))}};
    return true;
  }
  if (s.size() < 3 || !s[0]->Is("CREATE") || !s[1]->Is("SEQUENCE")) return false;
  const std::string name = SequenceName(s, 2, i);
  double start = 1, inc = 1;
  // Options: START WITH n, INCREMENT BY n, CACHE n, MINVALUE n, MAXVALUE n and the bare words.
  auto number = [&](size_t at) {
    if (at >= s.size()) RaiseOra(922, "missing or invalid option");
    const bool neg = s[at]->IsOp("-") && at + 1 < s.size();
    const double v = SequenceNumber(s[neg ? at + 1 : at]);
    i = at + (neg ? 2 : 1);
    return neg ? -v : v;
  };
  while (i < s.size() && !s[i]->IsOp(";")) {
    if (s[i]->Is("START") && i + 1 < s.size() && s[i + 1]->Is("WITH")) start = number(i + 2);
    else if (s[i]->Is("INCREMENT") && i + 1 < s.size() && s[i + 1]->Is("BY")) inc = number(i + 2);
    else if (s[i]->Is("CACHE") || s[i]->Is("MINVALUE") || s[i]->Is("MAXVALUE")) number(i + 1);
    else if (s[i]->Is("NOCACHE") || s[i]->Is("NOCYCLE") || s[i]->Is("CYCLE") || s[i]->Is("ORDER") ||
             s[i]->Is("NOORDER") || s[i]->Is("NOMINVALUE") || s[i]->Is("NOMAXVALUE"))
      ++i;
    else RaiseOra(922, "missing or invalid option \"" + s[i]->text + "\"");
  }
  out = {"INSERT OR REPLACE INTO \"KORDA$SEQUENCES\" VALUES (?1, ?2, ?3)",
         {Bound(rtl::Variant(name)), Bound(rtl::Variant(start - inc)), Bound(rtl::Variant(inc))}};
  return true;
}

// A column of ALTER TABLE ... MODIFY and the type it gets ("VARCHAR2(200)").
struct ColumnType {
  std::string name;
  std::string type;
};

// The name a token sequence gives from `i` on (NAME, SCHEMA.NAME, "Name"), as the engine names
// its tables; `i` ends after it.
std::string DdlName(const std::vector<const Token*>& s, size_t& i) {
  std::string name;
  for (; i < s.size(); ++i) {
    const Token& t = *s[i];
    if (t.IsOp(".") && !name.empty()) name += ".";
    else if (t.kind == TokKind::QuotedIdent && (name.empty() || name.back() == '.'))
      name += t.text.substr(1, t.text.size() - 2);
    else if (t.kind == TokKind::Ident && (name.empty() || name.back() == '.')) name += t.upper;
    else break;
  }
  if (name.empty() || name.back() == '.') RaiseOra(903, "invalid table name");
  return name;
}

// Oracle's ALTER TABLE t MODIFY (c type [, c type ...]) and ALTER TABLE t MODIFY c type: the
// table and each column with its new type. False for any other statement.
bool ModifyDdl(const std::string& sql, std::string& table, std::vector<ColumnType>& columns) {
  if (FirstWord(sql) != "ALTER") return false;
  auto toks = Tokenize(sql);
  std::vector<const Token*> s;
  for (auto& t : toks)
    if (t.Significant() && !t.IsOp(";")) s.push_back(&t);
  if (s.size() < 4 || !s[1]->Is("TABLE")) return false;
  size_t i = 2;
  table = DdlName(s, i);
  if (i >= s.size() || !s[i]->Is("MODIFY")) return false;
  ++i;
  const bool list = i < s.size() && s[i]->IsOp("(");
  if (list) ++i;
  columns.clear();
  for (;;) {
    if (i >= s.size() || (s[i]->kind != TokKind::Ident && s[i]->kind != TokKind::QuotedIdent))
      RaiseOra(904, "invalid identifier");
    ColumnType c;
    c.name = s[i]->kind == TokKind::QuotedIdent ? s[i]->text.substr(1, s[i]->text.size() - 2) : s[i]->upper;
    ++i;
    // The type: a word, then its length (and scale) in parentheses.
    if (i >= s.size() || s[i]->kind != TokKind::Ident) RaiseOra(902, "invalid datatype");
    c.type = s[i++]->upper;
    if (i < s.size() && s[i]->IsOp("(")) {
      for (; i < s.size() && !s[i]->IsOp(")"); ++i) c.type += s[i]->text;
      if (i == s.size()) RaiseOra(907, "missing right parenthesis");
      c.type += s[i++]->text;
    }
    columns.push_back(std::move(c));
    // Only a column's type is changed here: a constraint or a default is refused, not dropped.
    if (list && i < s.size() && !s[i]->IsOp(",") && !s[i]->IsOp(")"))
      RaiseOra(922, "missing or invalid option \"" + s[i]->text + "\"");
    if (list && i < s.size() && s[i]->IsOp(",")) {
      ++i;
      continue;
    }
    if (list && (i >= s.size() || !s[i++]->IsOp(")"))) RaiseOra(907, "missing right parenthesis");
    break;
  }
  if (i != s.size()) RaiseOra(922, "missing or invalid option \"" + s[i]->text + "\"");
  return true;
}

// Runs ALTER TABLE ... MODIFY: SQLite keeps a column's declared type only in the text of its table,
// which is where the queries' field widths come from, so that text is rewritten with the new types
// (the stored values stay as they are). A column cut below a value it holds is refused, as Oracle
// refuses it.
class ModifyCursor : public DriverCursor {
 public:
  ModifyCursor(std::shared_ptr<SqliteEngine> e, std::string table, std::vector<ColumnType> columns)
      : e_(std::move(e)), table_(std::move(table)), columns_(std::move(columns)) {}
  const std::vector<std::string>& ParamNames() const override { return names_; }
  void Bind(const std::vector<BindValue>&) override {}
  void Execute() override {
    // The bridge's own work: it reads and writes the engine's schema table, which no caller reaches.
    SqliteEngine::Voz voz(*e_, SqliteEngine::Origem::Ponte);
    // The engine's own tables are no caller's, and DUAL is Oracle's.
    if (SameName(table_, "DUAL")) RaiseOra(1031, "insufficient privileges");
    const bool doMotor = UpperName(table_).rfind("SQLITE_", 0) == 0 || SameName(table_, "KORDA$SEQUENCES");
    std::string create =
        doMotor ? std::string() : One("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", table_);
    if (create.empty()) RaiseOra(942, "table or view does not exist");
    auto toks = Tokenize(create);
    for (const ColumnType& c : columns_) {
      Retype(toks, c);
      int width = 0;
      const bool text = TypeFromDecl(c.type.c_str(), width) == data::ftString;
      const std::string longest = One("SELECT MAX(LENGTH(\"" + c.name + "\")) FROM \"" + table_ + "\"");
      if (text && width > 0 && !longest.empty() && std::stoi(longest) > width)
        RaiseOra(1441, "cannot decrease column length because some value is too big");
    }
    const std::string text = Join(toks);
    if (text == create) return;  // every column has its type already
    const int version = std::stoi(One("PRAGMA schema_version"));
    e_->ExecNative("PRAGMA writable_schema = ON");
    try {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(e_->Handle(), "UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2", -1,
                             &st, nullptr) != SQLITE_OK)
        e_->RaiseLast(SQLITE_ERROR);
      sqlite3_bind_text(st, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, table_.c_str(), static_cast<int>(table_.size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(st);
      sqlite3_finalize(st);
      if (rc != SQLITE_DONE) e_->RaiseLast(rc);
      // The other sessions and the prepared statements read the schema again.
      e_->ExecNative("PRAGMA schema_version = " + std::to_string(version + 1));
    } catch (...) {
      e_->ExecNative("PRAGMA writable_schema = OFF");
      throw;
    }
    e_->ExecNative("PRAGMA writable_schema = OFF");
  }
  bool Fetch(std::vector<rtl::Variant>&) override { return false; }
  const std::vector<ColumnInfo>& Columns() override { return cols_; }
  long long RowsAffected() const override { return 0; }
  bool ReturnsRows() const override { return false; }

 private:
  // The first column of the first row of a query, its ?1 bound to `arg` ("" for no row or NULL).
  std::string One(const std::string& sql, const std::string& arg = {}) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(e_->Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) e_->RaiseLast(SQLITE_ERROR);
    if (sqlite3_bind_parameter_count(st) > 0)
      sqlite3_bind_text(st, 1, arg.c_str(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    std::string r;
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
      r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) e_->RaiseLast(rc);
    return r;
  }
  // Puts the new type in place of the column's declared one in the table's text: the word after
  // the column's name at the head of one of its definitions, with its parentheses.
  void Retype(std::vector<Token>& toks, const ColumnType& c) {
    int depth = 0;
    bool head = false;
    for (size_t k = 0; k < toks.size(); ++k) {
      Token& t = toks[k];
      if (!t.Significant()) continue;
      if (t.IsOp("(")) {
        head = ++depth == 1;
        continue;
      }
      if (t.IsOp(")")) {
        --depth;
        head = false;
        continue;
      }
      if (depth == 1 && t.IsOp(",")) {
        head = true;
        continue;
      }
      const bool named = depth == 1 && head &&
                         ((t.kind == TokKind::Ident && t.upper == c.name) ||
                          (t.kind == TokKind::QuotedIdent && UpperName(t.text.substr(1, t.text.size() - 2)) == c.name));
      head = false;
      if (!named) continue;
      size_t j = k + 1;
      while (j < toks.size() && !toks[j].Significant()) ++j;
      if (j == toks.size() || toks[j].kind != TokKind::Ident) break;
      const size_t from = j++;
      size_t to = from;  // the type's last token
      size_t p = j;
      while (p < toks.size() && !toks[p].Significant()) ++p;
      if (p < toks.size() && toks[p].IsOp("(")) {
        while (p < toks.size() && !toks[p].IsOp(")")) ++p;
        to = p;
      }
      toks[from].text = c.type;
      for (size_t q = from + 1; q <= to && q < toks.size(); ++q) toks[q].text.clear();
      return;
    }
    RaiseOra(904, "\"" + c.name + "\": invalid identifier");
  }

  std::shared_ptr<SqliteEngine> e_;
  std::string table_;
  std::vector<ColumnType> columns_;
  std::vector<std::string> names_;
  std::vector<ColumnInfo> cols_;
};

class SqliteCursor : public DriverCursor {
 public:
  SqliteCursor(std::shared_ptr<SqliteEngine> e, SessionContext& s, std::shared_ptr<const SqliteTranslation> t,
               NativeSql native = {})
      : e_(std::move(e)),
        s_(s),
        t_(std::move(t)),
        native_(std::move(native.sql)),
        nativeBinds_(std::move(native.binds)) {
    names_ = t_ ? t_->params : std::vector<std::string>{};
    if (!t_) binds_ = nativeBinds_;
  }
  ~SqliteCursor() override {
    if (st_) e_->Release(Sql(), SqlHash(), st_);
  }

  const std::vector<std::string>& ParamNames() const override { return names_; }
  void Bind(const std::vector<BindValue>& v) override { binds_ = t_ ? v : nativeBinds_; }
  void Execute() override {
    e_->current = &s_;
    SqliteEngine::Voz voz(*e_, DeOnde());
    if (!st_) st_ = e_->Acquire(Sql(), SqlHash());
    else sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    BindAll(st_, binds_);
    cols_.clear();
    int rc = e_->Step(st_);
    hasRow_ = rc == SQLITE_ROW;
    rows_ = sqlite3_column_count(st_) > 0;
    changes_ = rows_ ? 0 : sqlite3_changes64(e_->Handle());
    if (rows_) Describe();
    if (!rows_) sqlite3_reset(st_);
  }
  bool Fetch(std::vector<rtl::Variant>& row) override {
    if (!hasRow_) return false;
    const int n = static_cast<int>(cols_.size());
    row.clear();
    row.reserve(n);
    for (int i = 0; i < n; ++i) row.push_back(Value(i));
    Advance();
    return true;
  }
  bool FetchAs(std::vector<rtl::Variant>& row, const std::vector<data::TFieldType>& kinds) override {
    if (!hasRow_) return false;
    const int n = static_cast<int>(cols_.size());
    row.clear();
    row.reserve(n);
    for (int i = 0; i < n; ++i) {
      const data::TFieldType want = static_cast<size_t>(i) < kinds.size() ? kinds[i] : data::ftUnknown;
      // One call reaches the cell; the value functions below read it without going back through
      // the statement (the handle is used by one thread at a time, as the connection requires).
      sqlite3_value* cell = sqlite3_column_value(st_, i);
      const int type = sqlite3_value_type(cell);
      if (type == SQLITE_NULL) {
        row.push_back(rtl::Variant::Null());
        continue;
      }
      if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const void* p = sqlite3_value_blob(cell);
        const int len = sqlite3_value_bytes(cell);
        row.emplace_back(std::string(static_cast<const char*>(p ? p : ""), static_cast<size_t>(len)));
        continue;
      }
      if (want == data::ftString) {
        // A number read into a text field: written as the session's format writes it.
        row.push_back(Value(i));
        ToFieldKind(row.back(), want);
        continue;
      }
      const bool asDate = cols_[i].type == data::ftDateTime || want == data::ftDateTime || want == data::ftDate;
      if (type == SQLITE_INTEGER) {
        const sqlite3_int64 x = sqlite3_value_int64(cell);
        // SQLite keeps whole values of a NUMBER column as integers: a float field still gets a float.
        if (asDate) row.push_back(rtl::Variant::FromDate(static_cast<double>(x)));
        else if (want == data::ftFloat || want == data::ftCurrency) row.emplace_back(static_cast<double>(x));
        else row.emplace_back(static_cast<std::int64_t>(x));
      } else {
        const double d = sqlite3_value_double(cell);
        if (asDate) row.push_back(rtl::Variant::FromDate(d));
        else row.emplace_back(d);
      }
    }
    Advance();
    return true;
  }
  const std::vector<ColumnInfo>& Columns() override { return cols_; }
  long long RowsAffected() const override { return changes_; }
  bool ReturnsRows() const override { return rows_; }

 private:
  const std::string& Sql() const { return t_ ? t_->sql : native_; }
  // A caller's statement is held to Oracle's; the bridge's own native statements are its own.
  SqliteEngine::Origem DeOnde() const {
    if (!t_) return SqliteEngine::Origem::Ponte;
    return t_->ddl ? SqliteEngine::Origem::DdlDoChamador : SqliteEngine::Origem::Chamador;
  }
  std::size_t SqlHash() const { return t_ ? t_->sqlHash : std::hash<std::string_view>{}(native_); }
  // Steps to the next row (the statement is reset after the last one).
  void Advance() {
    e_->current = &s_;
    SqliteEngine::Voz voz(*e_, DeOnde());
    int rc = e_->Step(st_);
    hasRow_ = rc == SQLITE_ROW;
    if (!hasRow_) sqlite3_reset(st_);
  }
  void Describe() {
    int n = sqlite3_column_count(st_);
    cols_.resize(n);
    for (int i = 0; i < n; ++i) {
      cols_[i].name = sqlite3_column_name(st_, i);
      cols_[i].type = TypeFromDecl(sqlite3_column_decltype(st_, i), cols_[i].size);
      if (cols_[i].type == data::ftUnknown && t_ && static_cast<size_t>(i) < t_->dateColumns.size() &&
          t_->dateColumns[i])
        cols_[i].type = data::ftDateTime;
      if (cols_[i].type == data::ftUnknown && t_ && static_cast<size_t>(i) < t_->dateCandidates.size() &&
          !t_->dateCandidates[i].empty() && e_->IsDateColumn(t_->tables, t_->dateCandidates[i]))
        cols_[i].type = data::ftDateTime;
    }
  }
  rtl::Variant Value(int i) {
    data::TFieldType ty = cols_[i].type;
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_NULL: return rtl::Variant::Null();
      case SQLITE_INTEGER:
        if (ty == data::ftDateTime) return rtl::Variant::FromDate(static_cast<double>(sqlite3_column_int64(st_, i)));
        return rtl::Variant(static_cast<std::int64_t>(sqlite3_column_int64(st_, i)));
      case SQLITE_FLOAT:
        if (ty == data::ftDateTime) return rtl::Variant::FromDate(sqlite3_column_double(st_, i));
        return rtl::Variant(sqlite3_column_double(st_, i));
      default: {
        const void* p = sqlite3_column_blob(st_, i);
        int len = sqlite3_column_bytes(st_, i);
        return rtl::Variant(std::string(static_cast<const char*>(p ? p : ""), len));
      }
    }
  }

  std::shared_ptr<SqliteEngine> e_;
  SessionContext& s_;
  std::shared_ptr<const SqliteTranslation> t_;
  std::string native_;
  std::vector<BindValue> nativeBinds_;
  std::vector<std::string> names_;
  std::vector<BindValue> binds_;
  std::vector<ColumnInfo> cols_;
  sqlite3_stmt* st_ = nullptr;
  bool hasRow_ = false, rows_ = false;
  long long changes_ = 0;
};

class SqliteConnection : public DriverConnection {
 public:
  SqliteConnection(const ConnectParams& p) {
    auto get = [&](const char* k, const std::string& def) {
      auto it = p.find(k);
      return it == p.end() || it->second.empty() ? def : it->second;
    };
    std::string key = get("SERVER NAME", get("DATABASE NAME", ":memory:"));
    int timeout = std::atoi(get("LOCK TIMEOUT", "10000").c_str());
    s_.sessionId = g_nextSession++;
    e_ = SqliteEngine::Open(key, timeout, s_);
    s_.user = UpperName(get("USER NAME", ""));
    SyncRoutines();
  }
  ~SqliteConnection() override {
    try {
      if (e_->InTransaction()) e_->Rollback();
    } catch (...) {
    }
    // Cursors still open keep the engine; the session they name goes with this connection.
    e_->current = nullptr;
  }
  std::unique_ptr<DriverCursor> Prepare(const std::string& sql) override {
    SyncRoutines();
    NativeSql native;
    if (SequenceDdl(sql, native)) return std::make_unique<SqliteCursor>(e_, s_, nullptr, std::move(native));
    std::string table;
    std::vector<ColumnType> columns;
    if (ModifyDdl(sql, table, columns)) return std::make_unique<ModifyCursor>(e_, std::move(table), std::move(columns));
    auto t = e_->Translate(sql);
    return std::make_unique<SqliteCursor>(e_, s_, t);
  }
  void StartTransaction() override { e_->Begin(); }
  void Commit() override { e_->Commit(); }
  void Rollback() override { e_->Rollback(); }
  bool InTransaction() const override { return e_->InTransaction(); }
  void Savepoint(const std::string& n) override { e_->Savepoint(n); }
  void RollbackToSavepoint(const std::string& n) override { e_->RollbackTo(n); }
  void ReleaseSavepoint(const std::string& n) override { e_->ReleaseSavepoint(n); }
  SessionContext& Session() override { return s_; }
  Catalog& GetCatalog() override { return e_->GetCatalog(); }
  void AttachLink(const std::string& link, const std::string& path) override { e_->Attach(link, path); }
  void ExecuteScript(const std::string& script) override {
    // Statements end with ';' at the end of a line (PL/SQL is not part of DDL scripts here).
    std::string stmt;
    size_t p = 0;
    auto flush = [&]() {
      auto toks = Tokenize(stmt);
      bool any = false;
      for (auto& t : toks)
        if (t.Significant()) any = true;
      if (any) {
        auto c = Prepare(stmt);
        c->Execute();
      }
      stmt.clear();
    };
    while (p <= script.size()) {
      size_t e = script.find('\n', p);
      std::string line = script.substr(p, e == std::string::npos ? std::string::npos : e - p);
      std::string trimmed = line;
      while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
      if (!trimmed.empty() && trimmed.back() == ';') {
        trimmed.pop_back();
        stmt += trimmed + "\n";
        flush();
      } else {
        stmt += line + "\n";
      }
      if (e == std::string::npos) break;
      p = e + 1;
    }
    flush();
    e_->InstallImplicitConversions();
  }

 private:
  void SyncRoutines() {
    auto& rs = e_->GetCatalog().Routines();
    if (rs.size() == e_->registeredRoutines.size()) return;
    for (auto& [n, r] : rs)
      if (e_->registeredRoutines.insert(n).second) RegisterCatalogRoutine(*e_, n);
    // A name translated before as a column or table may be one of the new routines.
    e_->ForgetTranslations();
  }
  std::shared_ptr<SqliteEngine> e_;
  SessionContext s_;
};

}  // namespace

void RegisterSqliteDriver() {
  static bool done = [] {
    RegisterDriver("sqlite", [](const ConnectParams& p) { return std::make_unique<SqliteConnection>(p); });
    return true;
  }();
  (void)done;
}

}  // namespace db
