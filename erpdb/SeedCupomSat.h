#pragma once
// Demo rows of the CF-e SAT coupons: company 36, the plant's shop in Campinas (SP), issuing in
// homologation; its terminal 1 ("Caixa 01") whose SAT host runs on this machine (no port and no
// password: whoever runs the SAT host's document server points the terminal at it); the
// point-of-sale parameters; coupon 3601 of the consumer who gave no CPF (three items: beef by the
// kilo, a sausage of the simplified regime with a surcharge, charcoal with tax collected earlier;
// paid by card at the terminal, by PIX and in cash with change, beside a card payment the
// terminal cancelled), coupon 3602 of an identified customer (CPF, address without number) and
// coupon 3603 sold to a farm whose tax number and address go on the coupon.
#include "platform/db/Database.h"

namespace erpdb {

void SeedCupomSat(db::TDatabase& db);

}  // namespace erpdb
