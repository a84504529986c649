#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkBancos.h"
#include "slips/bkCobCodBar.h"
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
  const char* digito;      // nullptr: not checked
  const char* campoLivre;  // nullptr: not checked
};

// The check digits a paying bank verifies, recomputed here without the engine's routines.
// General digit (position 5): the other 43 digits weighted 2 to 9 from the right (then 2 again), 11 minus the
// remainder of the sum by 11, and 1 when that gives 0, 10 or 11.
char DigitoGeral(const std::string& codigo) {
  const std::string d = codigo.substr(0, 4) + codigo.substr(5);
  int soma = 0;
  for (std::size_t i = 0; i < d.size(); ++i) soma += (d[d.size() - 1 - i] - '0') * static_cast<int>(2 + i % 8);
  const int dv = 11 - soma % 11;
  return static_cast<char>('0' + (dv == 10 || dv == 11 ? 1 : dv));
}
// Block digit of the digitable line: weights 2, 1 from the right, the digits of each product added, 10 minus the
// sum's last digit (0 for a multiple of 10).
char DigitoBloco(const std::string& campo) {
  int soma = 0;
  for (std::size_t i = 0; i < campo.size(); ++i) {
    const int p = (campo[campo.size() - 1 - i] - '0') * (i % 2 == 0 ? 2 : 1);
    soma += p / 10 + p % 10;
  }
  return static_cast<char>('0' + (10 - soma % 10) % 10);
}
}  // namespace

TEST(RegrasBancos, OurNumberDigitsAndFreeFieldsOfEveryWorkedExample) {
  DefineRelogio(&Relogio2025);
  const CasoBanco casos[] = {
      {"237 carteira 19", "237",
       [](Titulo& x) {
         x.t->Carteira = "19";
         x.t->NossoNumero = "2";
       },
       "8", nullptr},
      {"237 resto 1 dá P", "237",
       [](Titulo& x) {
         x.t->Carteira = "09";
         x.t->NossoNumero = "2";
       },
       "P", nullptr},
      {"237 resto 0", "237",
       [](Titulo& x) {
         x.t->Carteira = "09";
         x.t->NossoNumero = "7";
       },
       "0", nullptr},
      {"237 campo livre", "237",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.conta().NumeroConta = "56789";
         x.t->Carteira = "09";
         x.t->NossoNumero = "1";
       },
       nullptr, "1234090000000000100567890"},
      {"229 servido por 237", "229",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.conta().NumeroConta = "56789";
         x.t->Carteira = "09";
         x.t->NossoNumero = "1";
       },
       "1", "1234090000000000100567890"},
      {"237 correspondente 229", "237",
       [](Titulo& x) {
         x.conta().BancoCorrespondente = "229";
         x.conta().CodigoAgencia = "1234";
         x.conta().NumeroConta = "56789";
         x.t->Cedente.CodigoCedente = "4444";
         x.t->Carteira = "09";
         x.t->NossoNumero = "1";
       },
       nullptr, "1234090000000000100044440"},
      {"237 correspondente 422 usa o ano do relógio", "237",
       [](Titulo& x) {
         x.conta().BancoCorrespondente = "422";
         x.conta().CodigoAgencia = "1234";
         x.conta().NumeroConta = "56789";
         x.t->Carteira = "09";
         x.t->NossoNumero = "1";
         x.t->DataVencimento = rtl::EncodeDate(2030, 1, 1);
       },
       nullptr,
       "123409250000000190056789"
       "0"},
      {"336 resto 10", "336",
       [](Titulo& x) {
         x.t->Carteira = "0";
         x.t->NossoNumero = "5";
       },
       "10", nullptr},
      {"707", "707",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.t->Carteira = "121";
         x.t->Cedente.CodigoConvenio = "7654321";
         x.t->NossoNumero = "1";
       },
       "8", "1234121765432100000000018"},
      {"001 convênio de 7", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "1234567";
         x.t->NossoNumero = "1";
         x.t->Carteira = "17";
       },
       "9", "0000000000000000000000117"},
      {"001 convênio de 6", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "123456";
         x.t->NossoNumero = "1";
         x.t->Carteira = "17";
         x.conta().CodigoAgencia = "1234";
         x.t->Cedente.CodigoCedente = "87654321";
       },
       "9", "0000000000112348765432117"},
      {"033 nosso número curto", "033",
       [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "1234567";
         x.t->NossoNumero = "1";
         x.t->Carteira = "101";
       },
       "9", "9123456700000000000190101"},
      {"033 nosso número longo", "033",
       [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "1234567";
         x.t->NossoNumero = "12345678";
         x.t->Carteira = "101";
       },
       nullptr, nullptr},
      {"341", "341",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "0057";
         x.conta().NumeroConta = "12345";
         x.t->Carteira = "110";
         x.t->NossoNumero = "12345678";
       },
       "8", "1101234567880057123457000"},
      {"104", "104",
       [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "123456";
         x.t->Cedente.DigitoCodigoCedente = "7";
         x.conta().CodigoAgencia = "1234";
         x.t->NossoNumero = "14000000000000001";
       },
       "4", "1234567000100040000000014"},
      // The stored CNR our-number ends with its suffix, which the bar code leaves out. Suffix of the number
      // 0123456789012, code 1, due date 0 (30/12/1899, "301299"): first digit: weights 2-9 from the right give
      // 4+3+0+45+48+49+48+45+8+9+8+5+0 = 272 = 24*11+8, 11-8 = 3; second digit over 12345678901234 ("...3" + "4")
      // + 1 + 301299 = 12345679202534: 8+9+20+10+0+14+72+63+12+15+16+15+12+7 = 273 = 24*11+9, 11-9 = 2.
      {"399 sem registro", "399",
       [](Titulo& x) {
         x.t->CobrancaRegistrada = 0;
         x.t->NossoNumero = "123456789012342";
         x.t->Cedente.CodigoCedente = "1";
         x.t->DataJuliana = "1234";
       },
       "342", "0000001012345678901212342"},
      {"021 chave ASBACE", "021",
       [](Titulo& x) {
         x.t->NossoNumero = "1";
         x.conta().NumeroConta = "123456789";
         x.conta().DigitoConta = "0";
       },
       nullptr, "0000000101234567890402148"},
      {"748", "748",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.conta().PostoAgencia = "12";
         x.t->Cedente.CodigoCedente = "12345";
         x.t->NossoNumero = "22200001";
       },
       "2", nullptr},
      {"748 conta no lugar do cedente", "748",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.conta().PostoAgencia = "12";
         x.conta().NumeroConta = "12345";
         x.t->NossoNumero = "22200001";
       },
       "2", nullptr},
      {"756", "756",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "3069";
         x.t->Cedente.CodigoCedente = "123456";
         x.t->Cedente.DigitoCodigoCedente = "7";
         x.t->NossoNumero = "1";
         x.t->Carteira = "1";
         x.t->Parcela = "1";
       },
       "1", "1306901123456700000011001"},
      {"453", "453",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "123";
         x.conta().TipoContrato = "1";
         x.conta().NumeroContrato = "1234567";
         x.conta().DigitoContrato = "8";
         x.t->NossoNumero = "1";
       },
       nullptr, nullptr},
      {"422 nosso número 1", "422", [](Titulo& x) { x.t->NossoNumero = "1"; }, "9", nullptr},
      {"422 nosso número 3", "422", [](Titulo& x) { x.t->NossoNumero = "3"; }, "5", nullptr},
      {"422 soma múltipla de 11", "422", [](Titulo& x) { x.t->NossoNumero = "0"; }, "1", nullptr},
      {"422 resto 1", "422", [](Titulo& x) { x.t->NossoNumero = "6"; }, "0", nullptr},
      {"409", "409",
       [](Titulo& x) {
         x.t->NossoNumero = "1";
         x.t->DataVencimento = rtl::EncodeDate(2025, 3, 1);
         x.conta().CodigoAgencia = "12";
       },
       "9", "0425030100120000000000197"},
      {"653", "653",
       [](Titulo& x) {
         x.t->NossoNumero = "12345678";
         x.t->Cedente.CodigoEmpresaBanco = "99";
       },
       "2", "3000012345678000000990000"},
      {"745", "745",
       [](Titulo& x) {
         x.t->NossoNumero = "1";
         x.t->Carteira = "1";
         x.t->Cedente.CodigoConvenio = " 77 ";
       },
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
  x.conta().CodigoAgencia = "1234";
  x.conta().TipoContrato = "1";
  x.conta().NumeroContrato = "1234567";
  x.conta().DigitoContrato = "8";
  x.t->NossoNumero = "1";
  EXPECT_EQ(x.t->CalcularDigitoNossoNumero(), "7");
  // The free field takes the branch with 3 digits, the digit computed over all four.
  const std::string codigo = x.t->CodigoBarra().Codigo;
  ASSERT_EQ(codigo.size(), 44u);
  EXPECT_EQ(codigo.substr(19), "0234011234567800000017000");

  Titulo y("021");
  y.t->NossoNumero = "1";
  y.conta().NumeroConta = "123456789";
  y.conta().DigitoConta = "0";
  EXPECT_EQ(y.t->CodigoBarra().Codigo.substr(42), "48");
  EXPECT_EQ(y.t->ChaveASBACE, y.t->CodigoBarra().Codigo.substr(19));
  Titulo z("341");
  z.t->ChaveASBACE = "antiga";
  z.t->CodigoBarra();
  EXPECT_EQ(z.t->ChaveASBACE, "");
}

