/*
 * Composes, splits and verifies the 44-character access keys of the fiscal documents, and the
 * 36-digit bar codes of contingency prints. Every composition checks its fields, joins them at
 * fixed widths and ends in Fechar, which tests the total length and appends the modulo 11 digit.
 * NF-e style keys share ComporChaveNFe, steered by a Politica per family, while the CT-e and MDF-e
 * compositions join their own fields. Verification splits a key with Separar, composes it again
 * from the pieces and compares the last digit. No state is kept between calls.
 */
#include "fiscalkit/foundation/KeyUtils.h"

#include <cstdint>
#include <functional>

#include "fiscalkit/foundation/DateConv.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/CheckDigit.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"
#include "platform/xml/XmlError.h"

namespace {

using vizPaths::Czro;

// ObterChaveAcessoXml binds its XPath prefix to this namespace; an infNFe element outside it is
// not selected.
constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";

// Messages shared by the key compositions.
constexpr const char* kCNFExcede = "O Código da nota(cNF) \"%s\", excede o máximo de 8 dígitos (Manual 4.01)";
constexpr const char* kCNFExcedeAntigo = "O Código da nota(cNF) \"%s\", excede o máximo de 9 dígitos";
constexpr const char* kSerieMaior = "A série não pode ser maior que 999";
constexpr const char* kTpEmisInesperado = "O valor do tipo de emissão(tpEmis) \"%s\" é inesperado.";
constexpr const char* kIntUF = "O Código da UF Emitente \"%s\" deve ser um número Inteiro.";
constexpr const char* kIntCNPJ = "O CNPJ/CPF do Emitente \"%s\" deve ser um número Inteiro.";
constexpr const char* kIntModelo = "O Código do Modelo do Documento Fiscal \"%s\" deve ser um número Inteiro.";
constexpr const char* kIntSerie = "A Série do Documento Fiscal \"%s\" deve ser um número Inteiro.";
constexpr const char* kIntNumero = "O Número da Nota Fiscal \"%s\" deve ser um número Inteiro.";
constexpr const char* kIntCodigo = "O Código (controle do sistema) Nota Fiscal \"%s\" deve ser um número Inteiro.";
constexpr const char* kIntTpEmis = "O Tipo de Emissão \"%s\" deve ser um número Inteiro.";
constexpr const char* kCampoCNPJ = "O campo CNPJ: %s deve ser um número Inteiro";
constexpr const char* kDataSoDia = "%s Data de Emissão no Formato inválido. Utilizar YYYY-MM-DD";
// The placeholders follow the argument order in ComporChaveNFe: uf, cnpj, modelo, numero, tpEmis,
// codigo. The old-layout text has no tpEmis and takes five values, so each text must stay paired
// with the matching layoutAntigo flag.
constexpr const char* kVaziosNFe =
    "Os Campos: Código da UF Emitente = %s \rCNPJ/CPF do Emitente = %s \rCódigo do Modelo do Documento "
    "Fiscal = %s \rNúmero da Nota Fiscal = %s\rTipo de Emissão = %s\rCódigo (controle do sistema) Nota "
    "Fiscal = %s\rsão campos obrigatórios para o cálculo do dígito verificador.";
constexpr const char* kVaziosNFeAntigo =
    "Os Campos: Código da UF Emitente = %s \rCNPJ/CPF do Emitente = %s \rCódigo do Modelo do Documento "
    "Fiscal = %s \rNúmero da Nota Fiscal = %s\rCódigo (controle do sistema) Nota Fiscal = %s\rsão campos "
    "obrigatórios para o cálculo do dígito verificador.";
constexpr const char* kVaziosNFCe =
    "Os Campos: Código da UF Emitente =  %s\rCNPJ do Emitente = %s \rCódigo do Modelo do Documento Fiscal "
    "= %s \rNúmero da Nota Fiscal = %s\rTipo de emissão = %s\rCódigo (controle do sistema) Nota Fiscal = "
    "%s\rsão campos obrigatórios para o cálculo do dígito verificador.";
constexpr const char* kVaziosNFCeCalcula =
    "Os Campos: Código da UF Emitente =  %s\rCNPJ do Emitente = %s \rCódigo do Modelo do Documento Fiscal "
    "= %s \rNúmero da Nota Fiscal = %s\rCódigo (controle do sistema) Nota Fiscal = %s\rsão campos "
    "obrigatórios para o cálculo do dígito verificador.";
constexpr const char* kDataNFe =
    "%s Data de Emissão no Formato inválido.Utilizar YYYY-MM-DD para NF-e 2.0 ou YYYY-MM-DDTHH:mm:ssTZD "
    "para NF-e 3.10 e 4.00";
constexpr const char* kDataNFCe =
    "%s Data de Emissão no Formato inválido. Utilizar AAAA-MM-DD para versão manual 4.0ou "
    "AAAA-MM-DDThh:mm:ssTZD para versão manual 5.0";
constexpr const char* kDataTransportada =
    "%s Data de Emissão no Formato inválido.YYYY-MM-DDTHH:mm:ssTZD para NF-e 3.10 e 4.00";
// Raised when the fields give a key of the wrong size (a number or code longer than its place):
// such a key would be refused by every peer, so it is never handed out.
constexpr const char* kTamanhoChave = "A chave \"%s\" possui %d dígitos antes do dígito verificador; o esperado é %d.";

// 64 bits are needed because a 14-digit CNPJ does not fit in a 32-bit integer.
bool EhInt64(const std::string& s) {
  std::int64_t v = 0;
  return rtl::TryStrToInt64(s, v);
}

// A CNPJ or CPF as the key carries it: digits only, or an alphanumeric CNPJ of 14 characters.
bool EhCNPJCPF(const std::string& s) { return vizCodes::FormatoCNPJ(s) || EhInt64(s); }

// The text closed by its check digit, after checking that it has the expected size.
template <typename E, typename... Path>
std::string Fechar(const std::string& corpo, std::size_t esperado, const Path&... path) {
  // The digit is computed before the size is tested, so a body with an unacceptable character
  // raises the conversion error from DigVerificador and not the size message.
  const std::string dv = vizCodes::DigVerificador(corpo, 9, false);
  if (corpo.size() != esperado)
    throw E::CreateFmt(kTamanhoChave, {corpo, static_cast<int>(corpo.size()), static_cast<int>(esperado)}, path...);
  return corpo + dv;
}

// Runs a composition and raises any failure of it as EW with the wrapper message.
template <typename EW>
std::string Embrulhar(const char* aMensagem, const std::string& aPathLog, const std::function<std::string()>& f) {
  try {
    return f();
  } catch (const rtl::Exception& e) {
    // Only the inner message survives, placed in the wrapper's "%s"; the inner exception's class
    // is lost. Callers should therefore catch EW, not the classes thrown inside f.
    throw EW::CreateFmt(aMensagem, {e.Message()}, aPathLog);
  }
}

// The fields of an access key composition.
struct Campos {
  // The wrappers fill this record by position, and all members are strings, so a changed order
  // would still compile while putting values in the wrong places of the key.
  std::string data, uf, cnpj, modelo, serie, numero, tpEmis, codigo;
};

// How a family composes an NF-e key.
struct Politica {
  bool cpfComZeros;        // an 11-character CPF gets "000" in front
  bool checaSerie;         // a series over 3 characters is refused
  bool inteirosCompletos;  // all seven fields must be integers (else only the CNPJ, first)
  bool layoutAntigo;       // no emission type, 9-digit numeric code
  const char* msgData;
  const char* msgVazios;
};

// The NF-e key of the fields; E13 is the class of the first three checks, E of the others.
template <typename E13, typename E>
std::string ComporChaveNFe(Campos c, const Politica& p, const std::string& aPathLog) {
  // The key reserves 14 places, so "12345678901" becomes "00012345678901". For a family without
  // this flag an 11-character CPF leaves a body of 40 characters, which Fechar refuses. The record
  // is passed by value, so the caller's fields stay unchanged.
  if (p.cpfComZeros && c.cnpj.size() == 11) c.cnpj = "000" + c.cnpj;
  // With inteirosCompletos set, the CNPJ is checked later, in its turn in the table, so that the
  // missing-field message takes precedence over the integer one.
  if (!p.inteirosCompletos && !EhCNPJCPF(c.cnpj)) throw E::CreateFmt(kIntCNPJ, {c.cnpj}, aPathLog);
  // Both layouts give this part nine places: the old one uses them all for the code, the current
  // one spends the first on the emission type and leaves eight.
  if (c.codigo.size() > (p.layoutAntigo ? 9u : 8u))
    throw E13::CreateFmt(p.layoutAntigo ? kCNFExcedeAntigo : kCNFExcede, {c.codigo}, aPathLog);
  if (p.checaSerie && c.serie.size() > 3) throw E13(kSerieMaior, aPathLog);
  // The emission type is joined without zero filling, so it must be exactly one character here.
  if (!p.layoutAntigo && c.tpEmis.size() != 1) throw E13::CreateFmt(kTpEmisInesperado, {c.tpEmis}, aPathLog);
  // Only the length is tested: 10 for a date, 25 for a date-time with offset. The month is not
  // checked against a calendar.
  if (c.data.size() != 10 && c.data.size() != 25) throw E::CreateFmt(p.msgData, {c.data}, aPathLog);
  if (p.layoutAntigo) {
    // The series is not among the required fields. An empty one passes here and in the integer
    // loop, and is left to Czro to fill to three places.
    if (c.uf.empty() || c.cnpj.empty() || c.modelo.empty() || c.numero.empty() || c.codigo.empty())
      throw E::CreateFmt(p.msgVazios, {c.uf, c.cnpj, c.modelo, c.numero, c.codigo}, aPathLog);
  } else if (c.uf.empty() || c.cnpj.empty() || c.modelo.empty() || c.numero.empty() || c.codigo.empty() ||
             c.tpEmis.empty()) {
    throw E::CreateFmt(p.msgVazios, {c.uf, c.cnpj, c.modelo, c.numero, c.tpEmis, c.codigo}, aPathLog);
  }
  if (p.inteirosCompletos) {
    // The table points into c, so the loop can recognise a field by its address and apply that
    // field's exception. Its order decides which message a record with several bad fields
    // produces.
    const std::pair<const std::string*, const char*> inteiros[] = {
        {&c.uf, kIntUF},         {&c.cnpj, kIntCNPJ},     {&c.modelo, kIntModelo}, {&c.serie, kIntSerie},
        {&c.numero, kIntNumero}, {&c.codigo, kIntCodigo}, {&c.tpEmis, kIntTpEmis}};
    for (auto [valor, msg] : inteiros) {
      if (valor == &c.serie && c.serie.empty()) continue;
      // In the old layout the emission type is passed as an empty text and has no place in the
      // key, so it is not tested.
      if (valor == &c.tpEmis && p.layoutAntigo) continue;
      // The CNPJ alone may contain letters; every other field must convert to an integer.
      if (valor == &c.cnpj ? !EhCNPJCPF(*valor) : !EhInt64(*valor)) throw E::CreateFmt(msg, {*valor}, aPathLog);
    }
  }
  // Year and month are read from the text, so "2024-05-31" and "2024-05-31T10:00:00-03:00" agree.
  std::string corpo = Czro(c.uf, 2) + rtl::Copy(c.data, 3, 2) + rtl::Copy(c.data, 6, 2) + c.cnpj + c.modelo +
                      Czro(c.serie, 3) + Czro(c.numero, 9);
  // The fields before this point take 2 + 4 + 14 + 2 + 3 + 9 = 34 places, and either branch adds
  // nine, giving the 43 that Fechar expects.
  corpo += p.layoutAntigo ? Czro(c.codigo, 9) : c.tpEmis + Czro(c.codigo, 8);
  return Fechar<E>(corpo, 43, aPathLog);
}

// Copies the key's positions into the record (old layout: 9-digit code, no emission type).
void Separar(const std::string& k, bool antigo, vizCodes::TvizDecodeChave& d) {
  // Offsets count from 0 here, unlike rtl::Copy. The text must have 44 characters, because substr
  // throws when a start lies beyond the end; the decoding functions test the size before calling.
  d.cUF = k.substr(0, 2);
  d.AAMM = k.substr(2, 4);
  d.CNPJ = k.substr(6, 14);
  d.Modelo = k.substr(20, 2);
  d.Serie = k.substr(22, 3);
  d.nNF = k.substr(25, 9);
  // Position 34 is the emission type in the current layout but the first digit of the code in the
  // old one, so choosing the wrong layout misreads both fields.
  d.tpEmis = antigo ? "" : k.substr(34, 1);
  d.cNF = antigo ? k.substr(34, 9) : k.substr(35, 8);
  d.cDV = k.substr(43, 1);
}

// The first day of the key's month, "20AA-MM-01".
std::string AAMMParaData(const std::string& aAAMM) {
  // "2405" becomes "2024-05-01". The century and day serve only to reach the 10-character form the
  // compositions accept; they copy just the year's last two digits and the month, so neither
  // affects the key.
  return "20" + aAAMM.substr(0, 2) + "-" + aAAMM.substr(2, 2) + "-01";
}

// The 36-digit bar code of the contingency DANFE/DANFCE; E is the family's text-check exception.
// The CNPJ/CPF and the day are filled to their places so that a short value cannot shift the
// fields behind it.
template <typename E>
std::string CodigoBarrasNFe(const std::string& aCUF, const std::string& aTpEmis, const std::string& aCNPJ,
                            const std::string& aVNF, const std::string& aICMSp, const std::string& aICMSs,
                            const std::string& aDD, const std::string& aPathLogErro) {
  // The CNPJ or CPF must be a plain integer here, so one with letters is refused, unlike in the
  // access keys.
  if (!EhInt64(aCNPJ)) throw E::CreateFmt(kCampoCNPJ, {aCNPJ}, aPathLogErro);
  // The widths are 2 + 1 + 14 + 14 + 1 + 1 + 2 = 35, and the check digit makes 36. The emission
  // type and the two ICMS flags are not filled, so an empty or longer value there normally shows
  // up as a wrong total in Fechar.
  const std::string corpo = Czro(aCUF, 2) + aTpEmis + Czro(aCNPJ, 14) + Czro(aVNF, 14) + aICMSp + aICMSs + Czro(aDD, 2);
  return Fechar<E>(corpo, 35, aPathLogErro);
}

// Searches the raw text without parsing it and takes what follows the first match. The result is
// empty when the pattern is absent and shorter than 44 when the text ends early; its characters
// are not checked.
std::string ChaveApos(const std::string& aXml, const std::string& aPadrao) {
  const auto pos = aXml.find(aPadrao);
  if (pos == std::string::npos) return {};
  return aXml.substr(pos + aPadrao.size(), 44);
}

}  // namespace

