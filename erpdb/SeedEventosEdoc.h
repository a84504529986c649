#pragma once
// Demo rows of the fiscal event dialogs on the document server: company 2 issues through it
// (messenger mode "M"; server and event-list access on this machine, group, user and delimiter; no
// port and no password: whoever runs the server points the company at it), its authorised invoice
// 2001 with the recipient and the authorisation, the recipient's two billing ("FA") addresses and
// a finance one, the states' tax-authority codes and time zones, and the demo user's access to the
// company.
#include "platform/db/Database.h"

namespace erpdb {

void SeedEventosEdoc(db::TDatabase& db);

}  // namespace erpdb
