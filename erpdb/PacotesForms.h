#pragma once
// The database routines of the base screens: access rights of the current screen, translation of
// a raw database message, and the accounting-inconsistency package of on-line accounting.
#include "platform/db/Catalog.h"

namespace erpdb {

// Registers KORDA.PKG_KORDA.SET_FORM and GET_NO_INSERT/GET_NO_UPDATE/GET_NO_DELETE,
// KORDA.PKG_ERRO.MENSAGEM_ERRO and KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL (ANOTA_INCONSISTENCIA,
// GRAVA_INCONSISTENCIA, ZERA_INCONSISTENCIA).
void RegisterPacotesForms(db::Catalog& catalog);

}  // namespace erpdb
