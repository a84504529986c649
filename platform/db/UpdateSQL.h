#pragma once
// TUpdateSQL: the insert, modify and delete statements that write a query's changes.
// Parameters ":X" take the new value of field X, ":OLD_X" its original value.
#include <string>

#include "platform/data/DataSet.h"
#include "platform/rtl/StringList.h"

namespace db {

class TDatabase;

enum TUpdateKind { ukModify, ukInsert, ukDelete };

class TUpdateSQL {
 public:
  rtl::TStringList ModifySQL, InsertSQL, DeleteSQL;
  // When set, a modify writes only the assignments of its SET list whose parameters name a field
  // whose value changed, and nothing at all when none did: what another session changed in the
  // other columns meanwhile stays; and it writes only while each column it writes still holds the
  // value read (else no row is updated and the save reports the record changed by another user).
  bool ChangedColumnsOnly = false;
  // The statement list of a kind.
  rtl::TStringList& SQL(TUpdateKind kind);
  // Runs the statement of that kind for one change (field order of `ds`); answers the rows affected,
  // -1 when the statement returns rows (a "SELECT 1 FROM DUAL" placeholder keeps the change local).
  long long Apply(TDatabase& db, data::TDataSet& ds, TUpdateKind kind, const std::vector<rtl::Variant>& newValues,
                  const std::vector<rtl::Variant>& oldValues);
};

}  // namespace db
