/*
 * Checks the writing of bank remittances and the reading of bank returns in the CNAB 400 and CNAB
 * 240 layouts. Remittance tests fill a TbkCobranca from one fixture of titles, write it to a
 * temporary folder and look at fixed columns, golden files or error texts. Return tests build
 * records column by column, or take bank samples, and read them through LerRetorno. The stream
 * reader and the rules fed with whole lines are then held against LerRetorno on the same files.
 * Columns count from 1 in Pos and the record builders, from 0 in direct string calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkBancos.h"
#include "slips/bkCnab.h"
#include "slips/bkFuncoes.h"
#include "slips/bkRegistroCnab.h"
#include "slips/bkRetorno400.h"

using namespace bkCobranca;
namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary folder and removes it with all its files afterwards, so fixed
// names such as r.ret do not clash between tests.
class ArquivoCobranca : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X in place, so the template must be a writable array and not a
    // pointer to a literal.
    char modelo[] = "/tmp/korda-slips-XXXXXX";
    dir_ = mkdtemp(modelo);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Caminho(const std::string& nome) const { return (dir_ / nome).string(); }
  // Binary mode writes the chosen ending as it stands, after the last line too. The stream closes
  // on return, so the caller can read the file at once. An empty list leaves an empty file.
  std::string Grava(const std::string& nome, const std::vector<std::string>& linhas, const char* fim = "\r\n") {
    std::ofstream f(Caminho(nome), std::ios::binary);
    for (auto& l : linhas) f << l << fim;
    return Caminho(nome);
  }
  fs::path dir_;
};

// A file that cannot be opened gives an empty string and no error, so a missing golden file shows
// up as a difference in content.
std::string Le(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A small fixture of titles: beneficiary, payer with an accented address, values and dates.
void PreencheTitulo(TbkTitulo& t, const char* banco, int i) {
  // Index 0 is a registration with interest, discount and protest; a later index is a write-off
  // with rebate and tax. A remittance of two titles therefore takes both sides of the choices a
  // layout makes.
  t.Cedente.Nome = "Frigorífico Korda Ltda";
  t.Cedente.TipoInscricao = tiPessoaJuridica;
  t.Cedente.NumeroCPFCGC = "12345678000190";
  t.Cedente.CodigoCedente = "123456";
  t.Cedente.DigitoCodigoCedente = "7";
  auto& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(banco);
  c.CodigoAgencia = "0057";
  c.DigitoAgencia = "1";
  c.NumeroConta = "12345";
  c.DigitoConta = "6";
  t.Sacado.Nome = i == 0 ? "Açougue São João da Serra Gaúcha Comércio" : "Casa de Carnes Boa Vista";
  t.Sacado.TipoInscricao = i == 0 ? tiPessoaJuridica : tiPessoaFisica;
  t.Sacado.NumeroCPFCGC = i == 0 ? "98765432000110" : "12345678901";
  t.Sacado.Endereco.Rua = "Rua das Araucárias";
  t.Sacado.Endereco.Numero = std::to_string(100 + i);
  t.Sacado.Endereco.Complemento = i == 0 ? "Sala 2" : "";
  t.Sacado.Endereco.Bairro = "Centro";
  // The short values exercise the padding: 1234 comes out as 12340000, and X as a blank followed
  // by X, in the bank 341 record.
  t.Sacado.Endereco.SetCEP(i == 0 ? "89500000" : "1234");
  t.Sacado.Endereco.Cidade = "Caçador";
  t.Sacado.Endereco.SetEstado(i == 0 ? "SC" : "X");
  t.SeuNumero = "NF" + std::to_string(5500 + i);
  t.NumeroDocumento = "5500/" + std::to_string(i + 1);
  // Error texts name a title by these numbers: index 0 is 1234560 / NF5500 and index 1 is 1234561
  // / NF5501.
  t.NossoNumero = std::to_string(1234560 + i);
  t.Carteira = "109";
  t.EspecieDocumento = i == 0 ? edDuplicataMercantil : edFatura;
  t.AceiteDocumento = i == 0 ? adSim : adNao;
  t.DataDocumento = rtl::EncodeDate(2025, 2, 10);
  // Each index moves the due date on by one day within March, so i can go up to 19 (the 31st)
  // before the date stops being valid.
  t.DataVencimento = rtl::EncodeDate(2025, 3, 12 + i);
  t.ValorDocumento = rtl::Currency::FromDouble(i == 0 ? 1234.56 : 98765.43);
  if (i == 0) {
    t.ValorMoraJuros = rtl::Currency::FromDouble(1.50);
    t.DataDesconto = rtl::EncodeDate(2024, 3, 5);
    t.ValorDesconto = rtl::Currency::FromDouble(10);
    // Deadlines are set relative to the due date, 5 days to protest here and 30 to write-off
    // below, because the CNAB 240 remittance writes the number of days and not the date.
    t.DataProtesto = t.DataVencimento + 5;
    t.Instrucoes = {"Não receber após 30 dias", "Multa de 2%"};
  } else {
    t.ValorAbatimento = rtl::Currency::FromDouble(5.25);
    t.ValorIOF = rtl::Currency::FromDouble(0.38);
    t.DataBaixa = t.DataVencimento + 30;
    t.TipoOcorrencia = toRemessaBaixar;
  }
}

void Preenche(TbkCobranca& c, const char* banco, int n) {
  c.NumeroArquivo = 12;
  // A day plus a fraction of a day: 13*3600 + 5*60 + 9 = 47109 seconds out of 86400 is 13:05:09,
  // which the CNAB 240 header writes as 130509.
  c.DataArquivo = rtl::EncodeDate(2025, 2, 14) + (13 * 3600 + 5 * 60 + 9) / 86400.0;
  for (int i = 0; i < n; ++i) {
    TbkTitulo t;
    PreencheTitulo(t, banco, i);
    c.Titulos.Add(t);
  }
}

// The golden files live beside this source; the bank samples in the test fixtures.
fs::path PastaTeste() { return fs::path(KORDA_SOURCE_DIR) / "tests" / "slips"; }
std::string PastaAmostras() { return (fs::path(KORDA_SAMPLES_DIR) / "cnab").string() + "/"; }

void ComparaGolden(const std::string& gerado, const std::string& nome) {
  const std::string caminho = (PastaTeste() / "golden" / nome).string();
  // With the variable set, to whatever value, the file is rewritten first and then compared with
  // what was just written. Such a run proves nothing about the content, so the changed golden file
  // has to be read by a person.
  if (std::getenv("KORDA_ATUALIZA_GOLDEN")) {
    std::ofstream(caminho, std::ios::binary) << gerado;
  }
  EXPECT_EQ(gerado, Le(caminho)) << nome;
}

// Every record of the layout width, CR LF after each.
std::vector<std::string> Registros(const std::string& conteudo, std::size_t largura) {
  std::vector<std::string> r;
  std::size_t p = 0;
  while (p < conteudo.size()) {
    const std::size_t q = conteudo.find("\r\n", p);
    EXPECT_NE(q, std::string::npos);
    // A tail without CR LF is reported and left out. The break is needed because npos in the
    // arithmetic below would send the loop to a wrong place.
    if (q == std::string::npos) break;
    r.push_back(conteudo.substr(p, q - p));
    // Width is counted in bytes, so an accent written as two bytes of UTF-8 would make its record
    // one too long.
    EXPECT_EQ(r.back().size(), largura) << "registro " << r.size();
    p = q + 2;
  }
  return r;
}

// Pads to six digits, so 4 gives 000004; a longer number would not be cut. The buffer holds the 20
// digits of the largest 64-bit size.
std::string Sequencia6(std::size_t n) {
  char b[24];
  std::snprintf(b, sizeof b, "%06zu", n);
  return b;
}

// Positions count from 1 as in the bank layouts, so position 77 is index 76. A length past the end
// of the line is cut short, and a start far past it throws.
std::string Pos(const std::string& l, std::size_t p, std::size_t n) { return l.substr(p - 1, n); }

// Gives a marker when nothing is thrown, so a call that wrongly succeeds shows up as a difference
// in text. Exceptions that are not an rtl::Exception pass through and fail the test.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const rtl::Exception& e) {
    return e.what();
  }
  return "(nada)";
}

}  // namespace

// Two titles make 4 records of 400 (header, two details, trailer) or 8 of 240 (file and batch
// headers, segments P and Q for each title, two trailers). The structure is checked before the
// golden comparison, so a wrong count is reported as such and not as one long difference in text.
TEST_F(ArquivoCobranca, RemittancesEqualReviewedGoldenFiles) {
  struct Caso {
    const char* banco;
    TLayoutArquivo layout;
    std::size_t largura;
    const char* golden;
  } casos[] = {
      {"341", laCNAB400, 400, "341-cnab400.rem"},
      {"653", laCNAB400, 400, "653-cnab400.rem"},
      {"104", laCNAB400, 400, "104-cnab400.rem"},
      {"104", laCNAB240, 240, "104-cnab240.rem"},
  };
  for (auto& c : casos) {
    TbkCobranca cob;
    Preenche(cob, c.banco, 2);
    cob.LayoutArquivo = c.layout;
    if (c.layout == laCNAB240) {
      cob.Titulos[1].TipoOcorrencia = toRemessaBaixar;
      // The bank's 17-digit our-numbers: modality 14 (registered, issued by the beneficiary) and the number.
      // The golden file was reviewed field by field against the bank's own sample remittance
      // (104-cnab240-remessa-a.rem): the same fields at the same places, values aside.
      cob.Titulos[0].NossoNumero = "14000000001234560";
      cob.Titulos[1].NossoNumero = "14000000001234561";
    }
    cob.NomeArquivo = Caminho(c.golden);
    ASSERT_TRUE(cob.GerarRemessa()) << c.golden;
    const std::string conteudo = Le(cob.NomeArquivo);
    const auto regs = Registros(conteudo, c.largura);
    if (c.largura == 400) {
      ASSERT_EQ(regs.size(), 4u);
      // In CNAB 400 the last six positions number the records through the file, from 000001 in the
      // header.
      for (std::size_t i = 0; i < regs.size(); ++i) EXPECT_EQ(Pos(regs[i], 395, 6), Sequencia6(i + 1));
      // 1 + 393 + 6 = 400: the trailer holds nothing but its type and its own record number.
      EXPECT_EQ(regs.back(), "9" + std::string(393, ' ') + "000004");
    } else {
      ASSERT_EQ(regs.size(), 8u);
      // Segment numbers run on across the titles of a batch. The first title takes 1 for P and 2
      // for Q, the second 3 and 4, so the last segment is 00004Q.
      EXPECT_EQ(Pos(regs[2], 9, 6), "00001P");
      EXPECT_EQ(Pos(regs[5], 9, 6), "00004Q");
      // The batch trailer counts the batch header and itself: 4 segments + 2 = 6. The file trailer
      // then gives 1 batch and all 8 records.
      EXPECT_EQ(Pos(regs[6], 18, 6), "000006");
      EXPECT_EQ(Pos(regs[7], 18, 12), "000001000008");
    }
    ComparaGolden(conteudo, c.golden);
  }
}

TEST_F(ArquivoCobranca, Cnab400FieldsOfBanks341And104) {
  TbkCobranca cob;
  Preenche(cob, "341", 2);
  cob.NomeArquivo = Caminho("a.rem");
  ASSERT_TRUE(cob.GerarRemessa());
  // GerarRemessa leaves tmRemessa in the object. A test remittance chosen beforehand stays as it
  // was set, which the CNAB 240 test checks.
  EXPECT_EQ(cob.TipoMovimento, tmRemessa);
  auto r = Registros(Le(cob.NomeArquivo), 400);
  EXPECT_EQ(Pos(r[0], 77, 18), "341BANCO ITAU S.A.");
  // 1234.56 as 13 digits of cents, with no decimal mark.
  EXPECT_EQ(Pos(r[1], 127, 13), "0000000123456");
  EXPECT_EQ(Pos(r[1], 109, 2), "01");
  EXPECT_EQ(Pos(r[2], 109, 2), "02");
  // Two digits of species and one letter of acceptance: the accepted first title gives 01 and A,
  // the second, not accepted, gives 99 and N.
  EXPECT_EQ(Pos(r[1], 148, 3), "01A");
  EXPECT_EQ(Pos(r[2], 148, 3), "99N");
  // The discount date goes out as DDMMYY, here 5 March 2024. A title without one gets zeros, not
  // blanks.
  EXPECT_EQ(Pos(r[1], 174, 6), "050324");
  EXPECT_EQ(Pos(r[2], 174, 6), "000000");
  // Accents and case are folded and the name is cut at 30 characters, here inside the word Gaúcha.
  EXPECT_EQ(Pos(r[1], 235, 30), "ACOUGUE SAO JOAO DA SERRA GAUC");
  EXPECT_EQ(Pos(r[2], 327, 8), "12340000");
  EXPECT_EQ(Pos(r[2], 350, 2), " X");

  TbkCobranca cx;
  Preenche(cx, "104", 2);
  cx.Titulos[0].Cedente.ContaBancaria.NumeroConta = "123456";
  cx.Titulos[0].Instrucoes = {"1234567890123456789012", "ABCDEFGHIJKLMNOP"};
  cx.NomeArquivo = Caminho("b.rem");
  ASSERT_TRUE(cx.GerarRemessa());
  r = Registros(Le(cx.NomeArquivo), 400);
  // Positions 390 to 400 hold the file number 00012 followed by the record number 000001.
  EXPECT_EQ(Pos(r[0], 390, 11), "00012000001");
  EXPECT_EQ(Pos(r[1], 22, 11), "00000123456");
  // The first instruction has 22 characters; two blanks and the first six characters of the second
  // fill the rest of these 30 positions.
  EXPECT_EQ(Pos(r[1], 77, 30), "1234567890123456789012  ABCDEF");
  // The title's own instruction goes to the bank: a write-off is not sent as a new registration.
  EXPECT_EQ(Pos(r[1], 109, 2), "01");
  EXPECT_EQ(Pos(r[2], 109, 2), "02");
  // The first title gave 01A for bank 341 and gives 09N here. These three positions follow each
  // bank's own rules, so a table shared by both layouts would break one of them.
  EXPECT_EQ(Pos(r[1], 148, 3), "09N");
}

// Three titles make 2 headers + 6 segments + 2 trailers = 10 records. r[2] and r[4] are the P
// segments of titles 0 and 1, and r[8] and r[9] are the trailers.
TEST_F(ArquivoCobranca, Cnab240FieldsOfBank104) {
  TbkCobranca cob;
  Preenche(cob, "104", 3);
  cob.LayoutArquivo = laCNAB240;
  cob.TipoMovimento = tmRemessaTeste;
  auto& t0 = cob.Titulos[0];
  // Changed for title 0 alone. Both headers show this branch, so they follow the first title,
  // while a segment P follows its own title: title 1 still gives 000571 from the fixture.
  t0.Cedente.ContaBancaria.CodigoAgencia = "1234";
  t0.Cedente.ContaBancaria.DigitoAgencia = "5";
  t0.Cedente.ContaBancaria.NumeroConta = "987654";
  t0.Cedente.ContaBancaria.DigitoConta = "3";
  cob.Titulos[1].ValorMoraJuros = rtl::Currency{};
  cob.Titulos[2].TipoOcorrencia = toRemessaProtestar;
  cob.Titulos[0].NossoNumero = "14000000000000123";
  cob.NomeArquivo = Caminho("c.rem");
  ASSERT_TRUE(cob.GerarRemessa());
  EXPECT_EQ(cob.TipoMovimento, tmRemessaTeste);
  auto r = Registros(Le(cob.NomeArquivo), 240);
  ASSERT_EQ(r.size(), 10u);
  // The bank's collection system reads branch and beneficiary code, in the places of its own layout.
  EXPECT_EQ(Pos(r[0], 33, 40), std::string(20, '0') + "012345" + "123456" + "00000000");
  EXPECT_EQ(Pos(r[0], 164, 3), "050");
  EXPECT_EQ(Pos(r[0], 192, 20), "REMESSA-TESTE       ");
  EXPECT_EQ(Pos(r[1], 14, 3), "030");
  EXPECT_EQ(Pos(r[1], 34, 40), "123456" + std::string(14, '0') + "012345" + "123456" + "00000000");
  EXPECT_EQ(Pos(r[1], 200, 8), "00000000");
  // 6 + 6 + 11 + 17 = 40 positions: branch with its digit, beneficiary code, zeros and our-number.
  // The account number 987654 set above does not appear in them.
  EXPECT_EQ(Pos(r[2], 18, 40),
            "012345"
            "123456"
            "00000000000"
            "14000000000000123");
  // An our-number shorter than 17 digits is filled with zeros on the left: 1234561 becomes
  // 00000000001234561.
  EXPECT_EQ(Pos(r[4], 18, 40),
            "000571"
            "123456"
            "00000000000"
            "00000000001234561");
  EXPECT_EQ(Pos(r[2], 101, 6), "000000");
  EXPECT_EQ(Pos(r[2], 228, 13), "090000000000 ");
  EXPECT_EQ(Pos(r[3], 210, 3), "000");
  EXPECT_EQ(Pos(r[8], 24, 69), std::string(69, '0'));
  // Date, time and file number in one run: 14022025, 130509 and 000012.
  EXPECT_EQ(Pos(r[0], 144, 20), "14022025130509000012");
  EXPECT_EQ(Pos(r[2], 61, 2), "22");
  // One digit of interest code, eight of date and fifteen of cents: 1, zeros, then 150 for 1.50. A
  // title without interest gets code 4 and zeros in the rest.
  EXPECT_EQ(Pos(r[2], 118, 24), "100000000000000000000150");
  EXPECT_EQ(Pos(r[4], 118, 24), "400000000000000000000000");
  // Protest code and days, then write-off code and days. The title protested after 5 days starts 1
  // 05 and goes on with 2; the one written off after 30 days gives 3 00 and 1 030.
  EXPECT_EQ(Pos(r[2], 221, 6), "105200");
  EXPECT_EQ(Pos(r[4], 221, 7), "3001030");
  EXPECT_EQ(Pos(r[8], 18, 6), "000008");
  EXPECT_EQ(Pos(r[9], 18, 12), "000001000010");
}

// Starting from two good titles, a case alters at most one thing and expects the exact text and no
// file. Cases that spoil the second title matter most: the first one is good by then, so nothing
// may reach the disk before the last title has been accepted.
TEST_F(ArquivoCobranca, RemittanceFailuresWriteNothing) {
  struct Caso {
    const char* nome;
    const char* banco;
    TLayoutArquivo layout;
    std::function<void(TbkCobranca&)> ajusta;
    const char* mensagem;
  } casos[] = {
      {"vazio", "341", laCNAB400, [](TbkCobranca& c) { c.Titulos.Clear(); },
       "Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"},
      {"001 recusa", "001", laCNAB400, nullptr,
       "Geração de arquivo remessa não está disponível para o banco 001 - Banco do Brasil SA"},
      {"275 cita 356", "275", laCNAB400, nullptr,
       "Geração de arquivo remessa não está disponível para o banco 356 - Banco Real S.A."},
      {"041 sem regras", "41", laCNAB400, nullptr,
       "Processamento de arquivos remessa / retorno para o banco 041 não está disponível"},
      {"título de outro banco", "341", laCNAB400,
       [](TbkCobranca& c) { c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("237"); },
       "Titulo não pertence ao banco 341 - Banco Itaú S.A."},
      {"653 ocorrência sem código", "653", laCNAB400,
       [](TbkCobranca& c) { c.Titulos[0].TipoOcorrencia = toRemessaConcederDesconto; },
       "Ocorrência inválida em remessa - Nosso número: 1234560 / Seu número: NF5500"},
      {"104/240 débito em conta", "104", laCNAB240,
       [](TbkCobranca& c) { c.Titulos[1].TipoOcorrencia = toRemessaDebitarEmConta; },
       "Ocorrência inválida em remessa - Nosso número: 1234561 / Seu número: NF5501"},
      {"104/240 de outro banco", "104", laCNAB240,
       [](TbkCobranca& c) { c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("341"); },
       "O título (Nosso Número: 1234561) não pertence ao banco 104 (Caixa Econ. Federal)"},
      {"104/400 de outro banco", "104", laCNAB400,
       [](TbkCobranca& c) { c.Titulos[1].Cedente.ContaBancaria.Banco.SetCodigo("341"); },
       "Titulo não pertence ao banco 104 - Caixa Econ. Federal"},
      {"104/400 protesto não tem código", "104", laCNAB400,
       [](TbkCobranca& c) { c.Titulos[1].TipoOcorrencia = toRemessaProtestar; },
       "Ocorrência inválida em remessa - Nosso número: 1234561 / Seu número: NF5501"},
      {"protesto de 105 dias", "104", laCNAB240,
       [](TbkCobranca& c) { c.Titulos[0].DataProtesto = c.Titulos[0].DataVencimento + 105; },
       "O prazo de protesto de 105 dias não cabe em 2 dígitos (Nosso número: 1234560 / Seu número: NF5500)"},
      {"baixa de 1000 dias", "104", laCNAB240,
       [](TbkCobranca& c) { c.Titulos[1].DataBaixa = c.Titulos[1].DataVencimento + 1000; },
       "O prazo de baixa de 1000 dias não cabe em 3 dígitos (Nosso número: 1234561 / Seu número: NF5501)"},
      {"104/240 código do beneficiário de 7 dígitos", "104", laCNAB240,
       [](TbkCobranca& c) { c.Titulos[1].Cedente.CodigoCedente = "1234567"; },
       "Código do beneficiário \"1234567\" não cabe em 6 dígitos (Nosso número: 1234561 / Seu número: NF5501)"},
      {"104/240 nosso número de 18 dígitos", "104", laCNAB240,
       [](TbkCobranca& c) { c.Titulos[0].NossoNumero = "140000000000001234"; },
       "Nosso número \"140000000000001234\" não cabe em 17 dígitos (Nosso número: 140000000000001234 / Seu número: "
       "NF5500)"},
      {"conta que não cabe", "341", laCNAB400,
       [](TbkCobranca& c) { c.Titulos[1].Cedente.ContaBancaria.NumeroConta = "1234567"; },
       "Conta \"1234567\" não cabe em 5 dígitos (Nosso número: 1234561 / Seu número: NF5501)"},
  };
  for (auto& c : casos) {
    TbkCobranca cob;
    Preenche(cob, c.banco, 2);
    cob.LayoutArquivo = c.layout;
    // A nullptr in the table makes an empty function, for the cases where the bank alone is the
    // reason. Calling an empty one would throw bad_function_call.
    if (c.ajusta) c.ajusta(cob);
    cob.NomeArquivo = Caminho("falha.rem");
    EXPECT_EQ(Mensagem([&] { cob.GerarRemessa(); }), c.mensagem) << c.nome;
    EXPECT_FALSE(fs::exists(cob.NomeArquivo)) << c.nome;
  }
  // Banks without a layout answer false and leave an existing file untouched.
  TbkCobranca cob;
  Preenche(cob, "237", 1);
  cob.NomeArquivo = Grava("existente.rem", {"antigo"});
  EXPECT_FALSE(cob.GerarRemessa());
  EXPECT_EQ(Le(cob.NomeArquivo), "antigo\r\n");
}

namespace {

// 19 + 27 characters put the beneficiary's name at 47 to 76, the bank code at 77, the bank's name
// at 80, the date as DDMMYY at 95 and the file number at 109. The arguments need their full widths
// of 3, 6 and 5 characters, or what follows them shifts. Tests for other banks change the code
// alone and keep this bank's name.
std::string Cabecalho341(const char* banco, const char* data, const char* numero) {
  std::string h = "02RETORNO01COBRANCA" + std::string(27, ' ') + "FRIGORIFICO KORDA LTDA        " + banco +
                  "BANCO ITAU S.A." + data + std::string(8, ' ') + numero;
  h.resize(400, ' ');
  return h;
}

// Starts from 400 blanks and lays each field over them, so the record keeps its length as long as
// a value ends within it. Amounts are 13 digits of cents: 0000000012345 is 123.45. Blanks in
// especie or credito stand for a field left empty in the file.
std::string Detalhe341(const char* nosso, const char* ocorr, const char* valor, const char* especie,
                       const char* desconto, const char* credito) {
  std::string d(400, ' ');
  auto poe = [&](std::size_t p, const std::string& v) { d.replace(p - 1, v.size(), v); };
  poe(1, "102123456780001900570012345 6");
  poe(63, nosso);
  poe(83, "109");
  poe(109, ocorr);
  poe(153, valor);
  poe(174, especie);
  poe(176, "0000000000250");
  poe(215, "0000000000000");
  poe(228, "0000000000000");
  poe(241, desconto);
  poe(267, "0000000000100");
  poe(280, "0000000000000");
  poe(296, credito);
  poe(325, "CASA DE CARNES");
  return d;
}

}  // namespace

// A record of type 4 stands between two details. It is skipped without disturbing the reading, so
// the count is 2 and not 3.
TEST_F(ArquivoCobranca, Cnab400ReturnOf341ReadsEveryRecordClean) {
  TbkCobranca cob;
  cob.NomeArquivo = Grava("r.ret", {
                                       Cabecalho341("341", "311299", "00025"),
                                       Detalhe341("00000011", "06", "0000000012345", "  ", "0000000000500", "210513"),
                                       "4" + std::string(399, ' '),
                                       Detalhe341("00000012", "99", "0000000004000", "05", "0000000000000", "      "),
                                       "9" + std::string(399, ' '),
                                   });
  ASSERT_TRUE(cob.LerRetorno());
  EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cob.TipoMovimento, tmRetorno);
  EXPECT_EQ(cob.DataArquivo, rtl::EncodeDate(1999, 12, 31));
  EXPECT_EQ(cob.NumeroArquivo, 25);
  ASSERT_EQ(cob.Titulos.Count(), 2);
  const TbkTitulo& a = cob.Titulos[0];
  const TbkTitulo& b = cob.Titulos[1];
  EXPECT_EQ(a.NossoNumero, "00000011");
  EXPECT_EQ(a.TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(a.ValorDocumento, rtl::Currency::FromDouble(123.45));
  // A blank species is read as edOutros and does not stop the reading; the second record, with 05,
  // gives edRecibo.
  EXPECT_EQ(a.EspecieDocumento, edOutros);
  EXPECT_EQ(a.DataCredito, rtl::EncodeDate(2013, 5, 21));
  EXPECT_EQ(a.ValorDesconto, rtl::Currency::FromDouble(5));
  EXPECT_EQ(a.Cedente.Nome, "FRIGORIFICO KORDA LTDA");
  EXPECT_EQ(a.Cedente.ContaBancaria.Banco.Codigo(), "341");
  EXPECT_EQ(a.Sacado.Nome, "CASA DE CARNES");
  EXPECT_EQ(b.TipoOcorrencia, toRetornoOutrasOcorrencias);
  EXPECT_EQ(b.EspecieDocumento, edRecibo);
  // A record without a credit date does not take the one of the record before.
  EXPECT_EQ(b.DataCredito, 0);
  EXPECT_EQ(b.ValorDesconto, rtl::Currency{});

  // Two-digit years turn at 70: 70 is read as 1970 and 69 as 2069. The files carry two more lines
  // after the header because a return of fewer than three lines is not read.
  struct Ano {
    const char* data;
    int a, m, d;
  } anos[] = {{"010170", 1970, 1, 1}, {"010169", 2069, 1, 1}};
  for (auto& x : anos) {
    cob.NomeArquivo = Grava("d.ret", {Cabecalho341("341", x.data, "00001"), "9", "9"});
    ASSERT_TRUE(cob.LerRetorno());
    EXPECT_EQ(cob.DataArquivo, rtl::EncodeDate(x.a, x.m, x.d));
  }
  cob.NomeArquivo = Grava("e.ret", {Cabecalho341("341", "200513", "00001"), "9", "9"});
  TbkCobranca outro;
  outro.NomeArquivo = cob.NomeArquivo;
  // The 653 reader refuses a 341 file.
  const std::string cab = Cabecalho341("341", "200513", "00001");
  // TbkLinhas holds views and not copies, so the header text lives in the named string above; a
  // temporary would be gone before the reader looked at it.
  const TbkLinhas linhas = {cab, "9", "9"};
  // The rule is called directly. LerRetorno picks the reader by the bank code in the file, so it
  // would not hand a 341 file to this one.
  auto regra = CriaRegra("TbkBanco653");
  EXPECT_EQ(Mensagem([&] { regra->LerRetorno(outro, linhas); }),
            "Este não é um retorno de cobrança do banco 653 - Banco Indusval S. A. - Voiter");
}

TEST_F(ArquivoCobranca, ReturnDispatchAndRefusals) {
  TbkCobranca cob;
  struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    const char* mensagem;
    TLayoutArquivo layout;
  } casos[] = {
      {"399 posições",
       {std::string(399, 'x'), "1", "9"},
       " não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400",
       laOutro},
      {"remessa 240",
       {[] {
          std::string h(240, ' ');
          h.replace(0, 8, "10400000");
          // Index 142 is position 143 of the file header, where 1 marks a remittance and 2 a
          // return. The cases below carry 2 so that they get past this check.
          h[142] = '1';
          return h;
        }(),
        "1", "9"},
       " não é um arquivo de retorno de cobrança com layout CNAB240",
       laCNAB240},
      {"001 recusa",
       {[] {
          std::string h(240, ' ');
          h.replace(0, 8, "00100000");
          h[142] = '2';
          return h;
        }(),
        "1", "9"},
       "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA",
       laCNAB240},
      {"604 diz remessa",
       {Cabecalho341("604", "010120", "00001"), "1", "9"},
       "Processamento de arquivo remessa não está disponível para o banco 604 - BANCO INDUSTRIAL DO BRASIL",
       laCNAB400},
      {"104 lote errado",
       {[] {
          std::string h(240, ' ');
          h.replace(0, 8, "10400000");
          h[142] = '2';
          return h;
        }(),
        [] {
          std::string l(240, ' ');
          // The batch header has 02 after the T, where the readable file of the T and U test has
          // 01. The file header is in order here, so the refusal comes from the batch.
          l.replace(0, 11, "10400011T02");
          return l;
        }(),
        "1", "9"},
       "Este não é um lote de retorno de cobrança",
       laCNAB240},
  };
  for (auto& c : casos) {
    cob.NomeArquivo = Grava("x.ret", c.linhas);
    const std::string msg = Mensagem([&] { cob.LerRetorno(); });
    EXPECT_NE(msg.find(c.mensagem), std::string::npos) << c.nome << ": " << msg;
    // LayoutArquivo is set even though the reading is refused: the record length decides it first,
    // and a length that is neither 240 nor 400 gives laOutro.
    EXPECT_EQ(cob.LayoutArquivo, c.layout) << c.nome;
  }
  // Two lines are too few for a return. The answer is false and not an exception, so callers have
  // to look at the result.
  cob.NomeArquivo = Grava("dois.ret", {"a", "b"});
  EXPECT_FALSE(cob.LerRetorno());
  cob.NomeArquivo = Grava("bradesco.ret", {Cabecalho341("237", "010120", "00001"), "1", "9"});
  // A bank with no reader for its details is no error here: the answer is true with no titles, and
  // the layout is still recognised.
  EXPECT_TRUE(cob.LerRetorno());
  EXPECT_EQ(cob.Titulos.Count(), 0);
  EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
  cob.NomeArquivo = Caminho("nao-existe.ret");
  EXPECT_EQ(Mensagem([&] { cob.LerRetorno(); }), "O arquivo " + cob.NomeArquivo + " não foi localizado");
}

namespace {

// Makes a blank record of 240 bytes, puts inicio at its start and lays each value over it at its
// position, counted from 1. A value replaces as many characters as it has, so the length holds
// while it ends within the record.
std::string Reg240(const std::string& inicio, std::initializer_list<std::pair<std::size_t, std::string>> campos) {
  std::string l(240, ' ');
  l.replace(0, inicio.size(), inicio);
  for (auto& [p, v] : campos) l.replace(p - 1, v.size(), v);
  return l;
}

}  // namespace

TEST_F(ArquivoCobranca, Cnab240ReturnPairsTAndUAndReportsALoneT) {
  // Position 53 holds three fields in one run: branch 00057, its digit 1 and beneficiary code
  // 123456. They reach each title from here, not from its own segments.
  const std::string h = Reg240("10400000", {{18, "2"},
                                            {19, "12345678000190"},
                                            {33, std::string(20, '0')},
                                            {53, "000571123456"},
                                            {65, "00000000"},
                                            {73, "FRIGORIFICO KORDA"},
                                            {143, "2"}});
  // The file number and the date expected below come from this batch header, 00000007 at 184 and
  // 14022025 at 192; the file header above has neither.
  const std::string lote = Reg240("10400011T01", {{184, "00000007"}, {192, "14022025"}});
  // Segment T gives the number, due date and amount of a title; segment U, built below, gives its
  // interest and credit date. Amounts are 15 digits of cents in both.
  auto t = [](const char* seq, const char* oc, const char* nn, const char* valor) {
    return Reg240(std::string("10400013") + seq + "T ", {{16, oc},
                                                         {40, nn},
                                                         {59, "NF5500     "},
                                                         {74, "12032025"},
                                                         {82, valor},
                                                         {133, "1"},
                                                         {149, "CASA DE CARNES"},
                                                         {199, "000000000000250"}});
  };
  auto u = [](const char* seq, const char* juros, const char* credito) {
    return Reg240(std::string("10400013") + seq + "U ", {{18, juros},
                                                         {33, "000000000000000"},
                                                         {48, "000000000000000"},
                                                         {63, "000000000000000"},
                                                         {108, "000000000000000"},
                                                         {123, "000000000000000"},
                                                         {146, credito}});
  };
  TbkCobranca cob;
  // T1 and U2 are a pair, T3 stands alone, T4 and U5 are a pair, and U6 is left over. A broken
  // pair does not stop the reading: the file gives three titles, one for each T, and two warnings.
  cob.NomeArquivo =
      Grava("r240.ret",
            {h, lote, t("00001", "06", "14000000000000011", "000000000012345"),
             u("00002", "000000000000150", "14032025"), t("00003", "99", "14000000000000012", "000000000004000"),
             t("00004", "02", "14000000000000013", "000000000001000"), u("00005", "000000000000000", "00000000"),
             u("00006", "000000000000999", "15032025"), Reg240("10400015", {}), Reg240("10499999", {})},
            "\n");
  ASSERT_TRUE(cob.LerRetorno());
  EXPECT_EQ(cob.LayoutArquivo, laCNAB240);
  EXPECT_EQ(cob.NumeroArquivo, 7);
  EXPECT_EQ(cob.DataArquivo, rtl::EncodeDate(2025, 2, 14));
  ASSERT_EQ(cob.Titulos.Count(), 3);
  EXPECT_EQ(cob.Titulos[0].TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(cob.Titulos[0].ValorDocumento, rtl::Currency::FromDouble(123.45));
  EXPECT_EQ(cob.Titulos[0].ValorMoraJuros, rtl::Currency::FromDouble(1.50));
  EXPECT_EQ(cob.Titulos[0].DataCredito, rtl::EncodeDate(2025, 3, 14));
  EXPECT_EQ(cob.Titulos[0].DataVencimento, rtl::EncodeDate(2025, 3, 12));
  EXPECT_EQ(cob.Titulos[0].Cedente.Nome, "FRIGORIFICO KORDA");
  EXPECT_EQ(cob.Titulos[0].Cedente.CodigoCedente, "123456");
  EXPECT_EQ(cob.Titulos[0].Cedente.ContaBancaria.CodigoAgencia, "00057");
  EXPECT_EQ(cob.Titulos[0].Cedente.ContaBancaria.DigitoAgencia, "1");
  // The lone T keeps nothing of the title before it.
  EXPECT_EQ(cob.Titulos[1].TipoOcorrencia, toRetornoOutrasOcorrencias);
  EXPECT_EQ(cob.Titulos[1].ValorMoraJuros, rtl::Currency{});
  EXPECT_EQ(cob.Titulos[1].DataCredito, 0);
  EXPECT_EQ(cob.Titulos[2].NossoNumero, "14000000000000013");
  // The spare U carries 9.99 of interest. It must not be put over the title that the U before it
  // has already completed.
  EXPECT_EQ(cob.Titulos[2].ValorMoraJuros, rtl::Currency{});
  // Warnings keep the order of the file, and the one for the lone T names the title by its
  // our-number.
  ASSERT_EQ(cob.Avisos.size(), 2u);
  EXPECT_NE(cob.Avisos[0].find("segmento T sem o segmento U"), std::string::npos) << cob.Avisos[0];
  EXPECT_NE(cob.Avisos[0].find("14000000000000012"), std::string::npos) << cob.Avisos[0];
  EXPECT_NE(cob.Avisos[1].find("segmento U sem o segmento T"), std::string::npos) << cob.Avisos[1];
}

TEST_F(ArquivoCobranca, Cnab400ReturnOf104) {
  std::string h =
      "02RETORNO01COBRANCA" + std::string(27, ' ') + "FRIGORIFICO KORDA LTDA        104C ECON FEDERAL " + "140225";
  // The text so far ends at position 100 with the date. Padding to 389 puts the file number 00012
  // at 390 and the record number in the last six positions.
  h.resize(389, ' ');
  h += "00012000001";
  // Bank 104 gives its occurrence as three digits at 80, where bank 341 has two at 109, and its
  // credit date at 294 instead of 296. Reading one bank with the other's columns would give wrong
  // values without an error.
  auto d = [](const char* oc, const char* credito) {
    std::string l(400, ' ');
    auto poe = [&](std::size_t p, const std::string& v) { l.replace(p - 1, v.size(), v); };
    poe(1, "102123456780001900570000001234566");
    poe(63, "0001234560");
    poe(80, oc);
    poe(107, "01");
    for (std::size_t p : {153, 176, 215, 228, 241, 267, 280}) poe(p, "0000000001000");
    poe(294, credito);
    return l;
  };
  TbkCobranca cob;
  cob.NomeArquivo = Grava("cx.ret", {h, d("021", "150325"), d("099", "000000"), d("015", "150325"),
                                     "9" + std::string(393, ' ') + "000005"});
  ASSERT_TRUE(cob.LerRetorno());
  EXPECT_EQ(cob.LayoutArquivo, laCNAB400);
  EXPECT_EQ(cob.NumeroArquivo, 12);
  ASSERT_EQ(cob.Titulos.Count(), 3);
  // 021 is read as a settlement and 099 as a refused registration, while 015 falls to
  // toRetornoOutrasOcorrencias. The bank's own code is kept in MotivoRejeicaoComando even when
  // nothing was refused.
  EXPECT_EQ(cob.Titulos[0].TipoOcorrencia, toRetornoLiquidado);
  EXPECT_EQ(cob.Titulos[0].MotivoRejeicaoComando, "021");
  EXPECT_EQ(cob.Titulos[0].DataCredito, rtl::EncodeDate(2025, 3, 15));
  EXPECT_EQ(cob.Titulos[1].TipoOcorrencia, toRetornoRegistroRecusado);
  // Zeros in the date field mean that there is no date; they are not treated as a bad one.
  EXPECT_EQ(cob.Titulos[1].DataCredito, 0);
  EXPECT_EQ(cob.Titulos[2].TipoOcorrencia, toRetornoOutrasOcorrencias);
  EXPECT_EQ(cob.Titulos[0].Cedente.ContaBancaria.NumeroConta, "00000123456");
  // A CNAB 240 file handed to the CNAB 400 reader directly.
  auto regra = CriaRegra("TbkBanco104");
  const std::string r240(240, '1');
  const TbkLinhas l240 = {r240, "x", "y"};
  cob.LayoutArquivo = laCNAB400;
  EXPECT_EQ(Mensagem([&] { LerRetornoCNAB400(cob, l240); }),
            "Tamanho de registro diferente de 400 bytes. Tamanho = 240 bytes");
  // The refusal itself writes laOutro, so the layout put in just before does not survive.
  EXPECT_EQ(cob.LayoutArquivo, laOutro);
  // Index 76 is position 77, the bank code. Nothing else in the header changes, so the refusal
  // rests on the code alone.
  h.replace(76, 3, "341");
  cob.NomeArquivo = Grava("cx341.ret", {h, "9", "9"});
  // DivideLinhas gives views into its text, so the file content has to stay alive in a named
  // string during the call.
  const std::string conteudo = Le(cob.NomeArquivo);
  EXPECT_EQ(Mensagem([&] { LerRetornoCNAB400(cob, DivideLinhas(conteudo)); }),
            "Este não é um retorno de cobrança do banco 104 - Caixa Econ. Federal");
}

// An entry without an error text must be read with the given number of titles and no warnings. The
// last three must be refused: a return of bank 001, and two remittances, one in each layout.
TEST_F(ArquivoCobranca, SampleReturnFilesAreRead) {
  const std::string dir = PastaAmostras();
  struct Caso {
    const char* arquivo;
    int titulos;
    const char* erro;
  } casos[] = {
      {"341-cnab400-retorno-a.RET", 52, nullptr},
      {"341-cnab400-retorno-b.ret", 4, nullptr},
      {"104-cnab240-retorno-a.ret", 9, nullptr},
      {"001-cnab240-retorno-a.RET", 0,
       "Processamento de arquivo retorno não está disponível para o banco 001 - Banco do Brasil SA"},
      {"104-cnab240-remessa-a.rem", 0, "não é um arquivo de retorno de cobrança com layout CNAB240"},
      {"341-cnab400-remessa-a.rem", 0, "não é um arquivo de retorno de cobrança com layout CNAB400"},
  };
  for (auto& c : casos) {
    TbkCobranca cob;
    cob.NomeArquivo = dir + c.arquivo;
    if (c.erro) {
      const std::string msg = Mensagem([&] { cob.LerRetorno(); });
      EXPECT_NE(msg.find(c.erro), std::string::npos) << c.arquivo << ": " << msg;
      continue;
    }
    ASSERT_TRUE(cob.LerRetorno()) << c.arquivo;
    EXPECT_EQ(cob.Titulos.Count(), c.titulos) << c.arquivo;
    EXPECT_TRUE(cob.Avisos.empty()) << c.arquivo;
    // What was read, for review.
    std::cout << "== " << c.arquivo << " arquivo " << cob.NumeroArquivo << " de " << rtl::DateToStr(cob.DataArquivo)
              << "\n";
    for (int i = 0; i < cob.Titulos.Count(); ++i) {
      const TbkTitulo& t = cob.Titulos[i];
      std::cout << "  nn=" << t.NossoNumero << " oc=" << t.OcorrenciaOriginal << "/" << t.TipoOcorrencia
                << " valor=" << t.ValorDocumento.ToDouble()
                << " venc=" << (t.DataVencimento ? rtl::DateToStr(t.DataVencimento) : "-")
                << " credito=" << (t.DataCredito ? rtl::DateToStr(t.DataCredito) : "-") << " sacado=" << t.Sacado.Nome
                << "\n";
      // The count alone would also be right if columns were read at the wrong place; an empty
      // our-number or a zero amount gives that away.
      EXPECT_FALSE(t.NossoNumero.empty());
      EXPECT_GT(t.ValorDocumento.scaled, 0);
    }
  }
}

// The bank's return sample: every segment T gives the slip's own our-number, the 17 digits at 40-56, and the
// slip engine prints after it the digit the bank wrote at 57.
TEST_F(ArquivoCobranca, CaixaReturnSampleGivesTheSlipsOwnOurNumbers) {
  TbkCobranca cob;
  cob.NomeArquivo = PastaAmostras() + "104-cnab240-retorno-a.ret";
  ASSERT_TRUE(cob.LerRetorno());
  // Positions 40-56, "-" and 57 of the file's segments T (modality 24: unregistered, issued by the beneficiary).
  const char* impressos[] = {"24000000011136997-9", "24000000011138197-9", "24000000011137889-7",
                             "24000000011137125-6", "24000000000022247-3", "24000000011136916-2",
                             "24000000011136898-0", "24000000000031999-0", "24000000000030572-7"};
  ASSERT_EQ(cob.Titulos.Count(), 9);
  for (int i = 0; i < 9; ++i) {
    const TbkTitulo& lido = cob.Titulos[i];
    EXPECT_EQ(lido.NossoNumero, std::string(impressos[i]).substr(0, 17)) << i;
    EXPECT_EQ(lido.Cedente.CodigoCedente, "043210") << i;
    EXPECT_EQ(lido.Cedente.ContaBancaria.CodigoAgencia + "-" + lido.Cedente.ContaBancaria.DigitoAgencia, "01234-2");
    // The slip the engine prints for the same title.
    TbkTitulo boleto;
    // Bank, beneficiary code and our-number are all that is handed over. The bank's check digit is
    // left out, so the engine has to work it out from the 17 digits.
    boleto.Cedente.ContaBancaria.Banco.SetCodigo("104");
    boleto.Cedente.CodigoCedente = lido.Cedente.CodigoCedente;
    boleto.NossoNumero = lido.NossoNumero;
    TbkTextosBoleto x;
    FormatarBoletoDoTitulo(boleto, x);
    // Remainders 0 and 1 both print as digit 0. The seventh number sums to 187 = 17*11, giving
    // 11-0 = 11, and the eighth to 144 = 13*11+1, giving 11-1 = 10. Neither result is a single
    // digit, so 0 takes its place.
    EXPECT_EQ(x.NossoNumero, impressos[i]) << i;
  }
  // The first by hand: 24000000011136997, weights 2-9 from the right: 7*2+9*3+9*4+6*5+3*6+1*7+1*8+1*9+4*9+2*2
  // = 14+27+36+30+18+7+8+9+36+4 = 189 = 17*11+2 -> 11-2 = 9, the digit the bank wrote.
}

// CR LF counts as one ending, and a lone CR or LF as one each, so two in a row leave an empty line
// between them. An ending after the last line adds no empty line, and an empty text has no lines.
TEST(DivideLinhas, EveryLineEnding) {
  struct Caso {
    const char* texto;
    std::vector<std::string_view> linhas;
  } casos[] = {
      {"a\r\nb\r\n", {"a", "b"}},   {"a\nb", {"a", "b"}},       {"a\rb\r", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}}, {"a\r\rb", {"a", "", "b"}}, {"", {}},
  };
  for (auto& c : casos) EXPECT_EQ(DivideLinhas(c.texto), c.linhas) << c.texto;
}

// Numeric fields as the banks write them: zero-padded, blank-padded, signed, and the faults a
// damaged file holds; every width from one digit to eighteen goes through the same reading.
TEST(LeitorCnab, IntegerFields) {
  // The characters / and : stand just below 0 and just above 9, where a careless range test slips.
  // 19 digits are refused although this value would fit in 64 bits, and a field of blanks is a
  // fault, not zero. The literal with byte 80 is split because the digits after it would join the
  // escape.
  struct Caso {
    std::string campo;
    long long valor;
    bool erro;
  } casos[] = {
      {"0000000012345", 12345, false},       {"1234567890123", 1234567890123, false},
      {"   42        ", 42, false},          {"-0000000000050", -50, false},
      {"+12345678", 12345678, false},        {"123456789012345678", 123456789012345678, false},
      {"00000000", 0, false},                {"99999999", 99999999, false},
      {"7", 7, false},                       {"000000001234a", 0, true},
      {"12345678/1234", 0, true},            {"1234567:", 0, true},
      {"1234567890123456789", 0, true},      {"             ", 0, true},
      {"12 34", 0, true},                    {"0000000\x80" "12345", 0, true},
  };
  for (const auto& c : casos) {
    // The field in the middle of a line, as the readers take it.
    const std::string linha = "X" + c.campo + "Y";
    // The field starts at position 2. In the good cases a start or length off by one would take in
    // the X or the Y and throw, so the limits are checked along with the value.
    const TbkLeitorCnab leitor(linha);
    if (c.erro) {
      EXPECT_THROW(leitor.Inteiro(2, c.campo.size()), rtl::EConvertError) << c.campo;
    } else {
      EXPECT_EQ(leitor.Inteiro(2, c.campo.size()), c.valor) << c.campo;
      // Amounts are cents in the file and ten-thousandths in scaled, hence the factor 100: 12345
      // becomes 1234500, which is 123.45. Beyond 16 digits the product may no longer fit in 64
      // bits.
      if (c.campo.size() <= 16) {
        EXPECT_EQ(leitor.Valor(2, c.campo.size()).scaled, c.valor * 100) << c.campo;
      }
    }
  }
  // An amount of more cents than the currency holds is refused, not wrapped round.
  EXPECT_THROW(TbkLeitorCnab("123456789012345678").Valor(1, 18), rtl::EConvertError);
  // The largest amount that still fits: 92233720368547758 * 100 = 9223372036854775800, just under
  // the 64-bit limit of 9223372036854775807. One cent more would pass it.
  EXPECT_EQ(TbkLeitorCnab("92233720368547758").Valor(1, 17).scaled, 9223372036854775800);
  // Every width, every digit position: a value read eight digits at a time matches the digits.
  for (std::size_t n = 1; n <= 18; ++n)
    for (std::size_t k = 0; k < n; ++k) {
      std::string campo(n, '0');
      campo[k] = '9';
      // For n = 5 and k = 2 the field is 00900: 9 is multiplied by ten once for each of the two
      // places to its right, which gives 900.
      long long esperado = 9;
      for (std::size_t j = k + 1; j < n; ++j) esperado *= 10;
      EXPECT_EQ(TbkLeitorCnab(campo).Inteiro(1, n), esperado) << campo;
      // The same place now holds a letter. A fault has to be noticed at each position, inside a
      // group of eight digits as well as in the digits left over.
      campo[k] = 'A';
      EXPECT_THROW(TbkLeitorCnab(campo).Inteiro(1, n), rtl::EConvertError) << campo;
    }
}

TEST(Relatorio, SummaryLines) {
  TbkCobranca cob;
  // An empty collection still gives 9 lines of summary. The lines of a title follow them, which is
  // why the comparison below starts at index 9.
  EXPECT_EQ(cob.GerarRelatorio().size(), 9u);
  TbkTitulo t;
  t.ValorDocumento = rtl::Currency::FromDouble(100);
  cob.Titulos.Add(t);
  // Empty names and documents leave their punctuation standing, and amounts of zero or dates not
  // set get no line at all.
  const std::vector<std::string> esperado = {"",
                                             "Tipo ocorrência  : Registrar o título no banco",
                                             "Valor documento  : 100,00",
                                             "CEDENTE",
                                             " Nome / CPF      :  /    .   .   .   -  ",
                                             "SACADO",
                                             " Nome / CPF      :  /    .   .   .   -  ",
                                             "",
                                             std::string(80, '-')};
  auto r = cob.GerarRelatorio();
  ASSERT_EQ(r.size(), 9u + esperado.size());
  EXPECT_EQ(std::vector<std::string>(r.begin() + 9, r.end()), esperado);

  TbkTitulo c;
  c.ValorDocumento = rtl::Currency::FromDouble(100);
  c.ValorDespesaCobranca = rtl::Currency::FromDouble(2.5);
  c.ValorMoraJuros = rtl::Currency::FromDouble(1);
  c.ValorIOF = rtl::Currency::FromDouble(0.38);
  c.DataCredito = rtl::EncodeDate(2025, 3, 1);
  cob.Titulos.Clear();
  cob.Titulos.Add(c);
  r = cob.GerarRelatorio();
  // 100.00 + 1.00 of interest - 2.50 of collection cost = 98.50. The 0.38 of IOF is not taken off.
  EXPECT_NE(std::find(r.begin(), r.end(), "Valor do crédito : 98,50"), r.end());
  EXPECT_NE(std::find(r.begin(), r.end(), "Valor mora/juros : 1,00"), r.end());
}

namespace {

// Reads the file both ways: every record the stream shows is the title LerRetorno keeps for it.
void ComparaFluxoComLerRetorno(const std::string& arquivo, int titulos) {
  // LerRetorno supplies the expected side, so it has to succeed first. An ASSERT that fails leaves
  // just this helper; the calling test goes on with its next file.
  TbkCobranca cob;
  cob.NomeArquivo = arquivo;
  ASSERT_TRUE(cob.LerRetorno()) << arquivo;
  ASSERT_EQ(cob.Titulos.Count(), titulos) << arquivo;
  TbkLeitorRetorno400 leitor(arquivo);
  // The stream has read the header by the time it is constructed: number and date can be asked for
  // before the first Proximo.
  EXPECT_EQ(leitor.NumeroArquivo(), cob.NumeroArquivo);
  EXPECT_EQ(leitor.DataArquivo(), cob.DataArquivo);
  int n = 0;
  while (leitor.Proximo()) {
    // Stops before Titulos is indexed past its end when the stream shows too many records. Too few
    // are caught by the count after the loop.
    ASSERT_LT(n, titulos) << arquivo;
    const TbkTitulo& esperado = cob.Titulos[n++];
    const TbkRegistroRetorno400& r = leitor.Registro();
    EXPECT_EQ(r.NossoNumero(), esperado.NossoNumero);
    EXPECT_EQ(r.OcorrenciaOriginal(), esperado.OcorrenciaOriginal);
    EXPECT_EQ(r.TipoOcorrencia(), esperado.TipoOcorrencia);
    EXPECT_EQ(r.ValorDocumento(), esperado.ValorDocumento);
    EXPECT_EQ(r.ValorDesconto(), esperado.ValorDesconto);
    EXPECT_EQ(r.DataCredito(), esperado.DataCredito);
    EXPECT_EQ(r.NomeSacado(), esperado.Sacado.Nome);
    EXPECT_EQ(r.SeuNumero(), esperado.SeuNumero);
    // The calls above take single fields from the record, while Titulo builds a whole title from
    // it. Both ways have to agree with LerRetorno.
    const auto t = r.Titulo();
    EXPECT_EQ(t->NossoNumero, esperado.NossoNumero);
    EXPECT_EQ(t->Carteira, esperado.Carteira);
    EXPECT_EQ(t->EspecieDocumento, esperado.EspecieDocumento);
    EXPECT_EQ(t->ValorMoraJuros, esperado.ValorMoraJuros);
    EXPECT_EQ(t->Cedente.Nome, esperado.Cedente.Nome);
    EXPECT_EQ(t->Cedente.ContaBancaria.NumeroConta, esperado.Cedente.ContaBancaria.NumeroConta);
    EXPECT_EQ(t->Cedente.ContaBancaria.Banco.Codigo(), esperado.Cedente.ContaBancaria.Banco.Codigo());
  }
  EXPECT_EQ(n, titulos) << arquivo;
}

}  // namespace

namespace {

// The text fields of a CNAB 400 return as the reader has always read them: the field cut (blanks past
// the end of a short line), trimmed, and turned from Latin-1 into UTF-8 unless already UTF-8.
std::string TextoDaRegraAntiga(const std::string& linha, std::size_t p, std::size_t n) {
  // A record cut at 330 has six bytes of a name that starts at 325, and the resize fills them up
  // to 30. A line that ends before p gives a blank field here, where substr could throw.
  std::string campo = p - 1 < linha.size() ? linha.substr(p - 1, n) : std::string();
  campo.resize(n, ' ');
  const std::string s = rtl::Trim(campo);
  // Text that is already UTF-8 stays as it is, since converting it again would turn each accented
  // letter into two characters. Plain ASCII is the same in both and needs no conversion.
  if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) ||
      rtl::IsValidUtf8(s))
    return s;
  return rtl::Latin1ToUtf8(s);
}

// Every title LerRetorno keeps, and the one the stream makes, carries the payer's name, the document
// number, the beneficiary's name and the bank code of the old rules, read from the file's own records.
void ComparaTextosComRegraAntiga(const std::string& arquivo) {
  SCOPED_TRACE(arquivo);
  std::vector<std::string> linhas;
  {
    // Splits at LF and drops a CR before it, so this helper needs files that end their lines with
    // LF or CR LF; with CR alone the whole file would be one line. Blank lines are dropped
    // wherever they stand.
    std::istringstream f(Le(arquivo));
    for (std::string l; std::getline(f, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.find_first_not_of(" \t\x1A") != std::string::npos) linhas.push_back(l);
    }
  }
  ASSERT_GE(linhas.size(), 3u);
  std::vector<std::string> detalhes;
  // The first line is the header and the last the trailer, so neither is looked at; between them a
  // line counts when its type is 1. Blank lines are gone by now, so each line has a first
  // character.
  for (std::size_t i = 1; i + 1 < linhas.size(); ++i)
    if (linhas[i][0] == '1') detalhes.push_back(linhas[i]);
  TbkBanco banco;
  // The code goes through TbkBanco because the titles are compared by what Codigo() gives back,
  // not by the three raw characters.
  banco.SetCodigo(linhas[0].substr(76, 3));
  const std::string cedente = TextoDaRegraAntiga(linhas[0], 47, 30);

  TbkCobranca cob;
  cob.NomeArquivo = arquivo;
  ASSERT_TRUE(cob.LerRetorno());
  ASSERT_EQ(cob.Titulos.Count(), static_cast<int>(detalhes.size()));
  TbkLeitorRetorno400 leitor(arquivo);
  for (std::size_t i = 0; i < detalhes.size(); ++i) {
    ASSERT_TRUE(leitor.Proximo());
    const auto doFluxo = leitor.Registro().Titulo();
    // One pass for the title kept by LerRetorno and one for the stream's. doFluxo owns the second,
    // so it has to stay in scope while its plain pointer is used.
    for (const TbkTitulo* t : {&cob.Titulos[static_cast<int>(i)], doFluxo.get()}) {
      EXPECT_EQ(t->Sacado.Nome, TextoDaRegraAntiga(detalhes[i], 325, 30)) << i;
      EXPECT_EQ(t->SeuNumero, TextoDaRegraAntiga(detalhes[i], 38, 25)) << i;
      EXPECT_EQ(t->Cedente.Nome, cedente) << i;
      EXPECT_EQ(t->Cedente.ContaBancaria.Banco.Codigo(), banco.Codigo()) << i;
    }
  }
  EXPECT_FALSE(leitor.Proximo());
}

}  // namespace

TEST_F(ArquivoCobranca, Cnab400ReturnTextsReadAsTheyAlwaysWere) {
  ComparaTextosComRegraAntiga(PastaAmostras() + "341-cnab400-retorno-a.RET");
  ComparaTextosComRegraAntiga(PastaAmostras() + "341-cnab400-retorno-b.ret");
  // Names and numbers padded on both sides, with tabs and control bytes at their ends, in Latin-1 and in
  // UTF-8, all blanks, and a record trimmed inside the payer's name.
  std::string h = Cabecalho341("341", "200513", "00031");
  // A Latin-1 name with a blank, a tab and a control byte around it. Filling it up to 30 bytes
  // keeps the bank code behind it at position 77.
  std::string nomeCedente = " \tA\xC7OUGUE DO Z\xC9 LTDA\x01";
  nomeCedente.resize(30, ' ');
  h.replace(46, 30, nomeCedente);
  std::vector<std::string> linhas = {h};
  const char* const nomes[] = {"  CASA DE CARNES BOA VISTA    ", "\tSUPERMERCADO S\xC3\x83O JO\xC3\x83O\x02 ",
                               "MERCADINHO FAM\xCDLIA ME", "", "\x7F\x1F  X  \x1F"};
  // The byte AA is split from the digits after it, which would otherwise be taken into the hex
  // escape. An empty entry and one of 25 blanks give the same record, as both are filled up below.
  const char* const seus[] = {"  PED400001", "PED 400002\t", "", "\xAA" "400004", "                         "};
  for (int i = 0; i < 5; ++i) {
    std::string d = Detalhe341("00001000", "06", "0000000001999", "01", "0000000000000", "210513");
    std::string nome = nomes[i], seu = seus[i];
    nome.resize(30, ' ');
    seu.resize(25, ' ');
    // Indexes 324 and 37 are positions 325 and 38. Both texts already have the width of their
    // field, so the record stays at 400 bytes.
    d.replace(324, 30, nome);
    d.replace(37, 25, seu);
    linhas.push_back(d);
  }
  // A record of 330 bytes ends after six bytes of the payer's name; trimmed, those six give ACOU.
  linhas.push_back(Detalhe341("00001006", "06", "0000000001999", "01", "0000000000000", "210513").substr(0, 330));
  linhas.back().replace(324, 6, "  ACOU");
  linhas.push_back("9" + std::string(393, ' ') + "000008");
  ComparaTextosComRegraAntiga(Grava("textos.ret", linhas));
}

TEST_F(ArquivoCobranca, Cnab400ReturnReadAsAStreamShowsTheTitlesOfLerRetorno) {
  ComparaFluxoComLerRetorno(PastaAmostras() + "341-cnab400-retorno-a.RET", 52);
  ComparaFluxoComLerRetorno(PastaAmostras() + "341-cnab400-retorno-b.ret", 4);
  // Larger than the reader's block, so records straddle blocks; in each line ending; a blank line
  // and a record of another kind in the middle, blank lines after the trailer.
  std::vector<std::string> linhas = {Cabecalho341("341", "200513", "00031")};
  char nosso[16], valor[16];
  for (int i = 0; i < 1500; ++i) {
    // Each record has its own number and amount, 19.99 for the first and 0.37 more for each next
    // one, so a record lost, doubled or swapped at a block edge shows up. Every fifth has a blank
    // credit date, which tells whether the date of the record before stays behind.
    std::snprintf(nosso, sizeof nosso, "%08d", 1000 + i);
    std::snprintf(valor, sizeof valor, "%013d", 1999 + 37 * i);
    linhas.push_back(Detalhe341(nosso, i % 3 ? "06" : "02", valor, i % 2 ? "01" : "  ", "0000000000000",
                                i % 5 ? "210513" : "      "));
    if (i == 700) linhas.push_back("");
    if (i == 900) linhas.push_back("4" + std::string(399, ' '));
  }
  // 1500 titles + header + record of type 4 + trailer = 1503; the blank line is not counted.
  linhas.push_back("9" + std::string(393, ' ') + "001503");
  linhas.push_back("   ");
  // With CR alone the file has no LF at all, so a reader that searched for LF would see a single
  // line. The file is written again under the same name in each round.
  for (const char* fim : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(fim[0] == '\r' && fim[1] ? "CR LF" : fim[0] == '\n' ? "LF" : "CR");
    ComparaFluxoComLerRetorno(Grava("grande.ret", linhas, fim), 1500);
  }
  // Bank 104, its own positions.
  std::string h =
      "02RETORNO01COBRANCA" + std::string(27, ' ') + "FRIGORIFICO KORDA LTDA        104C ECON FEDERAL " + "140225";
  h.resize(389, ' ');
  h += "00012000001";
  std::string d(400, ' ');
  // The layout of the bank 104 test, written with indexes from 0: 62, 79 and 293 are positions 63,
  // 80 and 294.
  d.replace(0, 33, "102123456780001900570000001234566");
  d.replace(62, 10, "0001234560");
  d.replace(79, 3, "021");
  for (std::size_t p : {153, 176, 215, 228, 241, 267, 280}) d.replace(p - 1, 13, "0000000001000");
  d.replace(293, 6, "150325");
  ComparaFluxoComLerRetorno(Grava("cx.ret", {h, d, d, "9" + std::string(393, ' ') + "000004"}), 2);

  // Files the stream does not read, with the messages of LerRetorno.
  EXPECT_EQ(Mensagem([&] { TbkLeitorRetorno400 l(Caminho("nenhum.ret")); }),
            "O arquivo " + Caminho("nenhum.ret") + " não foi localizado");
  // The constructor itself refuses, before a call of Proximo. The stream reads CNAB 400 returns,
  // so its message names that layout even for a file of 240 positions.
  EXPECT_NE(Mensagem([&] {
              TbkLeitorRetorno400 l(PastaAmostras() + "104-cnab240-retorno-a.ret");
            }).find("não é um arquivo de retorno de cobrança com layout CNAB400"),
            std::string::npos);
  EXPECT_NE(Mensagem([&] {
              TbkLeitorRetorno400 l(PastaAmostras() + "341-cnab400-remessa-a.rem");
            }).find("não é um arquivo de retorno de cobrança com layout CNAB400"),
            std::string::npos);
}

namespace {

// Every field of a title as text, one "name=value" line each, so two titles compare field by field.
std::string TodosOsCampos(const TbkTitulo& t) {
  // A field missing from this list goes unseen in the comparisons that use it, so a new field of
  // TbkTitulo has to be added here. Of the PIX data just Gerar and QrCode are included. The bars
  // keep empty fields apart, so a text that lands in the neighbouring field shows up.
  std::ostringstream o;
  auto endereco = [&](const char* q, const TbkEndereco& e) {
    o << q << ".Endereco=" << e.Rua << '|' << e.Numero << '|' << e.Complemento << '|' << e.Bairro << '|' << e.Cidade
      << '|' << e.Estado() << '|' << e.CEP() << '|' << e.EMail << '\n';
  };
  auto conta = [&](const char* q, const TbkContaBancaria& c) {
    o << q << ".Conta=" << c.Banco.Codigo() << '|' << c.CodigoAgencia << '|' << c.DigitoAgencia << '|'
      << c.PostoAgencia << '|' << c.NumeroConta << '|' << c.DigitoConta << '|' << c.BancoCorrespondente << '|'
      << c.CodigoAgenciaCorrespondente << '|' << c.DigitoAgenciaCorrespondente << '|' << c.NumeroContaCorrespondente
      << '|' << c.DigitoContaCorrespondente << '|' << c.CIP << '|' << c.NomeCliente << '|' << c.TipoConta << '|'
      << c.UsoBanco << '|' << c.TipoContrato << '|' << c.NumeroContrato << '|' << c.DigitoContrato << '|'
      << c.ImprimirDigitoBoleto << '|' << c.NossoNumeroRegraPadrao << '|' << c.BoletoResponsabilidade << '\n';
  };
  auto pessoa = [&](const char* q, const TbkPessoa& p) {
    o << q << '=' << p.TipoInscricao << '|' << p.NumeroCPFCGC << '|' << p.Nome << '|' << p.EnderecoCedente << '|'
      << p.RazaoSocial << '\n';
    endereco(q, p.Endereco);
    conta(q, p.ContaBancaria);
  };
  const TbkCedente& c = t.Cedente;
  pessoa("Cedente", c);
  o << "Cedente.Codigos=" << c.CodigoConvenio << '|' << c.IdentificacaoEmpresa << '|' << c.CodigoEmpresaBanco << '|'
    << c.CodigoCedente << '|' << c.DigitoCodigoCedente << '|' << c.LinhaDigitavelRecibPagador << '|'
    << c.Cedente7posicoes << '|' << c.IOS << '\n';
  pessoa("Sacado", t.Sacado);
  pessoa("SacadoAvalista", std::as_const(t).SacadoAvalista());
  o << "Textos=" << t.TipoOcorrencia << '|' << t.OcorrenciaOriginal << '|' << t.MotivoRejeicaoComando << '|'
    << t.LocalPagamento << '|' << t.SeuNumero << '|' << t.NossoNumero << '|' << t.NumeroDocumento << '|'
    << t.Carteira << '|' << t.Parcela << '|' << t.Modalidade << '|' << t.DataJuliana << '|' << t.ChaveASBACE << '\n';
  o << "Tipos=" << t.AceiteDocumento << '|' << t.ImprimeComprovanteEntrega << '|' << t.ImprimeFichaRegistro << '|'
    << t.EspecieDocumento << '|' << t.EmissaoBoleto << '|' << t.TipoIdentificadorBoleto << '|'
    << t.CobrancaRegistrada << '|' << t.GeraObsevacaoPadraoVariaveis << '|' << t.TipoImpressaoBoleto << '\n';
  o << "Datas=";
  for (rtl::TDateTime d : {t.DataProcessamento, t.DataDocumento, t.DataVencimento, t.DataOcorrencia, t.DataCredito,
                           t.DataAbatimento, t.DataDesconto, t.DataMoraJuros, t.DataProtesto, t.DataBaixa})
    o << d << '|';
  o << "\nValores=";
  // scaled is the whole number behind an amount, so no rounding on output can hide a difference.
  for (rtl::Currency v : {t.ValorDocumento, t.ValorDespesaCobranca, t.ValorAbatimento, t.ValorDesconto,
                          t.ValorMoraJuros, t.ValorIOF, t.ValorOutrasDespesas, t.ValorOutrosCreditos,
                          t.DescontoAbatimento, t.ValorCobrado})
    o << v.scaled << '|';
  o << "\nInstrucoes=" << t.Instrucoes.size() << "\nPix=" << std::as_const(t).EmissaoQrCode().Gerar << '|'
    << std::as_const(t).QRCodePix().QrCode << '\n';
  return o.str();
}

// LerRetorno reads the file block by block; the bank's reader given every line of the file held whole
// (the road of every return before) must make the same titles, every field, and the same file values.
void ComparaBlocosComLinhasInteiras(const std::string& arquivo, int titulos) {
  SCOPED_TRACE(arquivo);
  TbkCobranca blocos;
  blocos.NomeArquivo = arquivo;
  ASSERT_TRUE(blocos.LerRetorno());
  const std::string conteudo = Le(arquivo);
  // The views point into conteudo, which has to outlive them. Blank lines at the end come off by
  // hand below, so that the trailer is the last line, as it is when LerRetorno reads the file.
  TbkLinhas linhas = DivideLinhas(conteudo);
  while (!linhas.empty() && linhas.back().find_first_not_of(" \t\x1A") == std::string::npos) linhas.pop_back();
  TbkCobranca inteiras;
  inteiras.NomeArquivo = arquivo;
  // The rule's name is built from the header: code 341 gives TbkBanco341. It gets the lines
  // directly and so goes round the block reader.
  CriaRegra("TbkBanco" + std::string(linhas[0].substr(76, 3)))->LerRetorno(inteiras, linhas);
  EXPECT_EQ(blocos.DataArquivo, inteiras.DataArquivo);
  EXPECT_EQ(blocos.NumeroArquivo, inteiras.NumeroArquivo);
  EXPECT_EQ(blocos.LayoutArquivo, inteiras.LayoutArquivo);
  ASSERT_EQ(blocos.Titulos.Count(), titulos);
  ASSERT_EQ(inteiras.Titulos.Count(), titulos);
  // Stops at the first title that differs; a fault common to all would otherwise be printed more
  // than a thousand times for the large file.
  for (int i = 0; i < titulos; ++i)
    ASSERT_EQ(TodosOsCampos(blocos.Titulos[i]), TodosOsCampos(inteiras.Titulos[i])) << "título " << i;
}

}  // namespace

TEST_F(ArquivoCobranca, Cnab400ReturnReadInBlocksGivesEveryFieldOfTheLinesHeldWhole) {
  ComparaBlocosComLinhasInteiras(PastaAmostras() + "341-cnab400-retorno-a.RET", 52);
  ComparaBlocosComLinhasInteiras(PastaAmostras() + "341-cnab400-retorno-b.ret", 4);
  // Padded, Latin-1, UTF-8, control bytes and a record cut short; payers and occurrences that repeat
  // and alternate, so the texts held by several titles are told apart from the ones that differ.
  auto largura = [](std::string v, std::size_t n) {
    v.resize(n, ' ');
    return v;
  };
  std::vector<std::string> linhas = {Cabecalho341("341", "200513", "00031")};
  // The byte CD followed by an F is not valid UTF-8, so the field as a whole counts as Latin-1,
  // although the bytes further on would be valid UTF-8 by themselves.
  linhas[0].replace(46, 30, largura("\x01 FRIGOR\xCD" "FICO S\xC3\x83O JO\xC3\x83O\t", 30));
  const char* const nomes[] = {"\tA\xC7OUGUE DO Z\xC9 ", "", "  CASA DE CARNES BOA VISTA    ",
                               "\x7F\x1F  X  \x1F", "MERCADO S\xC3\x83O JO\xC3\x83O\x02 "};
  // The first two entries are equal, and the last differs from them in its final digit alone. A
  // check that looked at part of the field would take those for the same account.
  const char* const contas[] = {"12345 6", "12345 6", "54321 0", "12345 6", "12345 7"};
  char nosso[16];
  for (int i = 0; i < 1200; ++i) {
    std::snprintf(nosso, sizeof nosso, "%08d", 1000 + i);
    std::string d = Detalhe341(nosso, i % 3 ? "06" : "09", "0000000001999", i % 2 ? "01" : "  ", "0000000000000",
                               i % 4 ? "210513" : "      ");
    // Indexes 324, 23 and 82 are positions 325, 24 and 83. The payer changes with each record, the
    // account is chosen anew every 7 and the portfolio differs on every 11th, so one text often
    // changes while the others stay.
    d.replace(324, 30, largura(nomes[i % 5], 30));
    d.replace(23, 7, contas[(i / 7) % 5]);
    d.replace(82, 3, i % 11 ? "109" : "112");
    linhas.push_back(d);
    if (i == 600) linhas.push_back("");
  }
  // Title number 1201, cut inside the payer's name. With header and trailer that makes the 001203
  // of the last record.
  linhas.push_back(Detalhe341("00009999", "06", "0000000001999", "01", "0000000000000", "210513").substr(0, 330));
  linhas.back().replace(324, 6, "  ACOU");
  linhas.push_back("9" + std::string(393, ' ') + "001203");
  // A lone byte 1A, the old DOS mark for the end of a file, counts as a blank line and must not be
  // taken for the trailer.
  linhas.push_back("\x1A");
  for (const char* fim : {"\r\n", "\n", "\r"})
    ComparaBlocosComLinhasInteiras(Grava("blocos.ret", linhas, fim), 1201);
  // Bank 104, its own positions: a rejected command between two settled ones.
  auto reg400 = [](std::initializer_list<std::pair<std::size_t, std::string>> campos) {
    std::string l(400, ' ');
    for (auto& [p, v] : campos) l.replace(p - 1, v.size(), v);
    return l;
  };
  const std::string valor = "0000000001000";
  const std::string hc = reg400({{1, "02RETORNO01COBRANCA"}, {47, "FRIGORIFICO KORDA LTDA"}, {77, "104"},
                                 {80, "C ECON FEDERAL"}, {95, "140225"}, {390, "00012000001"}});
  auto detalhe = [&](const char* ocorrencia) {
    return reg400({{1, "102123456780001900570000001234566"}, {63, "0001234560"}, {80, ocorrencia}, {153, valor},
                   {176, valor}, {215, valor}, {228, valor}, {241, valor}, {267, valor}, {280, valor},
                   {294, "150325"}});
  };
  // 021, 099, 021: the third title must not keep the occurrence of the second, and it has to equal
  // the first again.
  ComparaBlocosComLinhasInteiras(
      Grava("cx.ret", {hc, detalhe("021"), detalhe("099"), detalhe("021"), reg400({{1, "9"}, {395, "000005"}})}),
      3);
}

TEST_F(ArquivoCobranca, Cnab400ReturnCountsItsLinesAsBefore) {
  // Fewer than three lines once the blank ones at the end are left out: nothing read. A blank line in
  // the middle is a line.
  const std::string h = Cabecalho341("341", "200513", "00031");
  const std::string d = Detalhe341("00001000", "06", "0000000001999", "01", "0000000000000", "210513");
  // The last line is taken as the trailer whatever its type: of a header and two details, the
  // first detail alone becomes a title. Blank lines at the end go before the count, so a header, a
  // 9 and three blank lines are two lines and give false.
  struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    bool lido;
    int titulos;
  } casos[] = {
      {"cabeçalho e trailer", {h, "9"}, false, 0},
      {"trailer e brancos depois", {h, "9", "", "  \t", "\x1A"}, false, 0},
      {"só brancos depois do cabeçalho", {h, "", " ", ""}, false, 0},
      {"branco no meio", {h, "", "9"}, true, 0},
      {"detalhe, branco e trailer", {h, d, "", "9", " "}, true, 1},
      {"detalhe sem trailer", {h, d, d}, true, 1},
  };
  for (const Caso& c : casos) {
    TbkCobranca cob;
    cob.NomeArquivo = Grava("n.ret", c.linhas);
    EXPECT_EQ(cob.LerRetorno(), c.lido) << c.nome;
    EXPECT_EQ(cob.Titulos.Count(), c.titulos) << c.nome;
  }
  TbkCobranca cob;
  // A file of zero bytes gives false as well; there is no header to judge, so no layout error is
  // raised.
  cob.NomeArquivo = Grava("vazio.ret", {});
  EXPECT_FALSE(cob.LerRetorno());
  // A blank first line is the header all the same.
  cob.NomeArquivo = Grava("branco.ret", {"", d, "9"});
  EXPECT_NE(Mensagem([&] { cob.LerRetorno(); }).find("layout CNAB240 ou CNAB400"), std::string::npos);
}

TEST_F(ArquivoCobranca, TitlesOfAReturnKeepTheirOwnTextsWhenOneIsChanged) {
  // The beneficiary's name, account and portfolio of every title read from one file are one text held by
  // all of them: a title changed by its caller changes alone.
  const std::string h = Cabecalho341("341", "200513", "00031");
  const std::string d = Detalhe341("00001000", "06", "0000000001999", "01", "0000000000000", "210513");
  TbkCobranca cob;
  cob.NomeArquivo = Grava("r.ret", {h, d, d, d, "9"});
  ASSERT_TRUE(cob.LerRetorno());
  ASSERT_EQ(cob.Titulos.Count(), 3);
  // The state before the change is kept as text, because a copy of the title could share the very
  // strings under test and change along with them.
  const std::string antes = TodosOsCampos(cob.Titulos[1]);
  ASSERT_EQ(TodosOsCampos(cob.Titulos[2]), antes);
  TbkTitulo& a = cob.Titulos[0];
  // This reference is held across the changes: the text behind it has to stay valid and unchanged
  // while title 0 is written.
  const std::string& nomeDeB = cob.Titulos[1].Cedente.Nome;
  a.Cedente.Nome = "OUTRO CEDENTE";
  // Appending is the delicate change: done in place on a shared text, it would lengthen the
  // account of the other two titles too.
  a.Cedente.ContaBancaria.NumeroConta += "9";
  a.Carteira = "";
  a.Sacado.Nome = std::string("OUTRO SACADO");
  a.Cedente.ContaBancaria.Banco.SetCodigo("104");
  EXPECT_EQ(TodosOsCampos(cob.Titulos[1]), antes);
  EXPECT_EQ(TodosOsCampos(cob.Titulos[2]), antes);
  EXPECT_EQ(nomeDeB, "FRIGORIFICO KORDA LTDA");
  EXPECT_EQ(a.Cedente.Nome, "OUTRO CEDENTE");
  EXPECT_EQ(a.Cedente.ContaBancaria.NumeroConta, cob.Titulos[1].Cedente.ContaBancaria.NumeroConta + "9");
  EXPECT_EQ(a.Cedente.CodigoCedente, cob.Titulos[1].Cedente.CodigoCedente);
  EXPECT_EQ(a.Carteira, "");
  EXPECT_EQ(a.Sacado.Nome, "OUTRO SACADO");
  EXPECT_EQ(a.Cedente.ContaBancaria.Banco.Codigo(), "104");
  // A title copied from a read one, then the read ones destroyed: the copy keeps its texts.
  TbkTitulo copia;
  copia.Assign(cob.Titulos[2]);
  // Destroys the titles the copy was made from, so the texts have to live for as long as copia
  // holds them.
  cob.Titulos.Clear();
  EXPECT_EQ(copia.Cedente.Nome, "FRIGORIFICO KORDA LTDA");
  EXPECT_EQ(copia.Sacado.Nome, "CASA DE CARNES");
  copia.Cedente.Nome = copia.Cedente.Nome.str();  // written from its own text
  EXPECT_EQ(copia.Cedente.Nome, "FRIGORIFICO KORDA LTDA");
}

TEST_F(ArquivoCobranca, ReturnLinesReadInBlocksAreTheLinesOfTheWholeFile) {
  // Lines of six bytes after a header of 401: a CR falls on the last byte of every block of 4, 64 or
  // 256 KiB and its LF on the first of the next, and the line endings change along the file.
  std::string conteudo = std::string(399, 'H') + "\r\n";
  char l[8];
  for (int i = 0; i < 100000; ++i) {
    // Line i starts at byte 401 + 6i and has its CR at 405 + 6i. For i = 615 that is byte 4095,
    // for 10855 byte 65535 and for 43623 byte 262143: the last byte of a first block of 4, 64 or
    // 256 KiB.
    std::snprintf(l, sizeof l, "1%03d", i % 1000);
    conteudo += l;
    conteudo += i < 60000 ? "\r\n" : i % 2 ? "\n\n" : "\r\r";
  }
  // Three blanks and a lone 1A make two more blank lines at the end. The trailer is the last line
  // before them.
  conteudo += "   \r\n\x1A";
  {
    std::ofstream f(Caminho("linhas.ret"), std::ios::binary);
    f << conteudo;
  }
  // The whole text split at once serves as the measure. Its blank lines at the end come off in the
  // loop below, so its last entry is the trailer.
  TbkLinhas esperadas = DivideLinhas(conteudo);
  while (esperadas.back().find_first_not_of(" \t\x1A") == std::string::npos) esperadas.pop_back();
  TbkLinhasRetorno linhas(Caminho("linhas.ret"));
  // Asked before a line is taken: looking ahead for three lines must not use up those that Proxima
  // still has to give.
  EXPECT_TRUE(linhas.TemTresLinhas());
  EXPECT_EQ(linhas.Cabecalho(), esperadas[0]);
  // Starts at 1 because the header comes from Cabecalho and not from Proxima. i counts expected
  // lines, empty ones included, so it can run ahead of the number of calls.
  std::size_t i = 1;
  for (std::string_view v; linhas.Proxima(v); ++i) {
    while (i + 1 < esperadas.size() && esperadas[i].empty()) ++i;  // blank lines are not shown
    // i + 1 has to be a valid index too: the last expected line is the trailer, which Proxima must
    // keep back.
    ASSERT_LT(i + 1, esperadas.size());
    ASSERT_EQ(v, esperadas[i]) << "linha " << i;
  }
  while (i + 1 < esperadas.size() && esperadas[i].empty()) ++i;
  EXPECT_EQ(i + 1, esperadas.size());  // only the trailer is left
}
