#pragma once
// Demo rows of trip monitoring: company 3 on Pathfind ("P") and company 4 on Trafegus ("T"), each
// with its registry API and resources, and a billed load manifest of two orders with driver,
// tractor and carrier (manifest 1201 of company 3, manifest 1101 of company 4); company 5 on Ravex
// ("X") with open orders 95001 to 95010 (95011 cancelled) and tractors JKL1M23 and MNO4P56 for its
// routing returns. The registry rows
// carry no address port and no password: whoever runs them points them at the platform.
#include "platform/db/Database.h"

namespace erpdb {

void SeedViagens(db::TDatabase& db);

}  // namespace erpdb
