/*
 * Checks how a title becomes a 44-digit bar code, how that code becomes a digitable line and an
 * Interleaved 2 of 5 pattern, and how the title model handles defaults, copies and lists. Rule
 * classes with fixed free fields are registered under test bank codes, and a title set to one of
 * them builds its bar code from that rule. The line and the pattern are derived from the Codigo
 * text alone, so their tests set that text directly and need no bank rule.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/report/Barcode.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkBancos.h"
#include "slips/bkCobCodBar.h"
#include "slips/bkCobranca.h"

using namespace bkCobranca;

namespace {

// A rule class whose free field is fixed, to pin the bar-code assembly itself.
class RegraFixa : public TbkRegraBanco {
 public:
  explicit RegraFixa(std::string livre, bool comCampoLivre = true) : livre_(std::move(livre)), com_(comCampoLivre) {}
  // Only the free field operation can be withheld; any other name is reported as published.
  bool Publica(std::string_view op) const override { return com_ || op != "GetCampoLivreCodigoBarra"; }
  std::string GetNomeBanco() const override { return "TESTE"; }
  std::string CalcularDigitoNossoNumero(const TbkTitulo&) const override { return "0"; }
  std::string GetCampoLivreCodigoBarra(const TbkTitulo&) const override { return livre_; }
  void FormatarBoleto(const TbkTitulo&, std::string&, std::string&, std::string&, std::string&,
                      std::string&) const override {}
  bool GerarRemessa(TbkCobranca&, std::vector<std::string>&) const override { return false; }
  bool LerRetorno(TbkCobranca&, const TbkLinhas&) const override { return false; }

 private:
  std::string livre_;
  bool com_;
};

// The static initialiser runs once per process, so tests can call this in any order, or alone,
// without registering a class twice. The digits after TbkBanco must match the code a test passes
// to SetCodigo.
void RegistraBancosDeTeste() {
  static bool feito = [] {
    RegisterClass("TbkBanco900", [] { return std::make_unique<RegraFixa>(std::string(25, '0')); });
    RegisterClass("TbkBanco901", [] { return std::make_unique<RegraFixa>("1234567890123456789012345"); });
    // 902 does not publish the operation, while 903 publishes it but returns 3 digits instead of
    // 25, so the two exercise different errors.
    RegisterClass("TbkBanco902", [] { return std::make_unique<RegraFixa>("", false); });
    RegisterClass("TbkBanco903", [] { return std::make_unique<RegraFixa>("123"); });
    return true;
  }();
  (void)feito;
}

// Only bank, due date and value are set, so the code depends on these and on the rule's free
// field.
std::string CodigoDe(const char* banco, rtl::TDateTime venc, double valor) {
  RegistraBancosDeTeste();
  TbkTitulo t;
  t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
  t.DataVencimento = venc;
  t.ValorDocumento = rtl::Currency::FromDouble(valor);
  return t.CodigoBarra().Codigo;
}

}  // namespace

TEST(CodigoBarra, AssemblyWithGeneralCheckDigit) {
  // Fixed free fields stand in for a bank, so the table pins bank, currency, digit, factor and value.
  struct Caso {
    const char* banco;
    int a, m, d;
    double valor;
    // Layout: bank (3), currency (1), check digit (1), due factor (4), value in cents (10), free
    // field (25). In the second row 1 March 2025 gives 1007 and 1234.56 gives 0000123456. The
    // check digit is modulo 11 over the other 43 digits, with weights 2 to 9 from the right: in
    // the last row 9*4 + 9*9 + 1*8 = 125, remainder 4, digit 11 - 4 = 7.
    const char* codigo;
  } casos[] = {
      {"900", 2000, 7, 3, 100.00, "90091100000000100000000000000000000000000000"},  // remainder 10
      {"901", 2025, 3, 1, 1234.56, "90192100700001234561234567890123456789012345"},
      {"900", 2025, 2, 21, 0, "90091999900000000000000000000000000000000000"},
      {"900", 2025, 2, 22, 0, "90097100000000000000000000000000000000000000"},
  };
  for (auto& c : casos) EXPECT_EQ(CodigoDe(c.banco, rtl::EncodeDate(c.a, c.m, c.d), c.valor), c.codigo) << c.banco;
}

TEST(CodigoBarra, WorkedExamplesOfBanks001And237) {
  // The free fields of the published examples are made up; the assembly is pinned above and the
  // digitable line of the 237 example here.
  TbkCobCodBar b;
  b.Codigo = "23799100700001234561234567890123456789012345";
  // The line reorders the code: bank, currency and free digits 1 to 5, then free digits 6 to 15,
  // then 16 to 25, each group with its own modulo 10 digit; the general digit, factor and value
  // follow. The free field repeats every ten digits, so the second and third groups are equal here
  // and both end in 7.
  EXPECT_EQ(b.LinhaDigitavel(), "23791.23454 67890.123457 67890.123457 9 10070000123456");
}

TEST(CodigoBarra, ValueThatDoesNotFitIsAnErrorNamingTheSlip) {
  RegistraBancosDeTeste();
  TbkTitulo t;
  t.Cedente.ContaBancaria.Banco.SetCodigo("900");
  t.NossoNumero = "777";
  t.ValorDocumento = rtl::Currency::FromDouble(99999999.99);
  // 9999999999 cents is the most that ten digits hold; one cent more needs eleven and must raise
  // rather than shift the fields after it.
  EXPECT_EQ(t.CodigoBarra().Codigo.substr(9, 10), "9999999999");
  t.ValorDocumento = rtl::Currency::FromDouble(100000000.00);
  try {
    t.CodigoBarra();
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Nosso número: 777"), std::string::npos) << e.what();
  }
  t.ValorDocumento = rtl::Currency::FromDouble(-1);
  // A minus sign has no place among the digits, so a negative value is refused too.
  EXPECT_THROW(t.CodigoBarra(), rtl::Exception);
}

TEST(CodigoBarra, MissingRulesAndOperationsRaiseTheirMessages) {
  RegistraBancosDeTeste();
  TbkTitulo t;
  struct Caso {
    const char* banco;
    const char* msg;
  } casos[] = {
      {"41", "Os boletos para o banco 041 não estão disponíveis"},
      {"902", "A geração de código de barras para títulos do banco 902 não está disponível"},
  };
  // One title is reused, so each SetCodigo must change which rule is found. Input 41 appears as
  // 041 in the message because the code is padded when it is set.
  for (auto& c : casos) {
    t.Cedente.ContaBancaria.Banco.SetCodigo(c.banco);
    try {
      t.CodigoBarra();
      ADD_FAILURE() << c.banco;
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(e.what(), c.msg);
    }
  }
  t.Cedente.ContaBancaria.Banco.SetCodigo("041");
  // Without a rule class, the other operations and the bank's name raise as well, instead of
  // returning empty text.
  EXPECT_THROW(t.CalcularDigitoNossoNumero(), rtl::Exception);
  EXPECT_THROW(t.Cedente.ContaBancaria.Banco.Nome(), rtl::Exception);
  // A free field of the wrong length would give a bar code of the wrong length.
  t.Cedente.ContaBancaria.Banco.SetCodigo("903");
  EXPECT_THROW(t.CodigoBarra(), rtl::Exception);
}

TEST(LinhaDigitavel, FieldsAndTheirDigits) {
  TbkCobCodBar cb;
  cb.Codigo = "00191100000000100000000000000000000000000000";
  const std::string l = cb.LinhaDigitavel();
  EXPECT_EQ(l.size(), 54u);
  // The 54 characters are 11 + 12 + 12 for the dotted fields, 1 for the general digit, 14 for
  // factor and value, and 4 blanks. In the first field 001900000 weighs 9*1 + 1*2 = 11, so its
  // digit is 20 - 11 = 9.
  EXPECT_EQ(l, "00190.00009 00000.000000 00000.000000 1 10000000010000");
  // The letter falls in the third field, whose check digit cannot be computed from it.
  cb.Codigo = "0019110000000010000000000000000000000000000a";
  EXPECT_THROW(cb.LinhaDigitavel(), rtl::EConvertError);
}

TEST(PadraoBarras, Interleaved2of5) {
  // In a pattern 0 is a narrow element and 1 a wide one, framed by start 0000 and stop 100. The
  // first digit of a pair sets the bars, the second the spaces: 1 is 10001 and 2 is 01001,
  // interleaved to 1001000011. An odd count gets a leading zero, so "1" is coded as 01. A
  // non-digit yields the text Erro, not an exception.
  struct Caso {
    const char* codigo;
    const char* padrao;
  } casos[] = {
      {"12", "00001001000011100"},
      {"1", "00000100101001100"},
      {"", "0000100"},
      {"1a", "Erro"},
  };
  for (auto& c : casos) {
    TbkCobCodBar cb;
    cb.Codigo = c.codigo;
    EXPECT_EQ(cb.PadraoBarras(), c.padrao) << c.codigo;
  }
  TbkCobCodBar cb;
  cb.Codigo = "23799100700001234561234567890123456789012345";
  const std::string p = cb.PadraoBarras();
  // 44 digits of 5 elements, plus 4 for start and 3 for stop, make 227. Two wide elements per
  // digit, plus one in the stop, make 89.
  EXPECT_EQ(p.size(), 227u);
  EXPECT_EQ(std::count(p.begin(), p.end(), '1'), 89);
  const TbkImagemBarras img = cb.Imagem();
  // Narrow elements are 1 pixel wide and wide ones 3: 138 + 3*89 = 405.
  EXPECT_EQ(img.Largura, 405);
  EXPECT_EQ(img.Altura, 50);
  EXPECT_EQ(img.Pixel(0, 0), 0);
  EXPECT_EQ(img.Pixel(1, 49), 255);
  cb.Codigo = "1a";
  EXPECT_EQ(cb.Imagem().Texto, "Erro");
}

// The slip's picture and the report engine's bar code come from one pattern: for any code the
// bars the report draws, read back as narrow and wide, are the slip's elements.
TEST(PadraoBarras, AgreesWithTheReportBarCodeOnManyCodes) {
  // The fixed seed gives the same codes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int n = 0; n < 300; ++n) {
    TbkCobCodBar cb;
    // The first 200 codes have the slip's 44 digits, the other 100 an even length from 2 to 50, so
    // the leading zero for odd counts never comes into play.
    cb.Codigo.resize(n < 200 ? 44 : 2 * (1 + rng() % 25));
    for (char& c : cb.Codigo) c = static_cast<char>('0' + rng() % 10);
    SCOPED_TRACE(cb.Codigo);
    const report::BarcodeShape shape = report::EncodeBarcode(report::Symbology::Interleaved2of5, cb.Codigo);
    std::string lidos;
    double x = 0;
    // The shape lists bars only, so each space is recovered as the gap since the previous bar's
    // end. The first bar has no gap before it, and the pattern ends on a bar, so no space is lost.
    for (const auto& bar : shape.bars) {
      if (bar.x > x) lidos += bar.x - x > 2 ? '1' : '0';  // the space before the bar
      lidos += bar.width > 2 ? '1' : '0';
      x = bar.x + bar.width;
    }
    EXPECT_EQ(lidos, cb.PadraoBarras());
  }
}

TEST(Modelo, DefaultsNormalisationAndCopies) {
  TbkTitulo t;
  EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
  EXPECT_EQ(t.EspecieDocumento, edRecibo);
  EXPECT_EQ(t.AceiteDocumento, adNao);
  EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
  EXPECT_EQ(t.CobrancaRegistrada, 1);
  EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
  EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);

  // Codes are normalised to three digits, and zero in any spelling means no bank, with an empty
  // digit. The digit is modulo 11 of the code: 237 weighs 7*2 + 3*3 + 2*4 = 31, remainder 9, digit
  // 2.
  struct Caso {
    const char* entrada;
    const char* codigo;
    const char* digito;
  } bancos[] = {
      {"1", "001", "9"}, {"0001", "001", "9"}, {"", "", ""},        {"0", "", ""},
      {"000", "", ""},   {"237", "237", "2"},  {"341", "341", "7"}, {"104", "104", "0"},
  };
  for (auto& c : bancos) {
    TbkBanco b;
    b.SetCodigo(c.entrada);
    EXPECT_EQ(b.Codigo(), c.codigo) << c.entrada;
    EXPECT_EQ(b.Digito(), c.digito) << c.entrada;
  }
  TbkBanco b;
  b.SetCodigo("212");
  EXPECT_EQ(b.Nome(), " Banco Original S/A");

  TbkEndereco e;
  // Overlong input is cut without an error, to 2 letters here and 8 digits for the postal code.
  e.SetEstado("SCX");
  e.SetCEP("880101001");
  EXPECT_EQ(e.Estado(), "SC");
  EXPECT_EQ(e.CEP(), "88010100");

  TbkTitulo origem, destino;
  origem.ChaveASBACE = "A";
  destino.ChaveASBACE = "B";
  origem.NossoNumero = "123";
  origem.Cedente.IdentificacaoEmpresa = "X";
  origem.Cedente.ContaBancaria.BancoCorrespondente = "422";
  origem.Instrucoes = {"linha 1"};
  // Assign is a partial copy: ChaveASBACE, IdentificacaoEmpresa and BancoCorrespondente keep the
  // target's own values.
  destino.Assign(origem);
  EXPECT_EQ(destino.ChaveASBACE, "B");
  EXPECT_EQ(destino.NossoNumero, "123");
  EXPECT_EQ(destino.Cedente.IdentificacaoEmpresa, "");
  EXPECT_EQ(destino.Cedente.ContaBancaria.BancoCorrespondente, "");
  EXPECT_EQ(destino.Instrucoes, origem.Instrucoes);
}

TEST(Modelo, TitleListOwnsCopiesAndInstances) {
  TbkTituloList lista;
  TbkTitulo t;
  t.NossoNumero = "1";
  EXPECT_EQ(lista.Add(t), 0);
  t.NossoNumero = "2";
  EXPECT_EQ(lista[0].NossoNumero, "1");
  // IndexOf compares addresses, not contents; Add stored a copy, so the address of t is not in the
  // list.
  EXPECT_EQ(lista.IndexOf(&t), -1);
  TbkTitulo* guardado = &lista[0];
  // Remove returns the index the item had. The list owned that item, so guardado must not be used
  // after this.
  EXPECT_EQ(lista.Remove(guardado), 0);
  EXPECT_EQ(lista.Count(), 0);
  lista.Add(t);
  EXPECT_EQ(lista.FindInstanceOf<TbkTitulo>(true, 0), 0);
  // A search that starts past the last item returns -1, whereas GetItem past the end throws.
  EXPECT_EQ(lista.FindInstanceOf<TbkTitulo>(false, 1), -1);
  EXPECT_THROW(lista.GetItem(3), rtl::EListError);
  // The result is the sum 1.5 + 2 + 0.25, read and written with a decimal comma.
  EXPECT_EQ(t.ModuloHsbc("1,5", "2", "0,25"), "3,75");
  EXPECT_THROW(t.ModuloHsbc("x", "1", "1"), rtl::EConvertError);
}

// The seldom-filled text fields: copies are independent and a field's fixed default is never written through.
TEST(Modelo, SeldomFilledTextFields) {
  TbkTitulo a, b;
  a.LocalPagamento = "PAGÁVEL NA REDE BANCÁRIA";
  EXPECT_EQ(b.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
  EXPECT_EQ(TbkTitulo::LocalPagamentoPadrao(), "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
  b.Assign(a);
  // An emptied field stays empty and does not fall back to its default.
  a.LocalPagamento = "";
  EXPECT_EQ(b.LocalPagamento, "PAGÁVEL NA REDE BANCÁRIA");
  EXPECT_TRUE(a.LocalPagamento.empty());

  TbkEndereco e;
  EXPECT_EQ(e.Rua.size(), 0u);
  e.Rua = "Rua XV";
  e.Numero = std::to_string(12);
  TbkTexto copia = e.Rua;
  e.Rua += " de Novembro";
  EXPECT_EQ(copia, "Rua XV");
  EXPECT_EQ(e.Rua + ", " + e.Numero, "Rua XV de Novembro, 12");
  EXPECT_EQ("[" + e.Numero + "]", "[12]");
  const std::string& visto = e.Rua;
  EXPECT_EQ(visto, "Rua XV de Novembro");
}
