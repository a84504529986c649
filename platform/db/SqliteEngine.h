#pragma once
// The SQLite side of one database session: each session has a connection of its own, so its
// uncommitted work is its own and a commit is on disk when it returns. SQLite admits one writer
// at a time: a transaction holds the write lock from its start, and another session (of this
// process or another) waits at most the lock timeout for it, then fails with ORA-00054.
#include <sqlite3.h>

#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Driver.h"
#include "platform/db/OracleToSqlite.h"

namespace db {

class SqliteEngine {
 public:
  // A new connection to the database a key names: a file path, or ":memory:NAME" for a private
  // database of this process that lives while any connection to it is open (kept in a temporary
  // file, so its connections behave as a file's do). `session` is the session it serves.
  static std::shared_ptr<SqliteEngine> Open(const std::string& key, int lockTimeoutMs, SessionContext& session);
  ~SqliteEngine();
  SqliteEngine(const SqliteEngine&) = delete;
  SqliteEngine& operator=(const SqliteEngine&) = delete;

  sqlite3* Handle() const { return db_; }

  // Where the statement the engine prepares or runs now comes from. A caller's statement (Oracle
  // SQL, translated) reaches only what Oracle SQL reaches: the engine's authorizer answers its own
  // tables, functions, pragmas, links and virtual tables with the error Oracle gives for them. The
  // bridge's own statements (sequences, savepoints, links, reads of the column types) pass.
  enum class Origem {
    Chamador,       // a caller's query or DML
    DdlDoChamador,  // a caller's CREATE, DROP or ALTER: the engine keeps its schema table itself
    Ponte,          // the bridge's own statement
  };
  // Sets where the statements come from while it lives, then gives the word back.
  class Voz {
   public:
    Voz(SqliteEngine& e, Origem o) : e_(e), antes_(e.origem_) { e.origem_ = o; }
    ~Voz() { e_.origem_ = antes_; }
    Voz(const Voz&) = delete;
    Voz& operator=(const Voz&) = delete;

   private:
    SqliteEngine& e_;
    Origem antes_;
  };
  Catalog& GetCatalog() { return *catalog_; }
  // Session whose statement runs now (SQL functions read it).
  SessionContext* current = nullptr;
  SessionContext& Current();
  // Catalog routines already registered as SQL functions.
  std::set<std::string> registeredRoutines;

  // Translation of an Oracle text, cached by text. The cache keeps the texts used last (a run of
  // one-off statements, such as seeding, pushes out only older ones) and is emptied when the
  // catalog gains routines, since a name may then translate to a call.
  std::shared_ptr<const SqliteTranslation> Translate(const std::string& sql);
  // Forgets every cached translation (the catalog changed).
  void ForgetTranslations();
  // A prepared statement for a SQLite text (reused from the cache when idle). SQLite prepares a
  // cached statement again by itself when the schema changed since.
  sqlite3_stmt* Acquire(const std::string& sqliteSql);
  // The same, with the text's std::hash already made (a translation's sqlHash): a text run over and
  // over is hashed once, not on every run.
  sqlite3_stmt* Acquire(const std::string& sqliteSql, std::size_t hash);
  // Gives a statement back to the cache; the statement idle longest is finalized when it is full.
  void Release(const std::string& sqliteSql, sqlite3_stmt* st);
  void Release(const std::string& sqliteSql, std::size_t hash, sqlite3_stmt* st);
  // Statements idle in the cache (for tests).
  std::size_t CachedStatements() const { return scache_.size(); }

  // Steps a statement, raising the mapped Oracle error. Returns SQLITE_ROW or SQLITE_DONE.
  int Step(sqlite3_stmt* st);

  // The session's transaction: it takes the write lock when it starts.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const { return open_; }
  // Savepoints; one set outside a transaction starts one, and releasing it commits.
  void Savepoint(const std::string& name);
  void RollbackTo(const std::string& name);
  void ReleaseSavepoint(const std::string& name);

  // Sequences: values are not undone by a rollback, as in Oracle.
  double NextVal(const std::string& name);
  double CurrVal(SessionContext& s, const std::string& name);