TEST(RegrasBancos, SignificantDigitsOfBranchAndAccountAreNeverCut) {
  struct Caso {
    const char* agencia;
    const char* conta;
    bool ok;
  } casos[] = {
      {"0057", "12345", true},
      {"00057", "0012345", true},
      {"10057", "12345", false},
      {"0057", "1234567", false},
  };
  for (auto& c : casos) {
    Titulo x("341");
    x.conta().CodigoAgencia = c.agencia;
    x.conta().NumeroConta = c.conta;
    x.t->Carteira = "110";
    x.t->NossoNumero = "12345678";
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
      {"237 cedente de 9",
       "237",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "12";
         x.conta().DigitoAgencia = "3";
         x.t->Cedente.CodigoCedente = "123456789";
         x.t->Cedente.DigitoCodigoCedente = "0";
         x.t->Carteira = "9";
         x.t->NossoNumero = "2";
         x.conta().UsoBanco = " u ";
       },
       {"0012-3/123456789-0", "09/00000000002-P", "09", "DM", " u "}},
      {"237 cedente de 3, regra padrão",
       "237",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "12";
         x.conta().DigitoAgencia = "3";
         x.t->Cedente.CodigoCedente = "123";
         x.t->Cedente.DigitoCodigoCedente = "0";
         x.t->Carteira = "9";
         x.t->NossoNumero = "123456";
         x.conta().NossoNumeroRegraPadrao = 1;
       },
       {"0012-3/0000123-0", "009/1234/0123456-3", "009", "DM", "uso"}},
      {"237 correspondente 422",
       "237",
       [](Titulo& x) {
         x.conta().BancoCorrespondente = "422";
         x.t->Carteira = "9";
         x.t->NossoNumero = "1";
       },
       {"0000-/0000000-", "09/25000000019-0", "09", "DM", "CIP130"}},
      {"336 resto 10",
       "336",
       [](Titulo& x) {
         x.t->Carteira = "0";
         x.t->NossoNumero = "5";
       },
       {"0000-/0000000-", "000000000000510", "000", "DM", ""}},
      {"643 sem hífen",
       "643",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.t->Carteira = "121";
         x.t->NossoNumero = "1";
       },
       {"1234/0000000", "1234/121/00000000018", "121", "DM", ""}},
      {"246 com hífen",
       "246",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.t->Carteira = "121";
         x.t->NossoNumero = "1";
       },
       {"01234/00000000", "12340/121/0000000001-8", "121", "DM", ""}},
      {"224 com hífen",
       "224",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.t->Carteira = "121";
         x.t->NossoNumero = "1";
       },
       {"1234/000000000", "1234/121/0000000001-8", "121", "DM", ""}},
      {"104 recibo",
       "104",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.t->Cedente.CodigoCedente = "123456";
         x.t->Cedente.DigitoCodigoCedente = "7";
         x.t->NossoNumero = "14000000000000001";
         x.t->Carteira = "1";
       },
       {"1234/123456-7", "14000000000000001-4", "1 ", "RC", ""}},
      {"104 outros",
       "104",
       [](Titulo& x) { x.t->EspecieDocumento = edOutros; },
       {"0000/000000-", "00000000000000000-0", "  ", "", ""}},
      {"399 registrada",
       "399",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1";
         x.conta().NumeroConta = "12";
         x.conta().DigitoConta = "3";
         x.t->NossoNumero = "5";
       },
       {"0001/00012-03",
        "0000000005-"
        "1",
        "ct", "", ""}},
      {"399 sem registro",
       "399",
       [](Titulo& x) {
         x.t->CobrancaRegistrada = 0;
         x.t->NossoNumero = "123456789012342";
         x.t->Cedente.CodigoCedente = "1";
       },
       {"ag", "0123456789012342", "ct", "", "uso"}},
      {"748",
       "748",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "1234";
         x.conta().PostoAgencia = "12";
         x.t->Cedente.CodigoCedente = "12345";
         x.t->NossoNumero = "22200001";
         x.t->Carteira = "1";
       },
       {"1234.12.12345", "22/200001-2", "001", "DM", "uso"}},
      {"756 número extraído",
       "756",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "3069";
         x.t->Cedente.CodigoCedente = "0012345";
         x.t->Cedente.DigitoCodigoCedente = "7";
         x.t->NossoNumero = "1";
         x.t->Carteira = "1";
       },
       {"3069/0123457", "0000001", "1", "DM", ""}},
      {"409",
       "409",
       [](Titulo& x) {
         x.t->NossoNumero = "1";
         x.conta().CodigoAgencia = "12";
       },
       {"  12-0/000000-0", "1/00000000019/7", "   ", "DM", ""}},
      {"479",
       "479",
       [](Titulo& x) {
         x.t->NossoNumero = "123";
         x.t->Carteira = "1";
         x.conta().CodigoAgencia = "ab";
       },
       {"ab/", "           123-6", "1  ", "DM", ""}},
      {"347 recibo",
       "347",
       [](Titulo& x) { x.t->NossoNumero = "1"; },
       {"0000.0000000.9", "0000000000001", "  ", "05", ""}},
      {"347 fatura",
       "347",
       [](Titulo& x) { x.t->EspecieDocumento = edFatura; },
       {"0000.0000000.0", "0000000000000", "  ", "", ""}},
      {"745 recibo",
       "745",
       [](Titulo& x) { x.t->NossoNumero = "1"; },
       {"0000/000000000", "00000000001-9", "ct", "esp", ""}},
      {"356 dígito na conta",
       "356",
       [](Titulo& x) {
         x.t->NossoNumero = "1";
         x.conta().NumeroConta = "1";
       },
       {"0000/0000001-7", "0000001", "00", "DM", ""}},
      {"453",
       "453",
       [](Titulo& x) {
         x.conta().UsoBanco = "7";
         x.conta().TipoConta = "1";
       },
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

// Slips of the banks' published layouts, each worked by hand. All fall due on 2025-03-01 (factor: 1000 on
// 2025-02-22, plus 7 days = 1007) for R$ 100,00 ("0000010000"), so positions 6-19 are "10070000010000".
//
// General digit: the 43 digits weighted 2..9 from the right. The free field (positions 20-44) takes, from its
// left, the weights 2 9 8 7 6 5 4 3 | 2 9 8 7 6 5 4 3 | 2 9 8 7 6 5 4 3 | 2. The common part adds the value's "1"
// (weight 7) = 7, the factor 1007 (1*8 + 0*7 + 0*6 + 7*5) = 43, the currency 9*9 = 81: 131 in all. The bank code
// adds (its digits weighted 4 3 2): 001 = 2, 033 = 15, 341 = 26, 399 = 57, 745 = 50, 756 = 55.
// Digitable line: field 1 is bank + "9" + free field 1-5 (weights 2 1 2 1 2 1 2 1 2), fields 2 and 3 are free
// field 6-15 and 16-25 (weights 1 2 1 2 ...), each followed by 10 minus the last digit of the sum of the
// products' digits; then the general digit and positions 6-19.
namespace {

// A slip of a bank's layout worked by hand: due on 01/03/2025 (factor 1007) for R$ 100,00.
struct CasoLayout {
  const char* nome;
  const char* banco;
  std::function<void(Titulo&)> prepara;
  const char* codigo;
  const char* linha;
  const char* nossoNumero;  // as printed in the "Nosso Número" box
};

// The bar code, the digitable line and the printed our-number of each slip, and what the paying bank
// checks of them, recomputed from the expected texts themselves.
void ConfereLayouts(const std::vector<CasoLayout>& casos) {
  for (const auto& c : casos) {
    Titulo x(c.banco);
    x.t->DataVencimento = rtl::EncodeDate(2025, 3, 1);
    x.t->ValorDocumento = rtl::Currency::FromDouble(100.00);
    c.prepara(x);
    const TbkCobCodBar cb = x.t->CodigoBarra();
    EXPECT_EQ(cb.Codigo, c.codigo) << c.nome;
    EXPECT_EQ(cb.LinhaDigitavel(), c.linha) << c.nome;
    TbkTextosBoleto t{"", "", "", "", ""};
    FormatarBoletoDoTitulo(*x.t, t);
    EXPECT_EQ(t.NossoNumero, c.nossoNumero) << c.nome;
    const std::string codigo = c.codigo, linha = c.linha;
    EXPECT_EQ(codigo[4], DigitoGeral(codigo)) << c.nome;
    EXPECT_EQ(linha[10], DigitoBloco(codigo.substr(0, 4) + codigo.substr(19, 5))) << c.nome;
    EXPECT_EQ(linha[23], DigitoBloco(codigo.substr(24, 10))) << c.nome;
    EXPECT_EQ(linha[36], DigitoBloco(codigo.substr(34, 10))) << c.nome;
    EXPECT_EQ(linha.substr(38), codigo.substr(4, 1) + " " + codigo.substr(5, 14)) << c.nome;
  }
}

}  // namespace

TEST(RegrasBancos, PublishedLayoutsWorkedByHand) {
  ConfereLayouts({
      // 8-digit agreement: "000000" + our-number 17 + portfolio 17.
      // Free 0000001234567800000000117: 1*4+2*3+3*2+4*9+5*8+6*7+7*6+8*5+1*4+1*3+7*2 = 237; 237+131+2 = 370
      // = 33*11+7 -> 11-7 = 4. Field 1 001900000: 1*2+9*1 = 11 -> 9. Field 2 0123456780: 0+2+2+6+4+1+6+5+8+0
      // = 34 -> 6. Field 3 0000000117: 1*2+1*1+(7*2=14: 1+4) = 8 -> 2. The 17 digits print without a digit.
      {"001 convênio de 8", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "12345678";
         x.t->NossoNumero = "12345678000000001";
         x.t->Carteira = "17";
       },
       "00194100700000100000000001234567800000000117", "00190.00009 01234.567806 00000.001172 4 10070000010000",
       "12345678000000001"},
      // 6-digit agreement, free 17-digit number (service 21): agreement 6 + our-number 17 + "21".
      // Free 1234561234567890123456721: 2+18+24+28+30+30+4+6+6+36+40+42+42+40+36+0+2+18+24+28+30+30+28+6+2
      // = 552; 552+131+2 = 685 = 62*11+3 -> 8. Field 1 001912345: 0+0+2+9+2+2+6+4+1 = 26 -> 4. Field 2
      // 6123456789: 6+2+2+6+4+1+6+5+8+9 = 49 -> 1. Field 3 0123456721: 0+2+2+6+4+1+6+5+2+2 = 30 -> 0.
      {"001 convênio de 6, serviço 21", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "123456";
         x.t->NossoNumero = "12345678901234567";
         x.t->Carteira = "18";
       },
       "00198100700000100001234561234567890123456721", "00191.23454 61234.567891 01234.567210 8 10070000010000",
       "12345678901234567"},
      // 6-digit agreement, 11-digit number: the layout stays our-number 11 + branch 4 + code 8 + portfolio 2.
      // Our-number digit of 12345600005, weights 2-9 from the right: 5*2+6*7+5*8+4*9+3*2+2*3+1*4 = 144
      // = 13*11+1: remainder 1 is the bank's "X". Free 1234560000512340009876518: 2+18+24+28+30+30+40+7+12+15
      // +16+72+56+42+30+20+3+16 = 461; 461+131+2 = 594 = 54*11, remainder 0 -> 11 -> 1. Field 1 as above -> 4.
      // Field 2 6000051234: 6+0+0+0+0+1+1+4+3+8 = 23 -> 7. Field 3 0009876518: 9+8+5+6+1+1+7 = 37 -> 3.
      {"001 dígito X", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "123456";
         x.t->NossoNumero = "12345600005";
         x.t->Carteira = "18";
         x.conta().CodigoAgencia = "1234";
         x.t->Cedente.CodigoCedente = "98765";
         x.conta().ImprimirDigitoBoleto = 1;
       },
       "00191100700000100001234560000512340009876518", "00191.23454 60000.512347 00098.765183 1 10070000010000",
       "12345600005-X"},
      // Special portfolio 198: portfolio + our-number + document 7 + client code 5 + modulus-10 digit + "0".
      // Digit of 19812345678123456712345 (weights 2 1 from the right): 2+9+7+1+4+3+8+5+3+7+7+1+4+3+8+5+3+7+2+2
      // +6+4+1 = 102 -> 8. Printed our-number digit over branch, account, portfolio and number
      // 00571234519812345678: 0+0+5+5+1+4+3+8+5+2+9+7+1+4+3+8+5+3+7+7 = 87 -> 3.
      // Free 1981234567812345671234580: 2+81+64+7+12+15+16+15+12+63+64+7+12+15+16+15+12+63+8+14+18+20+20+24+0
      // = 595; 595+131+26 = 752 = 68*11+4 -> 7. Field 1 341919812: 6+4+2+9+2+9+7+1+4 = 44 -> 6. Field 2
      // 3456781234: 3+8+5+3+7+7+1+4+3+8 = 49 -> 1. Field 3 5671234580: 5+3+7+2+2+6+4+1+8+0 = 38 -> 2.
      {"341 carteira 198", "341",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "0057";
         x.conta().NumeroConta = "12345";
         x.t->Carteira = "198";
         x.t->NossoNumero = "12345678";
         x.t->NumeroDocumento = "1234567";
         x.t->Cedente.CodigoEmpresaBanco = "12345";
       },
       "34197100700000100001981234567812345671234580", "34191.98126 34567.812341 56712.345802 7 10070000010000",
       "198/12345678-3"},
      // Portfolio 126: the our-number digit over portfolio and number only, 12612345678:
      // 2+2+3+1+4+3+8+5+3+7+7 = 45 -> 5; branch/account digit of 005712345: 0+0+1+7+2+2+6+4+1 = 23 -> 7.
      // Free 1261234567850057123457000: 2+18+48+7+12+15+16+15+12+63+64+35+0+0+20+21+2+18+24+28+30+35 = 485;
      // 485+131+26 = 642 = 58*11+4 -> 7. Field 1 341912612: 6+4+2+9+2+2+3+1+4 = 33 -> 7. Field 2 3456785005:
      // 3+8+5+3+7+7+5+0+0+1 = 39 -> 1. Field 3 7123457000: 7+2+2+6+4+1+7 = 29 -> 1.
      {"341 carteira 126", "341",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "0057";
         x.conta().NumeroConta = "12345";
         x.t->Carteira = "126";
         x.t->NossoNumero = "12345678";
       },
       "34197100700000100001261234567850057123457000", "34191.26127 34567.850051 71234.570001 7 10070000010000",
       "126/12345678-5"},
      // IOS 7 of an insurer: "9" + code 7 + "00000" + number 7 + digit + IOS + portfolio 3. Our-number digit of
      // 0000001: 1*2 = 2 -> 11-2 = 9. Free 9123456700000000000197101: 18+9+16+21+24+25+24+21+7+54+35+4+0+2 = 260;
      // 260+131+15 = 406 = 36*11+10 -> 1. Field 1 033991234: 0+3+6+9+9+1+4+3+8 = 43 -> 7. Field 2 5670000000:
      // 5+3+7 = 15 -> 5. Field 3 0000197101: 1+9+7+2+0+2 = 21 -> 9.
      {"033 IOS de seguradora", "033",
       [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "1234567";
         x.t->NossoNumero = "1";
         x.t->Carteira = "101";
         x.t->Cedente.IOS = "7";
       },
       "03391100700000100009123456700000000000197101", "03399.12347 56700.000005 00001.971019 1 10070000010000",
       "0000001-9"},
      // Modality 02 of its own, instalment 1 as "001". Our-number digit of 306900012345670000001 (weights 3 1 9 7
      // from the left): 9+0+54+63+0+0+0+7+6+3+36+35+18+7+3 = 241 = 21*11+10 -> 1.
      // Free 1306902123456700000011001: 2+27+0+42+54+0+8+3+4+27+32+35+36+35+6+5+2 = 318; 318+131+55 = 504
      // = 45*11+9 -> 2. Field 1 756913069: 5+5+3+9+2+3+0+6+9 = 42 -> 8. Field 2 0212345670: 0+4+1+4+3+8+5+3+7+0
      // = 35 -> 5. Field 3 0000011001: 2+1+2 = 5 -> 5.
      {"756 modalidade e parcela", "756",
       [](Titulo& x) {
         x.conta().CodigoAgencia = "3069";
         x.t->Cedente.CodigoCedente = "123456";
         x.t->Cedente.DigitoCodigoCedente = "7";
         x.t->NossoNumero = "1";
         x.t->Carteira = "1";
         x.t->Modalidade = "02";
         x.t->Parcela = "1";
         x.conta().ImprimirDigitoBoleto = 1;
       },
       "75692100700000100001306902123456700000011001", "75691.30698 02123.456705 00000.110015 2 10070000010000",
       "0000001-1"},
      // The 11-digit number prints whole. Digit of 12345678902, weights 2-9 from the right:
      // 2*2+0*3+9*4+8*5+7*6+6*7+5*8+4*9+3*2+2*3+1*4 = 4+0+36+40+42+42+40+36+6+6+4 = 256 = 23*11+3 -> 8.
      // Free 3100123456789123456789028: 6+9+0+0+6+10+12+12+10+54+56+56+54+5+8+9+8+45+48+49+48+45+0+6+16 = 572;
      // 572+131+50 = 753 = 68*11+5 -> 6. Field 1 745931001: 5+4+1+9+6+1+0+0+2 = 28 -> 2. Field 2 2345678912:
      // 2+6+4+1+6+5+8+9+1+4 = 46 -> 4. Field 3 3456789028: 3+8+5+3+7+7+9+0+2+7 = 51 -> 9.
      {"745 nosso número de 11", "745",
       [](Titulo& x) {
         x.t->NossoNumero = "12345678902";
         x.t->Carteira = "100";
         x.t->Cedente.CodigoConvenio = "123456789";
       },
       "74596100700000100003100123456789123456789028", "74593.10012 23456.789124 34567.890289 6 10070000010000",
       "12345678902-8"},
      // CNR: number 1234567890124, first digit 6+6+4+0+54+56+56+54+10+12+12+10+6 (weights 2-9 from the right,
      // last digit 4*2 = 8 in place of 3*2) = 288 = 26*11+2 -> 9; type 4; second digit over the sum
      // 123456789012494 + 1234567 (code) + 010325 (due date) = 123456790257386: 12+24+12+35+30+14+0+81+14+18+20
      // +20+18+14+8 = 320 = 29*11+1 -> 0. Suffix 940, printed after the 13 digits. Free: code 7 + number 13
      // + Julian date 0605 (day 60 of 2025) + "2" = 1234567123456789012406052: 2+18+24+28+30+30+28+3+4+27+32+35
      // +36+35+32+27+0+9+16+28+0+30+0+15+4 = 493; 493+131+57 = 681 = 61*11+10 -> 1. Field 1 399912345:
      // 6+9+9+9+2+2+6+4+1 = 48 -> 2. Field 2 6712345678: 6+5+1+4+3+8+5+3+7+7 = 49 -> 1. Field 3 9012406052:
      // 9+0+1+4+4+0+6+0+5+4 = 33 -> 7.
      {"399 CNR", "399",
       [](Titulo& x) {
         x.t->CobrancaRegistrada = 0;
         x.t->Cedente.CodigoCedente = "1234567";
         x.t->NossoNumero = "1234567890124940";
         x.t->DataJuliana = "0605";
       },
       "39991100700000100001234567123456789012406052", "39991.23452 67123.456781 90124.060527 1 10070000010000",
       "1234567890124940"},
      // The same title whose caller stores the bare number: the suffix is computed, the slip the same.
      {"399 CNR sem sufixo", "399",
       [](Titulo& x) {
         x.t->CobrancaRegistrada = 0;
         x.t->Cedente.CodigoCedente = "1234567";
         x.t->NossoNumero = "1234567890124";
         x.t->DataJuliana = "0605";
       },
       "39991100700000100001234567123456789012406052", "39991.23452 67123.456781 90124.060527 1 10070000010000",
       "1234567890124940"},
      // The first title of the bank's CNAB 240 return sample, our-number 24000000011136997 (modality 24), code
      // 043210 with digit 5: code 7 + N[3..5] 000 + N[1] 2 + N[6..8] 000 + N[2] 4 + N[9..17] 011136997, and its
      // modulus-11 digit: 14+27+36+30+18+7+8+9+0+12+0+0+0+14+0+0+0+15+0+5+12+21+32+0 = 260 = 23*11+7 -> 4.
      // Free 0432105000200040111369974: 36+24+14+6+20+16+16+2+9+8+21+36+45+36+21+8 = 318; 318+131+12 (104)
      // = 461 = 41*11+10 -> 1. Field 1 104904321: 2+0+8+9+0+4+6+2+2 = 33 -> 7. Field 2 0500020004: 1+4+8 = 13
      // -> 7. Field 3 0111369974: 0+2+1+2+3+3+9+9+7+8 = 44 -> 6. The printed digit of the our-number is the one
      // the bank wrote in the file: 189 = 17*11+2 -> 9.
      {"104 SIGCB", "104",
       [](Titulo& x) {
         x.t->Cedente.CodigoCedente = "043210";
         x.t->Cedente.DigitoCodigoCedente = "5";
         x.t->NossoNumero = "24000000011136997";
       },
       "10491100700000100000432105000200040111369974", "10490.43217 05000.200047 01113.699746 1 10070000010000",
       "24000000011136997-9"},
  });
}

