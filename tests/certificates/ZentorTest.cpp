// The Zentor editions: Zentor on RDprint1 (ten item rows from row 15, as many observation lines as
// the text needs) and Zentor_Norvi on RDprint2 (fourteen rows, three observation lines, 17 cpp).
#include "certificates/sanitary/medium/CertificadoZentor.h"
#include "frame/KordaCertificateForm.h"
#include "platform/rtl/DateUtils.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

std::string Estrelas(int n) { return std::string(static_cast<size_t>(n), '*'); }
std::string Letras(char c, int n) { return std::string(static_cast<size_t>(n), c); }

class Zentor : public CertificadoFixture {};

TEST_F(Zentor, PagesAsteriskLineObservationAndTemperature) {
  const std::string a126 = Letras('A', 126);
  ConfereCasos(ImprimeCertificadoSanitarioZentor,
          {
              // Ten rows and no observation: no asterisk line; the temperature takes row 25.
              {10, "", 1, {{1, 24, 6, "ITEM 10"}, {1, 25, 6, "Temp.:  "}, {1, 24, 124, "<nada>"}}},
              // The eleventh row opens page 2; each block has its own page's totals.
              {11,
               "",
               2,
               {{1, 24, 124, "CONTINUA..."},
                {1, 25, 22, "NF 11"},
                {1, 25, 68, Peso(550)},
                {1, 25, 92, Qtd(55)},
                {2, 15, 6, "ITEM 11"},
                {2, 16, 6, Estrelas(73)},
                {2, 17, 6, "Temp.:  "},
                {2, 25, 68, Peso(110)}}},
              // Ten rows and an observation: the break comes before the asterisk step.
              {10, "NOTA", 2, {{1, 24, 124, "CONTINUA..."}, {2, 15, 6, "NOTA"}, {2, 16, 6, "Temp.:  "},
                               {2, 25, 68, Peso(0)}}},
              // Nine rows and three lines: the asterisk line fills the page, the first line breaks
              // it with the mark on the latest item row; there is no limit of lines.
              {9,
               a126 + a126 + a126 + "CD",
               2,
               {{1, 24, 6, Estrelas(73)},
                {1, 23, 124, "CONTINUA..."},
                {2, 15, 6, a126},
                {2, 17, 6, a126},
                {2, 18, 6, "CD"},
                {2, 19, 6, "Temp.:  "}}},
              // A line break counts as a character of its piece and prints as a blank.
              {1, "A\r\nB", 1, {{1, 17, 6, "A  B"}}},
          });
}

TEST_F(Zentor, NorviPrintsThreeLinesAndKeepsSeventeenCpp) {
  auto texto = [](int n) { return Letras('A', n - 1) + "Z"; };
  ConfereCasos(ImprimeCertificadoSanitarioZentorNorvi,
          {
              {14, "", 1, {{1, 28, 4, "ITEM 14"}, {1, 29, 4, "Temp.:  "}, {1, 28, 122, "<nada>"}}},
              {15,
               "",
               2,
               {{1, 28, 122, "CONTINUA..."},
                {1, 30, 23, "NF 15"},
                {1, 30, 66, Peso(1050)},
                {2, 15, 4, "ITEM 15"},
                {2, 16, 4, Estrelas(73)},
                {2, 30, 85, Qtd(15)}}},
              {14, "NOTA", 2, {{1, 28, 122, "CONTINUA..."}, {2, 15, 4, "NOTA"}, {2, 30, 66, Peso(0)}}},
              // From the third line on the temperature prints once more, without its label.
              {1, texto(254), 1, {{1, 19, 4, "AZ"}, {1, 20, 4, " "}, {1, 21, 4, "Temp.:  "}}},
              // The third line on the last item row: both temperature lines below the item area.
              {10, texto(300), 1, {{1, 28, 4, texto(48)}, {1, 29, 4, " "}, {1, 30, 4, "Temp.:  "}}},
          });
  EXPECT_EQ(form.Printer("RDprint2").FonteTamanhoPadrao, report::TFonteTamanhoPadrao::S17cpp);
  EXPECT_EQ(form.Printer("RDprint2").TamanhoQteLinhas, 50);
}

