#pragma once
// The demo rows of the managers' MDF-e road, for company 47 (Korda Transportes): the driver job
// (function 47) as the ERP's driver setting, driver 4778 (JOSE & FILHOS DA SILVA, an employee of
// that job) that the demo adds to MDF-e 4751 (the company's document server is set by whoever plays
// it, with a secret of the run).
#include "platform/db/Database.h"

namespace erpdb {

void SeedMDFeEnvio(db::TDatabase& db);

}  // namespace erpdb
