#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkBancos.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"

using namespace bkCobranca;

namespace {

rtl::TDateTime Relogio2025() { return rtl::EncodeDate(2025, 6, 1); }

// A title of a bank with the fields a row sets.
struct Titulo {
  std::unique_ptr<TbkTitulo> t = std::make_unique<TbkTitulo>();
  explicit Titulo(const char* banco) { t->Cedente.ContaBancaria.Banco.SetCodigo(banco); }
  TbkContaBancaria& conta() { return t->Cedente.ContaBancaria; }
};

struct CasoBanco {
  const char* nome;
  const char* banco;
  std::function<void(Titulo&)> prepara;
  const char* digito;       // nullptr: not checked
  const char* campoLivre;   // nullptr: not checked
};

}  // namespace

TEST(RegrasBancos, OurNumberDigitsAndFreeFieldsOfEveryWorkedExample) {
  DefineRelogio(&Relogio2025);
  const CasoBanco casos[] = {
      {"237 carteira 19", "237", [](Titulo& x) { x.t->Carteira = "19"; x.t->NossoNumero = "2"; }, "8", nullptr},
      {"237 resto 1 dá P", "237", [](Titulo& x) { x.t->Carteira = "09"; x.t->NossoNumero = "2"; }, "P", nullptr},
      {"237 resto 0", "237", [](Titulo& x) { x.t->Carteira = "09"; x.t->NossoNumero = "7"; }, "0", nullptr},
      {"237 campo livre", "237", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.conta().NumeroConta = "56789"; x.t->Carteira = "09"; x.t->NossoNumero = "1";
       }, nullptr, "1234090000000000100567890"},
      {"229 servido por 237", "229", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.conta().NumeroConta = "56789"; x.t->Carteira = "09"; x.t->NossoNumero = "1";
       }, "1", "1234090000000000100567890"},
      {"237 correspondente 229", "237", [](Titulo& x) {
         x.conta().BancoCorrespondente = "229"; x.conta().CodigoAgencia = "1234"; x.conta().NumeroConta = "56789";
         x.t->Cedente.CodigoCedente = "4444"; x.t->Carteira = "09"; x.t->NossoNumero = "1";
       }, nullptr, "1234090000000000100044440"},
      {"237 correspondente 422 usa o ano do relógio", "237", [](Titulo& x) {
         x.conta().BancoCorrespondente = "422"; x.conta().CodigoAgencia = "1234"; x.conta().NumeroConta = "56789";
         x.t->Carteira = "09"; x.t->NossoNumero = "1"; x.t->DataVencimento = rtl::EncodeDate(2030, 1, 1);
       }, nullptr, "123409250000000190056789" "0"},
      {"336 resto 10", "336", [](Titulo& x) { x.t->Carteira = "0"; x.t->NossoNumero = "5"; }, "10", nullptr},
      {"707", "707", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.t->Carteira = "121"; x.t->Cedente.CodigoConvenio = "7654321"; x.t->NossoNumero = "1";
       }, "8", "1234121765432100000000018"},
      {"001 convênio de 7", "001", [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "1234567"; x.t->NossoNumero = "1"; x.t->Carteira = "17";
       }, "9", "0000000000000000000000117"},
      {"001 convênio de 6", "001", [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "123456"; x.t->NossoNumero = "1"; x.t->Carteira = "17";
         x.conta().CodigoAgencia = "1234"; x.t->Cedente.CodigoCedente = "87654321";
       }, "9", "0000000000112348765432117"},
      {"033 nosso número curto", "033", [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "1234567"; x.t->NossoNumero = "1"; x.t->Carteira = "101";
       }, "9", "9123456700000000000190101"},
      {"033 nosso número longo", "033", [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "1234567"; x.t->NossoNumero = "12345678"; x.t->Carteira = "101";
       }, nullptr, nullptr},
      {"341", "341", [](Titulo& x) {
         x.conta().CodigoAgencia = "0057"; x.conta().NumeroConta = "12345"; x.t->Carteira = "110"; x.t->NossoNumero = "12345678";
       }, "8", "1101234567880057123457000"},
      {"104", "104", [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "123456"; x.t->Cedente.DigitoCodigoCedente = "7";
         x.conta().CodigoAgencia = "1234"; x.t->NossoNumero = "14000000000000001";
       }, "4", "1234567000100040000000014"},
      {"399 sem registro", "399", [](Titulo& x) {
         x.t->CobrancaRegistrada = 0; x.t->NossoNumero = "123456789012345"; x.t->Cedente.CodigoCedente = "1";
         x.t->DataJuliana = "1234";
       }, nullptr, "0000001012345678901212342"},
      {"021 chave ASBACE", "021", [](Titulo& x) {
         x.t->NossoNumero = "1"; x.conta().NumeroConta = "123456789"; x.conta().DigitoConta = "0";
       }, nullptr, "0000000101234567890402148"},
      {"748", "748", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.conta().PostoAgencia = "12"; x.t->Cedente.CodigoCedente = "12345";
         x.t->NossoNumero = "22200001";
       }, "2", nullptr},
      {"748 conta no lugar do cedente", "748", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.conta().PostoAgencia = "12"; x.conta().NumeroConta = "12345";
         x.t->NossoNumero = "22200001";
       }, "2", nullptr},
      {"756", "756", [](Titulo& x) {
         x.conta().CodigoAgencia = "3069"; x.t->Cedente.CodigoCedente = "123456"; x.t->Cedente.DigitoCodigoCedente = "7";
         x.t->NossoNumero = "1"; x.t->Carteira = "1"; x.t->Parcela = "1";
       }, "1", "1306901123456700000011100"},
      {"453", "453", [](Titulo& x) {
         x.conta().CodigoAgencia = "123"; x.conta().TipoContrato = "1"; x.conta().NumeroContrato = "1234567";
         x.conta().DigitoContrato = "8"; x.t->NossoNumero = "1";
       }, nullptr, nullptr},
      {"422 nosso número 1", "422", [](Titulo& x) { x.t->NossoNumero = "1"; }, "9", nullptr},
      {"422 nosso número 3", "422", [](Titulo& x) { x.t->NossoNumero = "3"; }, "5", nullptr},
      {"422 soma múltipla de 11", "422", [](Titulo& x) { x.t->NossoNumero = "0"; }, "1", nullptr},
      {"422 resto 1", "422", [](Titulo& x) { x.t->NossoNumero = "6"; }, "0", nullptr},
      {"409", "409", [](Titulo& x) {
         x.t->NossoNumero = "1"; x.t->DataVencimento = rtl::EncodeDate(2025, 3, 1); x.conta().CodigoAgencia = "12";
       }, "9", "0425030100120000000000197"},
      {"653", "653", [](Titulo& x) { x.t->NossoNumero = "12345678"; x.t->Cedente.CodigoEmpresaBanco = "99"; },
       "2", "3000012345678000000990000"},
      {"745", "745", [](Titulo& x) { x.t->NossoNumero = "1"; x.t->Carteira = "1"; x.t->Cedente.CodigoConvenio = " 77 "; },
       "9", "3001000000077000000000019"},
  };
  for (const auto& c : casos) {
    Titulo x(c.banco);
    c.prepara(x);
    if (c.digito) {
      EXPECT_EQ(x.t->CalcularDigitoNossoNumero(), c.digito) << c.nome;
    }
    if (c.campoLivre) {
      EXPECT_EQ(x.t->CodigoBarra().Codigo.substr(19), c.campoLivre) << c.nome;
    }
    EXPECT_EQ(x.t->CodigoBarra().Codigo.size(), 44u) << c.nome;
  }
  DefineRelogio(nullptr);
}