  // Runs native SQL (no translation), raising the mapped Oracle error.
  void ExecNative(const std::string& sql);
  // Makes the database file at `path` reachable as link.table.
  void Attach(const std::string& link, const std::string& path);
  // Adds the conversions of text written into DATE and NUMBER columns (Oracle converts implicitly).
  void InstallImplicitConversions();

  // True when one of the tables declares the column as DATE.
  bool IsDateColumn(const std::vector<std::string>& tables, const std::string& column);

  // Raises the Oracle-like error of the handle's last failure.
  [[noreturn]] void RaiseLast(int rc);
  // Raises the Oracle-like error of a failure: for a statement the authorizer refused, the error
  // Oracle gives for what it refused.
  [[noreturn]] void Raise(int extendedCode, const std::string& msg);

  // Where a private database lives while it is open (shared by its connections).
  struct PrivateFile;

 private:
  SqliteEngine() = default;
  void PersistSequences();
  // The authorizer of every statement the connection prepares (sqlite3_set_authorizer).
  static int Autoriza(void* engine, int acao, const char* a, const char* b, const char* banco, const char* contexto);
  // Refuses what the authorizer was asked with Oracle's error (the first refusal of a statement
  // is the one told).
  int Recusa(int code, const std::string& text);
  // Forgets the refusals and the schema work of the statement before.
  void NovoComando() {
    recusa_.reset();
    esquema_ = false;
  }
  // The table that keeps a sequence and its name there: "SEQ@LINK" lives in the link's database.
  static std::pair<std::string, std::string> SequenceTable(const std::string& name);

  std::shared_ptr<PrivateFile> file_;
  sqlite3* db_ = nullptr;
  std::shared_ptr<Catalog> catalog_;
  SessionContext fallback_;
  bool open_ = false;
  int implicitDepth_ = 0;  // savepoints set while no transaction was open
  std::map<std::string, double> seqLast_;
  Origem origem_ = Origem::Chamador;
  // The engine has begun its own work on the schema table for a caller's DDL (it reads the table
  // and runs its own functions from here on).
  bool esquema_ = false;
  std::optional<std::pair<int, std::string>> recusa_;
  // Modules of the engine's virtual tables, lower case: a name a table of one of them answers to.
  std::set<std::string, std::less<>> modulos_;
  // Both caches belong to this connection and, like its SQLite handle (opened without mutex),
  // are used by one thread at a time; nothing in them is shared between connections.
  // Translations by Oracle text, most recently used first.
  using Traducao = std::pair<std::string, std::shared_ptr<const SqliteTranslation>>;
  std::list<Traducao> tlru_;
  std::unordered_map<std::string_view, std::list<Traducao>::iterator> tcache_;
  // Idle statements by SQLite text, most recently released first (a text may have several).
  // The bridge's own statements are kept apart: a caller's text equal to one of them is prepared,
  // and so authorized, for the caller.
  struct Ocioso {
    std::string sql;
    std::size_t hash;
    sqlite3_stmt* st;
    bool proprio;
  };
  std::list<Ocioso> slru_;
  // Keyed by the text with its hash made once (the hasher hands it back).
  struct TextoComHash {
    std::string_view sql;
    std::size_t hash;
    bool proprio;
    bool operator==(const TextoComHash& o) const { return proprio == o.proprio && sql == o.sql; }
  };
  struct HashFeito {
    std::size_t operator()(const TextoComHash& t) const noexcept { return t.hash; }
  };
  std::unordered_multimap<TextoComHash, std::list<Ocioso>::iterator, HashFeito> scache_;
  // Statements prepared for the bridge itself, idle or in use.
  std::set<sqlite3_stmt*> proprios_;
};

// Binds values to a statement (an empty text binds NULL).
void BindAll(sqlite3_stmt* st, const std::vector<BindValue>& binds);

// Registers the Oracle built-ins and the catalog's routines as SQL functions.
void RegisterOracleFunctions(SqliteEngine& e);

// Maps a SQLite failure (code, message) to the Oracle-like error and raises it.
[[noreturn]] void RaiseSqliteError(int extendedCode, const std::string& msg);

}  // namespace db
