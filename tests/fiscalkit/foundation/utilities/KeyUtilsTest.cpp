// Access keys of the four families, their check digit and the contingency bar code.
#include <gtest/gtest.h>

#include "LogFolderEnv.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizCTeUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/SysUtils.h"

using kitcodes_test::LogDir;
using kitcodes_test::MensagemDe;

namespace {

// Published documents' keys and the header fields they were composed from.
struct ChaveReal {
  // The 44 characters expected from the fields below: 2 of uf, 4 of year and month, 14 of cnpj, 2
  // of modelo, 3 of serie, 9 of numero, 1 of tpEmis, 8 of codigo and 1 check digit.
  const char* chave;
  // Either a bare date or a date-time with offset. Just the year and month reach the key, so
  // 2017-03-15T18:10:30-03:00 becomes 1703.
  const char* data;
  const char* uf;
  const char* cnpj;
  const char* modelo;
  // Held without leading zeros, like numero, which leaves the filling to the composer: series 1
  // becomes 001 and number 30 becomes 000000030.
  const char* serie;
  const char* numero;
  const char* tpEmis;
  const char* codigo;
};
// Splits as 35 1703 58716523000119 55 001 000000030 1 00000030 0.
const ChaveReal kNFe1{"35170358716523000119550010000000301000000300",
                      "2017-03-15T18:10:30-03:00",
                      "35",
                      "58716523000119",
                      "55",
                      "1",
                      "30",
                      "1",
                      "00000030"};
const ChaveReal kNFe2{"43180906929383000163550010000000261000010301",
                      "2018-09-25",
                      "43",
                      "06929383000163",
                      "55",
                      "1",
                      "26",
                      "1",
                      "00001030"};
// Splits as 29 1810 33657677000156 65 001 000165439 9 00165439 9. Tests that need a valid key swap
// the last 9 for an 8; decoding and text search use the key as it stands.
const ChaveReal kNFCe{"29181033657677000156650010001654399001654399",
                      "2018-10-01T07:28:14-04:00",
                      "29",
                      "33657677000156",
                      "65",
                      "1",
                      "165439",
                      "9",
                      "00165439"};
const ChaveReal kCTe{"51121006145774000197570010000000131004100705",
                     "2012-10-02",
                     "51",
                     "06145774000197",
                     "57",
                     "1",
                     "13",
                     "1",
                     "00410070"};

}  // namespace

// The digits are multiplied by the weights 2 to 9, repeated from the right, and the sum is taken
// modulo 11. The digit is 11 minus the remainder, except that remainders 0 and 1 both give 0. The
// 42 leading zeros make the sum depend on the last digit alone, at weight 2.
TEST(DigVerificador, WeightsTwoToNineFromTheRight) {
  const std::string zeros42(42, '0');
  struct Caso {
    std::string valor;
    // True asks for the raw remainder instead of the digit: a final 9 sums to 18, which gives 7
    // rather than 11 - 7 = 4.
    bool resto;
    const char* esperado;
  } casos[] = {
      {zeros42 + "0", false, "0"},  // remainder 0
      {zeros42 + "6", false, "0"},  // 12 -> remainder 1
      {zeros42 + "9", false, "4"},  // 18 -> remainder 7
      {zeros42 + "9", true, "7"},
      {zeros42 + "1", false, "9"},
      {"1" + std::string(8, '0'), false, "9"},  // the ninth digit from the right weighs 2 again
  };
  for (const auto& c : casos) EXPECT_EQ(vizCodes::DigVerificador(c.valor, 9, c.resto), c.esperado) << c.valor;
  // A lower-case letter raises a conversion error instead of adding some weight to the sum.
  EXPECT_THROW(vizCodes::DigVerificador("12a4", 9, false), rtl::EConvertError);
}

