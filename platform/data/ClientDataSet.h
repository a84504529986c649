#pragma once
// The in-memory table: a dataset whose records live only in memory, built from FieldDefs or
// from fields added by the caller.
#include <string>

#include "platform/data/DataSet.h"

namespace data {

class TClientDataSet : public TDataSet {
 public:
  TClientDataSet() = default;
  explicit TClientDataSet(std::string name) { SetName(std::move(name)); }

  // Creates the table empty and opens it: fields from FieldDefs when none were added.
  void CreateDataSet();
  // Forgets the change log (the name the in-memory table gives CommitUpdates).
  void MergeChangeLog() { CommitUpdates(); }
  // Undoes every pending change (same as CancelUpdates).
  void CancelChanges() { CancelUpdates(); }
};

}  // namespace data