namespace vizCodes {

// The scan runs from the right, so with several unacceptable characters the last one in the text
// is the one reported. Among accepted characters, "A" counts as 65 - 48 = 17.
std::string DigVerificador(const std::string& aValor, int aBase, bool aResto) {
  // Digits and the capital letters of an alphanumeric CNPJ count as their ASCII code minus 48; the
  // platform's integer conversion raises its own error for any other character.
  for (auto it = aValor.rbegin(); it != aValor.rend(); ++it)
    if (ValorCaractereChave(*it) < 0) rtl::StrToInt(std::string(1, *it));
  const int r = rtl::Modulo11RemainderAlnum(aValor, aBase);
  // The raw remainder can be "10", so a caller asking for it must not assume a single character.
  if (aResto) return std::to_string(r);
  // A remainder of 3 gives "8". Remainders 0 and 1 would give 11 and 10, which do not fit in one
  // digit, so both become "0".
  return r > 1 ? std::to_string(11 - r) : "0";
}

// Returns the message and does not throw, which leaves the choice of exception to the caller; an
// empty result means that all six fields are acceptable. Only the first problem is reported.
std::string ErroCamposInutilizacao(const std::string& aAno, const std::string& aCNPJCPF, const std::string& aModelo,
                                   const std::string& aSerie, const std::string& aNFIni, const std::string& aNFFin) {
  if (aAno.empty() || aCNPJCPF.empty() || aModelo.empty() || aSerie.empty() || aNFIni.empty() || aNFFin.empty())
    return rtl::Format(
        "Os Campos: Ano de inutilização = %s \rCNPJ/CPF do Emitente = %s \rCódigo do Modelo do Documento Fiscal = %s "
        "\rSérie do Documento Fiscal = %s\rNúmero da Nota Fiscal Inicial = %s\rNúmero da Nota Fiscal Final = %s\rsão "
        "campos obrigatórios para o cálculo da chave de inutilização.",
        {aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin});
  // The order of this table is the order of reporting. The missing-field test above comes first,
  // so no message from here quotes an empty value.
  const std::pair<const std::string*, const char*> inteiros[] = {
      {&aAno, "O Ano da Inutilização \"%s\" deve ser um número Inteiro."},
      {&aCNPJCPF, "O CNPJ/CPF do Emitente \"%s\" deve ser um número Inteiro."},
      {&aModelo, "O Código do Modelo do Documento Fiscal \"%s\" deve ser um número Inteiro."},
      {&aSerie, "A Série do Documento Fiscal \"%s\" deve ser um número Inteiro."},
      {&aNFIni, "O Número da Nota Fiscal Inicial \"%s\" deve ser um número Inteiro."},
      {&aNFFin, "O Número da Nota Fiscal Final \"%s\" deve ser um número Inteiro."}};
  for (const auto& [valor, msg] : inteiros) {
    std::int64_t v = 0;
    if (!rtl::TryStrToInt64(*valor, v)) return rtl::Format(msg, {*valor});
  }
  return {};
}

}  // namespace vizCodes

