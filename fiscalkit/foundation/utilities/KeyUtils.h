#pragma once
// Access keys of NF-e, NFC-e, CT-e and MDF-e (44 digits closed by a modulo-11 check digit): compose,
// decode, test the check digit, find the key in a document; and the 36-digit additional bar code
// of the contingency printouts.
#include <string>

#include "fiscalkit/foundation/VersionTexts.h"

namespace vizCodes {
// The fields of a 44-digit key, as text with their leading zeros.
struct TvizDecodeChave {
  std::string cUF, AAMM, CNPJ, Modelo, Serie, nNF, tpEmis, cNF, cDV;
};
// Modulo-11 check digit of aValor with weights 2..aBase from the right; with aResto the plain
// remainder, else 11 - remainder ("0" for remainders 0 and 1). A non-digit raises rtl::EConvertError.
std::string DigVerificador(const std::string& aValor, int aBase, bool aResto);
// The first failure of the six fields of a voiding id (year, CNPJ/CPF, model, series, first and
// last number): all required, each a 64-bit integer; empty when they pass.
std::string ErroCamposInutilizacao(const std::string& aAno, const std::string& aCNPJCPF, const std::string& aModelo,
                                   const std::string& aSerie, const std::string& aNFIni, const std::string& aNFFin);
}  // namespace vizCodes

namespace vizNFeUtils {
using vizCodes::DigVerificador;
using TvizDecodeChaveNFe = vizCodes::TvizDecodeChave;
// The NF-e key (current layout) of the fields; a CPF issuer is written with "000" in front. Every
// failure is raised as EvizNFeCheckParams "Falha ao montar chave da NFe - Motivo: ...".
std::string MontarChaveNFe(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJCPF,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                           const std::string& aTpEmis, const std::string& aCodSistema,
                           const std::string& aPathLog = "");
// The NF-e key of the manuals 2.0.2a and 3.0 (no emission type, 9-digit numeric code); failures as
// in MontarChaveNFe.
std::string MontarChaveNFeLayoutAntigo(const std::string& aDtEmissao, const std::string& aUF,
                                       const std::string& aCNPJCPF, const std::string& aModelo,
                                       const std::string& aSerie, const std::string& aNRNota,
                                       const std::string& aCodSistema, const std::string& aPathLog = "");
// Splits a 44-character key by the layout of the manual version (old layout for vm202a and vm30).
void DecodificarChaveNFe(const std::string& aChave, TVersaoManual aVersao, const std::string& aPathLog,
                         TvizDecodeChaveNFe& aDecode);
// True when the key's last digit is its check digit; composition errors are raised.
bool ValidarDigitoChaveNFe(const std::string& aChave, TVersaoManual aVersao, const std::string& aPathLog = "");
// The 36-digit bar code of a contingency DANFE; raises EvizNFeCheckTXT for a non-numeric CNPJ.
std::string CalcularCodigoBarrasAdic(const std::string& aCUF, const std::string& aTpEmis, const std::string& aCNPJ,
                                     const std::string& aVNF, const std::string& aICMSp, const std::string& aICMSs,
                                     const std::string& aDD, const std::string& aPathLogErro = "");
// The 44 characters after the first "<infNFe Id=\"NFe"; empty when there is none.
std::string ExtrairChaveNFe(const std::string& aXml);
}  // namespace vizNFeUtils

