#pragma once
// The Hexaro edition of the sanitary certificate on RDprint1 (44 lines of 94 columns at 10 cpp, set
// by the routine and left so): ten item rows a page in the printer's default font, a line of 90
// asterisks, up to three observation lines of 86 characters and a data block without totals. With no
// issue date on the form it prints the company's billing date.
#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

void ImprimeCertificadoSanitarioHexaro(TF_CertificadoInspecao& form);

}  // namespace certificados
