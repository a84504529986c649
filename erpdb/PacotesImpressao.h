#pragma once
// The functions the print layouts call: an amount in Spanish and in English words
// (KORDA.EXTENSO_ESPANHOL, KORDA.EXTENSO_INGLES), the paper invoices' "valor por extenso".
#include <string>

#include "platform/db/Catalog.h"

namespace erpdb {

void RegisterPacotesImpressao(db::Catalog& catalog);

// The amount in words: whole units, then " CON nn/100" (Spanish) or " AND nn/100" (English) when it
// has cents; a negative amount begins with "MENOS " / "MINUS ". Upper case.
std::string ExtensoEspanhol(double valor);
std::string ExtensoIngles(double valor);

}  // namespace erpdb
