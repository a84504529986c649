#pragma once
// Demo and test rows of the document-server screen's coupon texts (ids 5000 to 5099), over the
// store of SeedCupomNFCe (company 44, point of sale 46): a coupon paid by card at the terminal for
// a sale through a marketplace (the order category's intermediary), whose receipt names only the
// card network and administrator; and a coupon with an item of ICMS situation 900.
#include "platform/db/Database.h"

namespace erpdb {

void SeedCupomServidor(db::TDatabase& db);

}  // namespace erpdb
