#pragma once
// The database packages of card-paid orders: the pre-authorization value and percentage and the
// payment-link notice (KORDA_VEN.PKG_PEDIDO).
#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesPedido(db::Catalog& catalog);

}  // namespace erpdb
