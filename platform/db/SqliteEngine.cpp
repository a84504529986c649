#include "platform/db/SqliteEngine.h"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/db/DbError.h"
#include "platform/rtl/StrUtils.h"

namespace db {

struct SqliteEngine::PrivateFile {
  std::string path;
  ~PrivateFile() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((path + suffix).c_str());
  }
};

namespace {
std::mutex& FilesMu() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::weak_ptr<SqliteEngine::PrivateFile>>& Files() {
  static std::map<std::string, std::weak_ptr<SqliteEngine::PrivateFile>> f;
  return f;
}
// The file of a private database: shared by the connections that name it while any is open,
// on a memory file system when there is one.
std::shared_ptr<SqliteEngine::PrivateFile> PrivateFileFor(const std::string& key) {
  static std::atomic<unsigned> next{0};
  std::lock_guard<std::mutex> l(FilesMu());
  std::erase_if(Files(), [](const auto& f) { return f.second.expired(); });
  auto& slot = Files()[key];
  if (auto f = slot.lock()) return f;
  std::error_code ec;
  std::filesystem::path dir = "/dev/shm";
  if (!std::filesystem::is_directory(dir, ec) || ::access(dir.c_str(), W_OK) != 0)
    dir = std::filesystem::temp_directory_path();
  auto f = std::make_shared<SqliteEngine::PrivateFile>();
  f->path = (dir / ("korda-" + std::to_string(::getpid()) + "-" + std::to_string(++next) + ".db")).string();
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((f->path + suffix).c_str());
  slot = f;
  return f;
}
std::string After(const std::string& msg, const std::string& prefix) {
  auto p = msg.find(prefix);
  return p == std::string::npos ? msg : msg.substr(p + prefix.size());
}
}  // namespace

void RaiseSqliteError(int ext, const std::string& msg) {
  int code;
  std::string text;
  if (ParseOraMessage(msg, code, text)) RaiseOra(code, text);
  switch (ext) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: RaiseOra(1, "unique constraint (" + After(msg, "failed: ") + ") violated");
    case SQLITE_CONSTRAINT_NOTNULL: RaiseOra(1400, "cannot insert NULL into (" + After(msg, "failed: ") + ")");
    case SQLITE_CONSTRAINT_FOREIGNKEY: RaiseOra(2291, "integrity constraint violated - parent key not found");
    case SQLITE_CONSTRAINT_CHECK: RaiseOra(2290, "check constraint (" + After(msg, "failed: ") + ") violated");
    default: break;
  }
  int primary = ext & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    RaiseOra(54, "resource busy and acquire with NOWAIT specified or timeout expired");
  if (msg.rfind("no such table: ", 0) == 0 || msg.rfind("no such view", 0) == 0)
    RaiseOra(942, "table or view does not exist (" + After(msg, ": ") + ")");
  if (msg.rfind("no such column: ", 0) == 0)
    RaiseOra(904, "\"" + UpperName(After(msg, ": ")) + "\": invalid identifier");
  if (msg.rfind("no such function: ", 0) == 0)
    RaiseOra(904, "\"" + UpperName(After(msg, ": ")) + "\": invalid identifier");
  if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos)
    RaiseOra(900, "invalid SQL statement (" + msg + ")");
  if (msg.find("already exists") != std::string::npos) RaiseOra(955, "name is already used by an existing object");
  RaiseOra(600, "internal error code, arguments: [" + msg + "]");
}

namespace {
// Every statement that sorts, groups or filters through a list builds its work tables in a page
// cache of its own (some 90 KB) and frees it when it ends. With the allocator's default the freed
// top of the heap goes back to the kernel at once, and the next statement takes it again page by
// page, zeroed: a quarter of the time of a document's queries. The heap keeps what was freed up to
// 64 MB instead.
void GuardaMemoriaLiberada() {
  static std::once_flag uma;
  std::call_once(uma, [] { mallopt(M_TRIM_THRESHOLD, 64 << 20); });
}
}  // namespace

