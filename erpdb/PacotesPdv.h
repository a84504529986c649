#pragma once
// The point-of-sale functions the coupon queries call: KORDA_PDV.FORMAT_VALOR_NFCE (a number as
// the coupon texts carry it) and KORDA_PDV.SO_NUMERO (the digits of a text).
#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesPdv(db::Catalog& catalog);

}  // namespace erpdb