TEST(RegrasBancos, Bank453DigitAndBank021KeyDigits) {
  Titulo x("453");
  x.conta().CodigoAgencia = "1234"; x.conta().TipoContrato = "1"; x.conta().NumeroContrato = "1234567";
  x.conta().DigitoContrato = "8"; x.t->NossoNumero = "1";
  EXPECT_EQ(x.t->CalcularDigitoNossoNumero(), "7");
  // The free field takes the branch with 3 digits: "1234" would lose a significant digit.
  EXPECT_THROW(x.t->CodigoBarra(), rtl::Exception);

  Titulo y("021");
  y.t->NossoNumero = "1"; y.conta().NumeroConta = "123456789"; y.conta().DigitoConta = "0";
  EXPECT_EQ(y.t->CodigoBarra().Codigo.substr(42), "48");
  EXPECT_EQ(y.t->ChaveASBACE, y.t->CodigoBarra().Codigo.substr(19));
  Titulo z("341");
  z.t->ChaveASBACE = "antiga";
  z.t->CodigoBarra();
  EXPECT_EQ(z.t->ChaveASBACE, "");
}

TEST(RegrasBancos, SignificantDigitsOfBranchAndAccountAreNeverCut) {
  struct Caso { const char* agencia; const char* conta; bool ok; } casos[] = {
      {"0057", "12345", true}, {"00057", "0012345", true}, {"10057", "12345", false}, {"0057", "1234567", false},
  };
  for (auto& c : casos) {
    Titulo x("341");
    x.conta().CodigoAgencia = c.agencia; x.conta().NumeroConta = c.conta;
    x.t->Carteira = "110"; x.t->NossoNumero = "12345678";
    if (c.ok) {
      EXPECT_EQ(x.t->CodigoBarra().Codigo.substr(19), "1101234567880057123457000");
    } else {
      EXPECT_THROW(x.t->CodigoBarra(), rtl::Exception) << c.agencia << " " << c.conta;
    }
  }
}

