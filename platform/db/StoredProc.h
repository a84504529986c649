#pragma once
// TStoredProc: calls a database procedure or function by name with IN/OUT parameters by name.
#include <string>

#include "platform/db/Database.h"
#include "platform/db/Params.h"

namespace db {

class TStoredProc {
 public:
  explicit TStoredProc(std::string databaseName = "Data_Base") : DatabaseName(std::move(databaseName)) {}
  std::string DatabaseName;
  // Qualified name ("KORDA_NFE.DESCRICAO_SITUACAO_TELAS").
  std::string StoredProcName;
  // Parameters; Prepare creates them from the routine's declaration.
  TParams& Params() { return params_; }
  TParam& ParamByName(const std::string& name) { return params_.ParamByName(name); }
  // Creates the parameters of the routine (IN/OUT as declared), keeping assigned values.
  void Prepare();
  // Runs the routine; OUT parameters and "RESULT" of a function get their values.
  void ExecProc();

 private:
  TParams params_;
};

}  // namespace db
