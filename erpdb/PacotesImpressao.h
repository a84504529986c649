#pragma once
// The database routines of the document prints: the cancellation of a printed (paper) invoice
// (KORDA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE: situation "C", date, justification and user).
#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesImpressao(db::Catalog& catalog);

}  // namespace erpdb
