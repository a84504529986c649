#pragma once
// The demo rows of a cattle purchase order of company 1 (after SeedNotas): order 6101 of the
// producer "Fazenda Santa Rita" with its closed settlement 6111 and its open settlement 6112.
// Settlement 6111 lists the entry note 6121 (producer's note "F", in typing), the complementary
// entry note 6122 ("F", in typing), the returned output note 6123 (authorised), the cancelled note
// 6124 and the reversed note 6125 (both cancelled); settlement 6112 lists the entry note 6126
// ("P", authorised), the entry note 6127 in typing (not shown: its settlement is open) and the entry
// note 6128 of note type "X" (not a settlement note). Entry note 6121 has origin "FE". The order has
// an ICMS collection guide, and the company informs the guides; no SIGSIF apuration is closed.
#include "platform/db/Database.h"

namespace erpdb {

void SeedOrdemCompra(db::TDatabase& db);

}  // namespace erpdb
