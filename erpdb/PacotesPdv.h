#pragma once
// The point-of-sale functions the coupon queries call: KORDA_PDV.FORMAT_VALOR_NFCE (a number as
// the coupon texts carry it), KORDA_PDV.SO_NUMERO (the digits of a text) and
// KORDA_PDV.FORMAT_DATE_PDV (the date of a terminal's date and time text).
#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesPdv(db::Catalog& catalog);

}  // namespace erpdb