namespace vizNFeUtils {
using namespace vizNFe;

namespace {
// Fills a CPF, limits the series to three characters, and requires integers throughout. kAntigo
// differs only in the layout flag and in the five-value message that goes with it.
constexpr Politica kAtual{true, true, true, false, kDataNFe, kVaziosNFe};
constexpr Politica kAntigo{true, true, true, true, kDataNFe, kVaziosNFeAntigo};
constexpr const char* kFalha = "Falha ao montar chave da NFe - Motivo: %s";
}  // namespace

// Embrulhar turns the failures of both exception classes used inside into EvizNFeCheckParams, with
// the reason in the text. A date of "2024-05-31" and UF "35" start the key with "352405".
std::string MontarChaveNFe(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJCPF,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                           const std::string& aTpEmis, const std::string& aCodSistema, const std::string& aPathLog) {
  return Embrulhar<EvizNFeCheckParams>(kFalha, aPathLog, [&] {
    return ComporChaveNFe<EvizCheckParams, EvizNFeCheckParams>(
        {aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aTpEmis, aCodSistema}, kAtual, aPathLog);
  });
}

std::string MontarChaveNFeLayoutAntigo(const std::string& aDtEmissao, const std::string& aUF,
                                       const std::string& aCNPJCPF, const std::string& aModelo,
                                       const std::string& aSerie, const std::string& aNRNota,
                                       const std::string& aCodSistema, const std::string& aPathLog) {
  // The empty text passed for tpEmis keeps the later members of Campos in position; kAntigo makes
  // ComporChaveNFe ignore it.
  return Embrulhar<EvizNFeCheckParams>(kFalha, aPathLog, [&] {
    return ComporChaveNFe<EvizCheckParams, EvizNFeCheckParams>(
        {aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, "", aCodSistema}, kAntigo, aPathLog);
  });
}

void DecodificarChaveNFe(const std::string& aChave, TVersaoManual aVersao, const std::string& aPathLog,
                         TvizDecodeChaveNFe& aDecode) {
  if (aChave.size() != 44)
    throw EvizCheckParams::CreateFmt("A Chave da NFe %s deve possuir exatamente 44 dígitos.", {aChave}, aPathLog);
  // The second test compares enumerators by order, so it depends on vm40 to vm60 staying
  // contiguous in TVersaoManual. An unsupported version throws before aDecode is written.
  if (aVersao == vm202a || aVersao == vm30) Separar(aChave, true, aDecode);
  else if (aVersao >= vm40 && aVersao <= vm60) Separar(aChave, false, aDecode);
  else throw EvizChaveNFeException("Versão de Manual não suportada para decodificação.", aPathLog);
}

// False means only that the check digit differs. A wrong length, an unsupported version or a field
// that the composition refuses raises an exception, so callers must be ready for both outcomes.
bool ValidarDigitoChaveNFe(const std::string& aChave, TVersaoManual aVersao, const std::string& aPathLog) {
  TvizDecodeChaveNFe d;
  DecodificarChaveNFe(aChave, aVersao, aPathLog, d);
  const std::string data = AAMMParaData(d.AAMM);
  // The layout chosen here must agree with the one DecodificarChaveNFe used, or a nine-digit code
  // would go to a composition that allows eight. The CNPJ piece always has 14 characters, so the
  // CPF filling does not apply again.
  const std::string chave =
      (aVersao == vm202a || aVersao == vm30)
          ? MontarChaveNFeLayoutAntigo(data, d.cUF, d.CNPJ, d.Modelo, d.Serie, d.nNF, d.cNF, aPathLog)
          : MontarChaveNFe(data, d.cUF, d.CNPJ, d.Modelo, d.Serie, d.nNF, d.tpEmis, d.cNF, aPathLog);
  return chave.substr(43, 1) == d.cDV;
}

std::string CalcularCodigoBarrasAdic(const std::string& aCUF, const std::string& aTpEmis, const std::string& aCNPJ,
                                     const std::string& aVNF, const std::string& aICMSp, const std::string& aICMSs,
                                     const std::string& aDD, const std::string& aPathLogErro) {
  return CodigoBarrasNFe<EvizNFeCheckTXT>(aCUF, aTpEmis, aCNPJ, aVNF, aICMSp, aICMSs, aDD, aPathLogErro);
}

// The pattern includes the element's start, so Id has to be its first attribute, separated by one
// blank. Otherwise the result is empty.
std::string ExtrairChaveNFe(const std::string& aXml) { return ChaveApos(aXml, "<infNFe Id=\"NFe"); }

}  // namespace vizNFeUtils

