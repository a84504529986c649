#pragma once
// The database routines of the outgoing-invoice road, emulated from their documented results.
#include "platform/db/Catalog.h"

namespace erpdb {

// Registers KORDA.SO_NUMERO, KORDA_NFE.DESCRICAO_FORMA_EMISSAO and KORDA_MAT.PKG_NOTA_SAIDA.VALIDAR_NOTA.
void RegisterPacotesNotas(db::Catalog& catalog);

}  // namespace erpdb