// Titles that lack what their layout needs, or carry a digit the bank would refuse: errors naming the slip.
TEST(RegrasBancos, LayoutFieldsMissingOrWrongAreErrors) {
  struct Caso {
    const char* nome;
    const char* banco;
    std::function<void(Titulo&)> prepara;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"341 especial sem documento", "341",
       [](Titulo& x) {
         x.t->Carteira = "106";
         x.t->NossoNumero = "1";
         x.t->Cedente.CodigoEmpresaBanco = "12345";
       },
       "A carteira 106 do banco 341 exige o número do documento com até 7 dígitos (Nosso número: 1 / Seu número: )"},
      {"341 especial, documento com barra", "341",
       [](Titulo& x) {
         x.t->Carteira = "107";
         x.t->NossoNumero = "1";
         x.t->NumeroDocumento = "5500/1";
         x.t->Cedente.CodigoEmpresaBanco = "12345";
       },
       "A carteira 107 do banco 341 exige o número do documento com até 7 dígitos (Nosso número: 1 / Seu número: )"},
      {"341 especial sem código do cliente", "341",
       [](Titulo& x) {
         x.t->Carteira = "198";
         x.t->NossoNumero = "1";
         x.t->NumeroDocumento = "12";
         x.t->SeuNumero = "NF1";
       },
       "A carteira 198 do banco 341 exige o código do cliente com até 5 dígitos (Nosso número: 1 / Seu número: NF1)"},
      {"399 CNR com sufixo errado", "399",
       [](Titulo& x) {
         x.t->CobrancaRegistrada = 0;
         x.t->Cedente.CodigoCedente = "1234567";
         x.t->NossoNumero = "1234567890124941";
         x.t->DataVencimento = rtl::EncodeDate(2025, 3, 1);
       },
       "Os três últimos dígitos do nosso número CNR devem ser 940 (Nosso número: 1234567890124941 / Seu número: )"},
      // Told apart by length: 14 to 16 digits carry a suffix, and one of 15 digits is 12 and its suffix (the
      // number 0123456789012, whose suffix with code 1234567 and this due date is not 345).
      {"399 CNR de 15 dígitos com sufixo errado", "399",
       [](Titulo& x) {
         x.t->CobrancaRegistrada = 0;
         x.t->Cedente.CodigoCedente = "1234567";
         x.t->NossoNumero = "123456789012345";
         x.t->DataVencimento = rtl::EncodeDate(2025, 3, 1);
       },
       "Os três últimos dígitos do nosso número CNR devem ser 340 (Nosso número: 123456789012345 / Seu número: )"},
      {"399 CNR que não cabe em 13 e o sufixo", "399",
       [](Titulo& x) {
         x.t->CobrancaRegistrada = 0;
         x.t->NossoNumero = "12345678901234567";
       },
       "Nosso número \"12345678901234\" não cabe em 13 dígitos (Nosso número: 12345678901234567 / Seu número: )"},
      // 18 digits are the older layout's only when they begin with 9; others were cut to 17 in silence.
      {"104 nosso número de 18 fora do SINCO", "104", [](Titulo& x) { x.t->NossoNumero = "140000000000000001"; },
       "Nosso número \"140000000000000001\" não cabe em 17 dígitos (Nosso número: 140000000000000001 / Seu número: )"},
      {"001 serviço 21 na carteira 17", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "123879";
         x.t->Modalidade = "21";
         x.t->Carteira = "17";
         x.t->NossoNumero = "1234567899";
       },
       "O serviço 21 do banco 001 (nosso número livre de 17 dígitos) só atende as carteiras 16 e 18, não a 17 "
       "(Nosso número: 1234567899 / Seu número: )"},
      {"001 serviço 21 sem convênio de 6", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "1234567";
         x.t->Modalidade = "21";
         x.t->Carteira = "18";
       },
       "O serviço 21 do banco 001 exige convênio de 6 dígitos (Nosso número:  / Seu número: )"},
      {"033 IOS que não é dígito", "033", [](Titulo& x) { x.t->Cedente.IOS = "10"; },
       "IOS \"10\" do beneficiário não é um dígito (Nosso número:  / Seu número: )"},
      {"001 nosso número que não cabe em 17", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "1234567";
         x.t->NossoNumero = "123456789012345678";
       },
       "Nosso número \"123456789012345678\" não cabe em 17 dígitos (Nosso número: 123456789012345678 / Seu número: )"},
      {"756 parcela de 4 dígitos", "756", [](Titulo& x) { x.t->Parcela = "1001"; },
       "Parcela \"1001\" não cabe em 3 dígitos (Nosso número:  / Seu número: )"},
  };
  for (const auto& c : casos) {
    Titulo x(c.banco);
    c.prepara(x);
    try {
      x.t->CodigoBarra();
      ADD_FAILURE() << c.nome;
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(e.what(), c.mensagem) << c.nome;
    }
  }
  // Without an IOS the digit is "0", as before.
  Titulo y("033");
  y.t->Cedente.IOS = " ";
  EXPECT_EQ(y.t->CodigoBarra().Codigo.substr(40, 1), "0");
}

