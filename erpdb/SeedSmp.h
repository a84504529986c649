#pragma once
// Demo rows of the SMP trip-request service (layout "A"): company 6 with its registry API 61 and
// resource "SMP", and the billed load manifest 1601 with a tractor carrying a tracker, two
// trailers, a driver, a carrier and two orders of two customers with their invoices. The registry
// row carries no address and no token: whoever runs it points it at the service.
#include "platform/db/Database.h"

namespace erpdb {

void SeedSmp(db::TDatabase& db);

}  // namespace erpdb
