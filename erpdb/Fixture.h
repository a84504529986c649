#pragma once
// A fresh in-memory ERP database for tests: schema, packages and chosen seed rows in a few lines.
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/rtl/Variant.h"

namespace erpdb {

// Writes the database a fixture starts from to `path` (replaced): the whole schema, the demo rows
// when `demoSeed`, seeded as `user`. The build writes the usual ones once (see Fixture); a fixture of
// another kind builds its own once per process.
void WriteFixtureModel(const std::string& path, bool demoSeed, const std::string& user);

// The file name of a model in the folder the build writes them to.
std::string FixtureModelName(bool demoSeed, const std::string& user);

class Fixture {
 public:
  // A new private database with the whole schema, registered under `alias`, connected as `user`
  // with the session set up (role, Brazilian NLS, company 1). `demoSeed` adds the demo rows. It is a
  // copy of a model database: the one of the folder KORDA_FIXTURE_MODELS names when it holds one of
  // that kind (the build writes them), else one built once in this process.
  explicit Fixture(const std::string& alias = "Data_Base", bool demoSeed = true, const std::string& user = "DEMO");
  ~Fixture();
  // The connection.
  db::TDatabase& Db() { return *db_; }
  // Key of the database, for a second connection to the same data (see OpenSecond).
  const std::string& Key() const { return key_; }
  // Another connection to the same database under another alias, set up the same way.
  std::unique_ptr<db::TDatabase> OpenSecond(const std::string& alias, const std::string& user = "DEMO");
  // Runs statements (each one a full statement).
  void Exec(const std::vector<std::string>& statements);
  // Rows of a query, values as the driver gives them.
  std::vector<std::vector<rtl::Variant>> Rows(const std::string& sql);
  // First column of the first row (Null when no row).
  rtl::Variant Scalar(const std::string& sql);

 private:
  std::string key_;
  std::unique_ptr<db::TDatabase> db_;
};

}  // namespace erpdb
