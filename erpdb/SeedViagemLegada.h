#pragma once
// Demo rows of the legacy trip service (layout "R"): company 7 of Três Lagoas with its service
// login and cancellation reason, and the billed load manifest 1701 (status "P") with its driver,
// sales region and weighing: two orders of one customer, one at its distribution centre and one at
// its own address, and one order of a second customer, each with an invoice, their items and the
// production batches of the first. The parameters carry no password and a placeholder address:
// whoever runs them points them at the service.
#include "platform/db/Database.h"

namespace erpdb {

void SeedViagemLegada(db::TDatabase& db);

}  // namespace erpdb
