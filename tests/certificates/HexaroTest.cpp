// The Hexaro edition on RDprint1 at 10 cpp: ten item rows from row 12 in the default font, a line of
// 90 asterisks, up to three observation lines of 86 characters, a data block without totals and the
// company's billing date when the form gives no date of issue.
#include "certificates/sanitary/medium/CertificadoHexaro.h"
#include "frame/KordaCertificateForm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

std::string Letras(char c, int n) { return std::string(static_cast<size_t>(n), c); }
std::string Texto(int n) { return Letras('A', n - 1) + "Z"; }

class Hexaro : public CertificadoFixture {};

TEST_F(Hexaro, PagesAsteriskLineAndObservationLines) {
  const std::string estrelas = Letras('*', 90);
  ConfereCasos(ImprimeCertificadoSanitarioHexaro, {
      // Ten rows and no observation: no asterisk line and no break.
      {10, "", 1, {{1, 21, 4, "ITEM 10"}, {1, 22, 3, "<nada>"}, {1, 22, 4, "<nada>"}}},
      // The eleventh row: the block of page 1 reads it, the mark goes below the item area.
      {11,
       "",
       2,
       {{1, 22, 4, "CONTINUA..."}, {1, 24, 12, "NF 11"}, {2, 12, 4, "ITEM 11"}, {2, 13, 3, estrelas},
        {2, 24, 12, "NF 11"}}},
      // Ten rows and an observation: the break comes before the asterisk step.
      {10, "NOTA", 2, {{1, 22, 4, "CONTINUA..."}, {2, 12, 3, "<nada>"}, {2, 12, 4, "NOTA"}}},
      // Nine rows and two lines: the mark of the break stands over the asterisk line.
      {9, Texto(87), 2, {{1, 21, 3, estrelas}, {1, 21, 4, "CONTINUA..."}, {2, 12, 4, Letras('A', 86)},
                         {2, 13, 4, "Z"}}},
      {1, "A\r\nB", 1, {{1, 14, 4, "A  B"}}},
  });
  // The routine leaves its page set-up on the printer.
  const report::TRDprint& p = form.Printer("RDprint1");
  EXPECT_EQ(p.TamanhoQteLinhas, 44);
  EXPECT_EQ(p.TamanhoQteColunas, 94);
  EXPECT_EQ(p.FonteTamanhoPadrao, report::TFonteTamanhoPadrao::S10cpp);
}

TEST_F(Hexaro, DataBlockOverridesDiversosAndZeros) {
  struct Caso {
    bool diversos;
    double lacre;
    const char* vias;
    std::vector<Celula> celulas;
  };
  const Caso casos[] = {
      {false,
       0,
       "",
       {{1, 24, 12, "NF 2"},
        {1, 24, 45, "1"},
        {1, 24, 75, "0 C"},
        {1, 26, 18, "REMETENTE OVR"},
        {1, 26, 56, "CONSIGNATARIO OVR"},
        {1, 27, 17, "HEXARO - SIF 1234"},
        {1, 28, 23, "HEXARO"},
        {1, 28, 56, "Frigo Demo"},
        {1, 29, 18, "ABC1D23"},
        {1, 29, 53, "DESTINO A"},
        {1, 30, 24, "<nada>"},
        {1, 31, 13, "LACRE 9"},
        {1, 32, 55, "<nada>"},
        {1, 34, 47, "PONTO DE EMBARQUE COM"}}},
      // "DIVERSOS" wins over the consignee override; the copies print as typed.
      {true,
       rtl::EncodeTime(6, 30, 0, 0),
       "3",
       {{1, 26, 56, "DIVERSOS"}, {1, 29, 53, "DIVERSOS"}, {1, 30, 24, "06:30:00"}, {1, 32, 55, "3"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.diversos ? "diversos" : "um consignatário");
    Relatorio(2, 7001, "", [&](int item, auto define) {
      define("DESCRICAO", rtl::Variant(Letras('D', 60)));
      define("PONTO_EMBARQUE", rtl::Variant("PONTO DE EMBARQUE COMPRIDO"));
      if (c.diversos && item == 2) {
        define("CONSIGNATARIO", rtl::Variant("OUTRO"));
        define("DESTINO", rtl::Variant("OUTRO DESTINO"));
      }
    });
    Pedidos(c.diversos ? std::vector<int>{7001, 7002} : std::vector<int>{7001});
    form.SetText("edit_remetente", "REMETENTE OVR");
    form.SetText("edit_consignatario", "CONSIGNATARIO OVR");
    form.SetText("edSerie", "1");
    form.SetText("edGrau1", "0");
    form.SetText("edGrau2", "C");
    form.SetDateTime("AdrockDateTimeEdit3", c.lacre);
    form.SetText("edVias", c.vias);
    Roda(ImprimeCertificadoSanitarioHexaro);
    ConfereCelulas(*this, c.celulas);
    // The description is cut to 50 characters in the condensed font; the weight in the default one.
    EXPECT_EQ(Em(1, 12, 4), Letras('D', 50));
    EXPECT_EQ(FonteEm(1, 12, 4), unsigned{KORDA_FONT_COMP17});
    EXPECT_EQ(Em(1, 12, 55), Peso(10, 10));
    EXPECT_EQ(FonteEm(1, 12, 55), 0u);
  }
}

// The date of issue: typed; else the company's billing date from the database; today when it has
// none or when the look-up fails.
TEST_F(Hexaro, DateOfIssue) {
  const rtl::TDateTime hoje = rtl::Date();
  auto data = [&](rtl::TDateTime d) {
    return std::vector<Celula>{{1, 34, 66, rtl::FormatDateTime("DD", d)},
                               {1, 34, 89, rtl::FormatDateTime("YY", d)}};
  };
  struct Caso {
    const char* nome;
    double digitada;
    int empresa;  // the first row's CODIGO_EMPRESA (0: an empty report)
    std::vector<Celula> celulas;
  };
  const Caso casos[] = {
      {"digitada", rtl::EncodeDate(2025, 2, 7), 1, {{1, 34, 66, "07"}, {1, 34, 71, "Fevereiro"}, {1, 34, 89, "25"}}},
      {"da empresa", 0, 1, {{1, 34, 66, "24"}, {1, 34, 71, "Novembro"}, {1, 34, 89, "26"}}},
      {"empresa sem data", 0, 99, data(hoje)},
      {"relatório vazio", 0, 0, data(hoje)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Relatorio(c.empresa ? 1 : 0, 7001, "", [&](int, auto define) { define("CODIGO_EMPRESA", rtl::Variant(c.empresa)); });
    form.SetDateTime("edit_data_emissao", c.digitada);
    Roda(ImprimeCertificadoSanitarioHexaro);
    ConfereCelulas(*this, c.celulas);
  }
  Relatorio(1);
  form.SetDateTime("edit_data_emissao", 0);
  fx.Exec({"ALTER TABLE KORDA_FIS.EMPRESA RENAME COLUMN DATA_FATURAMENTO TO DATA_FATURAMENTO_ANTIGA"});
  Roda(ImprimeCertificadoSanitarioHexaro);
  ConfereCelulas(*this, data(hoje));
  EXPECT_EQ(Em(1, 12, 4), "ITEM 1");
}

}  // namespace
