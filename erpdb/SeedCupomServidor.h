#pragma once
// Demo and test rows of the document-server screen's coupons (ids 5000 to 5199), over the
// store of SeedCupomNFCe (company 44, point of sale 46): a coupon paid by card at the terminal for
// a sale through a marketplace (the order category's intermediary), whose receipt names only the
// card network and administrator; and a coupon with an item of ICMS situation 900.
// Then the second terminal of that counter: terminal 51, whose DANFCE the
// workstation prints from the document server's PDF; coupon 5101 an NFC-e paid in cash with
// change, 5102 a coupon sent as NF-e (model 55) to the company buyer, paid by PIX, and 5103 an
// NFC-e the server will keep in processing in the demo. All in typing, with their access keys.
#include "platform/db/Database.h"

namespace erpdb {

void SeedCupomServidor(db::TDatabase& db);

}  // namespace erpdb
