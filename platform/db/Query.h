#pragma once
// TQuery: an SQL query on an aliased connection, as a dataset with typed fields, parameters by
// name, live editing through an update-SQL object and cached updates.
#include <memory>
#include <string>

#include "platform/data/DataSet.h"
#include "platform/db/Database.h"
#include "platform/db/Params.h"
#include "platform/rtl/StringList.h"

namespace db {

class TUpdateSQL;

class TQuery : public data::TDataSet {
 public:
  // A query on the connection registered under the alias (set later with DatabaseName).
  explicit TQuery(std::string databaseName = "Data_Base");
  ~TQuery() override;

  // Alias of the connection (case-insensitive).
  std::string DatabaseName;
  // SQL text, appended line by line; parameters are re-read when it changes.
  rtl::TStringList SQL;
  // Parameters found in the SQL (":name"; "::" is a literal colon).
  TParams& Params();
  TParam& ParamByName(const std::string& name) { return Params().ParamByName(name); }
  int ParamCount() { return Params().Count(); }

  // Runs a statement that returns no rows (DML, DDL, PL/SQL block); with Params().ArraySize > 0
  // runs it once per row of the parameters' Values (array DML).
  void ExecSQL();
  // Runs the statement `times` times with row i of each parameter's Values (FireDAC's Execute).
  void Execute(int times);
  // Prepares now (the statement stays prepared until the SQL changes or Unprepare).
  void Prepare();
  void Unprepare();
  bool Prepared() const { return cursor_ != nullptr; }
  // Rows changed by the last ExecSQL.
  long long RowsAffected() const { return rowsAffected_; }

  // Edits are allowed (a query is read-only otherwise).
  bool RequestLive = false;
  // Posted changes stay in the dataset's change log until ApplyUpdates.
  bool CachedUpdates = false;
  // The statements that write the changes (required for live or cached editing to reach the database).
  TUpdateSQL* UpdateObject = nullptr;
  // Writes the pending changes through UpdateObject; on error nothing is forgotten.
  void ApplyUpdates();

  // Master of a parameterised detail query: unbound parameters take the master's field of the
  // same name and the query re-opens as the master moves.
  void SetDataSource(data::TDataSource* master);
  data::TDataSource* DataSource() const;

  // The connection this query runs on (raises when the alias is unknown).
  TDatabase& Database() const;

  bool CanModify() const override;

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalRefresh() override;
  void InternalPost() override;
  void InternalDelete() override;

 private:
  class MasterLink;
  void SyncParams();
  ExecParams BoundParams();
  void Run(bool forOpen);
  // Refuses a text without a statement (empty, blanks, comments) with a clear error.
  void ExigeComando(const std::string& text) const;
  void LoadRows();
  std::string parsedText_;
  TParams params_;
  std::unique_ptr<DriverCursor> cursor_;
  std::string cursorText_;
  long long rowsAffected_ = 0;
  std::unique_ptr<MasterLink> master_;
};

}  // namespace db