// Comparing all 44 characters catches a missing zero or a shifted field as well as a wrong check
// digit. Mind the argument order: MontarChaveNFe and MontarChaveNFeTransportada take the date
// before the UF, while CalculaChave takes the UF first. Both are plain text, so a swapped pair
// still compiles.
TEST(AccessKey, ComposesThePublishedKeysOfEveryFamily) {
  const std::string p = LogDir();
  // Copies the literal into a std::string, so keys are compared by content and the NFC-e case can
  // cut its key with substr.
  auto campos = [](const ChaveReal& k) { return std::string(k.chave); };
  EXPECT_EQ(vizNFeUtils::MontarChaveNFe(kNFe1.data, kNFe1.uf, kNFe1.cnpj, kNFe1.modelo, kNFe1.serie, kNFe1.numero,
                                        kNFe1.tpEmis, kNFe1.codigo, p),
            campos(kNFe1));
  EXPECT_EQ(vizNFeUtils::MontarChaveNFe(kNFe2.data, kNFe2.uf, kNFe2.cnpj, kNFe2.modelo, kNFe2.serie, kNFe2.numero,
                                        kNFe2.tpEmis, kNFe2.codigo, p),
            campos(kNFe2));
  // The published NFC-e sample carries a wrong check digit (9): its fields close with 8.
  EXPECT_EQ(vizNFCeUtils::MontarChaveNFe(kNFCe.data, kNFCe.uf, kNFCe.cnpj, kNFCe.modelo, kNFCe.serie, kNFCe.numero,
                                         kNFCe.tpEmis, kNFCe.codigo, p),
            campos(kNFCe).substr(0, 43) + "8");
  EXPECT_EQ(vizCTeUtils::MontarChaveNFeTransportada(kNFe1.data, kNFe1.uf, kNFe1.cnpj, kNFe1.modelo, kNFe1.serie,
                                                    kNFe1.numero, kNFe1.tpEmis, kNFe1.codigo, p),
            campos(kNFe1));
  EXPECT_EQ(vizCTeUtils::TvizCTEUtilsChave::CalculaChave(kCTe.uf, kCTe.data, kCTe.cnpj, kCTe.modelo, kCTe.serie,
                                                         kCTe.numero, kCTe.tpEmis, kCTe.codigo, p),
            campos(kCTe));
  // The MDF-e key has the same layout: the NF-e fields give the NF-e key.
  EXPECT_EQ(vizMDFeUtils::CalculaChave(kNFe1.uf, kNFe1.data, kNFe1.cnpj, kNFe1.modelo, kNFe1.serie, kNFe1.numero,
                                       kNFe1.tpEmis, kNFe1.codigo),
            campos(kNFe1));
}

TEST(AccessKey, AlphanumericCnpjIssuerInEveryFamily) {
  // Each character of the key weighs its ASCII code minus 48; numeric keys keep their digits.
  const std::string p = LogDir();
  const std::string cnpj = "12ABC34501DE35";
  // The 43 characters before the digit add up to 862, with A to E weighing 17 to 21. As 862 = 78 *
  // 11 + 4, the digit is 11 - 4 = 7.
  const std::string chave =
      "35260712ABC34501DE3555001000000123112345678"
      "7";
  EXPECT_EQ(vizNFeUtils::MontarChaveNFe("2026-07-01", "35", cnpj, "55", "1", "123", "1", "12345678", p), chave);
  EXPECT_EQ(vizNFCeUtils::MontarChaveNFe("2026-07-01", "35", cnpj, "55", "1", "123", "1", "12345678", p), chave);
  EXPECT_EQ(vizMDFeUtils::CalculaChave("35", "2026-07-01", cnpj, "55", "1", "123", "1", "12345678"), chave);
  EXPECT_EQ(
      vizCTeUtils::TvizCTEUtilsChave::CalculaChave("35", "2026-07-01", cnpj, "55", "1", "123", "1", "12345678", p),
      chave);
  // Validation has to weigh the letters exactly as composition does, or a key just composed would
  // be refused.
  EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe(chave, vizNFeUtils::vm60, p));
  EXPECT_TRUE(vizNFCeUtils::ValidarDigitoChaveNFe(chave, vizNFCeUtils::vm60, p));
  EXPECT_TRUE(vizCTeUtils::ValidarDigitoChaveNFeTransportada(chave, p));
  std::string outra = chave;
  // Index 8 is the A of the CNPJ, which stands at weight 4. Turning it into B raises the sum from
  // 862 to 866, whose remainder 8 asks for the digit 3, while the key still ends in 7.
  outra[8] = 'B';  // another letter in the CNPJ changes the check digit
  EXPECT_FALSE(vizNFeUtils::ValidarDigitoChaveNFe(outra, vizNFeUtils::vm60, p));
  // Letters stand only in the first twelve places of the CNPJ, in capitals.
  for (const char* errado : {"12ABC34501DEA5", "12abc34501de35", "12ABC3450-DE35"})
    EXPECT_THROW(vizNFeUtils::MontarChaveNFe("2026-07-01", "35", errado, "55", "1", "123", "1", "12345678", p),
                 vizNFe::EvizNFeCheckParams)
        << errado;
}

