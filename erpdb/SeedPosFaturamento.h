#pragma once
// Demo rows of the steps around billing, company 49 ("Frigorífico Serra Verde"): load manifest 4901
// with the authorised invoices 4901 (27 items, order 4901 financed by the credit platform under
// transaction SP-4901, a pallet loan), 4902 (order 4902, whose billing the platform refuses), 4903
// (order 4903 paid by card, its pre-authorisation expired yesterday) and 4904 (two open receivables
// charged through account 4902 without our-numbers); their customers' shipping layouts (JSON,
// CSV, a text layout, an inactive one, a fixed-width one); CT-e 4951 (authorised) and 4952
// (cancelled, registered earlier as "AV-4952-1") insured by insurer 4961, both carried by MDF-e
// 4971, CT-e 4951 also by MDF-e 4972; CT-e 49501 of the group's carrier (company 495) with its
// freight letter and three fuelling orders; the commitment-term model 4901.
#include "platform/db/Database.h"

namespace erpdb {

void SeedPosFaturamento(db::TDatabase& db);

}  // namespace erpdb
