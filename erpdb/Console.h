#pragma once
// The stand-in's SQL console: `korda-host sql "STATEMENT"`.
#include <ostream>
#include <string>

namespace erpdb {

// Runs one statement through the bridge on the demo database at dbPath (created with its seed on
// first use). Rows go to `out`, one per line, values joined by '|' (NULL empty, numbers as Oracle
// shows them under the session's NLS, dates as dd/mm/yyyy hh24:mi:ss); nothing else is written
// there. A database error goes to `err` with its ORA text and the result is 1; success gives 0.
int RunSqlConsole(const std::string& dbPath, const std::string& sql, std::ostream& out, std::ostream& err);

}  // namespace erpdb
