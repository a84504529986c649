#pragma once
// The demo rows of the service invoices (after SeedNFeTx2 and SeedEnvioNFe): the invoices 5401, 5402
// and 5403 (as 5401) of company 44 in typing, each with its outgoing note and service items (5402 with two
// receivables), for a recipient with a municipal registration and a billing address; the
// company's municipal registration and financial e-mail.
#include "platform/db/Database.h"

namespace erpdb {

void SeedNFSe(db::TDatabase& db);

}  // namespace erpdb
