#pragma once
// Demo CT-e and MDF-e of company 47 (Korda Transportes, São Paulo, issuing in homologation), whose
// texts reach every group of their builders:
//   load manifest 4790 (invoices 4781, 4782) and its trip of two CT-e:
//     4701 layout 4.00, CST 00, the two NF-e, two vehicles and a driver
//     4702 layout 3.00, CST 20, a paper invoice and another document, shipper and receiver
//   4703 stand-alone CT-e of an older layout issued in production (CST 90 from another state,
//        a third party's vehicle, toll voucher, insurance, pick-up place, previous documents)
//   4704 complement of values (two complemented CT-e with their components), layout 4.00
//   4705 substitute of 4701 with another taker, 4706 annulment (layout 3.00)
//   4707 another party as taker (role 4), 4708 six vehicles, 4711 ten NF-e (the benchmark's)
//   MDF-e 4751 of manifest 4790 (the two CT-e of one unloading town and an NF-e of another, CIOT,
//   toll voucher, insurance by the issuer and by the contractor, a freight payment in two
//   instalments) and 4752 (no CIOT and no toll voucher: its contractor is written).
// The technical notes of the MDF-e payment groups are in force for company 47 from 2022.
#include <string>

#include "platform/db/Database.h"

namespace erpdb {

void SeedCTeMDFe(db::TDatabase& db);

// The access key (44 digits with its check digit) of a CT-e or MDF-e of company 47, series 1.
std::string ChaveDocumentoTransporte(int modelo, int numero, int codigo, int tpEmis = 1);

}  // namespace erpdb