TEST(RegrasBancos, PrintedTexts) {
  DefineRelogio(&Relogio2025);
  struct Caso {
    const char* nome;
    const char* banco;
    std::function<void(Titulo&)> prepara;
    TbkTextosBoleto esperado;
  };
  const TbkTextosBoleto entrada{"ag", "nn", "ct", "esp", "uso"};
  const Caso casos[] = {
      {"237 cedente de 9", "237", [](Titulo& x) {
         x.conta().CodigoAgencia = "12"; x.conta().DigitoAgencia = "3"; x.t->Cedente.CodigoCedente = "123456789";
         x.t->Cedente.DigitoCodigoCedente = "0"; x.t->Carteira = "9"; x.t->NossoNumero = "2"; x.conta().UsoBanco = " u ";
       }, {"0012-3/123456789-0", "09/00000000002-P", "09", "DM", " u "}},
      {"237 cedente de 3, regra padrão", "237", [](Titulo& x) {
         x.conta().CodigoAgencia = "12"; x.conta().DigitoAgencia = "3"; x.t->Cedente.CodigoCedente = "123";
         x.t->Cedente.DigitoCodigoCedente = "0"; x.t->Carteira = "9"; x.t->NossoNumero = "123456";
         x.conta().NossoNumeroRegraPadrao = 1;
       }, {"0012-3/0000123-0", "009/1234/0123456-3", "009", "DM", "uso"}},
      {"237 correspondente 422", "237", [](Titulo& x) {
         x.conta().BancoCorrespondente = "422"; x.t->Carteira = "9"; x.t->NossoNumero = "1";
       }, {"0000-/0000000-", "09/25000000019-0", "09", "DM", "CIP130"}},
      {"336 resto 10", "336", [](Titulo& x) { x.t->Carteira = "0"; x.t->NossoNumero = "5"; },
       {"0000-/0000000-", "000000000000510", "000", "DM", ""}},
      {"643 sem hífen", "643", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.t->Carteira = "121"; x.t->NossoNumero = "1";
       }, {"1234/0000000", "1234/121/00000000018", "121", "DM", ""}},
      {"246 com hífen", "246", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.t->Carteira = "121"; x.t->NossoNumero = "1";
       }, {"01234/00000000", "12340/121/0000000001-8", "121", "DM", ""}},
      {"224 com hífen", "224", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.t->Carteira = "121"; x.t->NossoNumero = "1";
       }, {"1234/000000000", "1234/121/0000000001-8", "121", "DM", ""}},
      {"104 recibo", "104", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.t->Cedente.CodigoCedente = "123456"; x.t->Cedente.DigitoCodigoCedente = "7";
         x.t->NossoNumero = "14000000000000001"; x.t->Carteira = "1";
       }, {"1234/123456-7", "14000000000000001-4", "1 ", "RC", ""}},
      {"104 outros", "104", [](Titulo& x) { x.t->EspecieDocumento = edOutros; },
       {"0000/000000-", "00000000000000000-0", "  ", "", ""}},
      {"399 registrada", "399", [](Titulo& x) {
         x.conta().CodigoAgencia = "1"; x.conta().NumeroConta = "12"; x.conta().DigitoConta = "3"; x.t->NossoNumero = "5";
       }, {"0001/00012-03", "0000000005-" "1", "ct", "", ""}},
      {"399 sem registro", "399", [](Titulo& x) { x.t->CobrancaRegistrada = 0; },
       {"ag", "nn", "ct", "", "uso"}},
      {"748", "748", [](Titulo& x) {
         x.conta().CodigoAgencia = "1234"; x.conta().PostoAgencia = "12"; x.t->Cedente.CodigoCedente = "12345";
         x.t->NossoNumero = "22200001"; x.t->Carteira = "1";
       }, {"1234.12.12345", "22/200001-2", "001", "DM", "uso"}},
      {"756 número extraído", "756", [](Titulo& x) {
         x.conta().CodigoAgencia = "3069"; x.t->Cedente.CodigoCedente = "0012345"; x.t->Cedente.DigitoCodigoCedente = "7";
         x.t->NossoNumero = "1"; x.t->Carteira = "1";
       }, {"3069/0123457", "0000001", "1", "DM", ""}},
      {"409", "409", [](Titulo& x) { x.t->NossoNumero = "1"; x.conta().CodigoAgencia = "12"; },
       {"  12-0/000000-0", "1/00000000019/7", "   ", "DM", ""}},
      {"479", "479", [](Titulo& x) { x.t->NossoNumero = "123"; x.t->Carteira = "1"; x.conta().CodigoAgencia = "ab"; },
       {"ab/", "           123-6", "1  ", "DM", ""}},
      {"347 recibo", "347", [](Titulo& x) { x.t->NossoNumero = "1"; },
       {"0000.0000000.9", "0000000000001", "  ", "05", ""}},
      {"347 fatura", "347", [](Titulo& x) { x.t->EspecieDocumento = edFatura; },
       {"0000.0000000.0", "0000000000000", "  ", "", ""}},
      {"745 recibo", "745", [](Titulo& x) { x.t->NossoNumero = "1"; },
       {"0000/000000000", "0000000001-9", "ct", "esp", ""}},
      {"356 dígito na conta", "356", [](Titulo& x) { x.t->NossoNumero = "1"; x.conta().NumeroConta = "1"; },
       {"0000/0000001-7", "0000001", "00", "DM", ""}},
      {"453", "453", [](Titulo& x) { x.conta().UsoBanco = "7"; x.conta().TipoConta = "1"; },
       {"0000 01.0000000-", "0000000-0", "CV", "DM", "0000000007"}},
  };
  for (const auto& c : casos) {
    Titulo x(c.banco);
    c.prepara(x);
    TbkTextosBoleto t = entrada;
    FormatarBoletoDoTitulo(*x.t, t);
    EXPECT_EQ(t.AgenciaCodigoCedente, c.esperado.AgenciaCodigoCedente) << c.nome;
    EXPECT_EQ(t.NossoNumero, c.esperado.NossoNumero) << c.nome;
    EXPECT_EQ(t.Carteira, c.esperado.Carteira) << c.nome;
    EXPECT_EQ(t.EspecieDocumento, c.esperado.EspecieDocumento) << c.nome;
    EXPECT_EQ(t.UsoBanco, c.esperado.UsoBanco) << c.nome;
  }
  // Without rules for the bank the texts stay as passed in.
  Titulo sem("041");
  TbkTextosBoleto t = entrada;
  FormatarBoletoDoTitulo(*sem.t, t);
  EXPECT_EQ(t.NossoNumero, "nn");
  DefineRelogio(nullptr);
}