std::shared_ptr<SqliteEngine> SqliteEngine::Open(const std::string& key, int lockTimeoutMs, SessionContext& session) {
  GuardaMemoriaLiberada();
  std::shared_ptr<SqliteEngine> e(new SqliteEngine());
  e->current = &session;
  e->origem_ = Origem::Ponte;  // until it is open
  e->catalog_ = CatalogFor(key);
  std::string path = key;
  if (key.rfind(":memory:", 0) == 0) {
    e->file_ = PrivateFileFor(key);
    path = e->file_->path;
  }
  int rc =
      sqlite3_open_v2(path.c_str(), &e->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string m = e->db_ ? sqlite3_errmsg(e->db_) : "out of memory";
    RaiseOra(12154, "TNS:could not resolve the connect identifier specified (" + key + ": " + m + ")");
  }
  sqlite3_extended_result_codes(e->db_, 1);
  sqlite3_busy_timeout(e->db_, lockTimeoutMs);
  // Readers never wait for the writer, and a commit is on disk when it returns.
  e->ExecNative("PRAGMA journal_mode=WAL");
  e->ExecNative("PRAGMA synchronous=FULL");
  e->ExecNative("PRAGMA foreign_keys=ON");
  // Pages of the database file are read through a memory map instead of a copy per read: a scan
  // of a table bigger than the page cache no longer goes through the kernel page by page.
  e->ExecNative("PRAGMA mmap_size=268435456");
  // The engine's own tables are created once; opening an existing database only reads, so it
  // succeeds while another session writes.
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(e->db_, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('KORDA$SEQUENCES', 'DUAL')", -1, &st,
                     nullptr);
  int have = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
  sqlite3_finalize(st);
  if (have < 2) {
    e->ExecNative("BEGIN IMMEDIATE");
    e->ExecNative(
        "CREATE TABLE IF NOT EXISTS \"KORDA$SEQUENCES\"(NAME TEXT PRIMARY KEY, LAST_VALUE REAL, INCREMENT_BY REAL)");
    e->ExecNative("CREATE TABLE IF NOT EXISTS DUAL(DUMMY VARCHAR2(1))");
    e->ExecNative("INSERT INTO DUAL SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM DUAL)");
    e->ExecNative("COMMIT");
  }
  // The names the engine's virtual tables answer to (json_each, dbstat, ...): Oracle has none.
  sqlite3_prepare_v2(e->db_, "SELECT lower(name) FROM pragma_module_list", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) e->modulos_.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_db_config(e->db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(e->db_, &SqliteEngine::Autoriza, e.get());
  RegisterOracleFunctions(*e);
  e->origem_ = Origem::Chamador;
  return e;
}

SqliteEngine::~SqliteEngine() {
  for (auto& o : slru_) sqlite3_finalize(o.st);
  if (db_) sqlite3_close_v2(db_);
}

SessionContext& SqliteEngine::Current() { return current ? *current : fallback_; }

void SqliteEngine::ExecNative(const std::string& sql) {
  Voz ponte(*this, Origem::Ponte);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string m = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    RaiseSqliteError(sqlite3_extended_errcode(db_), m);
  }
}

