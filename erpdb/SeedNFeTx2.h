#pragma once
// Demo invoices whose NF-e text reaches every group the builder writes, issued in homologation by
// company 44 (Frigorífico Korda Exportação, MS, layout 4.00), company 45 (layout 3.10) and
// company 46 (an individual producer, series 920):
//   4401 CST 000 interstate sale with billing, two instalments and parties allowed to fetch the XML
//   4402 CST 060 (ICMS retained before) in-state sale paid in cash
//   4403 CST 051 deferral with base reduction
//   4404 import of fuel: DI with two additions, import tax and the fuel origin (LA18)
//   4405 export with indirect-export detail (detExport/ExportInd) and drawback, ZA fields
//   4406 monophasic fuel (CST 002)
//   4407 card payment through an intermediary (YA with the intermediary, YB)
//   4408 layout 3.10 return that references invoice 4410's key twice
//   4409 individual issuer, series 920
//   4411 twenty-item sale (for the builder's benchmark)
//   4412 sale to a consumer in another state who pays no ICMS (the interstate difference, DIFAL)
//   4413 monophasic fuels with retention (CST 015), deferral (CST 053) and retained before (061)
//   4414 cattle purchase (entry) complementing a model 1 note, related to 4401, two producer notes,
//        the early-slaughter incentive observation
//   4415 return of 4416 with an NFC-e, a tax coupon and the entry notes of 4416's containers
//   4416 sale for export through a trading company (indirect export) of the branch, paid by slip
//        (the charge species' code and the agency's CNPJ), mailed to recipient and carrier
#include "platform/db/Database.h"

namespace erpdb {

void SeedNFeTx2(db::TDatabase& db);

}  // namespace erpdb
