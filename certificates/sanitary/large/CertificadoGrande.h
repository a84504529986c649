#pragma once
// The large family of sanitary certificates: one routine design, six plant editions.
#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

void ImprimeCertificadoSanitarioOstrel(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioOstrelVenro(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioOstrelCalmira(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioOstrelDertu(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioKelvora(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioEpsira(TF_CertificadoInspecao& form);

}  // namespace certificados
