#pragma once
// Demo items of the invoices: billing items of invoice 1005 (one weighed in three batches, one with
// the interstate DIFAL), stand-alone items of invoice 1004 (a service and a monophasic fuel), the
// fiscal columns of the return's item, and the tables the item editors read (tax situations, units,
// revenue natures, retained-ST formats, DIEF operations, tariff prices).
#include "platform/db/Database.h"

namespace erpdb {

// Adds the item demo rows to a database that holds the invoice demo rows (SeedNotas). Billing items
// already there (the loads' items) get their key and fiscal columns.
void SeedItens(db::TDatabase& db);

}  // namespace erpdb