TEST(RegistroBancos, ThirtyOneClassesWithTheirNames) {
  const std::pair<const char*, const char*> nomes[] = {
      {"001", "Banco do Brasil SA"},
      {"004", "BANCO DO NORDESTE"},
      {"021", "BANESTES"},
      {"033", "Santander"},
      {"094", "Banco FINAXIS"},
      {"104", "Caixa Econ. Federal"},
      {"212", " Banco Original S/A"},
      {"224", "BANCO FIBRA"},
      {"237", "BRADESCO S.A."},
      {"246", "ABC do Brasil"},
      {"274", "Banco BMP"},
      {"275", "Banco Real S.A."},
      {"329", "QI SCD"},
      {"336", "C6 BANK"},
      {"341", "Banco Itaú S.A."},
      {"347", "SUDAMERIS"},
      {"356", "Banco Real ABN AMRO"},
      {"399", "HSBC"},
      {"409", "UNIBANCO"},
      {"422", "Banco Safra"},
      {"453", "BANCO RURAL"},
      {"457", "UY3"},
      {"479", "Bank Boston"},
      {"594", "ASA SCD."},
      {"604", "BANCO INDUSTRIAL DO BRASIL"},
      {"643", "Banco Pine S/A"},
      {"653", "Banco Indusval S. A. - Voiter"},
      {"707", "DAYCOVAL"},
      {"745", "CITIBANK"},
      {"748", "SICREDI"},
      {"756", "SICOOB"},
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

// Banestes: the our-number's two digits (the first modulus 11 of the 8 digits with weights 2 to 9,
// the second modulus 11 of those 8 and the first with weights 2 to 10, a remainder 0 or 1 giving 0
// in both) and the ASBACE key that is the free field: our-number 8 + account and its digit 11 + "4"
// + "021" + a modulus-10 digit and a modulus-11 digit (weights 2 to 7) over the key and the first,
// the first pushed by one while that remainder is 1. Account 123456789, digit 0.
TEST(RegrasBancos, BanestesOurNumberDigitsAndAsbaceKey) {
  auto titulo = [](const char* nn) {
    return [nn](Titulo& x) {
      x.t->NossoNumero = nn;
      x.conta().NumeroConta = "123456789";
      x.conta().DigitoConta = "0";
    };
  };
  ConfereLayouts({
      // 00000001: 1*2 = 2 -> 9; 000000019: 1*3+9*2 = 21, remainder 10 -> 1. Key 00000001012345678904021:
      // modulus 10 -> 4; the key and 4 weighted 2-7 from the right sum 223, remainder 3 -> 8.
      {"021 nosso número 1", "021", titulo("1"), "02192100700000100000000000101234567890402148",
       "02190.00007 00101.234565 78904.021488 2 10070000010000", "00000001-91"},
      // 00000025: 2*3+5*2 = 16, remainder 5 -> 6; 000000256: 2*4+5*3+6*2 = 35, remainder 2 -> 9. Key
      // 00000025012345678904021: modulus 10 -> 6, the key and 6 sum 265, remainder 1: the digit goes to
      // 7, and the key and 7 sum 267, remainder 3 -> 8.
      {"021 primeiro dígito da chave empurrado", "021", titulo("25"), "02196100700000100000000002501234567890402178",
       "02190.00007 02501.234567 78904.021785 6 10070000010000", "00000025-69"},
      // 00000006: 6*2 = 12, remainder 1 -> 0; 000000060: 6*3 = 18, remainder 7 -> 4.
      {"021 primeiro dígito de resto 1", "021", titulo("6"), "02198100700000100000000000601234567890402191",
       "02190.00007 00601.234560 78904.021918 8 10070000010000", "00000006-04"},
      // 00000018: 1*3+8*2 = 19, remainder 8 -> 3; 000000183: 1*4+8*3+3*2 = 34, remainder 1 -> 0.
      {"021 segundo dígito de resto 1", "021", titulo("18"), "02191100700000100000000001801234567890402151",
       "02190.00007 01801.234566 78904.021512 1 10070000010000", "00000018-30"},
  });
}

// Sicoob: portfolio 1 + cooperative 4 + modality 2 + client 6 and its digit + our-number 7 and its
// digit + instalment 3; the our-number digit weighs cooperative 4, client 10 and our-number 7 with
// 3, 1, 9, 7 from the left, a remainder 0 or 1 giving 0. Portfolio 1 takes modality 01 (simple,
// registered) unless the contract gives its own; portfolio 3 (pledged) takes modality 03.
TEST(RegrasBancos, SicoobModalitiesInTheFreeField) {
  auto titulo = [](const char* carteira, const char* coop, const char* cliente, const char* digito, const char* nn,
                   const char* modalidade, const char* parcela) {
    return [=](Titulo& x) {
      x.t->Carteira = carteira;
      x.conta().CodigoAgencia = coop;
      x.t->Cedente.CodigoCedente = cliente;
      x.t->Cedente.DigitoCodigoCedente = digito;
      x.t->NossoNumero = nn;
      x.t->Modalidade = modalidade;
      x.t->Parcela = parcela;
      x.conta().ImprimirDigitoBoleto = 1;
    };
  };
  ConfereLayouts({
      // 306900012345670000001: 3*3+6*9+9*7+1*7+2*3+3*1+4*9+5*7+6*3+7*1+1*3 = 241, remainder 10 -> 1.
      {"756 modalidade 01 da carteira 1", "756", titulo("1", "3069", "123456", "7", "1", "", "1"),
       "75696100700000100001306901123456700000011001", "75691.30698 01123.456707 00000.110015 6 10070000010000",
       "0000001-1"},
      {"756 modalidade 02 do contrato", "756", titulo("1", "3069", "123456", "7", "1", "02", "1"),
       "75692100700000100001306902123456700000011001", "75691.30698 02123.456705 00000.110015 2 10070000010000",
       "0000001-1"},
      // 432100009876500000025: 4*3+3*1+2*9+1*7+9*3+8*1+7*9+6*7+5*3+2*7+5*3 = 224, remainder 4 -> 7.
      {"756 carteira 3, modalidade 03, parcela 2", "756", titulo("3", "4321", "98765", "0", "25", "", "2"),
       "75699100700000100003432103098765000000257002", "75693.43218 03098.765005 00002.570026 9 10070000010000",
       "0000025-7"},
      // Cooperative 0001, client 1-9, our-number 21: 1*7 + 1*3+9*1 + 2*7+1*3 = 36, remainder 3 -> 8.
      {"756 cooperativa 0001, cliente 1-9, nosso número 21", "756", titulo("1", "0001", "1", "9", "21", "", "1"),
       "75698100700000100001000101000001900000218001", "75691.00014 01000.001907 00002.180016 8 10070000010000",
       "0000021-8"},
  });
}

// Banco do Brasil: agreements of 4 and 6 digits number their titles with 11 digits (agreement and
// sequence) and a digit, modulus 11 with weights 9 to 2 from the right whose remainder is the digit
// (10 printed "X"), and carry our-number 11 + branch 4 + account 8 + portfolio 2; agreements of 7
// digits number them with 17 and no digit, and carry "000000" + our-number 17 + portfolio 2.
TEST(RegrasBancos, BancoDoBrasilAgreementsOfFourAndSevenDigits) {
  ConfereLayouts({
      // 12340000001 weighted 9 to 2 from the right: 1*7+2*8+3*9+4*2+1*9 = 67, remainder 1: the digit 1.
      {"001 convênio de 4", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "1234";
         x.t->NossoNumero = "12340000001";
         x.t->Carteira = "18";
         x.conta().CodigoAgencia = "0001";
         x.t->Cedente.CodigoCedente = "12345";
         x.conta().ImprimirDigitoBoleto = 1;
       },
       "00193100700000100001234000000100010001234518", "00191.23405 00000.100016 00012.345187 3 10070000010000",
       "12340000001-1"},
      {"001 convênio de 7", "001",
       [](Titulo& x) {
         x.t->Cedente.CodigoConvenio = "1234567";
         x.t->NossoNumero = "12345670000000001";
         x.t->Carteira = "17";
       },
       "00191100700000100000000001234567000000000117", "00190.00009 01234.567004 00000.001172 1 10070000010000",
       "12345670000000001"},
  });
}

// Santander: "9" + beneficiary code 7 + our-number 12 and its digit (modulus 11, weights 2 to 9,
// remainders 0 and 1 giving 0) + IOS + portfolio 3 (101 registered, 102 unregistered, 201 pledged).
TEST(RegrasBancos, SantanderOurNumberDigitAndPortfolios) {
  auto titulo = [](const char* codigo, const char* nn, const char* carteira) {
    return [=](Titulo& x) {
      x.t->Cedente.CodigoCedente = codigo;
      x.t->NossoNumero = nn;
      x.t->Carteira = carteira;
    };
  };
  ConfereLayouts({
      // 566612457800 weighted 2-9 from the right: 0+0+32+35+30+28+16+9+12+18+24+25 = 229, remainder 9 -> 2.
      {"033 nosso número 566612457800", "033", titulo("1234567", "566612457800", "101"),
       "03397100700000100009123456756661245780020101", "03399.12347 56756.661247 57800.201014 7 10070000010000",
       "566612457800-2"},
      {"033 nosso número curto, carteira 102", "033", titulo("1234567", "1", "102"),
       "03391100700000100009123456700000000000190102", "03399.12347 56700.000005 00001.901024 1 10070000010000",
       "0000001-9"},
      // 000000000123: 3*2+2*3+1*4 = 16, remainder 5 -> 6.
      {"033 carteira 201", "033", titulo("0282033", "123", "201"), "03392100700000100009028203300000000012360201",
       "03399.02827 03300.000001 00123.602013 2 10070000010000", "0000123-6"},
  });
}

// CAIXA, the collection system's layout with a beneficiary code of 7 digits (codes from 1.100.000 on,
// no digit of their own): code 7 + N[3..5] + N[1] + N[6..8] + N[2] + N[9..17] and the key's modulus-11
// digit, as the 6-digit code with its digit takes the same 7 places.
TEST(RegrasBancos, CaixaBeneficiaryCodeOfSevenDigits) {
  ConfereLayouts({
      // Key 110000000010004000000001 weighted 2-9 from the right: 1*9+1*8+1*7+4*3+1*2 = 38, remainder 5 -> 6.
      // Our-number 14000000000000001: 1*2+4*9+1*2 = 40, remainder 7 -> 4.
      {"104 código de 7 dígitos", "104",
       [](Titulo& x) {
         x.t->Cedente.Cedente7posicoes = true;
         x.t->Cedente.CodigoCedente = "1100000";
         x.t->NossoNumero = "14000000000000001";
       },
       "10495100700000100001100000000100040000000016", "10491.10008 00000.100040 00000.000166 5 10070000010000",
       "14000000000000001-4"},
  });
}

// Slips of banks 001, 021, 033, 104, 399 and 756 as other systems issue them (tests/fixtures/slips):
// each row's inputs, in those systems' words, mapped to the title's settings, and the bar code, digitable
// line and printed our-number the row holds reproduced.
namespace {

struct LinhaDeFora {
  std::string caso, banco, vencimento, valor, codigo, linha, nossoNumero;
  std::map<std::string, std::string> entradas;
};

std::vector<LinhaDeFora> LeBoletosDeFora() {
  std::ifstream f(std::filesystem::path(KORDA_SOURCE_DIR) / "tests" / "fixtures" / "slips" / "slips-elsewhere.tsv");
  std::vector<LinhaDeFora> r;
  std::string linha;
  std::getline(f, linha);  // the heading
  while (std::getline(f, linha)) {
    std::vector<std::string> c;
    std::stringstream s(linha);
    for (std::string x; std::getline(s, x, '\t');) c.push_back(x);
    c.resize(9);
    LinhaDeFora l{c[0], c[1], c[3], c[4], c[5], c[6], c[7], {}};
    std::stringstream e(c[2]);
    for (std::string par; std::getline(e, par, ';');) {
      const auto igual = par.find('=');
      l.entradas[par.substr(0, igual)] = par.substr(igual + 1);
    }
    r.push_back(std::move(l));
  }
  return r;
}

std::string SoDigitos(const std::string& s) {
  std::string r;
  for (char c : s)
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// "2013-04-29" as a date, "4016.10" as an amount.
rtl::TDateTime Data(const std::string& iso) {
  return rtl::EncodeDate(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)));
}
rtl::Currency Valor(const std::string& v) {
  rtl::Currency c;
  c.scaled = std::stoll(SoDigitos(v)) * 100;
  return c;
}

// The row's inputs as our settings.
void MapeiaEntradas(const LinhaDeFora& l, Titulo& x) {
  auto e = [&](const char* nome) {
    const auto i = l.entradas.find(nome);
    return i == l.entradas.end() ? std::string() : i->second;
  };
  TbkTitulo& t = *x.t;
  x.conta().CodigoAgencia = e("agencia");
  x.conta().NumeroConta = SoDigitos(e("conta"));
  t.Carteira = e("carteira");
  t.NossoNumero = e("nosso_numero");
  if (l.banco == "001") {
    t.Cedente.CodigoConvenio = e("convenio");
    // The agreement's free 17-digit numbering is the bank's collection service 21.
    if (e("codigo_servico") == "true") t.Modalidade = "21";
  } else if (l.banco == "021") {
    // The ASBACE key's collection type "2": the slip the beneficiary issues without registration.
    t.CobrancaRegistrada = 0;
  } else if (l.banco == "033") {
    t.Cedente.CodigoCedente = e("codigo_beneficiario");
    t.Cedente.IOS = e("percentual_ios");
  } else if (l.banco == "104") {
    t.Cedente.CodigoCedente = e("codigo_beneficiario");
  } else if (l.banco == "399") {
    t.Cedente.CodigoCedente = e("codigo_beneficiario");
    t.CobrancaRegistrada = 0;  // carteira CNR: the unregistered collection
    // The row's Julian date (its note: 0303) is left to the engine, which takes it from the due date.
  } else if (l.banco == "756") {
    // The cooperative's beneficiary code of 7 digits is 6 and their check digit.
    const std::string codigo = e("convenio");
    t.Cedente.CodigoCedente = codigo.substr(0, codigo.size() - 1);
    t.Cedente.DigitoCodigoCedente = codigo.substr(codigo.size() - 1);
    t.Modalidade = e("modalidade");
  }
  if (!l.vencimento.empty()) t.DataVencimento = Data(l.vencimento);
  if (!l.valor.empty()) t.ValorDocumento = Valor(l.valor);
}

}  // namespace

