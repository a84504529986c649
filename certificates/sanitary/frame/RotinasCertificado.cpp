/*
 * Fills RotinasImpressao() with callables keyed by routine name, so that a certificate can be
 * started from its name alone. Each certificate callable wraps the caller's form pointer in a form
 * object of its own and hands that to the print function. Registration has to run before a name is
 * looked up.
 */
#include "certificates/sanitary/frame/RotinasCertificado.h"

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/large/CertificadoGrande.h"
#include "certificates/sanitary/medium/CertificadoHexaro.h"
#include "certificates/sanitary/medium/CertificadoMarquel.h"
#include "certificates/sanitary/medium/CertificadoTolvane.h"
#include "certificates/sanitary/medium/CertificadoZentor.h"
#include "certificates/sanitary/small/CertificadoPequeno.h"
#include "certificates/sanitary/standalone/CertificadoAvulso.h"

namespace certificados {

void RegistraRotinasImpressao() {
  RegistraGuiasTransito();
  struct Rotina {
    const char* nome;
    void (*fn)(TF_CertificadoInspecao&);
  };
  // The text is the lookup key and the pointer is what runs, so both halves of a row must change
  // together; the compiler can't notice a mismatch.
  static const Rotina kRotinas[] = {
      {"ImprimeCertificadoSanitarioOstrel", ImprimeCertificadoSanitarioOstrel},
      {"ImprimeCertificadoSanitarioOstrelVenro", ImprimeCertificadoSanitarioOstrelVenro},
      {"ImprimeCertificadoSanitarioOstrelCalmira", ImprimeCertificadoSanitarioOstrelCalmira},
      {"ImprimeCertificadoSanitarioOstrelDertu", ImprimeCertificadoSanitarioOstrelDertu},
      {"ImprimeCertificadoSanitarioKelvora", ImprimeCertificadoSanitarioKelvora},
      {"ImprimeCertificadoSanitarioEpsira", ImprimeCertificadoSanitarioEpsira},
      {"ImprimeCertificadoSanitarioMarquel", ImprimeCertificadoSanitarioMarquel},
      {"ImprimeCertificadoSanitarioMarquelNorte", ImprimeCertificadoSanitarioMarquelNorte},
      {"ImprimeCertificadoSanitarioTolvane", ImprimeCertificadoSanitarioTolvane},
      {"ImprimeCertificadoSanitarioHexaro", ImprimeCertificadoSanitarioHexaro},
      {"ImprimeCertificadoSanitarioZentor", ImprimeCertificadoSanitarioZentor},
      {"ImprimeCertificadoSanitarioZentorNorvi", ImprimeCertificadoSanitarioZentorNorvi},
      {"ImprimeCertificadoSanitarioArdemo", ImprimeCertificadoSanitarioArdemo},
      {"ImprimeCertificadoSanitarioGustrel", ImprimeCertificadoSanitarioGustrel},
      {"ImprimeCertificadoSanitarioPradex", ImprimeCertificadoSanitarioPradex},
      {"ImprimeCertificadoSanitarioYorfen", ImprimeCertificadoSanitarioYorfen},
      {"ImprimeCertificadoSanitarioNuvelo", ImprimeCertificadoSanitarioNuvelo},
  };
  for (const Rotina& r : kRotinas) {
    // Copied out so that the lambda keeps the plain pointer and no reference to the loop variable.
    auto fn = r.fn;
    RotinasImpressao()[r.nome] = [fn](KordaCertificateForm*& f) {
      // Built anew for each call and destroyed when the routine returns.
      TF_CertificadoInspecao form(f);
      fn(form);
    };
  }
  // Kept out of the table because its function takes a TF_CertificadoInspecaoAvulsa, which the
  // pointer type in Rotina doesn't fit.
  RotinasImpressao()["ImprimeCertificadoSanitarioAvulsoTolvane"] = [](KordaCertificateForm*& f) {
    TF_CertificadoInspecaoAvulsa form(f);
    ImprimeCertificadoSanitarioAvulsoTolvane(form);
  };
}

}  // namespace certificados