// With the right length, a wrong check digit is an ordinary false and not an exception.
TEST(AccessKey, ValidatesAndRejectsPerFamily) {
  const std::string p = LogDir();
  for (const auto* k : {&kNFe1, &kNFe2}) {
    std::string chave = k->chave;
    EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe(chave, vizNFeUtils::vm60, p));
    EXPECT_TRUE(vizCTeUtils::ValidarDigitoChaveNFeTransportada(chave, p));
    // Changes the check digit alone, so the length and the fields stay valid: 0 becomes 1 in kNFe1
    // and 1 becomes 2 in kNFe2. Wrapping 9 to 0 keeps the last character a digit.
    chave.back() = chave.back() == '9' ? '0' : chave.back() + 1;
    EXPECT_FALSE(vizNFeUtils::ValidarDigitoChaveNFe(chave, vizNFeUtils::vm40, p));
    EXPECT_FALSE(vizCTeUtils::ValidarDigitoChaveNFeTransportada(chave, p));
  }
  EXPECT_FALSE(vizNFCeUtils::ValidarDigitoChaveNFe(kNFCe.chave, vizNFCeUtils::vm60, p));
  EXPECT_TRUE(vizNFCeUtils::ValidarDigitoChaveNFe(std::string(kNFCe.chave).substr(0, 43) + "8", vizNFCeUtils::vm60, p));
  // Keys of the old layout (manuals 2.0.2a and 3.0): 9-digit numeric code, no emission type.
  const std::string antiga =
      vizNFeUtils::MontarChaveNFeLayoutAntigo("2009-05-10", "35", "58716523000119", "55", "1", "30", "123456789", p);
  // Offset 34 comes after uf (2), year and month (4), CNPJ (14), modelo (2), serie (3) and numero
  // (9). The newer layout has tpEmis there and an 8-digit code from 35; the old one gives that
  // place to the ninth digit of the code, so both total 44.
  EXPECT_EQ(antiga.substr(34, 9), "123456789");
  EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe(antiga, vizNFeUtils::vm30, p));
  vizNFeUtils::TvizDecodeChaveNFe d;
  // Since both layouts have 44 characters, the length cannot tell them apart and the version
  // passed in decides the split. Under vm202a the nine digits go to cNF and tpEmis comes back
  // empty.
  vizNFeUtils::DecodificarChaveNFe(antiga, vizNFeUtils::vm202a, p, d);
  EXPECT_EQ(d.cNF, "123456789");
  EXPECT_EQ(d.tpEmis, "");
}

// Fields come back as cut from the key, so a comparison with header values must allow for 001
// against 1. This key fails validation, which shows that decoding does not depend on a matching
// check digit.
TEST(AccessKey, DecodesTheFieldsWithTheirZeros) {
  vizNFCeUtils::TvizDecodeChaveNFCe d;
  vizNFCeUtils::DecodificarChaveNFe(kNFCe.chave, vizNFCeUtils::vm60, LogDir(), d);
  EXPECT_EQ(d.cUF, "29");
  EXPECT_EQ(d.AAMM, "1810");
  EXPECT_EQ(d.CNPJ, "33657677000156");
  EXPECT_EQ(d.Modelo, "65");
  EXPECT_EQ(d.Serie, "001");
  EXPECT_EQ(d.nNF, "000165439");
  EXPECT_EQ(d.tpEmis, "9");
  EXPECT_EQ(d.cNF, "00165439");
  EXPECT_EQ(d.cDV, "9");
}

