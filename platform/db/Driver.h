#pragma once
// The database driver interface: a connection and its cursors; drivers register by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataTypes.h"
#include "platform/db/Catalog.h"
#include "platform/db/SessionContext.h"
#include "platform/rtl/Variant.h"

namespace db {

// A value bound to a parameter; the type decides strings vs. blobs and dates vs. numbers.
struct BindValue {
  rtl::Variant value;
  data::TFieldType type = data::ftUnknown;
};

// One column of a result as the layer above sees it.
struct ColumnInfo {
  std::string name;                         // as Oracle reports it
  data::TFieldType type = data::ftUnknown;  // from the declared type, else from the values
  int size = 0;                             // declared length of text columns
};

// A prepared statement (plain SQL, no PL/SQL block) of one connection.
class DriverCursor {
 public:
  virtual ~DriverCursor() = default;
  // Parameter names in order of first appearance (upper case); Bind takes one value for each.
  virtual const std::vector<std::string>& ParamNames() const = 0;
  // Binds the values (an empty text binds NULL, as Oracle treats it).
  virtual void Bind(const std::vector<BindValue>& values) = 0;
  // Runs the statement; for a query, rows are then read with Fetch.
  virtual void Execute() = 0;
  // Next row into `row`; false at the end.
  virtual bool Fetch(std::vector<rtl::Variant>& row) = 0;
  // Next row into `row` with each value already of the kind its field holds (kinds[i] for
  // column i; ftUnknown keeps the value as Fetch reads it); false at the end. Loading a result
  // into a dataset goes through here so a driver can convert while reading.
  virtual bool FetchAs(std::vector<rtl::Variant>& row, const std::vector<data::TFieldType>& kinds);
  // Columns of a query (valid after Execute).
  virtual const std::vector<ColumnInfo>& Columns() = 0;
  // Rows changed by the last DML.
  virtual long long RowsAffected() const = 0;
  // True for a statement that returns rows.
  virtual bool ReturnsRows() const = 0;
};

// One session on a database.
class DriverConnection {
 public:
  virtual ~DriverConnection() = default;
  // Prepares one Oracle SQL statement (SELECT, DML or DDL).
  virtual std::unique_ptr<DriverCursor> Prepare(const std::string& sql) = 0;
  // Transactions: work of this session is committed or undone as one.
  virtual void StartTransaction() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  virtual bool InTransaction() const = 0;
  // Savepoints inside the session's work (used for statement-level atomicity of blocks).
  virtual void Savepoint(const std::string& name) = 0;
  virtual void RollbackToSavepoint(const std::string& name) = 0;
  virtual void ReleaseSavepoint(const std::string& name) = 0;
  // The session state (user, NLS, package variables).
  virtual SessionContext& Session() = 0;
  // The routines and schemas this database serves.
  virtual Catalog& GetCatalog() = 0;
  // Makes another database reachable as table@link.
  virtual void AttachLink(const std::string& link, const std::string& path) = 0;
  // Runs a DDL script (statements ended by ';' at the end of a line).
  virtual void ExecuteScript(const std::string& script) = 0;
};

// Converts a fetched value to the kind a field of that type holds: whole numbers become floats
// in float and currency fields, day numbers become dates in date fields, numbers become text in
// text fields. Null, and values already of the kind, stay as they are.
void ToFieldKind(rtl::Variant& v, data::TFieldType type);

// Connection parameters, keys upper case ("SERVER NAME", "USER NAME", "PASSWORD", ...).
using ConnectParams = std::map<std::string, std::string>;

using DriverFactory = std::function<std::unique_ptr<DriverConnection>(const ConnectParams&)>;

// Registers a driver under a name ("sqlite").
void RegisterDriver(const std::string& name, DriverFactory factory);
// Opens a connection through the named driver; raises EDatabaseError for an unknown driver.
std::unique_ptr<DriverConnection> ConnectDriver(const std::string& name, const ConnectParams& params);

// Catalog of the database a key names (created empty on first use); drivers and erpdb share it.
std::shared_ptr<Catalog> CatalogFor(const std::string& databaseKey);
// Replaces the catalog of a database key.
void SetCatalogFor(const std::string& databaseKey, std::shared_ptr<Catalog> catalog);

}  // namespace db