namespace vizNFCeUtils {
using namespace vizNFCe;

std::string MontarChaveNFe(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJCPF,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                           const std::string& aTpEmis, const std::string& aCodSistema, const std::string& aPathLog) {
  // No CPF filling, no separate series check, and only the CNPJ tested as a number. A series that
  // is too long is therefore caught by the total size in Fechar. No wrapper is applied, so the
  // original messages reach the caller.
  static constexpr Politica kNFCe{false, false, false, false, kDataNFCe, kVaziosNFCe};
  return ComporChaveNFe<EvizNFCeCheckParamsException, EvizNFCeCheckParamsException>(
      {aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aTpEmis, aCodSistema}, kNFCe, aPathLog);
}

std::string CalculaChave(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJ,
                         const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                         const std::string& aCodSistema, const std::string& aPathLogErro) {
  using E = EvizNFCeCheckParamsException;
  // Only a plain date is accepted here; the 25-character form that MontarChaveNFe takes is
  // refused.
  if (aDtEmissao.size() != 10) throw E::CreateFmt(kDataSoDia, {aDtEmissao}, aPathLogErro);
  if (aUF.empty() || aCNPJ.empty() || aModelo.empty() || aNRNota.empty() || aCodSistema.empty())
    throw E::CreateFmt(kVaziosNFCeCalcula, {aUF, aCNPJ, aModelo, aNRNota, aCodSistema}, aPathLogErro);
  if (!EhCNPJCPF(aCNPJ)) throw E::CreateFmt(kCampoCNPJ, {aCNPJ}, aPathLogErro);
  // There is no emission type in this form: the code fills all nine last places, and 34 + 9 gives
  // 43.
  const std::string corpo = Czro(aUF, 2) + rtl::Copy(aDtEmissao, 3, 2) + rtl::Copy(aDtEmissao, 6, 2) + aCNPJ + aModelo +
                            Czro(aSerie, 3) + Czro(aNRNota, 9) + Czro(aCodSistema, 9);
  return Fechar<E>(corpo, 43, aPathLogErro);
}

// The manual version is accepted but ignored, and the current layout is applied to every key.
void DecodificarChaveNFe(const std::string& aChave, TVersaoManual, const std::string& aPathLog,
                         TvizDecodeChaveNFCe& aDecode) {
  if (aChave.size() != 44)
    throw EvizNFCeCheckParamsException::CreateFmt("A Chave da NFCe %s deve possuir exatamente 44 dígitos.", {aChave},
                                                  aPathLog);
  Separar(aChave, false, aDecode);
}

// As in the NF-e check, an exception signals a key that cannot be split or composed again, and
// false signals a differing digit.
bool ValidarDigitoChaveNFe(const std::string& aChave, TVersaoManual aVersao, const std::string& aPathLog) {
  TvizDecodeChaveNFCe d;
  DecodificarChaveNFe(aChave, aVersao, aPathLog, d);
  const std::string chave =
      MontarChaveNFe(AAMMParaData(d.AAMM), d.cUF, d.CNPJ, d.Modelo, d.Serie, d.nNF, d.tpEmis, d.cNF, aPathLog);
  return chave.substr(43, 1) == d.cDV;
}

std::string CalcularCodigoBarrasAdic(const std::string& aCUF, const std::string& aTpEmis, const std::string& aCNPJ,
                                     const std::string& aVNF, const std::string& aICMSp, const std::string& aICMSs,
                                     const std::string& aDD, const std::string& aPathLogErro) {
  return CodigoBarrasNFe<EvizNFCeCheckTXT>(aCUF, aTpEmis, aCNPJ, aVNF, aICMSp, aICMSs, aDD, aPathLogErro);
}

// Matches the attribute alone, so the key is found wherever Id stands among the attributes of its
// element.
std::string ExtrairChaveNFe(const std::string& aXml) { return ChaveApos(aXml, "Id=\"NFe"); }

std::string ObterChaveAcessoXml(const std::string& aXml, bool aComPrefixo) {
  std::string id;
  try {
    xml::Document doc = xml::Document::Parse(aXml);
    // XPath 1.0 does not apply a document's default namespace to unprefixed names, so the prefix
    // must be registered before the expression is evaluated.
    doc.AddSelectionNamespace("tec", kNsNFe);
    // string() takes the first match in document order and gives an empty text when nothing
    // matches, so a document without an infNFe Id yields an empty result and no error.
    id = doc.EvaluateString("string(.//tec:infNFe/@Id)");
  } catch (const xml::EXmlError&) {
    return {};  // a text that is not XML has no key to select
  }
  // Starting at position 4 drops the three letters "NFe", leaving 44 of 47 characters. The count
  // is larger than what remains, which simply means up to the end.
  return aComPrefixo ? id : rtl::Copy(id, 4, static_cast<std::int64_t>(id.size()));
}

}  // namespace vizNFCeUtils

