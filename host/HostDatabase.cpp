#include "host/HostDatabase.h"

#include <cstdio>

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
  handle_.context = this;
  handle_.open_session = &HostDatabase::OpenSession;
}

void* HostDatabase::OpenSession(void* context, const char* params, char* error, size_t size) {
  auto* self = static_cast<HostDatabase*>(context);
  try {
    db::ConnectParams p;
    std::string lines = params ? params : "";
    for (size_t at = 0; at < lines.size();) {
      size_t end = lines.find('\n', at);
      if (end == std::string::npos) end = lines.size();
      std::string line = lines.substr(at, end - at);
      if (auto eq = line.find('='); eq != std::string::npos) p[line.substr(0, eq)] = line.substr(eq + 1);
      at = end + 1;
    }
    // The module's sessions are the host user's, on the host's database: the embedded database has
    // no passwords, so neither the user nor the file is the module's to choose.
    p["USER NAME"] = self->db_->Session().user;
    return erpdb::OpenSession(self->path_, p).release();
  } catch (const std::exception& e) {
    if (size) std::snprintf(error, size, "%s", e.what());
    return nullptr;
  }
}

std::string HostDatabase::Summary() { return erpdb::SessionSummary(*db_); }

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
