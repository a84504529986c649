#pragma once
// The database routines the CT-e state changes and checks call, emulated from their documented results.
#include "platform/db/Catalog.h"

namespace erpdb {

// Registers KORDA_FIS.PKG_CTE.CANCELAR_CTE and KORDA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS.
void RegisterPacotesCTeMDFe(db::Catalog& catalog);

}  // namespace erpdb
