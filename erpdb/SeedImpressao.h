#pragma once
// Demo rows of the document prints: company 8 ("Frigorífico Papel Ltda"), which prints its invoices
// on paper (invoice 4821, number 1001, in typing, category 4801 printed by the layout "NOTA
// FORMULARIO 18X18"; category 4802 has no layout); one expedition layout per text format (4811 "F",
// 4812 "P", 4813 "T", 4814 "I") over invoice 4821's items; the freight letter of CT-e 4831 (series
// 1, number 2345, company 1) carried by the subcontracted Transportes Rodabem; the contract model
// 4851 (an ODT document written here) and the declaration model 4852 (a report template) that the
// user DEMO's document group may print for it; the print parameters of company 1's certificates
// and the transit-guide export the configuration names.
#include <string>

#include "platform/db/Database.h"

namespace erpdb {

void SeedImpressao(db::TDatabase& db);

// The contract model's document: an ODT text with the fields of its query as "<<FIELD>>" markers
// (one of them split across two runs of text, and one that no column fills).
std::string ContratoOdt();

// The invoice layout of company 8's category: a report-engine template over RBpp_NotaFiscal and
// RBpp_ItemNota.
std::string LayoutNotaFormulario();

}  // namespace erpdb