namespace vizCTeUtils {
using namespace vizCTe;

namespace {
// The same rules as the current NF-e policy; only the message for a badly sized date differs.
constexpr Politica kTransportada{true, true, true, false, kDataTransportada, kVaziosNFe};

// The checks shared by both CT-e key compositions.
void ChecarCamposCTe(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                     const std::string& aModelo, const std::string& aSerie, const std::string& aNRCTe,
                     const std::string& aCodigo, const std::string& aPathLogErro) {
  using E = EvizCTeCheckParams;
  // Both CT-e compositions pass through here, so each takes a date of exactly 10 characters.
  if (aDtEmissao.size() != 10) throw E::CreateFmt(kDataSoDia, {aDtEmissao}, aPathLogErro);
  if (aUF.empty() || aCNPJ.empty() || aModelo.empty() || aNRCTe.empty() || aCodigo.empty())
    throw E::CreateFmt(
        "Os Campos: Código da UF Emitente =  %s\rCNPJ do Emitente = %s \rCódigo do Modelo do Documento "
        "Fiscal = %s \rNúmero do CTe = %s\rCódigo (controle do sistema) = %s\rsão campos obrigatórios para o "
        "cálculo do dígito verificador.",
        {aUF, aCNPJ, aModelo, aNRCTe, aCodigo}, aPathLogErro);
  // Letters are allowed only in the shape FormatoCNPJ recognises; anything else must be digits.
  if (!TvizCTEUtilsCodigos::PossuiSomenteNros(aCNPJ) && !vizCodes::FormatoCNPJ(aCNPJ))
    throw E::CreateFmt(kCampoCNPJ, {aCNPJ}, aPathLogErro);
  if (!TvizCTEUtilsCodigos::PossuiSomenteNros(aSerie))
    throw E::CreateFmt("O campo Serie: %s deve ser um número Inteiro", {aSerie}, aPathLogErro);
  if (!TvizCTEUtilsCodigos::PossuiSomenteNros(aNRCTe))
    throw E::CreateFmt("O campo NCT: %s deve ser um número Inteiro", {aNRCTe}, aPathLogErro);
}
}  // namespace

std::string MontarChaveNFeTransportada(const std::string& aDtEmissao, const std::string& aUF,
                                       const std::string& aCNPJCPF, const std::string& aModelo,
                                       const std::string& aSerie, const std::string& aNRNota,
                                       const std::string& aTpEmis, const std::string& aCodSistema,
                                       const std::string& aPathLog) {
  // The inner checks and the wrapper use the same class, so the caller sees EvizCTeException with
  // the reason appended to the wrapper's text.
  return Embrulhar<EvizCTeException>(
      "Falha ao montar chave da NFe Transportada para validação - Motivo: %s", aPathLog, [&] {
        return ComporChaveNFe<EvizCTeException, EvizCTeException>(
            {aDtEmissao, aUF, aCNPJCPF, aModelo, aSerie, aNRNota, aTpEmis, aCodSistema}, kTransportada, aPathLog);
      });
}

void DecodificarChaveNFeTransportada(const std::string& aChave, const std::string& aPathLog,
                                     TvizDecodeChaveNFeTransportada& aDecode) {
  if (aChave.size() != 44)
    throw EvizCTeException::CreateFmt("A Chave da NFe Transportada %s deve possuir exatamente 44 dígitos.", {aChave},
                                      aPathLog);
  Separar(aChave, false, aDecode);
}

// The key is always read in the current layout, so there is no version to pass. Malformed keys
// raise EvizCTeException, and only a differing check digit returns false.
bool ValidarDigitoChaveNFeTransportada(const std::string& aChave, const std::string& aPathLog) {
  TvizDecodeChaveNFeTransportada d;
  DecodificarChaveNFeTransportada(aChave, aPathLog, d);
  const std::string chave = MontarChaveNFeTransportada(AAMMParaData(d.AAMM), d.cUF, d.CNPJ, d.Modelo, d.Serie, d.nNF,
                                                       d.tpEmis, d.cNF, aPathLog);
  return chave.substr(43, 1) == d.cDV;
}

std::string TvizCTEUtilsChave::CalculaChave(const std::string& aUF, const std::string& aDtEmissao,
                                            const std::string& aCNPJ, const std::string& aModelo,
                                            const std::string& aSerie, const std::string& aNRCTe,
                                            const std::string& aCodigo, const std::string& aPathLogErro) {
  ChecarCamposCTe(aUF, aDtEmissao, aCNPJ, aModelo, aSerie, aNRCTe, aCodigo, aPathLogErro);
  // The year and month are cut straight from the date text, "24" and "05" in "2024-05-31", and the
  // calendar is not consulted. With no emission type, the code takes nine places.
  const std::string corpo = Czro(aUF, 2) + rtl::Copy(aDtEmissao, 3, 2) + rtl::Copy(aDtEmissao, 6, 2) + aCNPJ + aModelo +
                            Czro(aSerie, 3) + Czro(aNRCTe, 9) + Czro(aCodigo, 9);
  return Fechar<EvizCTeCheckParams>(corpo, 43, aPathLogErro);
}

std::string TvizCTEUtilsChave::CalculaChave(const std::string& aUF, const std::string& aDtEmissao,
                                            const std::string& aCNPJ, const std::string& aModelo,
                                            const std::string& aSerie, const std::string& aNRCTe,
                                            const std::string& aTipoEmissao, const std::string& aCodigo,
                                            const std::string& aPathLogErro) {
  // The date is read before the other fields are checked, so an empty or impossible date is
  // reported ahead of any missing field.
  const rtl::TDateTime data = XsdDateTimeToDateTime(aDtEmissao, aPathLogErro);
  ChecarCamposCTe(aUF, aDtEmissao, aCNPJ, aModelo, aSerie, aNRCTe, aCodigo, aPathLogErro);
  int ano = 0, mes = 0, dia = 0;
  rtl::DecodeDate(data, ano, mes, dia);
  // The two-digit formats keep the places fixed: May 2024 gives "2405", where plain numbers would
  // give "245" and shift everything behind. The emission type and the eight-digit code share the
  // last nine places.
  const std::string corpo = Czro(aUF, 2) + rtl::Format("%.2d%.2d", {ano % 100, mes}) + aCNPJ + aModelo +
                            Czro(aSerie, 3) + Czro(aNRCTe, 9) + Czro(aTipoEmissao, 1) + Czro(aCodigo, 8);
  return Fechar<EvizCTeCheckParams>(corpo, 43, aPathLogErro);
}

std::string TvizCTEUtilsChave::CalcularCodigoBarrasAdic(const std::string& aCUF, const std::string& aTpEmis,
                                                        const std::string& aCNPJ, const std::string& aVCT,
                                                        const std::string& aICMSp, const std::string& aICMSs,
                                                        const std::string& aDD, const std::string& aPathLogErro) {
  using E = EvizCTeCheckParams;
  // Only these three values are trimmed; the CNPJ, the amount and the ICMS flags are used as
  // received.
  const std::string cuf = rtl::Trim(aCUF), tpEmis = rtl::Trim(aTpEmis), dd = rtl::Trim(aDD);
  if (cuf.size() != 2) throw E("O parâmetro aCUF deve ter 2 caracteres.", aPathLogErro);
  if (tpEmis.size() != 1) throw E("O parâmetro aTpEmis deve ter 1 caracter.", aPathLogErro);
  if (!TvizCTEUtilsCodigos::PossuiSomenteNros(aCNPJ))
    throw E::CreateFmt("O parâmetro aCNPJ (%s) deve ser um número Inteiro", {aCNPJ}, aPathLogErro);
  if (aICMSp != "1" && aICMSp != "2") throw E("O valor do parâmetro aICMSp deve ser \"1\" ou \"2\".", aPathLogErro);
  if (aICMSs != "1" && aICMSs != "2") throw E("O valor do parâmetro aICMSs deve ser \"1\" ou \"2\".", aPathLogErro);
  // A one-digit day is allowed because Czro fills it below, so "5" becomes "05".
  if (dd.size() > 2) throw E("O parâmetro aDD não deve ter mais de 2 caracteres.", aPathLogErro);
  // The same 35 places as in CodigoBarrasNFe. The amount is not checked beforehand, so one longer
  // than 14 characters is refused by the size test in Fechar.
  const std::string corpo = cuf + tpEmis + Czro(aCNPJ, 14) + Czro(aVCT, 14) + aICMSp + aICMSs + Czro(dd, 2);
  return Fechar<E>(corpo, 35, aPathLogErro);
}

std::string TvizCTEUtilsChave::ExtrairChaveCTe(const std::string& aXml) {
  const std::string chave = ChaveApos(aXml, "Id=\"CTe");
  // Unlike the NF-e and NFC-e extractions, which return an empty text, an absent id is an error
  // here.
  if (chave.empty())
    throw EvizCteObterNotaIDException(
        "Não foi possível encontrar o ID da Nota, formato do ID no arquivo não está correto");
  return chave;
}

}  // namespace vizCTeUtils