void SqliteEngine::RaiseLast(int) { Raise(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }

void SqliteEngine::Raise(int ext, const std::string& msg) {
  if (recusa_) {
    const auto [code, text] = *recusa_;
    recusa_.reset();
    RaiseOra(code, text);
  }
  if ((ext & 0xFF) == SQLITE_AUTH) RaiseOra(1031, "insufficient privileges");
  RaiseSqliteError(ext, msg);
}

int SqliteEngine::Recusa(int code, const std::string& text) {
  if (!recusa_) recusa_.emplace(code, text);
  return SQLITE_DENY;
}

namespace {
bool Comeca(std::string_view nome, std::string_view prefixo) {
  return nome.size() >= prefixo.size() && SameName(nome.substr(0, prefixo.size()), prefixo);
}
// The engine's schema table, under either name it answers to.
bool TabelaDoEsquema(std::string_view t) { return SameName(t, "sqlite_master") || SameName(t, "sqlite_temp_master"); }
}  // namespace

int SqliteEngine::Autoriza(void* p, int acao, const char* a, const char* b, const char*, const char* contexto) {
  auto& e = *static_cast<SqliteEngine*>(p);
  if (e.origem_ == Origem::Ponte) return SQLITE_OK;
  const bool ddl = e.origem_ == Origem::DdlDoChamador;
  const std::string_view x = a ? a : "", y = b ? b : "";
  // The engine's own work on the schema for a caller's DDL: what it reads and runs from there on
  // is its own, never a caller's text (a trigger's or a view's body is compiled where it is used).
  const bool trabalhoDoMotor = ddl && e.esquema_ && !contexto;
  // Tables no Oracle statement reaches: the engine's own (sqlite_...), the bridge's sequences,
  // and the names of the engine's virtual tables.
  auto doMotor = [&](std::string_view t) {
    return Comeca(t, "sqlite_") || SameName(t, "KORDA$SEQUENCES") || e.modulos_.count(rtl::LowerCase(t)) > 0;
  };
  constexpr const char* kNaoExiste = "table or view does not exist";
  switch (acao) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION: return SQLITE_OK;
    case SQLITE_READ:
      if (!doMotor(x) || trabalhoDoMotor) return SQLITE_OK;
      return e.Recusa(942, kNaoExiste);
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      // A DDL writes its object into the schema table: the row first, then its reads and updates.
      if (ddl && TabelaDoEsquema(x) && !contexto) {
        e.esquema_ = acao != SQLITE_INSERT;
        return SQLITE_OK;
      }
      if (SameName(x, "DUAL")) return e.Recusa(1031, "insufficient privileges");
      if (!doMotor(x) || trabalhoDoMotor) return SQLITE_OK;
      return e.Recusa(942, kNaoExiste);
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW: return ddl ? SQLITE_OK : e.Recusa(900, "invalid SQL statement");
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TRIGGER:
      // A trigger reaches here only in Oracle's form, which the translation turned into the engine's.
      if (!ddl) return e.Recusa(900, "invalid SQL statement");
      if (SameName(y, "DUAL")) return e.Recusa(1031, "insufficient privileges");
      return doMotor(y) ? e.Recusa(942, kNaoExiste) : SQLITE_OK;
    case SQLITE_REINDEX:  // the index a CREATE INDEX builds
      return ddl ? SQLITE_OK : e.Recusa(900, "invalid SQL statement");
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_ALTER_TABLE: {
      // A table or view is named first; an index or trigger first and its table second; ALTER
      // names the database first and the table second.
      const std::string_view tabela = acao == SQLITE_DROP_TABLE || acao == SQLITE_DROP_VIEW ? x : y;
      if (!ddl) return e.Recusa(900, "invalid SQL statement");
      if (SameName(tabela, "DUAL")) return e.Recusa(1031, "insufficient privileges");
      if (doMotor(tabela)) return e.Recusa(942, kNaoExiste);
      // The bridge's conversions of text into dates and numbers are not a caller's triggers (they
      // go with their table).
      if (acao == SQLITE_DROP_TRIGGER && Comeca(x, "conv$") && !e.esquema_)
        return e.Recusa(4080, "trigger '" + UpperName(std::string(x)) + "' does not exist");
      e.esquema_ = true;
      return SQLITE_OK;
    }
    case SQLITE_FUNCTION:
      if (IsOracleFunction(y) || IsBridgeFunction(y) || e.registeredRoutines.count(UpperName(std::string(y))) ||
          trabalhoDoMotor)
        return SQLITE_OK;
      // The bridge's conversion triggers ask for the type of the value written.
      if (contexto && Comeca(contexto, "conv$") && SameName(y, "typeof")) return SQLITE_OK;
      return e.Recusa(904, "\"" + UpperName(std::string(y)) + "\": invalid identifier");
    case SQLITE_SAVEPOINT:  // Oracle sets and rolls back to savepoints; it has no RELEASE
      return SameName(x, "RELEASE") ? e.Recusa(900, "invalid SQL statement") : SQLITE_OK;
    case SQLITE_PRAGMA:
      // Only a table-valued pragma (pragma_table_info(...)) gets here: PRAGMA is no Oracle statement.
      return e.Recusa(942, kNaoExiste);
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_VTABLE: return e.Recusa(901, "invalid CREATE command");
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_VTABLE: return e.Recusa(942, kNaoExiste);
    default:  // ATTACH, DETACH, ANALYZE and whatever the engine asks about that Oracle has not
      return e.Recusa(900, "invalid SQL statement");
  }
}

