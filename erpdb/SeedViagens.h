#pragma once
// Demo rows of trip monitoring: company 3 on Pathfind ("P") and company 4 on Trafegus ("T"), each
// with its registry API and resources, and a billed load manifest of two orders with driver,
// tractor and carrier (manifest 1201 of company 3, manifest 1101 of company 4). The registry rows
// carry no address port and no password: whoever runs them points them at the platform.
#include "platform/db/Database.h"

namespace erpdb {

void SeedViagens(db::TDatabase& db);

}  // namespace erpdb
