#pragma once
// The host's ERP database: opened (or created with its schema and demo data) from a file, and the
// session-table rows through which the host hands its connection parameters to the module.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/KordaHostApi.h"

namespace db {
class TDatabase;
}

namespace host {

class HostDatabase {
 public:
  // Opens the database file, creating it with the ERP schema and demo data on first use, in a
  // session of the user with the company selected (an unknown user or a company the user may
  // not see is refused).
  HostDatabase(const std::string& path, const std::string& user, const std::string& company);
  ~HostDatabase();
  // Replaces the session rows ("*BDE*" + name, value, order) with these parameters, in this
  // order, and commits them so that the module finds them.
  void WriteSession(const std::vector<std::pair<std::string, std::string>>& params);
  // The handle given to DBSync (valid while this object lives): the host's session, and the
  // host's driver for the sessions the module opens itself.
  const KordaDatabaseHandle* Handle() const { return &handle_; }
  db::TDatabase& Database() { return *db_; }
  // Runs one statement, committed, on a second session of the same database and user (opened on
  // first use): what another user of the ERP would do meanwhile.
  void ExecuteInOtherSession(const std::string& sql);
  // The host's own line about its session (server time, user, company).
  std::string Summary();

 private:
  static void* OpenSession(void* context, const char* params, char* error, size_t size);
  std::string path_;
  std::string user_, company_;
  std::unique_ptr<db::TDatabase> db_, other_;
  KordaDatabaseHandle handle_{};
};

}  // namespace host
