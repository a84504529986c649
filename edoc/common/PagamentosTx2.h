#pragma once
// What the payment (YA) and intermediary (YB) groups of the NF-e and coupon TX2 decide from the
// text already built and from the payment descriptions.
#include <string>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace Edoc {

// Index of the header's intermediary indicator line ("indIntermed_B25c=", any letter case); -1 when none.
int linhaIndicadorIntermediador(const rtl::TStringList& linhas);
// "1" when the indicator's value is the number 1; "0" otherwise, also without the line or with an empty value.
std::string flagIntermediador(const rtl::TStringList& linhas);
// Before the intermediary note is in force the layout has no indicator: its line (when after the
// first line) is deleted and the flag is "0". Answers the flag.
std::string ajustarIndicadorIntermediador(rtl::TStringList& linhas, bool notaVigente);
// True when a technical note with that in-force date applies now: the date is after 1 January 2021
// and not after `agora`.
bool notaTecnicaEmVigor(rtl::TDateTime vigencia, rtl::TDateTime agora);
// The card brand code (tBand) of a card operator's description or administrator name: the first
// brand of the table whose words stand, whole and in order, in the text (any letter case); "99"
// when none.
std::string codigoBandeiraCartao(const std::string& descricao);
// The card brand code of a card transaction's brand, compared exactly (any letter case); "99" when none.
std::string codigoBandeiraTransacao(const std::string& bandeira);

}  // namespace Edoc
