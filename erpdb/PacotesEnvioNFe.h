#pragma once
// The database routines of the native manager's NF-e road, emulated from their documented effects:
// the emission-form stamp (the access key's emission and check digits follow it), denial,
// cancellation records of NF-e and CT-e, billing undo of invoices and CT-e, the session user,
// the state descriptions of MDF-e and the receipts of a receivable.
#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesEnvioNFe(db::Catalog& catalog);

// The check digit (modulus 11, weights 2 to 9 from the right) of the first 43 digits of a key.
char DigitoChaveAcesso(const std::string& chave43);

}  // namespace erpdb
