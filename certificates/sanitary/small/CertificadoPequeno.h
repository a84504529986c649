#pragma once
// The small family of sanitary certificates: one routine design, five plant editions.
#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

void ImprimeCertificadoSanitarioArdemo(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioGustrel(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioPradex(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioYorfen(TF_CertificadoInspecao& form);
void ImprimeCertificadoSanitarioNuvelo(TF_CertificadoInspecao& form);

}  // namespace certificados
