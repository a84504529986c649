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

  // Reads the current record again from the database: the statement runs again with the
  // parameters it was opened with (no open events), and the one row whose key fields hold the
  // record's values gives the record what the database holds now (the fields of a change still
  // pending keep the change and the values it was made from). The key is `keyFields` ("A;B"), or else the fields whose
  // original values (":OLD_X") the update object's statements find the row by. False, the record
  // as it was, when there is no key, or no single row holds it (it left the query's criteria).
  bool RefreshRecord(const std::string& keyFields = "");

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
  // Binds the query's parameters to the statement and runs it.
  void BindAndExecute(DriverCursor& cursor);
  // The fields the update object's statements find a row by (their ":OLD_X" after WHERE).
  std::vector<data::TField*> UpdateKeyFields() const;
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
