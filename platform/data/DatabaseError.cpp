/*
 * Always throws, so callers need no return after it; a null or unnamed component leaves the
 * message bare.
 */
#include "platform/data/DatabaseError.h"

#include "platform/data/DataSet.h"

namespace data {

void DatabaseError(const std::string& message, const TDataSet* component) {
  if (component && !component->Name().empty()) throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}

}  // namespace data