// The 11 digits of a CPF are filled on the left to the 14 places of the CNPJ, which keeps the
// offsets of the later fields the same for both kinds of issuer.
TEST(AccessKey, CpfIssuerGetsThreeZerosAndValidates) {
  const std::string p = LogDir();
  const std::string chave =
      vizNFeUtils::MontarChaveNFe("2024-05-31", "35", "12345678909", "55", "", "7", "1", "1234", p);
  // Stops the test on a wrong size, because the offsets used below would then point at other
  // fields.
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(chave.substr(0, 6), "352405");
  EXPECT_EQ(chave.substr(6, 14), "00012345678909");
  // Offset 22 is uf (2) + year and month (4) + CNPJ (14) + modelo (2).
  EXPECT_EQ(chave.substr(22, 3), "000");  // an empty series is written as zeros
  EXPECT_TRUE(vizNFeUtils::ValidarDigitoChaveNFe(chave, vizNFeUtils::vm60, p));
  // The same day as a date-time with offset gives the same key.
  EXPECT_EQ(
      vizNFeUtils::MontarChaveNFe("2024-05-31T23:59:59-03:00", "35", "12345678909", "55", "", "7", "1", "1234", p),
      chave);
}

// The NF-e calls spoil one argument at a time, so the text shows which check answered. Where two
// arguments are bad, as in the first NFC-e case, the expected text fixes the order of the checks.
TEST(AccessKey, RefusalsCarryTheFamilyMessages) {
  const std::string p = LogDir();
  const std::string falha = "Falha ao montar chave da NFe - Motivo: ";
  // Varies everything but the model, held at 55. The exception class is tested too: with no
  // exception, or one of another class, MensagemDe returns a marker that differs from the expected
  // message.
  auto nfe = [&](std::string data, std::string uf, std::string cnpj, std::string serie, std::string nr, std::string tp,
                 std::string cod) {
    return MensagemDe<vizNFe::EvizNFeCheckParams>(
        [&] { vizNFeUtils::MontarChaveNFe(data, uf, cnpj, "55", serie, nr, tp, cod, p); });
  };
  EXPECT_EQ(nfe("2024-05-31", "35", "58716523000119", "1", "1", "1", "123456789"),
            falha + "O Código da nota(cNF) \"123456789\", excede o máximo de 8 dígitos (Manual 4.01)");
  // 1000 is the smallest number that no longer fits the three places of the series.
  EXPECT_EQ(nfe("2024-05-31", "35", "58716523000119", "1000", "1", "1", "1"),
            falha + "A série não pode ser maior que 999");
  EXPECT_EQ(nfe("2024-05-31", "35", "58716523000119", "1", "1", "", "1"),
            falha + "O valor do tipo de emissão(tpEmis) \"\" é inesperado.");
  // Eight characters, shorter than the ten of a bare date, so this gets the format message.
  EXPECT_EQ(nfe("31/05/24", "35", "58716523000119", "1", "1", "1", "1"),
            falha +
                "31/05/24 Data de Emissão no Formato inválido.Utilizar YYYY-MM-DD para NF-e 2.0 ou "
                "YYYY-MM-DDTHH:mm:ssTZD para NF-e 3.10 e 4.00");
  // An empty mandatory field is answered with a list of the values received, parted by carriage
  // returns rather than line feeds. The series is not in that list, in keeping with the CPF test,
  // where an empty one is accepted.
  EXPECT_EQ(nfe("2024-05-31", "", "58716523000119", "1", "1", "1", "1"),
            falha +
                "Os Campos: Código da UF Emitente =  \rCNPJ/CPF do Emitente = 58716523000119 \rCódigo do "
                "Modelo do Documento Fiscal = 55 \rNúmero da Nota Fiscal = 1\rTipo de Emissão = 1\rCódigo "
                "(controle do sistema) Nota Fiscal = 1\rsão campos obrigatórios para o cálculo do dígito "
                "verificador.");
  EXPECT_EQ(nfe("2024-05-31", "35", "58716523000119", "1", "12x", "1", "1"),
            falha + "O Número da Nota Fiscal \"12x\" deve ser um número Inteiro.");
  // A 10-character date written day first passes the length test and fails on its digits.
  EXPECT_NE(nfe("31/05/2024", "35", "58716523000119", "1", "1", "1", "1").find(falha), std::string::npos);
  // A number too long for its nine places never yields a key of the wrong size.
  EXPECT_NE(nfe("2024-05-31", "35", "58716523000119", "1", "1234567890", "1", "1").find(falha), std::string::npos);

  // NFC-e: no wrapper, its own message and class; the CNPJ is tested first.
  EXPECT_EQ(MensagemDe<vizNFCe::EvizNFCeCheckParamsException>(
                [&] { vizNFCeUtils::MontarChaveNFe("2024-05-31", "35", "ABC", "65", "1", "1", "1", "123456789", p); }),
            "O CNPJ/CPF do Emitente \"ABC\" deve ser um número Inteiro.");
  // The CNPJ is acceptable here, so the date check gets its turn.
  EXPECT_EQ(MensagemDe<vizNFCe::EvizNFCeCheckParamsException>(
                [&] { vizNFCeUtils::MontarChaveNFe("2024", "35", "58716523000119", "65", "1", "1", "1", "1", p); }),
            "2024 Data de Emissão no Formato inválido. Utilizar AAAA-MM-DD para versão manual 4.0ou "
            "AAAA-MM-DDThh:mm:ssTZD para versão manual 5.0");
  // CT-e carried key: its wrapper and class.
  EXPECT_EQ(MensagemDe<vizCTe::EvizCTeException>([&] {
              // The same nine-digit code as in the first NF-e case gives the same reason text; the
              // prefix and the exception class are what differ.
              vizCTeUtils::MontarChaveNFeTransportada("2024-05-31", "35", "58716523000119", "55", "1", "1", "1",
                                                      "123456789", p);
            }),
            "Falha ao montar chave da NFe Transportada para validação - Motivo: O Código da nota(cNF) "
            "\"123456789\", excede o máximo de 8 dígitos (Manual 4.01)");
  // MDF-e checks, in their order.
  EXPECT_EQ(MensagemDe<vizMDFe::EvizMDFeCheckParamsException>(
                [] { vizMDFeUtils::CalculaChave("35", "2024-05-31", "58716523000119", "58", "1", "9x", "1", "1"); }),
            "O Número do MDFe \"9x\" deve ser um número Inteiro.");
  // The MDF-e routine takes no log folder, so these lambdas have nothing to capture.
  EXPECT_EQ(MensagemDe<vizMDFe::EvizMDFeCheckParamsException>(
                [] { vizMDFeUtils::CalculaChave("35", "", "58716523000119", "58", "1", "9", "1", "1"); }),
            "A Data de Emissão não foi informada. Utilizar o formato YYYY-MM-DDTHH:mm:ssTZD");
  // CT-e key checks.
  EXPECT_EQ(MensagemDe<vizCTe::EvizCTeCheckParams>([&] {
              // These are the fields of kCTe with a letter added to the series, so the series is
              // the one value left to refuse.
              vizCTeUtils::TvizCTEUtilsChave::CalculaChave("51", "2012-10-02", "06145774000197", "57", "1a", "13",
                                                           "410070", p);
            }),
            "O campo Serie: 1a deve ser um número Inteiro");
}

