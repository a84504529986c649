#pragma once
// The packages the post-billing steps call: the credit platform's package (pre-authorisation
// check, billing, slips, cancellation of the billing; each call kept in its history) and the
// receivables package's our-number generation; the entry invoice of a CT-e's freight letter.
#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesPosFaturamento(db::Catalog& c);

}  // namespace erpdb