namespace {
// How many translations and idle statements a connection keeps.
constexpr std::size_t kTraducoesGuardadas = 2000;
constexpr std::size_t kComandosGuardados = 500;
}  // namespace

std::shared_ptr<const SqliteTranslation> SqliteEngine::Translate(const std::string& sql) {
  auto it = tcache_.find(sql);
  if (it != tcache_.end()) {
    tlru_.splice(tlru_.begin(), tlru_, it->second);
    return it->second->second;
  }
  SqliteTranslation traducao = TranslateOracle(sql, *catalog_);
  traducao.sqlHash = std::hash<std::string_view>{}(traducao.sql);
  auto t = std::make_shared<const SqliteTranslation>(std::move(traducao));
  tlru_.emplace_front(sql, t);
  tcache_.emplace(tlru_.front().first, tlru_.begin());
  if (tlru_.size() > kTraducoesGuardadas) {
    tcache_.erase(tlru_.back().first);
    tlru_.pop_back();
  }
  return t;
}

void SqliteEngine::ForgetTranslations() {
  tcache_.clear();
  tlru_.clear();
}

sqlite3_stmt* SqliteEngine::Acquire(const std::string& sql) { return Acquire(sql, std::hash<std::string_view>{}(sql)); }

sqlite3_stmt* SqliteEngine::Acquire(const std::string& sql, std::size_t hash) {
  const bool proprio = origem_ == Origem::Ponte;
  auto it = scache_.find(TextoComHash{sql, hash, proprio});
  if (it != scache_.end()) {
    auto pos = it->second;
    sqlite3_stmt* st = pos->st;
    scache_.erase(it);
    slru_.erase(pos);
    return st;
  }
  sqlite3_stmt* st = nullptr;
  NovoComando();
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK) RaiseLast(rc);
  if (proprio) proprios_.insert(st);
  return st;
}

void SqliteEngine::Release(const std::string& sql, sqlite3_stmt* st) {
  Release(sql, std::hash<std::string_view>{}(sql), st);
}

void SqliteEngine::Release(const std::string& sql, std::size_t hash, sqlite3_stmt* st) {
  if (!st) return;
  sqlite3_reset(st);
  sqlite3_clear_bindings(st);
  const bool proprio = proprios_.count(st) > 0;
  slru_.push_front(Ocioso{sql, hash, st, proprio});
  scache_.emplace(TextoComHash{slru_.front().sql, hash, proprio}, slru_.begin());
  if (slru_.size() <= kComandosGuardados) return;
  // The statement idle longest goes: one-off statements (seeding, look-ups by literal) no longer
  // keep the ones used over and over out of the cache.
  auto velho = std::prev(slru_.end());
  auto [de, ate] = scache_.equal_range(TextoComHash{velho->sql, velho->hash, velho->proprio});
  for (auto i = de; i != ate; ++i)
    if (i->second == velho) {
      scache_.erase(i);
      break;
    }
  proprios_.erase(velho->st);
  sqlite3_finalize(velho->st);
  slru_.erase(velho);
}

