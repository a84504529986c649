#include "platform/data/ClientDataSet.h"

#include "platform/data/DatabaseError.h"

namespace data {

void TClientDataSet::CreateDataSet() {
  CheckInactive();
  if (FieldCount() == 0 && FieldDefs().Count() == 0)
    DatabaseError("Cannot create a dataset without fields or field definitions", this);
  Open();
}

}  // namespace data
