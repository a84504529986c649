/*
 * Keeps the process-wide tables of driver factories and shared catalogs behind one mutex, and
 * opens connections by looking a factory up and calling it. The default row reader here also
 * converts fetched values to field kinds.
 */
#include "platform/db/Driver.h"

#include <mutex>

#include "platform/data/DatabaseError.h"

namespace db {
namespace {
std::mutex& Mu() {
  static std::mutex m;
  return m;
}
std::map<std::string, DriverFactory>& Drivers() {
  static std::map<std::string, DriverFactory> d;
  return d;
}
std::map<std::string, std::shared_ptr<Catalog>>& Catalogs() {
  static std::map<std::string, std::shared_ptr<Catalog>> c;
  return c;
}
}  // namespace

bool DriverCursor::FetchAs(std::vector<rtl::Variant>& row, const std::vector<data::TFieldType>& kinds) {
  if (!Fetch(row)) return false;
  // Stops at the shorter of the two lists, so columns without a kind stay as fetched.
  for (size_t i = 0; i < row.size() && i < kinds.size(); ++i) ToFieldKind(row[i], kinds[i]);
  return true;
}

void ToFieldKind(rtl::Variant& v, data::TFieldType t) {
  if (t == data::ftUnknown || v.IsNullOrEmpty()) return;
  if ((t == data::ftFloat || t == data::ftCurrency) && v.IsOrdinal()) v = rtl::Variant(v.AsFloat());
  else if ((t == data::ftDateTime || t == data::ftDate) && v.Type() != rtl::VarType::Date && v.IsNumeric())
    v = rtl::Variant::FromDate(v.AsFloat());
  else if (t == data::ftString && !v.IsString()) v = rtl::Variant(v.AsString());
}

void RegisterDriver(const std::string& name, DriverFactory factory) {
  std::lock_guard<std::mutex> l(Mu());
  Drivers()[UpperName(name)] = std::move(factory);
}

void RegisterSqliteDriver();

std::unique_ptr<DriverConnection> ConnectDriver(const std::string& name, const ConnectParams& params) {
  // Runs before the lock is taken: RegisterDriver locks the same non-recursive mutex, so
  // registering inside it would deadlock.
  RegisterSqliteDriver();
  DriverFactory f;
  {
    std::lock_guard<std::mutex> l(Mu());
    auto it = Drivers().find(UpperName(name));
    if (it == Drivers().end()) throw data::EDatabaseError("Driver de banco de dados desconhecido: " + name);
    // The copy lets the factory run unlocked, so it can call CatalogFor without deadlocking.
    f = it->second;
  }
  return f(params);
}

std::shared_ptr<Catalog> CatalogFor(const std::string& key) {
  std::lock_guard<std::mutex> l(Mu());
  auto& c = Catalogs()[key];
  if (!c) c = std::make_shared<Catalog>();
  return c;
}

// Holders of the earlier catalog keep it through their shared_ptr; later CatalogFor calls get the
// new one.
void SetCatalogFor(const std::string& key, std::shared_ptr<Catalog> catalog) {
  std::lock_guard<std::mutex> l(Mu());
  Catalogs()[key] = std::move(catalog);
}

}  // namespace db
