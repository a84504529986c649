#pragma once
// The database package of the slip registration service's request log.
#include "platform/db/Catalog.h"

namespace erpdb {

// Registers KORDA_FIN.PKG_HISTORICO_REGBOLETO.INSERIR_LOG.
void RegisterPacotesRegBoleto(db::Catalog& catalog);

}  // namespace erpdb
