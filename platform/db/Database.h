#pragma once
// A database connection registered by alias ("Data_Base"), as BDE's TDatabase / FireDAC's connection.
#include <functional>
#include <memory>
#include <string>

#include "platform/db/Driver.h"
#include "platform/db/SqlExecutor.h"
#include "platform/rtl/StringList.h"

namespace db {

class TDatabase {
 public:
  using TNotifyEvent = std::function<void(TDatabase& sender)>;
  // A connection without an alias; SetDatabaseName registers it.
  TDatabase();
  explicit TDatabase(const std::string& alias);
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  // Alias that queries name (case-insensitive); an alias in use by another object raises.
  const std::string& DatabaseName() const { return alias_; }
  void SetDatabaseName(const std::string& alias);
  // Driver by name ("sqlite").
  std::string DriverName = "sqlite";
  // Connection parameters as name=value lines ("SERVER NAME", "USER NAME", "PASSWORD", "LOCK TIMEOUT").
  rtl::TStringList Params;
  bool LoginPrompt = false;
  // Run around each real connect (AfterConnect runs the session set-up statements).
  TNotifyEvent BeforeConnect, AfterConnect;

  // Connects (BeforeConnect, driver connect, AfterConnect); a failing AfterConnect leaves it closed.
  void Open();
  // Disconnects; a pending transaction is rolled back.
  void Close();
  bool Connected() const { return conn_ != nullptr; }
  void SetConnected(bool v) { v ? Open() : Close(); }

  // Transactions of this connection.
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // The driver session (connects when closed).
  DriverConnection& Connection();
  // The session state (user, NLS, package variables).
  SessionContext& Session() { return Connection().Session(); }
  // Runs one statement (SQL, PL/SQL block, SET ROLE, ...) with parameters by name.
  long long Execute(const std::string& sql, ExecParams& params);
  long long Execute(const std::string& sql);

  // The connection registered under an alias, or null.
  static TDatabase* FindDatabase(const std::string& alias);

 private:
  std::string alias_;
  std::unique_ptr<DriverConnection> conn_;
  bool connecting_ = false;
};

}  // namespace db
