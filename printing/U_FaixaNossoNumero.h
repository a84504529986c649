#pragma once
// The our-number range check: tells the user when the next slip number reaches the end of the range the
// bank gave the account, or comes within the account's warning distance of it. It only informs.
#include <string>

#include "platform/rtl/Variant.h"

namespace printing {

// The message for the account, empty when there is nothing to tell (or the check could not run).
std::string MensagemFaixaNossoNumero(const rtl::Variant& codigoBanco, const rtl::Variant& seqNumeroConta);
// Shows a range message about the account in the modal window TF_MensagemNossoNumero, with the note
// on how to switch the warning off, and releases it.
void MostraMensagemNossoNumero(const std::string& mensagem, double seqNumeroConta);
// Shows the message, when there is one, in a modal window.
void VerificaFaixaNossoNumero(const rtl::Variant& codigoBanco, const rtl::Variant& seqNumeroConta);

}  // namespace printing