void BindAll(sqlite3_stmt* st, const std::vector<BindValue>& binds) {
  for (size_t i = 0; i < binds.size(); ++i) {
    int idx = static_cast<int>(i) + 1;
    const rtl::Variant& v = binds[i].value;
    data::TFieldType t = binds[i].type;
    using rtl::VarType;
    if (v.IsNullOrEmpty()) {
      sqlite3_bind_null(st, idx);
      continue;
    }
    if (v.IsString()) {
      std::string s = v.AsString();
      if (s.empty()) sqlite3_bind_null(st, idx);
      else if (t == data::ftBlob || t == data::ftOraBlob || t == data::ftGraphic || t == data::ftBytes ||
               t == data::ftVarBytes)
        sqlite3_bind_blob64(st, idx, s.data(), s.size(), SQLITE_TRANSIENT);
      else sqlite3_bind_text64(st, idx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      continue;
    }
    switch (v.Type()) {
      case VarType::Boolean: sqlite3_bind_int(st, idx, v.AsBoolean() ? 1 : 0); break;
      case VarType::Double:
      case VarType::Single:
      case VarType::Currency:
      case VarType::Date: sqlite3_bind_double(st, idx, v.AsFloat()); break;
      default:
        if (v.IsOrdinal()) sqlite3_bind_int64(st, idx, v.AsInt64());
        else sqlite3_bind_text(st, idx, v.AsString().c_str(), -1, SQLITE_TRANSIENT);
    }
  }
}

int SqliteEngine::Step(sqlite3_stmt* st) {
  // The engine prepares a statement again by itself when the schema changed since.
  NovoComando();
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    int ext = sqlite3_extended_errcode(db_);
    std::string msg = sqlite3_errmsg(db_);
    sqlite3_reset(st);
    Raise(ext, msg);
  }
  return rc;
}

void SqliteEngine::Begin() {
  if (open_) return;
  ExecNative("BEGIN IMMEDIATE");
  open_ = true;
}

void SqliteEngine::Commit() {
  if (!open_) return;
  ExecNative("COMMIT");
  open_ = false;
  implicitDepth_ = 0;
}

void SqliteEngine::Rollback() {
  if (!open_) return;
  open_ = false;
  implicitDepth_ = 0;
  if (!sqlite3_get_autocommit(db_)) ExecNative("ROLLBACK");
  PersistSequences();
}

void SqliteEngine::Savepoint(const std::string& name) {
  if (!open_) {
    Begin();
    implicitDepth_ = 1;
  } else if (implicitDepth_ > 0) {
    ++implicitDepth_;
  }
  ExecNative("SAVEPOINT " + QuoteIdentifier(name));
}

void SqliteEngine::RollbackTo(const std::string& name) {
  ExecNative("ROLLBACK TO " + QuoteIdentifier(name));
  PersistSequences();
}

void SqliteEngine::ReleaseSavepoint(const std::string& name) {
  ExecNative("RELEASE " + QuoteIdentifier(name));
  if (implicitDepth_ > 0 && --implicitDepth_ == 0) Commit();
}

void SqliteEngine::Attach(const std::string& link, const std::string& path) {
  Voz ponte(*this, Origem::Ponte);
  sqlite3_stmt* st = nullptr;
  const std::string sql = "ATTACH DATABASE ?1 AS " + QuoteIdentifier(link);
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) RaiseLast(SQLITE_ERROR);
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  const int rc = sqlite3_step(st);
  if (rc != SQLITE_DONE) {
    const int ext = sqlite3_extended_errcode(db_);
    const std::string msg = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    RaiseSqliteError(ext, msg);
  }
  sqlite3_finalize(st);
}

double SqliteEngine::NextVal(const std::string& name) {
  Voz ponte(*this, Origem::Ponte);
  std::string n = UpperName(name);
  // One statement reads and moves the sequence, so no other session takes the same value; a
  // value this session took before a rollback is never given again.
  // "SEQ@LINK": the sequence kept in the attached database of that link.
  const auto [tabela, seq] = SequenceTable(n);
  const std::string kNext =
      "UPDATE " + tabela + " SET LAST_VALUE = max(LAST_VALUE, ?2) + INCREMENT_BY WHERE NAME = ?1 RETURNING LAST_VALUE";
  sqlite3_stmt* st = Acquire(kNext);
  sqlite3_bind_text(st, 1, seq.c_str(), -1, SQLITE_TRANSIENT);
  auto it = seqLast_.find(n);
  if (it != seqLast_.end()) sqlite3_bind_double(st, 2, it->second);
  else sqlite3_bind_double(st, 2, -1e308);
  int rc = sqlite3_step(st);
  if (rc != SQLITE_ROW) {
    const int ext = sqlite3_extended_errcode(db_);
    const std::string msg = sqlite3_errmsg(db_);
    Release(kNext, st);
    if (rc == SQLITE_DONE) RaiseOra(2289, "sequence does not exist (" + n + ")");
    RaiseSqliteError(ext, msg);
  }
  const double v = sqlite3_column_double(st, 0);
  while (rc == SQLITE_ROW) rc = sqlite3_step(st);
  Release(kNext, st);
  if (rc != SQLITE_DONE) RaiseLast(rc);
  seqLast_[n] = v;
  Current().currval[n] = v;
  return v;
}

