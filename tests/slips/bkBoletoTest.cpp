// The printed slip: form choice, the fill's texts, and the PDF read back with the PDF, text and bar-code tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include <cairo.h>

#include <cstdint>

#include "platform/report/Image.h"
#include "platform/report/Printers.h"
#include "platform/report/Report.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkBoleto.h"
#include "slips/bkCobCodBar.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"
#include "tests/slips/ValidadorExterno.h"
#include "tests/support/Command.h"

using namespace bkCobranca;

namespace {

rtl::TDateTime Relogio() { return rtl::EncodeDate(2026, 12, 14) + rtl::EncodeTime(13, 45, 7, 0); }

std::string Rodar(const std::string& linha) { return test_support::RunCommand(linha).out; }

// A folder of its own for one test, removed at the end.
struct Pasta {
  std::string path;
  Pasta() {
    char modelo[] = "/tmp/boletoXXXXXX";
    path = std::string(::mkdtemp(modelo)) + "/";
  }
  ~Pasta() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// A registered slip of the bank with every field the forms print.
std::unique_ptr<TbkTitulo> Titulo(const char* banco, const char* correspondente = "") {
  auto t = std::make_unique<TbkTitulo>();
  TbkContaBancaria& c = t->Cedente.ContaBancaria;
  c.Banco.SetCodigo(banco);
  c.BancoCorrespondente = correspondente;
  c.CodigoAgencia = "1234";
  c.DigitoAgencia = "5";
  c.NumeroConta = "12345";
  c.DigitoConta = "6";
  c.ImprimirDigitoBoleto = 1;
  t->Cedente.Nome = "Frigorífico Exemplo Ltda";
  t->Cedente.NumeroCPFCGC = "58716523000119";
  t->Cedente.TipoInscricao = tiPessoaJuridica;
  t->Cedente.CodigoCedente = "1234567";
  t->Cedente.CodigoConvenio = "1234567";
  t->Sacado.Nome = "Açougue São João";
  t->Sacado.TipoInscricao = tiPessoaFisica;
  t->Sacado.NumeroCPFCGC = "12345678909";
  t->Sacado.Endereco.Rua = "Rua das Flores";
  t->Sacado.Endereco.Numero = "10";
  t->Sacado.Endereco.SetCEP("01310100");
  t->Sacado.Endereco.Cidade = "São Paulo";
  t->Sacado.Endereco.SetEstado("SP");
  t->Carteira = std::string(banco) == "104" ? "1" : "109";
  t->NossoNumero = "12345678";
  t->NumeroDocumento = "NF4711/1";
  t->DataDocumento = rtl::EncodeDate(2026, 12, 14);
  t->DataVencimento = rtl::EncodeDate(2027, 1, 15);
  t->ValorDocumento = rtl::Currency::FromDouble(1234.56);
  t->Instrucoes = {"Não receber após 30 dias do vencimento"};
  return t;
}

// Renders the PDF's page at 300 dpi and reads the bar and QR codes on it.
std::string LerCodigos(const std::string& pdf, const std::string& pasta, const std::string& simbologia) {
  Rodar("pdftoppm -r 300 -gray -png -singlefile '" + pdf + "' '" + pasta + "pagina'");
  return Rodar("zbarimg -q --raw -Sdisable -S" + simbologia + ".enable '" + pasta + "pagina.png' 2>/dev/null");
}

}  // namespace

TEST(Boleto, FormChoiceByBankAndCollection) {
  struct Caso {
    const char* banco;
    int registrada;
    TbkFormaBoleto forma;
  } casos[] = {{"399", 1, TbkFormaBoleto::Boleto},       {"399", 0, TbkFormaBoleto::BoletoSemRegistro},
               {"104", 0, TbkFormaBoleto::Boleto104},    {"104", 1, TbkFormaBoleto::Boleto104},
               {"021", 1, TbkFormaBoleto::Boleto021},    {"341", 0, TbkFormaBoleto::Boleto},
               {"237", 1, TbkFormaBoleto::Boleto}};
  for (const auto& c : casos) {
    auto t = Titulo(c.banco);
    t->CobrancaRegistrada = c.registrada;
    EXPECT_EQ(FormaDoTitulo(*t), c.forma) << c.banco << " " << c.registrada;
  }
}

TEST(Boleto, BankCodeBoxesAndInstructionLines) {
  struct Caso {
    const char* banco;
    const char* corresp;
    int parte;
    const char* esperado;
  } casos[] = {{"094", "", 1, "094-9"}, {"094", "", 2, "094-1"}, {"094", "", 4, "094-1"}, {"237", "707", 4, "237-4"},
               {"237", "229", 2, "237-2"}, {"237", "", 2, "237-2"}, {"748", "", 3, "748-X"}, {"329", "", 2, "329-8"},
               {"341", "", 4, "341-7"}, {"104", "", 1, "104-0"}};
  for (const auto& c : casos) {
    auto t = Titulo(c.banco, c.corresp);
    EXPECT_EQ(CodigoBancoDaParte(*t, FormaDoTitulo(*t), c.parte), c.esperado) << c.banco << "/" << c.corresp;
  }

  auto t = Titulo("341");
  t->GeraObsevacaoPadraoVariaveis = 1;
  t->ValorAbatimento = rtl::Currency::FromDouble(10);
  t->ValorDesconto = rtl::Currency::FromDouble(1234.5);
  t->ValorMoraJuros = rtl::Currency::FromDouble(-0.5);
  t->DataMoraJuros = rtl::EncodeDate(2027, 1, 16);
  t->DataProtesto = rtl::EncodeDate(2027, 2, 1);
  EXPECT_EQ(InstrucoesDoBoleto(*t, TbkFormaBoleto::Boleto),
            (std::vector<std::string>{"Protestar em 01/02/2027",
                                      "Conceder abatimento de R$ 10,00 para pagamento até 15/01/2027",
                                      "Conceder desconto de R$ 1.234,50",
                                      "Cobrar juros de R$ -0,50 por dia de atraso para pagamento a partir de 16/01/2027",
                                      "Não receber após 30 dias do vencimento"}));
  auto q = Titulo("329");
  q->GeraObsevacaoPadraoVariaveis = 1;
  q->DataProtesto = rtl::EncodeDate(2027, 2, 1);
  EXPECT_EQ(InstrucoesDoBoleto(*q, TbkFormaBoleto::Boleto).front(), "Não receber após 30 dias do vencimento");
  auto f = Titulo("237", "320");
  f->Cedente.RazaoSocial = "Exemplo SA";
  EXPECT_EQ(InstrucoesDoBoleto(*f, TbkFormaBoleto::Boleto).size(), 4u);
  EXPECT_EQ(InstrucoesDoBoleto(*f, TbkFormaBoleto::Boleto021).size(), 1u);
}

TEST(Boleto, OurNumberEmptyOrZeroStopsTheFill) {
  for (const char* nn : {"", "0", "000"}) {
    auto t = Titulo("341");
    t->NossoNumero = nn;
    report::Report form(DefinicaoBoleto(TbkFormaBoleto::Boleto));
    try {
      PreencherBoleto(*t, TbkFormaBoleto::Boleto, form);
      ADD_FAILURE() << nn;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(std::string(e.what()), "Nosso Número em branco ou Inválido (" + std::string(nn) + ")!");
    }
  }
  auto t = Titulo("341");
  t->NossoNumero = "12A";
  report::Report form(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  EXPECT_THROW(PreencherBoleto(*t, TbkFormaBoleto::Boleto, form), rtl::EConvertError);
}

TEST(Boleto, FillOfTheStandardFormPerBank) {
  DefineRelogio(&Relogio);
  auto t = Titulo("341");
  t->CobrancaRegistrada = 0;
  t->DescontoAbatimento = rtl::Currency::FromDouble(5);
  t->SacadoAvalista().Nome = "Avalista Pessoa";
  t->SacadoAvalista().TipoInscricao = tiPessoaFisica;
  t->SacadoAvalista().NumeroCPFCGC = "12345678909";
  report::Report form(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  PreencherBoleto(*t, TbkFormaBoleto::Boleto, form);
  auto txt = [&](const char* n) { return form.FindElement(n)->text; };
  EXPECT_EQ(txt("lblLocalPagamento3"), "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
  EXPECT_EQ(txt("txtCarteira"), "");
  EXPECT_EQ(txt("txtValorDescontoAbatimento3"), "");
  EXPECT_EQ(txt("lblOutrasDeducoes"), "");
  EXPECT_EQ(txt("txtSacadoNome"), "AÇOUGUE SÃO JOÃO");
  EXPECT_EQ(txt("txtSacadoCPFCGC"), "CPF: 123.456.789-09");
  EXPECT_EQ(txt("txtSacadoAvalistaCPFCGC3"), "CPF: 123.456.789-09");
  EXPECT_EQ(txt("txtSacadoCEPBairroCidadeEstado"), "01310-100        SÃO PAULO    SP");
  EXPECT_EQ(txt("txtDataProcessamento"), "14/12/2026");
  EXPECT_EQ(txt("txtValorDocumento3"), "1.234,56");
  EXPECT_FALSE(form.FindBand("QRBandComprovanteEntrega")->visible);
  EXPECT_FALSE(form.FindBand("QRFichaRegistro")->visible);

  auto d = Titulo("237", "707");
  d->ImprimeComprovanteEntrega = aSim;
  report::Report f2(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  PreencherBoleto(*d, TbkFormaBoleto::Boleto, f2);
  EXPECT_EQ(f2.FindElement("txtNomeCedenteEntrega")->text, "FRIGORÍFICO EXEMPLO LTDA / BANCO DAYCOVAL S.A");
  EXPECT_EQ(f2.FindElement("lblLocalPagamento")->text, "Local de Pagamento");
  EXPECT_EQ(f2.FindElement("txtCodigoBanco3")->text, "237-4");
  auto b = Titulo("237");
  report::Report f3(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  PreencherBoleto(*b, TbkFormaBoleto::Boleto, f3);
  EXPECT_EQ(f3.FindElement("lblLocalPagamento")->text,
            "Local de Pagamento (Pagável preferencialmente em qualquer Agência BRADESCO S.A.)");
  DefineRelogio(nullptr);
}

// Each form's PDF: the checker passes, the text holds the headings and boxes, the bars read back as the
// 44 digits whose line is printed.
TEST(Boleto, PdfOfEachFormReadsBack) {
  DefineRelogio(&Relogio);
  Pasta pasta;
  struct Caso {
    const char* banco;
    const char* corresp;
    int registrada;
    std::vector<std::string> textos;
  } casos[] = {
      {"341", "", 1, {"ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU", "341-7", "Recibo do Pagador"}},
      {"104", "", 1, {"SAC CAIXA: 0800 726 0101", "104-0", "Instruções (Texto de Responsabilidade do Beneficiário)"}},
      {"021", "", 1, {"CHAVE ASBACE: ", "021-3"}},
      {"399", "", 0, {"CNR - COBRANÇA NÃO REGISTRADA", "Pagar preferencialmente em agência do HSBC", "REAL"}},
      {"237", "707", 1, {"237-4", "BANCO DAYCOVAL S.A"}},
      {"094", "", 1, {"094-9", "094-1"}},
  };
  for (const auto& c : casos) {
    auto t = Titulo(c.banco, c.corresp);
    t->CobrancaRegistrada = c.registrada;
    if (c.registrada == 0) t->NossoNumero = "12345549";  // the CNR number carries its suffix
    t->ImprimeComprovanteEntrega = aSim;
    std::vector<std::string> msgs;
    const std::string pdf = GerarPDF(*t, "X", "", msgs, pasta.path);
    SCOPED_TRACE(std::string(c.banco) + " " + pdf);
    EXPECT_EQ(msgs, InstrucoesDoBoleto(*t, FormaDoTitulo(*t)));
    EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
    const std::string texto = Rodar("pdftotext -layout '" + pdf + "' -");
    TbkCobCodBar barras = t->CodigoBarra();
    std::vector<std::string> esperados = c.textos;
    esperados.push_back(barras.LinhaDigitavel());
    if (std::string(c.banco) == "021") esperados.push_back("CHAVE ASBACE: " + std::string(t->ChaveASBACE));
    for (const auto& s : esperados) EXPECT_NE(texto.find(s), std::string::npos) << s;
    EXPECT_EQ(LerCodigos(pdf, pasta.path, "i25"), barras.Codigo + "\n");
  }
  DefineRelogio(nullptr);
}

// The bar codes and digitable lines of every form pass an outside validator of bank slips.
TEST(Boleto, CodesPassTheOutsideValidator) {
  struct Caso {
    const char* banco;
    const char* corresp;
    int registrada;
  } casos[] = {{"341", "", 1}, {"104", "", 1}, {"021", "", 1}, {"399", "", 0}, {"237", "707", 1}, {"094", "", 1}};
  std::vector<std::string> valores;
  for (const Caso& c : casos) {
    auto t = Titulo(c.banco, c.corresp);
    t->CobrancaRegistrada = c.registrada;
    if (c.registrada == 0) t->NossoNumero = "12345549";
    TbkCobCodBar barras = t->CodigoBarra();
    valores.push_back(barras.Codigo);
    valores.push_back(barras.LinhaDigitavel());
  }
  const ResultadoValidador r = ValidadorExterno("boleto", valores);
  KORDA_VALIDADOR_OU_PULA(r);
  EXPECT_EQ(r.rc, 0) << r.saida;
}

TEST(Boleto, PdfNameHoldsLettersAndDigitsAndASecondSlipOfTheSameSecondGetsItsOwn) {
  DefineRelogio(&Relogio);
  Pasta pasta;
  auto t = Titulo("341");
  t->NossoNumero = "12345";
  t->NumeroDocumento = "../678";
  EXPECT_EQ(NomeArquivoPDFBoleto(*t, Relogio()), "Tit1234567814122026134507");
  std::vector<std::string> msgs;
  const std::string a = GerarPDF(*t, "X", "", msgs, pasta.path);
  const std::string b = GerarPDF(*t, "X", "", msgs, pasta.path);
  EXPECT_EQ(a, pasta.path + "Tit1234567814122026134507.pdf");
  EXPECT_EQ(b, pasta.path + "Tit1234567814122026134507_2.pdf");
  EXPECT_GT(rtl::LoadFileBytes(b).size(), 1000u);
  EXPECT_THROW(GerarPDF(*t, "X", "", msgs, pasta.path + "nao/existe/"), rtl::Exception);
  DefineRelogio(nullptr);
}

TEST(Boleto, PixQrCodeHoldsTheBrCodeAlone) {
  Pasta pasta;
  auto t = Titulo("341");
  t->EmissaoQrCode().Gerar = 1;
  const std::string payload =
      "00020101021226860014br.gov.bcb.pix2564pix.example.com/qr/v2/cobv/9d36b84fc70b478fb95c12729b90ca255204000053039865802BR5915FRIGORIFICO EXEM6009SAO PAULO62070503***6304ABCD";
  t->QRCodePix().QrCode = payload;
  report::Report form(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  PreencherBoleto(*t, TbkFormaBoleto::Boleto, form);
  EXPECT_TRUE(form.FindElement("ImgQRCode")->visible);
  EXPECT_NEAR(form.FindElement("txtInstrucoes")->width, 368 * 25.4 / 96, 1e-9);
  std::vector<std::string> msgs;
  const std::string pdf = GerarPDF(*t, "X", "", msgs, pasta.path);
  // Three parts carry the code: parts 2 and 4 here (the registration slip is off).
  EXPECT_EQ(LerCodigos(pdf, pasta.path, "qrcode"), payload + "\n" + payload + "\n");

  t->QRCodePix().QrCode.clear();
  report::Report sem(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  PreencherBoleto(*t, TbkFormaBoleto::Boleto, sem);
  EXPECT_FALSE(sem.FindElement("ImgQRCode")->visible);
  EXPECT_NEAR(sem.FindElement("txtInstrucoes")->width, 502 * 25.4 / 96, 1e-9);
}

TEST(Boleto, InstallationPictureTakesTheBankSlot) {
  Pasta pasta;
  const std::string logos = pasta.path + "logos/";
  std::filesystem::create_directories(logos);
  std::vector<std::string> msgs;
  const auto imagens = [&](const char* banco) {
    auto t = Titulo(banco);
    const std::string pdf = GerarPDF(*t, "X", "", msgs, pasta.path);
    // One line per image after the two heading lines.
    const std::string lista = Rodar("pdfimages -list '" + pdf + "'");
    return static_cast<int>(std::count(lista.begin(), lista.end(), '\n')) - 2;
  };
  const int sem341 = imagens("341"), sem104 = imagens("104"), sem021 = imagens("021");
  // A real picture: the first page of a slip, as PNG.
  const std::string fonte = GerarPDF(*Titulo("104"), "X", "", msgs, pasta.path);
  Rodar("pdftoppm -r 8 -png -singlefile '" + fonte + "' '" + logos + "341'");
  ASSERT_TRUE(std::filesystem::exists(logos + "341.png"));
  std::filesystem::copy_file(logos + "341.png", logos + "021.png");
  DefinePastaLogotipos(logos);
  EXPECT_GT(imagens("341"), sem341);
  EXPECT_GT(imagens("021"), sem021);
  EXPECT_EQ(imagens("104"), sem104);  // the 104 form has no picture slot
  // A picture that cannot be read fails the slip instead of leaving the slot blank.
  rtl::SaveFileBytes(logos + "341.png", "isto não é uma figura");
  EXPECT_ANY_THROW(imagens("341"));
  DefinePastaLogotipos("");
  EXPECT_EQ(imagens("341"), sem341);
}

namespace {

// The pixels of a PNG picture as 0xRRGGBB.
struct Pixels {
  int w = 0, h = 0;
  std::vector<std::uint32_t> p;
  explicit Pixels(const std::string& png) {
    const auto img = report::Image::FromBytes(png);
    w = img->Width();
    h = img->Height();
    cairo_surface_t* s = img->Surface();
    cairo_surface_flush(s);
    const unsigned char* dados = cairo_image_surface_get_data(s);
    const int passo = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.push_back(reinterpret_cast<const std::uint32_t*>(dados + y * passo)[x] & 0xFFFFFF);
  }
  std::uint32_t At(int x, int y) const { return p[static_cast<std::size_t>(y) * w + x]; }
  int Luma(int x, int y) const {
    const std::uint32_t c = At(x, y);
    return static_cast<int>((299 * ((c >> 16) & 255) + 587 * ((c >> 8) & 255) + 114 * (c & 255)) / 1000);
  }
};

// The marks of the page drawn in grey at screen resolution (pixels darker than 3/4 white, joined side by
// side and corner to corner) above row `ate` that have no black pixel on them or next to them in the black
// and white picture (drawn at another resolution, a glyph may land a pixel aside).
int MarcasPerdidas(const Pixels& cinza, const Pixels& pb, int ate) {
  std::vector<char> visto(cinza.p.size(), 0);
  auto tinta = [&](int x, int y) { return x >= 0 && y >= 0 && x < cinza.w && y < ate && cinza.Luma(x, y) < 192; };
  int perdidas = 0;
  for (int y0 = 0; y0 < ate; ++y0)
    for (int x0 = 0; x0 < cinza.w; ++x0) {
      if (visto[static_cast<std::size_t>(y0) * cinza.w + x0] || !tinta(x0, y0)) continue;
      bool preto = false;
      std::vector<std::pair<int, int>> pilha{{x0, y0}};
      visto[static_cast<std::size_t>(y0) * cinza.w + x0] = 1;
      while (!pilha.empty()) {
        const auto [x, y] = pilha.back();
        pilha.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int a = x + dx, b = y + dy;
            if (a >= 0 && b >= 0 && a < pb.w && b < pb.h && pb.At(a, b) == 0) preto = true;
            if (!tinta(a, b) || visto[static_cast<std::size_t>(b) * cinza.w + a]) continue;
            visto[static_cast<std::size_t>(b) * cinza.w + a] = 1;
            pilha.push_back({a, b});
          }
      }
      if (!preto) ++perdidas;
    }
  return perdidas;
}

// zbarimg reads the pictures' bar codes; without it (outside CI) the test is skipped.
#define KORDA_ZBARIMG_OU_PULA()                                                                \
  if (test_support::RunCommand("command -v zbarimg >/dev/null 2>&1").rc != 0) {                \
    if (std::getenv("KORDA_CI")) FAIL() << "zbarimg is missing (scripts/deps.sh installs it)"; \
    GTEST_SKIP() << "zbarimg is not installed: the slip pictures' bar codes were not read";    \
  }

}  // namespace

// The slip as a picture: the standard form whatever the bank's own (104 here), page 1 at screen
// resolution in black and white; the payment slip alone, from its part's top row down, x 35 to 762.
// Every mark of the page keeps black pixels: made by halving the grey page at 50%, the picture lost
// the hyphens, colons and box lines lighter than that ("109/00001005 6" for "109/00001005-6").
TEST(Boleto, SlipAndPaymentSlipPictures) {
  DefineRelogio(&Relogio);
  auto t = Titulo("104");
  const std::string boleto = ImagemBoleto(*t);
  const Pixels pb(boleto);
  EXPECT_EQ(pb.w, 794);
  EXPECT_EQ(pb.h, 1123);
  std::size_t pretos = 0, outros = 0;
  for (std::uint32_t c : pb.p) {
    if (c == 0) ++pretos;
    else if (c != 0xFFFFFF) ++outros;
  }
  EXPECT_EQ(outros, 0u);
  EXPECT_GT(pretos, 1000u);
  // The standard form's marks, not bank 104's own ("SAC CAIXA" is its receipt's), down to the bar code
  // (whose bars the picture draws on whole pixels).
  report::Report padrao(DefinicaoBoleto(TbkFormaBoleto::Boleto));
  PreencherBoleto(*t, TbkFormaBoleto::Boleto, padrao);
  const Pixels cinza(padrao.RenderPagePng(0, 96));
  int topoBarras = 0;
  for (const auto& item : padrao.Pages().at(0).items)
    if (item.kind == report::PageItem::Kind::Barcode && !item.barcode->square)
      topoBarras = static_cast<int>(item.y / 25.4 * 96);
  ASSERT_GT(topoBarras, 600);
  EXPECT_EQ(MarcasPerdidas(cinza, pb, topoBarras), 0);
  const Pixels ficha(ImagemFichaCompensacao(*t));
  EXPECT_EQ(ficha.w, 762 - 35);
  EXPECT_GT(ficha.h, 350);
  EXPECT_LT(ficha.h, 1123 - 300);
  DefineRelogio(nullptr);
}

// The bar codes of the pictures read, for titles of several banks and amounts (the bars drawn on whole
// pixels, one per narrow module: stretched over their box's 415 pixels they read on a few titles only).
// With the delivery receipt and the registration slip the payment slip lies on page 2: its picture comes
// from there (it raised), and page 1 holds no bar code.
TEST(Boleto, PicturesBarCodesReadForManyTitles) {
  KORDA_ZBARIMG_OU_PULA();
  DefineRelogio(&Relogio);
  Pasta pasta;
  const char* bancos[] = {"001", "033", "104", "237", "341", "399", "748", "756", "021", "422"};
  const double valores[] = {0.01, 1, 99.99, 1234.56, 98765.43, 5.5, 100000, 777.77, 45.1, 9999999.99};
  std::string boletos, fichas, esperadoBoletos, esperadoFichas;
  for (int i = 0; i < 40; ++i) {
    auto t = Titulo(bancos[i % 10]);
    t->NossoNumero = std::to_string(1000 + i * 37);
    t->DataVencimento = rtl::EncodeDate(2027, 1, 15) + i * 11;
    t->ValorDocumento = rtl::Currency::FromDouble(valores[(i * 3) % 10]);
    const bool duasPaginas = i % 8 == 7;
    if (duasPaginas) {
      t->ImprimeComprovanteEntrega = aSim;
      t->ImprimeFichaRegistro = tSim;
    }
    const std::string codigo = t->CodigoBarra().Codigo;
    const std::string b = pasta.path + "boleto" + std::to_string(i) + ".png";
    const std::string f = pasta.path + "ficha" + std::to_string(i) + ".png";
    rtl::SaveFileBytes(b, ImagemBoleto(*t));
    rtl::SaveFileBytes(f, ImagemFichaCompensacao(*t));
    boletos += " '" + b + "'";
    fichas += " '" + f + "'";
    if (!duasPaginas) esperadoBoletos += codigo + "\n";
    esperadoFichas += codigo + "\n";
  }
  // zbarimg reads the files in order, one line per symbol found.
  EXPECT_EQ(Rodar("zbarimg -q --raw -Sdisable -Si25.enable" + boletos + " 2>/dev/null"), esperadoBoletos);
  EXPECT_EQ(Rodar("zbarimg -q --raw -Sdisable -Si25.enable" + fichas + " 2>/dev/null"), esperadoFichas);
  DefineRelogio(nullptr);
}

// The PDF printer: the first installed printer whose name holds "PDF" in any case; without one the
// report keeps its printer.
TEST(Boleto, PdfPrinterChoiceFromTheInstalledPrinters) {
  struct Caso {
    std::vector<std::string> instaladas;
    std::string antes, depois;
  } casos[] = {
      {{"HP LaserJet", "Microsoft Print to pdf", "CutePDF Writer"}, "", "Microsoft Print to pdf"},
      {{"HP LaserJet", "CutePDF Writer"}, "CutePDF Writer", "CutePDF Writer"},
      {{"HP LaserJet", "Epson"}, "Epson", "Epson"},
      {{}, "", ""},
  };
  for (const auto& c : casos) {
    report::SetInstalledPrinters([&] { return c.instaladas; });
    std::string impressora = c.antes;
    SelecionaImpressoraPDF(impressora);
    EXPECT_EQ(impressora, c.depois) << c.antes;
  }
  report::SetInstalledPrinters({});
}
