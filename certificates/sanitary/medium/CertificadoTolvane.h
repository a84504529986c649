#pragma once
// The Tolvane edition of the sanitary certificate on RDprint2: its own report over the invoices of
// the chosen orders (KORDA.CLAUSULA_IN key 0, filled by the host), every invoice on pages of its own,
// and, when the certificate has an observation, an observation block (126 asterisks, "Obs:" and the
// text, then lines of "X" down to the end of the item area) that closes each invoice and each page
// its items fill.
#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

void ImprimeCertificadoSanitarioTolvane(TF_CertificadoInspecao& form);

}  // namespace certificados
