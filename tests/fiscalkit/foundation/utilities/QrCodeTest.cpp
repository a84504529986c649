// The NFC-e QR code in layouts 1.00 and 2.00, with hashes recomputed here by OpenSSL.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstdio>

#include "LogFolderEnv.h"
#include "fiscalkit/foundation/QrCode.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/DateUtils.h"

namespace {

// SHA-1 of the text as 40 upper-case hex characters, straight from OpenSSL.
std::string Sha1(const std::string& s) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(s.data(), s.size(), md, &n, EVP_sha1(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", md[i]);
    hex += buf;
  }
  return hex;
}

const std::string kChave = "29181033657677000156650010001654399001654399";
const std::string kCNPJ = "33657677000156";
const std::string kDigestB64 = "m9ZrQTKMxv7A1Blnf/nmNGVX+N8=";
const std::string kHom = "http://hom.exemplo.test/nfce/qrcode";
const std::string kProd = "http://www.exemplo.test/nfce/qrcode?";

}  // namespace

TEST(QrCode, HexOfTextsAndValues) {
  // The digest of a published NFC-e as its QR code prints it.
  EXPECT_EQ(vizNFCeUtils::TextoParaHexa(kDigestB64), "6d395a7251544b4d7876374131426c6e662f6e6d4e4756582b4e383d");
  EXPECT_EQ(vizNFCeUtils::TextoParaHexa("2024"), "32303234");
  EXPECT_EQ(vizNFCeUtils::TextoParaHexa("é"), "e9");  // one byte in the Windows code page
  EXPECT_THROW(vizNFCeUtils::TextoParaHexa("\xE2\x82\xBF"), vizNFCe::EvizNFCeReportException);  // no such byte
  EXPECT_EQ(vizNFCeUtils::FormatarValorQRCode("1.234,56"), "1234.56");
  EXPECT_EQ(vizNFCeUtils::FormatarValorQRCode("150.00"), "150.00");
}

TEST(QrCode, Version1NamedParametersAndHash) {
  const std::string dhEmi = vizNFCeUtils::TextoParaHexa("2018-10-01T07:28:14-04:00");
  const std::string digVal = vizNFCeUtils::TextoParaHexa(kDigestB64);
  const std::string qr = vizNFCeUtils::MontarUrlQRCodeNFCeV1(kChave, "100", "12345678909", kCNPJ, dhEmi, "1.150,00",
                                                             "0,00", digVal, "1", kHom, "", "SEGREDO123", kProd);
  const std::string params = "chNFe=" + kChave + "&nVersao=100&tpAmb=1&cDest=12345678909&dhEmi=" + dhEmi +
                             "&vNF=1150.00&vICMS=0.00&digVal=" + digVal + "&cIdToken=";
  EXPECT_EQ(qr, kProd + params + "000001&cHashQRCode=" + Sha1(params + "000001SEGREDO123"));
  EXPECT_EQ(qr.find("SEGREDO123"), std::string::npos);

  // Test environment, no recipient, an empty digest and the default CSC of the environment.
  const std::string hom = vizNFCeUtils::MontarUrlQRCodeNFCeV1(kChave, "100", "", kCNPJ, dhEmi, "10.00", "0.00", "", "2",
                                                              kHom, "000003", "", kProd);
  const std::string semDest =
      "chNFe=" + kChave + "&nVersao=100&tpAmb=2&dhEmi=" + dhEmi + "&vNF=10.00&vICMS=0.00&digVal=&cIdToken=";
  const std::string cscPadrao = vizNFCeUtils::GerarCSCHomologacao(kCNPJ);
  EXPECT_EQ(cscPadrao, "33657677" + rtl::FormatDateTime("yyyy", rtl::Now()) + vizNFCeUtils::GetSufixoCSCHomologacao());
  EXPECT_EQ(hom, kHom + "?" + semDest + "000003&cHashQRCode=" + Sha1(semDest + "000003" + cscPadrao));
}