// A wrong length raises an exception, unlike a wrong check digit, so a caller of the validators
// has to handle both outcomes. The message quotes the key as received.
TEST(AccessKey, WrongLengthsAreRefusedWithTheFamilyMessage) {
  const std::string p = LogDir();
  const std::string k43 = std::string(kNFe1.chave).substr(0, 43);
  // Validation raises EvizCheckParams here, whereas the NF-e composer is expected to raise
  // EvizNFeCheckParams; a handler should name the class that fits the call.
  EXPECT_EQ(MensagemDe<vizNFe::EvizCheckParams>([&] { vizNFeUtils::ValidarDigitoChaveNFe(k43, vizNFeUtils::vm60, p); }),
            "A Chave da NFe " + k43 + " deve possuir exatamente 44 dígitos.");
  EXPECT_EQ(MensagemDe<vizNFCe::EvizNFCeCheckParamsException>(
                [&] { vizNFCeUtils::ValidarDigitoChaveNFe(k43, vizNFCeUtils::vm60, p); }),
            "A Chave da NFCe " + k43 + " deve possuir exatamente 44 dígitos.");
  EXPECT_EQ(MensagemDe<vizCTe::EvizCTeException>([&] { vizCTeUtils::ValidarDigitoChaveNFeTransportada(k43, p); }),
            "A Chave da NFe Transportada " + k43 + " deve possuir exatamente 44 dígitos.");
  EXPECT_EQ(MensagemDe<vizNFe::EvizChaveNFeException>([&] {
              vizNFeUtils::TvizDecodeChaveNFe d;
              // The key is a valid one, so the version is the sole reason for refusal. The cast
              // builds a value that decoding has no layout for.
              vizNFeUtils::DecodificarChaveNFe(kNFe1.chave, static_cast<vizNFeUtils::TVersaoManual>(42), p, d);
            }),
            "Versão de Manual não suportada para decodificação.");
}

