// The Oracle-to-SQLite translator on any text: a translation or an Oracle error, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/DbError.h"
#include "platform/db/OracleToSqlite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const db::Catalog catalog = [] {
    db::Catalog c;
    c.Register(db::Routine{"KORDA.PKG_KORDA.GET_EMPRESA", {}, true, false, nullptr});
    return c;
  }();
  const std::string sql(reinterpret_cast<const char*>(data), size);
  try {
    db::TranslateOracle(sql, catalog);
  } catch (const db::EDBEngineError&) {
  }
  return 0;
}
