#include "host/HostDatabase.h"

#include "erpdb/Schema.h"
#include "platform/db/Database.h"
#include "platform/db/SqlExecutor.h"

namespace host {

HostDatabase::HostDatabase(const std::string& path, const std::string& user, const std::string& company)
    : path_(path), user_(user), company_(company), db_(erpdb::OpenDemoDatabase(path, "Host_Base", user, company)) {
  handle_.api_version = KORDA_HOST_API_VERSION;
  handle_.driver = "sqlite";
  handle_.path = path_.c_str();
  handle_.connection = &db_->Connection();
}

HostDatabase::~HostDatabase() = default;

void HostDatabase::ExecuteInOtherSession(const std::string& sql) {
  if (!other_) other_ = erpdb::OpenDemoDatabase(path_, "Host_Outra_Sessao", user_, company_);
  other_->StartTransaction();
  try {
    other_->Execute(sql);
    other_->Commit();
  } catch (...) {
    other_->Rollback();
    throw;
  }
}

void HostDatabase::WriteSession(const std::vector<std::pair<std::string, std::string>>& params) {
  db::TDatabase& d = *db_;
  bool own = !d.InTransaction();
  if (own) d.StartTransaction();
  try {
    // The asterisks are part of the stored names; only % is a wildcard.
    d.Execute("delete from korda.korda_session where name like '*BDE*%'");
    int order = 0;
    for (const auto& [name, value] : params) {
      db::ExecParams p;
      p.push_back({"NAME", {rtl::Variant("*BDE*" + name), data::ftString}});
      p.push_back({"C_VALUE", {rtl::Variant(value), data::ftString}});
      p.push_back({"N_VALUE", {rtl::Variant(++order), data::ftInteger}});
      d.Execute("insert into korda.korda_session (name, c_value, n_value) values (:name, :c_value, :n_value)", p);
    }
    if (own) d.Commit();
  } catch (...) {
    if (own) d.Rollback();
    throw;
  }
}

}  // namespace host
