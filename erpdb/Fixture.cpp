#include "erpdb/Fixture.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "erpdb/Schema.h"
#include "platform/db/SqlExecutor.h"

namespace fs = std::filesystem;

namespace erpdb {
namespace {
std::atomic<int> g_fixture{0};

// Where the fixtures' database files live: memory when the machine has it.
fs::path FixtureFolder() {
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  if (fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
  return fs::temp_directory_path();
}

void RemoveDatabaseFile(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix, ec);
}

// The database a fixture starts from, built once per process for each seed and user: the schema
// (and the demo rows) take most of a test's time, and a copy of the finished file takes almost none.
// Every connection to it is closed once it is built, so the file holds everything (no write-ahead log).
class Templates {
 public:
  ~Templates() {
    for (const std::string& path : proprios_) RemoveDatabaseFile(path);
  }
  const std::string& For(bool demoSeed, const std::string& user) {
    std::lock_guard<std::mutex> l(mu_);
    auto& path = files_[{demoSeed, user}];
    if (path.empty()) {
      const std::string p = (FixtureFolder() / ("korda-fixture-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(files_.size()) + "-modelo.db"))
                                .string();
      try {
        const char* pasta = std::getenv("KORDA_FIXTURE_MODELS");
        const fs::path feito = pasta && *pasta ? fs::path(pasta) / FixtureModelName(demoSeed, user) : fs::path();
        std::error_code ec;
        if (!feito.empty() && fs::is_regular_file(feito, ec)) {
          // The build's model is used where it is: a fixture only copies it.
          path = feito.string();
          return path;
        }
        WriteFixtureModel(p, demoSeed, user);
        proprios_.push_back(p);
      } catch (...) {
        files_.erase({demoSeed, user});
        throw;
      }
      path = p;
    }
    return path;
  }

 private:
  std::mutex mu_;
  std::map<std::pair<bool, std::string>, std::string> files_;
  std::vector<std::string> proprios_;  // the models this process wrote (removed at its end)
};

Templates& ModelDatabases() {
  static Templates t;
  return t;
}
}  // namespace

std::string FixtureModelName(bool demoSeed, const std::string& user) {
  return std::string(demoSeed ? "demo" : "vazio") + "-" + user + ".db";
}

void WriteFixtureModel(const std::string& path, bool demoSeed, const std::string& user) {
  static std::atomic<int> modelo{0};
  RemoveDatabaseFile(path);
  try {
    RegisterPackages(*db::CatalogFor(path), RolePasswordSetting());
    db::TDatabase d("erpdb-fixture-modelo-" + std::to_string(++modelo));
    d.Params.Add("SERVER NAME=" + path);
    d.Params.Add("USER NAME=" + user);
    d.Params.Add("LOCK TIMEOUT=200");
    d.Open();
    CreateSchema(d);
    if (demoSeed) SeedDemo(d);
    d.Close();
    // A log left beside the file would hold rows the copies do not get.
    std::error_code ec;
    if (fs::file_size(path + "-wal", ec) > 0 && !ec)
      throw std::runtime_error("o banco modelo dos testes ficou com conexão aberta: " + path);
  } catch (...) {
    RemoveDatabaseFile(path);
    throw;
  }
}

Fixture::Fixture(const std::string& alias, bool demoSeed, const std::string& user) {
  const std::string& modelo = ModelDatabases().For(demoSeed, user);
  key_ = (FixtureFolder() / ("korda-fixture-" + std::to_string(::getpid()) + "-" + std::to_string(++g_fixture) + ".db"))
             .string();
  RemoveDatabaseFile(key_);
  fs::copy_file(modelo, key_);
  RegisterPackages(*db::CatalogFor(key_), RolePasswordSetting());
  db_ = OpenSecond(alias, user);
  // The seed's session rows are the host's business; tests that need them add their own.
  SetupSession(*db_);
}

Fixture::~Fixture() {
  db_.reset();
  RemoveDatabaseFile(key_);
}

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
