#pragma once
// The Marquel editions of the sanitary certificate on RDprint2: Marquel prints the host's report,
// Marquel-norte builds its own over the invoices of the orders ticked in the grid and prints one
// certificate per invoice. Both print the same item rows, page breaks, separator and observation
// lines.
#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

void ImprimeCertificadoSanitarioMarquel(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioMarquelNorte(TF_CertificadoInspecao& form);

}  // namespace certificados
