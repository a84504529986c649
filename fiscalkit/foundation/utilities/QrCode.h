#pragma once
// The NFC-e QR-code text in the published layouts 1.00 ("chNFe=...&cHashQRCode=...") and 2.00
// ("?p=chave|2|tpAmb|...|hash"), with the SHA-1 hash that joins the parameters and the taxpayer's
// security code (CSC). The CSC enters the hash only; it is never part of the result.
#include <string>

namespace vizNFCeUtils {
// Raises EvizNFCeCheckParamsException "Campo %s deve conter %d caracteres para geração do QRCode."
// when the value does not have aTamanho characters.
void ValidarTamanhoCampoQRCode(const std::string& aCampo, const std::string& aValor, int aTamanho);
// "1.234,56" -> "1234.56"; a value without a comma unchanged.
std::string FormatarValorQRCode(const std::string& aValor);
// The suffix of the test environment's default CSC (a setting; default "0000").
void SetSufixoCSCHomologacao(const std::string& aSufixo);
std::string GetSufixoCSCHomologacao();
// The test environment's default CSC: first 8 characters of the CNPJ, current year, suffix.
std::string GerarCSCHomologacao(const std::string& aCNPJEmitente);
// The bytes of the text in the Windows code page, as lower-case hex; raises
// EvizNFCeReportException "Erro ao calcular valor hexadecimal para URL QRCODE".
std::string TextoParaHexa(const std::string& aTexto, const std::string& aPathLog = "");
// QR-code text, layout 1.00 (dhEmi and digVal already in hex).
std::string MontarUrlQRCodeNFCeV1(const std::string& chNFe, const std::string& nVersao, const std::string& cDest,
                                  const std::string& aCNPJEmitente, const std::string& dhEmi, const std::string& vNF,
                                  const std::string& vICMS, const std::string& digVal, const std::string& tpAmb,
                                  const std::string& aURLHomologacao, const std::string& aIdToken,
                                  const std::string& aCSC, const std::string& aURLProducao);
// QR-code text, layout 2.00, online (tpEmis "1") or offline contingency (tpEmis "9").
std::string MontarUrlQRCodeNFCeV2(const std::string& chNFe, const std::string& nVersao, const std::string& cDest,
                                  const std::string& aCNPJEmitente, const std::string& dhEmi, const std::string& vNF,
                                  const std::string& vICMS, const std::string& digVal, const std::string& tpAmb,
                                  const std::string& aURLHomologacao, const std::string& aIdToken,
                                  const std::string& aCSC, const std::string& aURLProducao, const std::string& tpEmis);
// The markup of the first element of that local name, without the NF-e namespace declaration,
// the line delimiter turned into "&#xD;" when asked, entities unescaped; empty when none.
std::string ExtrairNoXmlNFCe(const std::string& aTag, const std::string& aXml, const std::string& aDelimitadorLinha,
                             bool aSubstituirQuebra);
}  // namespace vizNFCeUtils
