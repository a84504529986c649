#pragma once
// The demo rows of the native manager's NF-e road (after SeedNFeTx2): load manifest 4480 of
// company 44 with the invoices 4401, 4403, 4404 and 4405 in typing, their recipient with two
// billing addresses, the manifest's carrier (notified by e-mail, two addresses, its text), the
// company's mail server, contingency motives and billing-date control, a return-occurrence
// bulletin order and the retained ICMS-ST control rows of two outgoing notes.
#include "platform/db/Database.h"

namespace erpdb {

void SeedEnvioNFe(db::TDatabase& db);

}  // namespace erpdb
