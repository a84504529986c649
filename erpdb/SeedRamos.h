#pragma once
// Demo companies of the two activity branches whose invoices the screens treat apart: company 60,
// a slaughterhouse ("FRIG"), and company 61, a soap works ("SOAP"). Each has billing invoices whose
// items the screens list as stored, with the product's billing description; company 60 also has a
// return to a cattle supplier with no returned item entered yet (its cattle rows). Customer 160 is a
// producer (an entity relationship of type code 5, which shows the rural-property panel for these
// branches when the billing method is not METODO_A); customer 161 is not.
#include "platform/db/Database.h"

namespace erpdb {

// Adds the rows to a database that holds the invoice and item demo rows (SeedNotas, SeedItens). Only
// new rows: what the other demo companies show does not change.
void SeedRamosAtividade(db::TDatabase& db);

}  // namespace erpdb