TEST(RegistroBancos, ThirtyOneClassesWithTheirNames) {
  const std::pair<const char*, const char*> nomes[] = {
      {"001", "Banco do Brasil SA"}, {"004", "BANCO DO NORDESTE"}, {"021", "BANESTES"}, {"033", "Santander"},
      {"094", "Banco FINAXIS"}, {"104", "Caixa Econ. Federal"}, {"212", " Banco Original S/A"},
      {"224", "BANCO FIBRA"}, {"237", "BRADESCO S.A."}, {"246", "ABC do Brasil"}, {"274", "Banco BMP"},
      {"275", "Banco Real S.A."}, {"329", "QI SCD"}, {"336", "C6 BANK"}, {"341", "Banco Itaú S.A."},
      {"347", "SUDAMERIS"}, {"356", "Banco Real ABN AMRO"}, {"399", "HSBC"}, {"409", "UNIBANCO"},
      {"422", "Banco Safra"}, {"453", "BANCO RURAL"}, {"457", "UY3"}, {"479", "Bank Boston"}, {"594", "ASA SCD."},
      {"604", "BANCO INDUSTRIAL DO BRASIL"}, {"643", "Banco Pine S/A"}, {"653", "Banco Indusval S. A. - Voiter"},
      {"707", "DAYCOVAL"}, {"745", "CITIBANK"}, {"748", "SICREDI"}, {"756", "SICOOB"},
  };
  for (auto& [codigo, nome] : nomes) {
    TbkBanco b;
    b.SetCodigo(codigo);
    EXPECT_EQ(b.Nome(), nome);
  }
  EXPECT_EQ(CriaRegra("TbkBanco229"), nullptr);
  TbkBanco b;
  b.SetCodigo("0237");
  EXPECT_EQ(b.Codigo(), "237");
  b.SetCodigo("041");
  try {
    b.Nome();
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), "O banco 041 não está disponível");
  }
}
