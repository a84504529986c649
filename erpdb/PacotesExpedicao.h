#pragma once
// The database packages of shipped boxes: the replication-mode switches (KORDA.PKG_RPL, with the
// stand-in's trace of each call) and the box package (KORDA_VEN.PKG_ITEM_PEDIDO_LOTE: the entry
// consistency of a box and the shipped totals of an order item). Called as name@LINK they work
// on the database behind the link. Also the regeneration of an invoice's NF-e data
// (KORDA_NFE.PKG_NOTA_FISCAL.GERAR_NFE, KORDA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE).
#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesExpedicao(db::Catalog& catalog);

}  // namespace erpdb
