/*
 * Manages one driver connection per database object and a process-wide table that finds such
 * objects by alias, ignoring case. The connection opens on first use through Connection, which
 * Execute and StartTransaction go through; Commit and Rollback do nothing without one. The table
 * holds plain pointers, so each object removes its own entry when destroyed.
 */
#include "platform/db/Database.h"

#include <map>

#include "platform/data/DatabaseError.h"
#include "platform/rtl/NoDestructor.h"

namespace db {
namespace {
// Databases leave it when destroyed, also after the other static objects are gone.
std::map<std::string, TDatabase*>& Aliases() {
  static rtl::NoDestructor<std::map<std::string, TDatabase*>> a;
  return *a;
}
}  // namespace

TDatabase::TDatabase() = default;
TDatabase::TDatabase(const std::string& alias) { SetDatabaseName(alias); }

TDatabase::~TDatabase() {
  // A destructor must not let an exception out, and the alias entry below has to go even when
  // closing fails.
  try {
    Close();
  } catch (...) {
  }
  if (!alias_.empty()) {
    auto it = Aliases().find(UpperName(alias_));
    if (it != Aliases().end() && it->second == this) Aliases().erase(it);
  }
}

void TDatabase::SetDatabaseName(const std::string& alias) {
  if (Connected()) throw data::EDatabaseError("Operação não permitida com o banco de dados conectado");
  std::string u = UpperName(alias);
  auto it = Aliases().find(u);
  // Checked before the table changes, so a refused alias leaves the old registration in place.
  // Setting its own alias again is allowed.
  if (it != Aliases().end() && it->second != this)
    throw data::EDatabaseError("Nome de banco de dados repetido '" + alias + "'");
  if (!alias_.empty()) Aliases().erase(UpperName(alias_));
  alias_ = alias;
  if (!u.empty()) Aliases()[u] = this;
}

TDatabase* TDatabase::FindDatabase(const std::string& alias) {
  auto it = Aliases().find(UpperName(alias));
  return it == Aliases().end() ? nullptr : it->second;
}

void TDatabase::Open() {
  if (conn_ || connecting_) return;
  // Stops a handler from opening again: a nested Open returns at once, and Connection raises an
  // error while conn_ is still empty. AfterConnect can already use the connection.
  connecting_ = true;
  try {
    if (BeforeConnect) BeforeConnect(*this);
    ConnectParams p;
    for (std::size_t i = 0; i < Params.Count(); ++i) p[UpperName(Params.Names(i))] = Params.ValueFromIndex(i);
    conn_ = ConnectDriver(DriverName, p);
    if (AfterConnect) AfterConnect(*this);
  } catch (...) {
    // A failing AfterConnect also drops the new connection, so a later Open starts afresh.
    conn_.reset();
    connecting_ = false;
    throw;
  }
  connecting_ = false;
}

void TDatabase::Close() {
  if (!conn_) return;
  if (conn_->InTransaction()) conn_->Rollback();
  conn_.reset();
}

DriverConnection& TDatabase::Connection() {
  if (!conn_) {
    if (connecting_) throw data::EDatabaseError("Database " + alias_ + " is connecting");
    Open();
  }
  return *conn_;
}

void TDatabase::StartTransaction() {
  DriverConnection& c = Connection();
  if (c.InTransaction()) throw data::EDatabaseError("Já existe uma transação ativa");
  c.StartTransaction();
}
void TDatabase::Commit() {
  if (conn_) conn_->Commit();
}
void TDatabase::Rollback() {
  if (conn_) conn_->Rollback();
}
bool TDatabase::InTransaction() const { return conn_ && conn_->InTransaction(); }

long long TDatabase::Execute(const std::string& sql, ExecParams& params) {
  return ExecuteSql(Connection(), sql, params);
}
long long TDatabase::Execute(const std::string& sql) {
  ExecParams none;
  return ExecuteSql(Connection(), sql, none);
}

}  // namespace db
