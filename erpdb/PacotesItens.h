#pragma once
// The database routines that the invoice item editors call: the invoice's tax lines rebuilt from
// its items, the ICMS of an item, the invoice's
// weights under billing method B, and the DIFAL base and value of an incoming item by its form.
#include "platform/db/Catalog.h"

namespace erpdb {

// Registers KORDA_FIS.PKG_TRIBUTACAO_SAIDA.GERA_TRIBUTACAO_RESUMIDA, KORDA_MAT.PKG_NOTA_ENTRADA.CALCULOICMS,
// KORDA_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B, KORDA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA and
// KORDA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA.
void RegisterPacotesItens(db::Catalog& catalog);

}  // namespace erpdb