TEST_F(Zentor, DataBlockOverridesDiversosAndZeros) {
  struct Caso {
    Rotina rotina;
    bool desdobra, diversos;
    double lacre, vias;
    std::vector<Celula> celulas;
  };
  const double dezHoras = rtl::EncodeTime(10, 30, 0, 0);
  const Caso casos[] = {
      // Zentor: the company's SIF before sender and shipper, whose column is REMETENTE; the
      // override of the consignee; seal time and copies left out at zero; the date of issue typed.
      {ImprimeCertificadoSanitarioZentor,
       false,
       false,
       0,
       0,
       {{1, 27, 90, "1234 - REMETENTE OVR"},
        {1, 28, 28, "FANTASIA F - S.I.F.: 1234"},
        {1, 28, 90, "CONSIGNATARIO OVR"},
        {1, 29, 90, "1234 - REMETENTE R"},
        {1, 30, 52, "ABC1D23"},
        {1, 30, 90, "DESTINO A"},
        {1, 31, 35, "<nada>"},
        {1, 31, 90, "LACRE 9"},
        {1, 33, 71, "<nada>"},
        {1, 35, 54, "PONTO P"},
        {1, 35, 92, "09"},
        {1, 35, 102, "Agosto"},
        {1, 35, 132, "25"}}},
      {ImprimeCertificadoSanitarioZentor,
       true,
       true,
       dezHoras,
       3,
       {{1, 27, 90, "REMETENTE T"},
        {1, 28, 28, "MARCA T"},
        {1, 28, 90, "DIVERSOS"},
        {1, 29, 35, "ORIGEM T"},
        {1, 29, 90, "EMBARCADOR T"},
        {1, 30, 90, "DIVERSOS"},
        {1, 31, 35, "10:30:00"},
        {1, 33, 71, "03"},
        {1, 35, 54, "PONTO DE EMBARQUE COM"}}},
      {ImprimeCertificadoSanitarioZentorNorvi,
       false,
       false,
       0,
       3,
       {{1, 32, 88, "1234 - REMETENTE OVR"},
        {1, 33, 88, "CONSIGNATARIO OVR"},
        {1, 34, 88, "1234 - REMETENTE R"},
        {1, 35, 50, "ABC1D23"},
        {1, 35, 88, "DESTINO A"},
        {1, 36, 35, "<nada>"},
        {1, 36, 88, "LACRE 9"},
        {1, 40, 75, "09"},
        {1, 40, 98, "Agosto"},
        {1, 40, 125, "2025"}}},
      {ImprimeCertificadoSanitarioZentorNorvi,
       true,
       true,
       dezHoras,
       0,
       {{1, 32, 88, "REMETENTE T"}, {1, 33, 88, "DIVERSOS"}, {1, 34, 36, "ORIGEM T"}, {1, 34, 88, "EMBARCADOR T"},
        {1, 35, 88, "DIVERSOS"}, {1, 36, 35, "10:30:00"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.desdobra ? "desdobra" : "") + (c.diversos ? ", diversos" : ""));
    Relatorio(2, 7001, "", [&](int item, auto define) {
      if (c.diversos && item == 2) {
        define("CONSIGNATARIO", rtl::Variant("OUTRO"));
        define("DESTINO", rtl::Variant("OUTRO DESTINO"));
      }
    });
    Pedidos(c.diversos ? std::vector<int>{7001, 7002} : std::vector<int>{7001});
    form.SetText("Memo1", "");
    form.SetText("edit_remetente", "REMETENTE OVR");
    form.SetText("edit_consignatario", "  CONSIGNATARIO OVR ");
    form.SetChecked("CheckBox2", c.desdobra);
    form.SetText("edtRemetente", "REMETENTE T");
    form.SetText("edtEmbarcador", "EMBARCADOR T");
    form.SetText("edtMarca", "MARCA T");
    form.SetText("edtEstabelecimentoOrigem", "ORIGEM T");
    form.SetText("edtPontoEmbarque", "PONTO DE EMBARQUE COMPRIDO");
    form.SetDateTime("AdrockDateTimeEdit3", c.lacre);
    form.SetText("edVias", c.vias ? std::to_string(static_cast<int>(c.vias)) : "");
    form.SetDateTime("edit_data_emissao", rtl::EncodeDate(2025, 8, 9));
    Roda(c.rotina);
    ConfereCelulas(*this, c.celulas);
    // The copies print in the printer's default font.
    if (c.vias) {
      EXPECT_EQ(FonteEm(1, 33, 71), 0u);
    }
  }
  // Without a typed date, the report's date of issue.
  form.SetDateTime("edit_data_emissao", 0);
  Roda(ImprimeCertificadoSanitarioZentor);
  ConfereCelulas(*this, {{1, 35, 92, "05"}, {1, 35, 102, "Março"}, {1, 35, 132, "24"}});
}

}  // namespace