TEST(RegrasBancos, SlipsIssuedElsewhereReproduce) {
  const auto linhas = LeBoletosDeFora();
  ASSERT_EQ(linhas.size(), 7u);
  for (const LinhaDeFora& l : linhas) {
    Titulo x(l.banco.c_str());
    MapeiaEntradas(l, x);
    TbkTextosBoleto textos{"", "", "", "", ""};
    if (!l.codigo.empty()) {
      const TbkCobCodBar cb = x.t->CodigoBarra();
      EXPECT_EQ(cb.Codigo, l.codigo) << l.caso;
      EXPECT_EQ(SoDigitos(cb.LinhaDigitavel()), l.linha) << l.caso;
    }
    if (l.nossoNumero.empty()) continue;
    FormatarBoletoDoTitulo(*x.t, textos);
    if (l.caso == "nn-banestes-96656701") {
      // The row's second digit (7) is modulus 11 with weights 2 to 9 over the nine digits; the bank's
      // weights 2 to 10 give 1, as the other Banestes slip of the table shows (21487805-81: weights 2 to 9
      // would print 86). Our-number digits enter no bar code, so no paid slip backs the row's.
      EXPECT_EQ(textos.NossoNumero, "96656701-31") << l.caso;
    } else {
      // Banestes separates the two digits with a point on one of its slips, a hyphen on the other.
      EXPECT_EQ(SoDigitos(textos.NossoNumero), SoDigitos(l.nossoNumero)) << l.caso;
    }
  }
}