TEST(QrCode, Version1SizeChecks) {
  auto v1 = [](std::string chave, std::string versao, std::string digVal, std::string tpAmb) {
    try {
      vizNFCeUtils::MontarUrlQRCodeNFCeV1(chave, versao, "", kCNPJ, "00", "1", "0", digVal, tpAmb, kHom, "", "X",
                                          kProd);
    } catch (const vizNFCe::EvizNFCeCheckParamsException& e) {
      return e.Message();
    }
    return std::string("<nenhuma>");
  };
  EXPECT_EQ(v1(kChave.substr(1), "100", "", "1"), "Campo chNFe deve conter 44 caracteres para geração do QRCode.");
  EXPECT_EQ(v1(kChave, "2", "", "1"), "Campo nVersao deve conter 3 caracteres para geração do QRCode.");
  EXPECT_EQ(v1(kChave, "100", "abc", "1"), "Campo digestValue deve conter 56 caracteres para geração do QRCode.");
  EXPECT_EQ(v1(kChave, "100", "", "12"), "Campo tpAmb deve conter 1 caracteres para geração do QRCode.");
  // Production without a CSC would print a hash nobody can check.
  EXPECT_THROW(
      vizNFCeUtils::MontarUrlQRCodeNFCeV1(kChave, "100", "", kCNPJ, "00", "1", "0", "", "1", kHom, "", "", kProd),
      vizNFCe::EvizNFCeCheckParamsException);
}

TEST(QrCode, Version2OnlineAndOffline) {
  const std::string online = vizNFCeUtils::MontarUrlQRCodeNFCeV2(
      kChave, "2", "", kCNPJ, "2018-10-31T07:28:14-04:00", "150.00", "0", "", "1", kHom, "000002", "CSC9", kProd, "1");
  const std::string paramsOnline = kChave + "|2|1|2";
  EXPECT_EQ(online, "http://www.exemplo.test/nfce/qrcode?p=" + paramsOnline + "|" + Sha1(kChave + "|2|1|2CSC9"));

  // The offline form of a published NFC-e: the same parameters, our own CSC in the hash.
  const std::string digVal = vizNFCeUtils::TextoParaHexa(kDigestB64);
  const std::string offline = vizNFCeUtils::MontarUrlQRCodeNFCeV2(
      kChave, "2", "", kCNPJ, "2018-10-01T07:28:14-04:00", "150.00", "0", digVal, "2", kHom, "1", "CSC9", kProd, "9");
  const std::string paramsOffline = kChave + "|2|2|01|150.00|" + digVal + "|";
  EXPECT_EQ(offline, kHom + "?p=" + paramsOffline + "1|" + Sha1(paramsOffline + "1CSC9"));
  const std::string dia31 = vizNFCeUtils::MontarUrlQRCodeNFCeV2(
      kChave, "2", "", kCNPJ, "2018-10-31T07:28:14-04:00", "1.150,00", "0", digVal, "2", kHom, "", "CSC9", kProd, "9");
  EXPECT_NE(dia31.find("|2|2|31|1150.00|"), std::string::npos) << dia31;

  // A token id that is not a number prints 0.
  EXPECT_NE(
      vizNFCeUtils::MontarUrlQRCodeNFCeV2(kChave, "2", "", kCNPJ, "", "1", "0", "", "2", kHom, "abc", "C", kProd, "1")
          .find("|2|2|0|"),
      std::string::npos);
  // An EPEC (4) or SCAN (3) coupon takes the online form, as the official schema's pattern gives it (an
  // EPEC coupon was refused before); a type without a form of its own gets no text, only the hash.
  for (const char* tpEmis : {"1", "3", "4"})
    EXPECT_EQ(
        vizNFCeUtils::MontarUrlQRCodeNFCeV2(kChave, "2", "", kCNPJ, "", "1", "0", "", "2", kHom, "1", "C", kProd, tpEmis),
        vizNFCeUtils::MontarUrlQRCodeNFCeV2(kChave, "2", "", kCNPJ, "", "1", "0", "", "2", kHom, "1", "C", kProd, "1"));
  const std::string outro =
      vizNFCeUtils::MontarUrlQRCodeNFCeV2(kChave, "2", "", kCNPJ, "", "1", "0", "", "2", kHom, "1", "C", kProd, "7");
  std::string vazio = crypto::Sha1Hex("");
  for (char& ch : vazio) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(outro.substr(outro.find("?p=")), "?p=|" + vazio);
}

TEST(QrCode, ElementsOfTheDocument) {
  const std::string nfce =
      "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe><dest><CPF>12345678909</CPF>"
      "<xNome>Jo&#227;o &amp; Filhos|Ltda</xNome></dest></infNFe></NFe>";
  EXPECT_EQ(vizNFCeUtils::ExtrairNoXmlNFCe("dest", nfce, "|", false),
            "<dest><CPF>12345678909</CPF><xNome>João & Filhos|Ltda</xNome></dest>");
  EXPECT_EQ(vizNFCeUtils::ExtrairNoXmlNFCe("xNome", nfce, "|", true), "<xNome>João & Filhos\rLtda</xNome>");
  EXPECT_EQ(vizNFCeUtils::ExtrairNoXmlNFCe("emit", nfce, "|", false), "");
}
