#pragma once
// State codes, issuing bodies, GTIN and municipality checks, CNPJ/CPF tags and value tolerance, as
// each document family's utility module offers them.
#include <string>
#include <string_view>

namespace vizCodes {
// IBGE code of a state by its two letters (any case), "91" for "AN"; empty for an unknown one.
std::string CodigoUF(std::string_view aUF);
// True for a state code or 90/91 (the national environment).
bool ValidarCodigoOrgao(long long aCodigo);
// True for an empty GTIN or one of 8, 12, 13, 14 or 18 digits, not all zeros, whose last digit is
// its check digit; a non-digit raises rtl::EConvertError.
bool ValidarGTIN(std::string_view aGTIN);
// Check digit of the first six digits of a municipality code, as text.
std::string CalcularDigitoMunicipio(std::string_view aCodigo, std::string_view aNaoUsado = {});
// True when the municipality code's seventh digit is its check digit, or it is one of the codes
// accepted without it; a non-numeric code raises rtl::EConvertError.
bool ValidarCodigoMunicipio(std::string_view aCodigo);
// True when aReferencia - aTolerancia <= aValor <= aReferencia + aTolerancia.
bool ValorDentroDaTolerancia(long double aValor, long double aReferencia, long double aTolerancia);
// Whether the text has the shape of a CNPJ without punctuation: 14 digits, or (the alphanumeric
// CNPJ) 12 characters 0-9/A-Z followed by two check digits.
bool FormatoCNPJ(std::string_view aCNPJ);
// The value a character of a CNPJ or an access key carries in the modulus-11 sums: its ASCII code
// minus 48 (0-9 give 0-9, A-Z give 17-42); -1 for any other character.
int ValorCaractereChave(char c);
}  // namespace vizCodes

namespace vizNFeUtils {
using vizCodes::CalcularDigitoMunicipio;
using vizCodes::CodigoUF;
using vizCodes::ValidarCodigoMunicipio;
using vizCodes::ValidarGTIN;
using vizCodes::ValorDentroDaTolerancia;
// The document itself, or with aIncluirTag "<CPF>..</CPF>" for 11 characters, else "<CNPJ>..</CNPJ>".
std::string MontarTagCNPJCPF(bool aIncluirTag, const std::string& aDocumento);
}  // namespace vizNFeUtils

namespace vizNFCeUtils {
using vizCodes::CalcularDigitoMunicipio;
using vizCodes::CodigoUF;
using vizCodes::ValidarCodigoOrgao;
using vizCodes::ValidarGTIN;
using vizCodes::ValorDentroDaTolerancia;
// As the NF-e check, but an empty code is invalid rather than a conversion error.
bool ValidarCodigoMunicipio(std::string_view aCodigo, std::string_view aNaoUsado = {});
}  // namespace vizNFCeUtils

namespace vizCTeUtils {
// The CT-e checks of this unit, as class functions of the CT-e utilities.
class TvizCTEUtilsCodigos {
 public:
  // True when the text is not empty and every character is a Unicode number character.
  static bool PossuiSomenteNros(std::string_view aTexto);
};
}  // namespace vizCTeUtils

namespace vizMDFeUtils {
using vizCodes::CodigoUF;
// "<CNPJ>..</CNPJ>", or with aPermiteCPF "<CPF>..</CPF>" for a document of 11 characters.
std::string MontarTagCNPJCPF(bool aPermiteCPF, const std::string& aDocumento);
// True when every character is 0-9; true for an empty text.
bool PossuiSomenteNros(std::string_view aTexto);
}  // namespace vizMDFeUtils
