#pragma once
// The SQLite side of a database: one handle shared by every connection of the process.
// SQLite admits one writer at a time, so all sessions of this process share one handle and
// their transactions are kept apart here; another process waits at most the lock timeout.
#include <sqlite3.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/Catalog.h"
#include "platform/db/Driver.h"
#include "platform/db/OracleToSqlite.h"

namespace db {

class SqliteEngine {
 public:
  // The engine of a database key (":memory:NAME" or a file path), opened on first use.
  static std::shared_ptr<SqliteEngine> Open(const std::string& key, int lockTimeoutMs);
  ~SqliteEngine();

  sqlite3* Handle() const { return db_; }
  Catalog& GetCatalog() { return *catalog_; }
  // Session whose statement runs now (SQL functions read it).
  SessionContext* current = nullptr;
  SessionContext& Current();
  // Catalog routines already registered as SQL functions.
  std::set<std::string> registeredRoutines;

  // Translation of an Oracle text, cached by text.
  std::shared_ptr<const SqliteTranslation> Translate(const std::string& sql);
  // A prepared statement for a SQLite text (reused from the cache when idle).
  sqlite3_stmt* Acquire(const std::string& sqliteSql);
  // Gives a statement back to the cache.
  void Release(const std::string& sqliteSql, sqlite3_stmt* st);

  // Runs a statement of session `conn` and logs it when it writes inside a shared transaction.
  // Returns SQLITE_ROW / SQLITE_DONE of the first step.
  int Step(int conn, sqlite3_stmt* st, bool first, const std::string& sqliteSql,
           const std::vector<BindValue>& binds);

  // Transactions of the sessions.
  void Begin(int conn);
  void Commit(int conn);
  void Rollback(int conn);
  bool InTransaction(int conn) const { return open_.count(conn) != 0; }
  void Savepoint(int conn, const std::string& name);
  void RollbackTo(int conn, const std::string& name);
  void ReleaseSavepoint(int conn, const std::string& name);

  // Sequences: values are not undone by a rollback, as in Oracle.
  double NextVal(const std::string& name);
  double CurrVal(SessionContext& s, const std::string& name);

  // Runs native SQL (no translation), raising the mapped Oracle error.
  void ExecNative(const std::string& sql);
  // Adds the conversions of text written into DATE and NUMBER columns (Oracle converts implicitly).
  void InstallImplicitConversions();

  // True when one of the tables declares the column as DATE.
  bool IsDateColumn(const std::vector<std::string>& tables, const std::string& column);

  // Raises the Oracle-like error of the handle's last failure.
  [[noreturn]] void RaiseLast(int rc);

 private:
  struct LogEntry {
    int conn;
    bool committed;
    std::string sql;
    std::vector<BindValue> binds;
  };
  SqliteEngine() = default;
  void Replay();
  void PersistSequences();

  sqlite3* db_ = nullptr;
  std::string key_;
  std::shared_ptr<Catalog> catalog_;
  SessionContext fallback_;
  bool physical_ = false;
  std::set<int> open_;
  std::map<int, int> implicitDepth_;   // savepoints opened by a session outside a transaction
  std::vector<LogEntry> log_;
  std::map<std::string, size_t> savepointLog_;
  std::map<std::string, double> seqLast_, seqInc_;
  std::unordered_map<std::string, std::shared_ptr<const SqliteTranslation>> tcache_;
  std::unordered_multimap<std::string, sqlite3_stmt*> scache_;
};

// Binds values to a statement (an empty text binds NULL).
void BindAll(sqlite3_stmt* st, const std::vector<BindValue>& binds);

// Registers the Oracle built-ins and the catalog's routines as SQL functions.
void RegisterOracleFunctions(SqliteEngine& e);

// Maps a SQLite failure (code, message) to the Oracle-like error and raises it.
[[noreturn]] void RaiseSqliteError(int extendedCode, const std::string& msg);

}  // namespace db
