#include "erpdb/Fixture.h"

#include <atomic>

#include "erpdb/Schema.h"
#include "platform/db/SqlExecutor.h"

namespace erpdb {
namespace {
std::atomic<int> g_fixture{0};
}

Fixture::Fixture(const std::string& alias, bool demoSeed, const std::string& user)
    : key_(":memory:erpdb-fixture-" + std::to_string(++g_fixture)) {
  RegisterPackages(*db::CatalogFor(key_), RolePasswordSetting());
  db_ = OpenSecond(alias, user);
  CreateSchema(*db_);
  if (demoSeed) SeedDemo(*db_);
  // The seed's session rows are the host's business; tests that need them add their own.
  SetupSession(*db_);
}

Fixture::~Fixture() { db_.reset(); }

std::unique_ptr<db::TDatabase> Fixture::OpenSecond(const std::string& alias, const std::string& user) {
  auto d = std::make_unique<db::TDatabase>(alias);
  d->Params.Add("SERVER NAME=" + key_);
  d->Params.Add("USER NAME=" + user);
  d->Params.Add("LOCK TIMEOUT=200");
  d->Open();
  if (db_) SetupSession(*d);
  return d;
}

void Fixture::Exec(const std::vector<std::string>& statements) {
  for (auto& s : statements) db_->Execute(s);
}

std::vector<std::vector<rtl::Variant>> Fixture::Rows(const std::string& sql) {
  db::ExecParams none;
  auto cur = db::OpenSql(db_->Connection(), sql, none);
  std::vector<std::vector<rtl::Variant>> rows;
  std::vector<rtl::Variant> row;
  while (cur->Fetch(row)) rows.push_back(row);
  return rows;
}

rtl::Variant Fixture::Scalar(const std::string& sql) {
  auto r = Rows(sql);
  return r.empty() || r[0].empty() ? rtl::Variant::Null() : r[0][0];
}

}  // namespace erpdb
