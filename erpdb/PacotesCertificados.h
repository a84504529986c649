#pragma once
// The database routines that the sanitary-certificate reports call: the description of a fleet
// vehicle and a company's billing date.
#include "platform/db/Catalog.h"

namespace erpdb {

// Registers KORDA_FRO.DESCRICAO_EQUIPAMENTO and KORDA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO.
void RegisterPacotesCertificados(db::Catalog& catalog);

}  // namespace erpdb
