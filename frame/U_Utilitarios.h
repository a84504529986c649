#pragma once
// The utility unit: text layout, month names, date splitting, document numbers, number parsing,
// rounding, SHA-1 digests, the radix-64 text encoding and a few variant helpers; no database.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/crypto/Digest.h"

#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace U_Utilitarios {

// The text without its trailing blanks (code 32 only).
std::string TiraEspacosDireita(const std::string& texto);
// The text without its leading blanks (code 32 only).
std::string TiraEspacosEsquerda(const std::string& texto);
// The text without blanks at either end.
std::string TiraEspacos(const std::string& texto);
// Blanks for (width - length of the untrimmed text), then the trimmed text.
std::string AlinhaDireita(const std::string& texto, int largura);
// The character repeated; empty for a count of 0 or less.
std::string ReplicaCaractere(char caractere, int quantidade);
// The text repeated; empty for a count of 0 or less.
std::string ReplicaTexto(const std::string& texto, int quantidade);
// The text widened to `largura` by adding blanks after its gaps, left to right; cut when longer.
std::string JustificaTexto(const std::string& texto, int largura);
// Every occurrence of one character replaced by another.
std::string SubstituiCaractere(const std::string& texto, char de, char para);
// The text with `quantidade` characters removed from position `posicao` (from 1) on.
std::string RemoveTrecho(const std::string& texto, int posicao, int quantidade);

// The month's name (1-12).
std::string MesPorExtenso(unsigned char mes);

// A date-time split into its parts.
struct TDataHoraSeparada {
  std::uint16_t Ano, Mes, Dia, Hora, Minuto, Segundo, Milissegundo;
};
// Splits a date-time.
TDataHoraSeparada SeparaDataHora(rtl::TDateTime dataHora);

// The digits of the text as a number of at least 14 digits, zero-padded ("00000000000000" when none).
std::string FormataDocumento14(const std::string& texto);
// The number written with decimal comma and "." thousands separators; the default when it is not one.
double TextoParaNumero(const std::string& texto, double padrao);
// The value rounded to the decimals as the processor rounds: scaled, ties to even (2.675 -> 2.67).
double ArredondaValor(unsigned char decimais, double valor);

// SHA-1 working state (the digest itself runs in the crypto layer).
struct TSHA1Contexto {
  std::shared_ptr<crypto::DigestStream> Resumo;
  std::uint64_t Tamanho = 0;  // message length in bits
};
using TSHA1Digest = std::array<std::uint8_t, 20>;
// Starts a digest.
void SHA1Inicia(TSHA1Contexto& contexto);
// Feeds bytes.
void SHA1Atualiza(TSHA1Contexto& contexto, const void* dados, std::size_t tamanho);
// Pads, outputs the digest and clears the state.
void SHA1Finaliza(TSHA1Contexto& contexto, TSHA1Digest& digest);
// Processes one full 64-byte block.
void SHA1Transforma(std::uint32_t estado[5], const std::uint8_t bloco[64]);
// The digest of the text's bytes.
TSHA1Digest SHA1Texto(const std::string& texto);
// The digest as 40 lower-case hexadecimal characters.
std::string SHA1Hexadecimal(const TSHA1Digest& digest);
// The text in the radix-64 of the digits-first alphabet, without padding ("abc" -> "OM9Z").
std::string CodificaBase64(const std::string& texto);

// The first value unless it is Null, else the second.
rtl::Variant ValorNaoNulo(const rtl::Variant& valor, const rtl::Variant& alternativo);
// The full path of the module's own library file (the executable when linked in).
std::string NomeArquivoModulo();

}  // namespace U_Utilitarios
