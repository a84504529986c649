#pragma once
// Demo rows of bank slips, company 1: receivables 9701 to 9705 of customer 9700 (whose financial
// e-mail is on record) on accounts of banks 341 (with PIX charges), 104 (its our-number range near
// its end), 021, 399 (unregistered collection) and 237 (the account that registers its slips at the
// slip registration service); the financial notification process with its sender and slip text.
#include "platform/db/Database.h"

namespace erpdb {

void SeedBoletos(db::TDatabase& db);

}  // namespace erpdb
