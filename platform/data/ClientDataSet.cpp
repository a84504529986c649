#include "platform/data/ClientDataSet.h"

#include "platform/data/DatabaseError.h"

namespace data {

void TClientDataSet::CreateDataSet() {
  CheckInactive();
  if (FieldCount() == 0 && FieldDefs().Count() == 0)
    DatabaseError("Não é possível criar um conjunto de dados sem campos ou definições de campos", this);
  Open();
}

}  // namespace data