// Banco do Brasil's service 21 serves its portfolios 16 and 18 alike; the row's portfolio 17 is refused
// (LayoutFieldsMissingOrWrongAreErrors). CAIXA's older layout prints the row's digit of its 18 digits.
TEST(RegrasBancos, SlipsIssuedElsewhereServiceAndLayoutChoices) {
  for (const LinhaDeFora& l : LeBoletosDeFora()) {
    if (l.caso == "bb-07") {
      Titulo x("001");
      MapeiaEntradas(l, x);
      x.t->Carteira = "18";
      EXPECT_EQ(x.t->CodigoBarra().Codigo, l.codigo);
    } else if (l.caso == "caixa-02") {
      Titulo x("104");
      MapeiaEntradas(l, x);
      EXPECT_EQ(x.t->CalcularDigitoNossoNumero(), l.entradas.at("nosso_numero_dv"));
      TbkTextosBoleto t{"", "", "", "", ""};
      FormatarBoletoDoTitulo(*x.t, t);
      EXPECT_EQ(t.NossoNumero, "990000000003994458-0");
    }
  }
}

// HSBC CNR: every bare our-number is its own title. Before, a bare number whose last three digits happened to
// be the suffix of the rest was read as that shorter number with its suffix: 199 of these 200,000 were
// printed and barred as another title's number (bare 1940 as number 1), and the table's 1476147 as 1476.
TEST(RegrasBancos, HsbcCnrBareNumbersNeverShareASlipNumber) {
  Titulo x("399");
  x.t->CobrancaRegistrada = 0;
  x.t->Cedente.CodigoCedente = "4146239";
  x.t->DataVencimento = rtl::EncodeDate(2013, 1, 30);
  std::set<std::string> impressos;
  int repetidos = 0, outroNumero = 0;
  for (long n = 1; n <= 200000; ++n) {
    const std::string nn = std::to_string(n);
    x.t->NossoNumero = nn;
    TbkTextosBoleto t{"", "", "", "", ""};
    FormatarBoletoDoTitulo(*x.t, t);
    if (!impressos.insert(t.NossoNumero).second) ++repetidos;
    const std::string numero = std::string(13 - nn.size(), '0') + nn;
    if (t.NossoNumero.substr(0, 13) != numero || x.t->CodigoBarra().Codigo.substr(26, 13) != numero) ++outroNumero;
    // The printed number, stored back, is the same title.
    if (n % 997 == 0) {
      x.t->NossoNumero = t.NossoNumero;
      TbkTextosBoleto de_novo{"", "", "", "", ""};
      FormatarBoletoDoTitulo(*x.t, de_novo);
      EXPECT_EQ(de_novo.NossoNumero, t.NossoNumero);
      EXPECT_EQ(x.t->CodigoBarra().Codigo.substr(26, 13), numero);
    }
  }
  EXPECT_EQ(repetidos, 0);
  EXPECT_EQ(outroNumero, 0);
  // A number of 10 digits is bare whatever its last three: 1234567999 is that number, not 1234567 and a suffix.
  x.t->NossoNumero = "1234567999";
  EXPECT_EQ(x.t->CodigoBarra().Codigo.substr(26, 13), "0001234567999");
}