// One failing call leaves two lines: the check raises EvizCheckParams with the bare reason, then
// the wrapper raises EvizNFeCheckParams with the prefix. Callers see the second, and the log keeps
// both.
TEST(AccessKey, WrapperLogsTheInnerAndTheOuterFailure) {
  // Other tests raise the same messages into the same folder, and their lines could satisfy the
  // searches below.
  kitcodes_test::ClearLogs();
  EXPECT_THROW(
      vizNFeUtils::MontarChaveNFe("2024-05-31", "35", "58716523000119", "55", "1", "1", "1", "123456789", LogDir()),
      vizNFe::EvizNFeCheckParams);
  const std::string log = kitcodes_test::ReadLog("nfe_exception.log");
  EXPECT_NE(log.find("EvizCheckParams : O Código da nota(cNF)"), std::string::npos) << log;
  EXPECT_NE(log.find("EvizNFeCheckParams : Falha ao montar chave da NFe"), std::string::npos) << log;
}

// The fields take 2 + 1 + 14 + 14 + 1 + 1 + 2 = 35 places, and the check digit makes 36. The
// expected pieces below follow that order, one to a line.
TEST(ContingencyCode, ThirtySixDigitsClosedByTheirCheckDigit) {
  const std::string p = LogDir();
  const std::string nfe =
      vizNFeUtils::CalcularCodigoBarrasAdic("29", "9", "00012345678909", "15000", "1", "2", "01", p);
  ASSERT_EQ(nfe.size(), 36u);
  EXPECT_EQ(nfe.substr(0, 35),
            "29"
            "9"
            "00012345678909"
            "00000000015000"
            "1"
            "2"
            "01");
  // The digit is recomputed by the general routine, with weights up to 9, over the 35 places
  // before it.
  EXPECT_EQ(nfe.substr(35), vizCodes::DigVerificador(nfe.substr(0, 35), 9, false));
  // A short CPF and a one-digit day are filled to their places instead of shifting the fields.
  EXPECT_EQ(vizNFCeUtils::CalcularCodigoBarrasAdic("29", "9", "12345678909", "15000", "1", "2", "1", p), nfe);
  EXPECT_EQ(
      vizCTeUtils::TvizCTEUtilsChave::CalcularCodigoBarrasAdic("29", "9", "12345678909", "15000", "1", "2", "1", p),
      nfe);
  // Punctuation is refused and not stripped, so callers have to pass bare digits.
  EXPECT_EQ(MensagemDe<vizNFe::EvizNFeCheckTXT>(
                [&] { vizNFeUtils::CalcularCodigoBarrasAdic("29", "9", "12.345", "1", "1", "1", "01", p); }),
            "O campo CNPJ: 12.345 deve ser um número Inteiro");

  // A row spoils one parameter and leaves the others acceptable; the fourth argument is fixed at 1
  // in the call. A one-character aCUF is refused, not filled, while a one-digit aDD is accepted
  // and three digits are too many.
  struct Caso {
    const char *cuf, *tp, *cnpj, *icmsp, *icmss, *dd, *msg;
  } casos[] = {
      {"2", "9", "1", "1", "1", "1", "O parâmetro aCUF deve ter 2 caracteres."},
      {"29", "", "1", "1", "1", "1", "O parâmetro aTpEmis deve ter 1 caracter."},
      {"29", "9", "1a", "1", "1", "1", "O parâmetro aCNPJ (1a) deve ser um número Inteiro"},
      {"29", "9", "1", "0", "1", "1", "O valor do parâmetro aICMSp deve ser \"1\" ou \"2\"."},
      {"29", "9", "1", "1", "3", "1", "O valor do parâmetro aICMSs deve ser \"1\" ou \"2\"."},
      {"29", "9", "1", "1", "1", "123", "O parâmetro aDD não deve ter mais de 2 caracteres."},
  };
  for (const auto& c : casos)
    EXPECT_EQ(MensagemDe<vizCTe::EvizCTeCheckParams>([&] {
                vizCTeUtils::TvizCTEUtilsChave::CalcularCodigoBarrasAdic(c.cuf, c.tp, c.cnpj, "1", c.icmsp, c.icmss,
                                                                         c.dd, p);
              }),
              c.msg);
}