namespace vizNFCeUtils {
using vizCodes::DigVerificador;
using TvizDecodeChaveNFCe = vizCodes::TvizDecodeChave;
// The NFC-e key (current layout); raises EvizNFCeCheckParamsException.
std::string MontarChaveNFe(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJCPF,
                           const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                           const std::string& aTpEmis, const std::string& aCodSistema,
                           const std::string& aPathLog = "");
// The key of the old layout (9-digit numeric code, no emission type) from a "YYYY-MM-DD" date.
std::string CalculaChave(const std::string& aDtEmissao, const std::string& aUF, const std::string& aCNPJ,
                         const std::string& aModelo, const std::string& aSerie, const std::string& aNRNota,
                         const std::string& aCodSistema, const std::string& aPathLogErro = "");
// Splits a 44-character key (current layout); raises EvizNFCeCheckParamsException for another length.
void DecodificarChaveNFe(const std::string& aChave, TVersaoManual aVersao, const std::string& aPathLog,
                         TvizDecodeChaveNFCe& aDecode);
// True when the key's last digit is its check digit.
bool ValidarDigitoChaveNFe(const std::string& aChave, TVersaoManual aVersao, const std::string& aPathLog = "");
// The 36-digit bar code of a contingency DANFCE; raises EvizNFCeCheckTXT for a non-numeric CNPJ.
std::string CalcularCodigoBarrasAdic(const std::string& aCUF, const std::string& aTpEmis, const std::string& aCNPJ,
                                     const std::string& aVNF, const std::string& aICMSp, const std::string& aICMSs,
                                     const std::string& aDD, const std::string& aPathLogErro = "");
// The 44 characters after the first "Id=\"NFe"; empty when there is none.
std::string ExtrairChaveNFe(const std::string& aXml);
// The Id of the document's infNFe ("NFe" + 44 digits), or only its 44 digits; empty when none.
std::string ObterChaveAcessoXml(const std::string& aXml, bool aComPrefixo);
}  // namespace vizNFCeUtils

namespace vizCTeUtils {
using vizCodes::DigVerificador;
using TvizDecodeChaveNFeTransportada = vizCodes::TvizDecodeChave;
// The key of an NF-e carried by a CT-e; every failure is raised as EvizCTeException
// "Falha ao montar chave da NFe Transportada para validação - Motivo: ...".
std::string MontarChaveNFeTransportada(const std::string& aDtEmissao, const std::string& aUF,
                                       const std::string& aCNPJCPF, const std::string& aModelo,
                                       const std::string& aSerie, const std::string& aNRNota,
                                       const std::string& aTpEmis, const std::string& aCodSistema,
                                       const std::string& aPathLog = "");
// Splits a carried NF-e key; raises EvizCTeException for a length other than 44.
void DecodificarChaveNFeTransportada(const std::string& aChave, const std::string& aPathLog,
                                     TvizDecodeChaveNFeTransportada& aDecode);
// True when the carried key's last digit is its check digit.
bool ValidarDigitoChaveNFeTransportada(const std::string& aChave, const std::string& aPathLog = "");

// The CT-e key routines of this unit, as class functions of the CT-e utilities.
class TvizCTEUtilsChave {
 public:
  // Modulo-11 check digit, as vizCodes::DigVerificador.
  static std::string DigVerificador(const std::string& aValor, int aBase, bool aResto) {
    return vizCodes::DigVerificador(aValor, aBase, aResto);
  }
  // The CT-e key of the old layout (9-digit code) from a "YYYY-MM-DD" date; raises EvizCTeCheckParams.
  static std::string CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                                  const std::string& aModelo, const std::string& aSerie, const std::string& aNRCTe,
                                  const std::string& aCodigo, const std::string& aPathLogErro);
  // The CT-e key of the current layout (emission type, 8-digit code).
  static std::string CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                                  const std::string& aModelo, const std::string& aSerie, const std::string& aNRCTe,
                                  const std::string& aTipoEmissao, const std::string& aCodigo,
                                  const std::string& aPathLogErro);
  // The 36-digit bar code of a contingency DACTE; raises EvizCTeCheckParams for a bad field.
  static std::string CalcularCodigoBarrasAdic(const std::string& aCUF, const std::string& aTpEmis,
                                              const std::string& aCNPJ, const std::string& aVCT,
                                              const std::string& aICMSp, const std::string& aICMSs,
                                              const std::string& aDD, const std::string& aPathLogErro = "");
  // The 44 characters after the first "Id=\"CTe"; raises EvizCteObterNotaIDException when none.
  static std::string ExtrairChaveCTe(const std::string& aXml);
};
}  // namespace vizCTeUtils

namespace vizMDFeUtils {
using vizCodes::DigVerificador;
// The MDF-e key (current layout); raises EvizMDFeCheckParamsException.
std::string CalculaChave(const std::string& aUF, const std::string& aDtEmissao, const std::string& aCNPJ,
                         const std::string& aModelo, const std::string& aSerie, const std::string& aNumMDFe,
                         const std::string& aTipoEmissao, const std::string& aCodMDFe);
}  // namespace vizMDFeUtils
