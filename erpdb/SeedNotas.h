#pragma once
// Demo rows of the outgoing-invoice road: customers, a supplier, products, categories, tax tables
// and a dozen invoices of company 1 in every state (plus one of company 2), in November 2026.
#include "platform/db/Database.h"

namespace erpdb {

// Adds the invoice demo rows to a database that holds the schema and the base demo seed.
void SeedNotas(db::TDatabase& db);

// The 44-digit access key of a demo NF-e: state, year/month, issuer CNPJ (the first company's unless
// given, 14 digits), model, series, number, emission type, code and the modulus-11 check digit.
std::string ChaveAcessoDemo(int numero, const std::string& modelo = "55", const std::string& cnpj = "12345678000195");

}  // namespace erpdb
