#pragma once
// Demo rows of the sanitary certificates: one load with two orders of two consignees (one of
// edible, one of inedible products), their invoiced products and their production lots of two SIFs.
#include "platform/db/Database.h"

namespace erpdb {

// Adds the certificate demo rows to a database that holds the invoice demo rows.
void SeedCertificados(db::TDatabase& db);

}  // namespace erpdb
