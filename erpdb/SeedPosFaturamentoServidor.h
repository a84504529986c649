#pragma once
// Demo rows of the server screen's steps after billing, company 53 ("Frigorífico Vale do Araguaia",
// issuing through the document server): load manifest 5320 of carrier 5310 (two addresses, its own
// e-mail text) with the 23 authorised invoices 5301 to 5323; the receivables 5341 and 5342 of invoice
// 5301 and 5343 of invoice 5302 charged through account 5330, which the slip registration service
// holds (remittance type "PG"), without our-numbers and with room for two more in its range; CT-e 5351
// insured by insurer 5360 (web service) with its trip order's insurance and MDF-e 5371, CT-e 5352 of
// insurer 5361 (no web service), and the cancelled CT-e 5356 (5 days old) and 5357 (40 days old)
// whose registration is still to be cancelled, within and past the insurer's 10 days.
#include "platform/db/Database.h"

namespace erpdb {

void SeedPosFaturamentoServidor(db::TDatabase& db);

}  // namespace erpdb