// The inputs include bare fragments, such as an infCte tag left open, so the CT-e search cannot
// rely on a well-formed document. Without a key the NF-e and NFC-e routines return an empty text.
TEST(AccessKey, FoundInDocumentTexts) {
  const std::string nfe = std::string("<NFe><infNFe Id=\"NFe") + kNFe1.chave + "\" versao=\"4.00\"/></NFe>";
  EXPECT_EQ(vizNFeUtils::ExtrairChaveNFe(nfe), kNFe1.chave);
  EXPECT_EQ(vizNFeUtils::ExtrairChaveNFe("<NFe/>"), "");
  // Here versao stands before Id, the order on which the NF-e and NFC-e searches give different
  // answers.
  const std::string nfce = std::string(
                               "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" "
                               "Id=\"NFe") +
                           kNFCe.chave + "\"/></NFe>";
  EXPECT_EQ(vizNFCeUtils::ExtrairChaveNFe(nfce), kNFCe.chave);
  EXPECT_EQ(vizNFeUtils::ExtrairChaveNFe(nfce), "");  // the NF-e copy wants Id right after the name
  EXPECT_EQ(vizNFCeUtils::ObterChaveAcessoXml(nfce, false), kNFCe.chave);
  // With true the prefix of the Id is kept, so the result has 47 characters instead of 44. When
  // there is no key the result is empty, without a lone prefix.
  EXPECT_EQ(vizNFCeUtils::ObterChaveAcessoXml(nfce, true), std::string("NFe") + kNFCe.chave);
  EXPECT_EQ(vizNFCeUtils::ObterChaveAcessoXml("<NFe/>", true), "");
  EXPECT_EQ(vizCTeUtils::TvizCTEUtilsChave::ExtrairChaveCTe(std::string("<infCte Id=\"CTe") + kCTe.chave + "\">"),
            kCTe.chave);
  // Unlike the other two families, a missing CT-e key raises, so callers need a handler rather
  // than a test for empty text.
  EXPECT_THROW(vizCTeUtils::TvizCTEUtilsChave::ExtrairChaveCTe("<CTe/>"), vizCTe::EvizCteObterNotaIDException);
}

// Callers reach every CT-e routine through the one utilities class, as they always have.
TEST(AccessKey, CTeRoutinesAnswerThroughTheUtilitiesClass) {
  using vizCTeUtils::TvizCTEUtils;
  const std::string p = LogDir();
  EXPECT_EQ(TvizCTEUtils::CalculaChave(kCTe.uf, kCTe.data, kCTe.cnpj, kCTe.modelo, kCTe.serie, kCTe.numero, kCTe.tpEmis,
                                       kCTe.codigo, p),
            kCTe.chave);
  EXPECT_EQ(TvizCTEUtils::ExtrairChaveCTe(std::string("<infCte Id=\"CTe") + kCTe.chave + "\">"), kCTe.chave);
  const std::string chave = kCTe.chave;
  // The first 43 characters of the published key have to give back its last one, 5.
  EXPECT_EQ(TvizCTEUtils::DigVerificador(chave.substr(0, 43), 9, false), chave.substr(43));
  EXPECT_TRUE(TvizCTEUtils::PossuiSomenteNros("0123"));
  EXPECT_FALSE(TvizCTEUtils::PossuiSomenteNros("01a"));
  EXPECT_EQ(TvizCTEUtils::VersaoManualToStr(vizCTeUtils::vm400), "4.00");
  // The tag name is passed with its closing bracket but without the opening one.
  EXPECT_EQ(TvizCTEUtils::GetValueTag("CTeSimp>", "<CTeSimp>abc</CTeSimp>"), "abc");
  EXPECT_TRUE(TvizCTEUtils::isTx2Simplificado("tpCTe_18=5\n"));
  // Fills with zeros on the left up to the width given second.
  EXPECT_EQ(TvizCTEUtils::Czro("7", 3), "007");
}
