#pragma once
// The stand-alone certificate: every field typed by the user on the host's stand-alone form
// (TF_CertificadoInspecaoAvulsa), the products listed by hand in its grid, printed on RDprint1 on
// the Tolvane form with no database behind it.
#include <string>

#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

// The host's stand-alone form, behind the same form handle as the certificate form: the edits
// Edit1 to Edit15, the memo Memo1, the product grid's query Q_Certificado_Avulsa (DESCRICAO, PESO,
// VOLUME, NATUREZA) and the text printer RDprint1.
class TF_CertificadoInspecaoAvulsa {
 public:
  explicit TF_CertificadoInspecaoAvulsa(KordaCertificateForm* form) : form_(form) {}

 private:
  TF_CertificadoInspecao form_;  // the handle and its checks; declared before the components

 public:
  TEditForm Edit2{form_, "Edit2"}, Edit3{form_, "Edit3"}, Edit4{form_, "Edit4"}, Edit5{form_, "Edit5"},
      Edit6{form_, "Edit6"}, Edit7{form_, "Edit7"};
  TQueryForm Q_Certificado_Avulsa{form_, "Q_Certificado_Avulsa"};
  TPrinterForm RDprint1{form_, "RDprint1"};
  TEditForm Edit9{form_, "Edit9"}, Edit8{form_, "Edit8"}, Edit10{form_, "Edit10"}, Edit11{form_, "Edit11"},
      Edit13{form_, "Edit13"}, Edit14{form_, "Edit14"}, Edit15{form_, "Edit15"}, Memo1{form_, "Memo1"};
};

void ImprimeCertificadoSanitarioAvulsoTolvane(TF_CertificadoInspecaoAvulsa& form);

// The text with every CR and LF among its first n characters turned into a blank, n being the
// length of the text without its leading and trailing blanks and control characters; the text
// keeps its length. The form is not used (the stand-alone transit guide shares the routine).
std::string RemoveQuebraLinhaAvulso(TF_CertificadoInspecaoAvulsa& form, const std::string& texto);

}  // namespace certificados