double SqliteEngine::CurrVal(SessionContext& s, const std::string& name) {
  std::string n = UpperName(name);
  auto it = s.currval.find(n);
  if (it == s.currval.end()) RaiseOra(8002, "sequence " + n + ".CURRVAL is not yet defined in this session");
  return it->second;
}

std::pair<std::string, std::string> SqliteEngine::SequenceTable(const std::string& name) {
  const auto at = name.find('@');
  if (at == std::string::npos) return {"\"KORDA$SEQUENCES\"", name};
  return {QuoteIdentifier(name.substr(at + 1)) + ".\"KORDA$SEQUENCES\"", name.substr(0, at)};
}

void SqliteEngine::PersistSequences() {
  Voz ponte(*this, Origem::Ponte);
  for (auto& [n, v] : seqLast_) {
    const auto [tabela, seq] = SequenceTable(n);
    const std::string sql = "UPDATE " + tabela + " SET LAST_VALUE = ?1 WHERE NAME = ?2 AND LAST_VALUE < ?1";
    sqlite3_stmt* up = Acquire(sql);
    sqlite3_bind_double(up, 1, v);
    sqlite3_bind_text(up, 2, seq.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(up);
    Release(sql, up);
  }
}

bool SqliteEngine::IsDateColumn(const std::vector<std::string>& tables, const std::string& column) {
  Voz ponte(*this, Origem::Ponte);
  for (auto& t : tables) {
    sqlite3_stmt* st = Acquire("SELECT upper(type) FROM pragma_table_info(?1) WHERE upper(name) = ?2");
    sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, column.c_str(), -1, SQLITE_TRANSIENT);
    bool date = false;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
      date = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).find("DATE") != std::string::npos;
    Release("SELECT upper(type) FROM pragma_table_info(?1) WHERE upper(name) = ?2", st);
    if (date) return true;
  }
  return false;
}

void SqliteEngine::InstallImplicitConversions() {
  Voz ponte(*this, Origem::Ponte);
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cols;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db_,
                     "SELECT m.name, p.name, upper(p.type) FROM sqlite_master m, pragma_table_info(m.name) p "
                     "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string c = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::string ty = sqlite3_column_text(st, 2) ? reinterpret_cast<const char*>(sqlite3_column_text(st, 2)) : "";
    cols.push_back({t, {c, ty}});
  }
  sqlite3_finalize(st);
  for (auto& [t, cc] : cols) {
    auto& [c, ty] = cc;
    std::string fn;
    if (ty.find("DATE") != std::string::npos || ty.find("TIMESTAMP") != std::string::npos) fn = "korda_implicit_date";
    else if (ty.find("NUMBER") != std::string::npos || ty.find("INT") != std::string::npos ||
             ty.find("FLOAT") != std::string::npos || ty.find("NUMERIC") != std::string::npos)
      fn = "korda_implicit_number";
    else continue;
    std::string base = "conv$" + t + "$" + c;
    std::string body = " WHEN typeof(NEW.\"" + c + "\") = 'text' BEGIN UPDATE \"" + t + "\" SET \"" + c + "\" = " + fn +
                       "(NEW.\"" + c + "\") WHERE rowid = NEW.rowid; END";
    ExecNative("CREATE TRIGGER IF NOT EXISTS \"" + base + "$i\" AFTER INSERT ON \"" + t + "\"" + body);
    ExecNative("CREATE TRIGGER IF NOT EXISTS \"" + base + "$u\" AFTER UPDATE OF \"" + c + "\" ON \"" + t + "\"" + body);
  }
}

}  // namespace db