namespace vizMDFeUtils {
using namespace vizMDFe;

std::string CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                         const std::string& aModelo, const std::string& aSerie, const std::string& aNumMDFe,
                         const std::string& aTipoEmissao, const std::string& aCodMDFe) {
  using E = EvizMDFeCheckParamsException;
  // The series is required here, unlike in the NF-e and CT-e compositions. The arguments below
  // follow the order of the message, with the code before the emission type.
  if (aUF.empty() || aCNPJ.empty() || aModelo.empty() || aSerie.empty() || aNumMDFe.empty() || aCodMDFe.empty() ||
      aTipoEmissao.empty())
    throw E::CreateFmt(
        "Os campos abaixo são obrigatórios para o cálculo do dígito verificador: \rCódigo da UF Emitente = %s "
        "\rCNPJ/CPF do Emitente = %s \rCódigo do Modelo do Documento Fiscal = %s \rSérie do Documento Fiscal = "
        "%s \rNúmero do MDFe = %s \rCódigo (cDMF) = %s \rTipo de Emissão = %s ",
        {aUF, aCNPJ, aModelo, aSerie, aNumMDFe, aCodMDFe, aTipoEmissao});
  const std::pair<const std::string*, const char*> inteiros[] = {
      {&aUF, kIntUF},
      {&aModelo, kIntModelo},
      {&aSerie, kIntSerie},
      {&aNumMDFe, "O Número do MDFe \"%s\" deve ser um número Inteiro."},
      {&aCodMDFe, "O Código (cDMF) \"%s\" deve ser um número Inteiro."},
      {&aTipoEmissao, kIntTpEmis}};
  // The CNPJ is kept out of the table because it may contain letters, which EhInt64 would refuse.
  if (!EhCNPJCPF(aCNPJ)) throw E::CreateFmt(kIntCNPJ, {aCNPJ});
  for (auto [valor, msg] : inteiros)
    if (!EhInt64(*valor)) throw E::CreateFmt(msg, {*valor});
  // Length limits give a clearer message than the size test in Fechar, which would refuse the same
  // values later.
  if (aCodMDFe.size() > 8) throw E::CreateFmt("O Código (cDMF) \"%s\", excede o máximo de 8 dígitos.", {aCodMDFe});
  if (aSerie.size() > 3) throw E(kSerieMaior);
  if (aDtEmissao.empty()) throw E("A Data de Emissão não foi informada. Utilizar o formato YYYY-MM-DDTHH:mm:ssTZD");
  constexpr const char* kDataMDFe = "%sData de Emissão no Formato inválido. Utilizar o formato YYYY-MM-DDTHH:mm:ssTZD";
  if (aDtEmissao.size() != 25 && aDtEmissao.size() != 10) throw E::CreateFmt(kDataMDFe, {aDtEmissao});
  rtl::TDateTime data{};
  // The function that returns a bool is used so that a bad date raises this family's exception. It
  // also refuses dates with the right length but no place in the calendar, such as 2024-02-30.
  if (!vizCodes::TryXsdDateTimeToDateTime(aDtEmissao, data)) throw E::CreateFmt(kDataMDFe, {aDtEmissao});
  int ano = 0, mes = 0, dia = 0;
  rtl::DecodeDate(data, ano, mes, dia);
  // The widths are 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43. The CNPJ is joined as received, so an
  // 11-digit CPF must come already filled to 14 places; otherwise Fechar refuses the body.
  const std::string corpo = Czro(aUF, 2) + rtl::Format("%.2d%.2d", {ano % 100, mes}) + aCNPJ + aModelo +
                            Czro(aSerie, 3) + Czro(aNumMDFe, 9) + Czro(aTipoEmissao, 1) + Czro(aCodMDFe, 8);
  return Fechar<E>(corpo, 43);
}

}  // namespace vizMDFeUtils
