#pragma once
// Demo rows of shipped boxes: order 96101 of customer 96100 (category 96100, which keeps entry
// consistency) shipped four boxes, CX1 "Picanha", CX2 "Alcatra", CX3 and CX4 "Maminha"; order
// 96102 of the same customer sells "Picanha", "Alcatra" and "Costela" and has shipped nothing;
// order 96103 is billed. The two first orders stand on load manifests 96101 (shipped) and 96102. The remote database (a second file behind the link MASTER) holds order
// 96201 with "Picanha" and "Alcatra" only, and its box sequence starts at 2000.
#include <memory>
#include <string>

#include "platform/db/Database.h"

namespace erpdb {

void SeedExpedicao(db::TDatabase& db);
// Creates (or opens) the remote database file with the whole schema and its rows, and attaches
// it to `local` as the link MASTER.
void AnexaBaseRemota(db::TDatabase& local, const std::string& arquivo);

}  // namespace erpdb
