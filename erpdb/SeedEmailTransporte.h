#pragma once
// The demo rows of the native manager's CT-e and MDF-e mail, for company 47 (Korda Transportes):
// the mail server of its parameters (loopback port 2525: the tests and the demo point it at their
// SMTP sink), the billing addresses of the customer 4773 that receives the trip's CT-e and of the
// carrier 4771, and the carrier as the issuer entity of MDF-e 4751 and 4752.
#include "platform/db/Database.h"

namespace erpdb {

void SeedEmailTransporte(db::TDatabase& db);

}  // namespace erpdb