// HSBC CNR: the suffix's type 4 binds the slip to its due date, and the free field carries that date in
// Julian form: the day of the year in three digits and the year's last digit. Before, no caller filled it
// and every slip barred "0000" (the table's hsbc-03 only reproduced with its note's 0303 set by hand).
TEST(RegrasBancos, HsbcCnrFreeFieldCarriesTheDueDateInJulianForm) {
  const struct {
    int a, m, d, juliano;
  } datas[] = {{2024, 1, 1, 14}, {2024, 12, 31, 3664}, {2023, 12, 31, 3653}, {2013, 1, 30, 303}, {2025, 3, 1, 605}};
  for (const auto& c : datas)
    EXPECT_EQ(DataJuliano(rtl::EncodeDate(c.a, c.m, c.d) + rtl::EncodeTime(23, 59, 0, 0)), c.juliano)
        << c.a << "-" << c.m << "-" << c.d;

  // The table's hsbc-03 title.
  Titulo x("399");
  x.t->CobrancaRegistrada = 0;
  x.t->Cedente.CodigoCedente = "4146239";
  x.t->NossoNumero = "1476147";
  x.t->DataVencimento = rtl::EncodeDate(2013, 1, 30);
  x.t->ValorDocumento = rtl::Currency::FromDouble(3383.00);
  EXPECT_EQ(x.t->CodigoBarra().Codigo, "39995559400003383004146239000000147614703032");
  EXPECT_EQ(x.t->DataJuliana, "") << "the title is read, not filled";
  // A blank value is no value.
  x.t->DataJuliana = "  ";
  EXPECT_EQ(x.t->CodigoBarra().Codigo.substr(19), "4146239000000147614703032");
  // A caller's own value stands as it is, whatever the due date.
  x.t->DataJuliana = "0304";
  EXPECT_EQ(x.t->CodigoBarra().Codigo.substr(19), "4146239000000147614703042");

  // Without a due date nor a Julian date of the caller's the slip cannot be barred: its suffix would bind
  // a date that the bar code does not carry.
  x.t->DataJuliana = "";
  x.t->DataVencimento = 0;
  try {
    x.t->CodigoBarra();
    ADD_FAILURE() << "barred without a due date";
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Data de vencimento não informada: o boleto CNR leva a data juliana do vencimento no código de "
                 "barras (Nosso número: 1476147 / Seu número: )");
  }
}
