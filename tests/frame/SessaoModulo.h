#pragma once
// A host's session (its own in-memory ERP database under "Host_Base") handed over to the module
// frame, as the host does: session rows written, DBSync, and LibExit at the end.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "erpdb/Fixture.h"
#include "frame/DataModule_Library.h"
#include "frame/KordaEdoc.h"

class SessaoModulo {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;
  // A host session as `user`; with sync, the rows are written and DBSync runs.
  explicit SessaoModulo(const std::string& user = "DEMO", bool sync = true,
                        const Params& params = {{"USER NAME", "DEMO"}, {"DEFAULT COMPANY", "1"}, {"LANGUAGE", "1"}});
  ~SessaoModulo();
  // Replaces the session rows by these ("*BDE*" + name, value, order).
  void WriteSession(const Params& params);
  // Runs DBSync on the host's session.
  void Sync();
  erpdb::Fixture& Host() { return *host_; }
  db::TDatabase& Database1() { return DataModule_Library->Database1; }

 private:
  std::unique_ptr<erpdb::Fixture> host_;
};
