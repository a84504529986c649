// The stand-in's tables as the module reads them: a table that carries an invoice's id is indexed by
// it, as the ERP's foreign keys are, so that reading one invoice's rows costs the same whatever the
// plant's history holds.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "erpdb/Schema.h"

namespace {

TEST(Indices, EveryTableCarryingAnInvoiceIsIndexedByIt) {
  const auto pasta = std::filesystem::temp_directory_path() / ("korda-indices-" + std::to_string(::getpid()));
  std::filesystem::create_directories(pasta);
  const std::string arquivo = (pasta / "erp.db").string();
  erpdb::OpenDemoDatabase(arquivo, "INDICES")->Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  // The tables with an ID_NOTA_FISCAL column that no index (the primary key's included) starts with.
  const char* sql =
      "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c "
      " WHERE m.type = 'table' AND c.name = 'ID_NOTA_FISCAL' AND NOT EXISTS ("
      "   SELECT 1 FROM pragma_index_list(m.name) il, pragma_index_info(il.name) ii "
      "    WHERE ii.seqno = 0 AND ii.name = 'ID_NOTA_FISCAL') ORDER BY 1";
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::vector<std::string> semIndice;
  while (sqlite3_step(st) == SQLITE_ROW) semIndice.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::filesystem::remove_all(pasta);
  EXPECT_EQ(semIndice, std::vector<std::string>{});
}

}  // namespace
