#pragma once
// The coupons of company 44's shop counter that go to the document server (needs SeedNFeTx2): the
// point of sale's document-server parameters (homologation, layout 4.00; the password is stored,
// protected, by whoever points them at a server) and terminal 46 printing
// at the server's printer; coupon 4601 an NFC-e of an identified consumer paid by a terminal card
// and cash with change, mailed; 4602 a coupon sent as NF-e to a company buyer, paid by PIX; 4603
// an NFC-e of the consumer who gave no CPF, paid in cash; 4604 an NFC-e typed in offline
// contingency, its terminal's change to offline emission logged with the reason. All in typing,
// with their access keys.
#include <string>

#include "platform/db/Database.h"

namespace erpdb {

void SeedCupomNFCe(db::TDatabase& db, const std::string& host = "127.0.0.1", const std::string& porta = "0");

}  // namespace erpdb
