#pragma once
// The second terminal of company 44's counter (needs SeedCupomNFCe): terminal 51, whose DANFCE the
// workstation prints from the document server's PDF; coupon 5101 an NFC-e paid in cash with
// change, 5102 a coupon sent as NF-e (model 55) to the company buyer, paid by PIX, and 5103 an
// NFC-e the server will keep in processing in the demo. All in typing, with their access keys.
#include "platform/db/Database.h"

namespace erpdb {

void SeedCupomServidor(db::TDatabase& db);

}  // namespace erpdb
