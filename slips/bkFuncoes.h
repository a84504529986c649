#pragma once
// Check-digit and field routines shared by the whole bank-slip engine.
#include <string>
#include <string_view>

#include "platform/rtl/Types.h"

namespace bkCobranca {

// Due-date factor of the bar code as decimal text (restarts at 1000 on 2025-02-22).
std::string FatorVencimento(rtl::TDateTime vencimento);
// Modulus-10 check digit with weights 2,1 from the right (products' digits added).
std::string Modulo10Boleto(std::string_view digitos);
// Modulus-11 check digit with weights 2..pesoMaximo from the right; the bare remainder when restoPuro.
std::string Modulo11Boleto(std::string_view digitos, int pesoMaximo = 9, bool restoPuro = false);
// Modulus-11 with weights 2 to 9 and the usual result ("0" for remainders 0 and 1).
std::string Modulo11Base9(std::string_view digitos);
// Modulus-11 variant where remainder 0 gives "1" and remainder 1 gives "0".
std::string Modulo11Caixa(std::string_view digitos, int pesoMaximo = 9, bool restoPuro = false);
// Weighted sum (weights 0,1,9,7,3,1,9,7,3... from the left) modulo 10, at most 21 digits.
std::string Modulo10Peso1973(std::string_view digitos);
// Normalises a slip field (upper case, trimmed, accents folded) and cuts/fills it to exactly `tamanho`.
std::string FormataCampoBoleto(std::string_view texto, int tamanho, bool alinhaEsquerda = false,
                               char preenchimento = '0');
// Lays `texto` into an edit mask such as "!000\.000\.000\-00;0; ".
std::string FormataMascaraBoleto(std::string_view mascara, std::string_view texto);
// The text from its first digit 1-9 or "-" on; empty when there is none.
std::string ExtraiNumeroBoleto(std::string_view texto);

// Current local date and time of the computer's clock (tests may replace the clock).
rtl::TDateTime Agora();
// Replaces the clock read by Agora(); nullptr restores the system clock.
void DefineRelogio(rtl::TDateTime (*relogio)());

}  // namespace bkCobranca
