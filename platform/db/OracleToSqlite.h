#pragma once
// Rewrites Oracle SQL into SQLite SQL for the embedded driver.
#include <cstddef>
#include <string>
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
  std::size_t sqlHash = 0;                  // std::hash of `sql`, made once: the statement cache's key
};

// Translates a statement: qualified names, DUAL, SYSDATE, USER, sequences, ROWNUM limits,
// FOR UPDATE, DELETE without FROM, MINUS, table@link, EXTRACT, '||' and '' as NULL.
SqliteTranslation TranslateOracle(const std::string& sql, const Catalog& catalog);

}  // namespace db
