#pragma once
// Rewrites Oracle SQL into SQLite SQL for the embedded driver.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Catalog.h"

namespace db {

// The SQLite text of one Oracle statement and what the driver needs to run it.
struct SqliteTranslation {
  std::string sql;                          // parameters as ?1, ?2 ... in the order of `params`
  std::vector<std::string> params;          // Oracle parameter names, upper case
  std::vector<bool> dateColumns;            // per select-list item: computes a date (SYSDATE, TO_DATE...)
  std::vector<std::string> dateCandidates;  // per select-list item: column whose DATE type makes it a date
  std::vector<std::string> tables;          // tables named in FROM/JOIN (SQLite names)
  bool isQuery = false;
  bool ddl = false;         // CREATE, DROP or ALTER
  std::size_t sqlHash = 0;  // std::hash of `sql`, made once: the statement cache's key
};

// Translates a statement: qualified names, DUAL, SYSDATE, USER, sequences, ROWNUM limits,
// FOR UPDATE, DELETE without FROM, MINUS, table@link, EXTRACT, '||' and '' as NULL.
SqliteTranslation TranslateOracle(const std::string& sql, const Catalog& catalog);

// True for a function of the Oracle dialect that the bridge answers under its own name (any case):
// the Oracle built-ins it registers and the engine's own that mean what Oracle's mean (COUNT, SUM,
// COALESCE, ...).
bool IsOracleFunction(std::string_view name);
// True for a helper the translation writes in place of an Oracle construct (korda_sysdate for
// SYSDATE, korda_concat for '||', ...): a caller's text never names one.
bool IsBridgeFunction(std::string_view name);

}  // namespace db
