#pragma once
// The Zentor editions of the sanitary certificate: Zentor on RDprint1, Zentor_Norvi on RDprint2 with
// its default pitch set to 17 cpp. Both print the host's report with the issuing company's SIF in
// front of sender and shipper, a line of asterisks under the items, the observation and a
// temperature line; they differ in rows, columns, the fields of the data block and in how many
// observation lines they print.
#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

void ImprimeCertificadoSanitarioZentor(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioZentorNorvi(TF_CertificadoInspecao& form);

}  // namespace certificados
