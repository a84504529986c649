#pragma once
// Runs any statement the module issues on a driver connection: SQL, anonymous PL/SQL blocks made
// of calls and DML, procedure calls, SET ROLE, ALTER SESSION, COMMIT and ROLLBACK.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Driver.h"

namespace db {

// A parameter by name with its value and direction (OUT values are written back).
struct ExecParam {
  std::string name;
  BindValue bind;
  ParamDir dir = ParamDir::In;
};
using ExecParams = std::vector<ExecParam>;

// Runs one statement and returns the rows affected (0 for blocks, calls and session commands).
long long ExecuteSql(DriverConnection& c, const std::string& sql, ExecParams& params);

// Prepares and runs a query with its parameters bound by name; rows are read with Fetch.
std::unique_ptr<DriverCursor> OpenSql(DriverConnection& c, const std::string& sql, const ExecParams& params);

// Calls a catalog routine; params by name (or by position when unnamed); a function's result is
// returned and also written to a parameter named "RESULT" when one is given.
rtl::Variant CallRoutine(DriverConnection& c, const std::string& name, ExecParams& params);

// "SET ROLE <role> IDENTIFIED BY <password>" with the role checked and quoted (QuoteIdentifier)
// and the password quoted whole, so any text is one password; a password Oracle cannot quote (with
// a double quote or a control character) raises ORA-00988 without showing it.
std::string SetRoleSql(const std::string& role, const std::string& password);

// Value of the parameter named (case-insensitive), or null when absent.
ExecParam* FindParam(ExecParams& params, const std::string& name);

}  // namespace db
