#pragma once
// The database routines the native e-document manager calls, emulated from their documented results.
#include "platform/db/Catalog.h"

namespace erpdb {

// Registers KORDA_PDV.DATAVIGENCIANOTATECNICA.
void RegisterPacotesEdocNativo(db::Catalog& catalog);

}  // namespace erpdb
