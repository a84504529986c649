#pragma once
// What the transit-guide printing shares with the sanitary certificates: the "DIVERSOS" decision,
// line breaks in observation pieces, the shared certificate data block, and the transit-guide
// routines of the plant editions (whose page layouts are not part of this build).
#include <functional>
#include <map>
#include <string>

#include "certificates/guides/TF_CertificadoInspecao.h"

namespace certificados {

// True when the configuration's calculo_faturamento is "METODO_C".
bool CalculoMetodoC();

// Decides once per print whether consignee and destination print as "DIVERSOS" (see the .cpp).
void VerificaDiversos(TF_CertificadoInspecao& form);

// The text, of the same length, with every CR and LF among its first n characters turned into a
// blank, n being the length of the text without its leading and trailing blanks and control
// characters.
std::string RemoveQuebraLinha(const std::string& texto);

// Print texts are cut by characters (code points), never inside one.
std::size_t Caracteres(const std::string& s);
// The first n characters of the text (the whole text when shorter).
std::string Inicio(const std::string& s, std::size_t n);
// The text without its first n characters.
std::string SemInicio(const std::string& s, std::size_t n);

// Prints the shared certificate data block of one page on RDprint1, rows 22 to 34 (layout in the
// .cpp), every column shifted by the form's DeslocamentoColunaDados. Starts no page.
void ImprimeDadosCertificado(TF_CertificadoInspecao& form);

// The message that ends every transit-guide routine of this build.
std::string MensagemGuiaIndisponivel(const std::string& rotina);

// A print routine as the exports call it: the host's form variable, by reference.
using RotinaImpressao = std::function<void(KordaCertificateForm*&)>;
// The print routines built in this module, by routine name (the transit guides and the sanitary
// certificates add theirs).
std::map<std::string, RotinaImpressao>& RotinasImpressao();

// The transit-guide routines: each checks the form it is given, prints and stamps nothing and
// raises MensagemGuiaIndisponivel.
void RegistraGuiasTransito();

}  // namespace certificados
