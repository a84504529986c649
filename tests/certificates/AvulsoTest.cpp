// The stand-alone certificate: typed on the host's stand-alone form, printed on RDprint1 on the
// Tolvane form (twelve item rows from row 11, observation and "X" lines down to row 22).
#include "certificates/sanitary/standalone/CertificadoAvulso.h"
#include "platform/rtl/DateUtils.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

std::string Letras(char c, int n) { return std::string(static_cast<size_t>(n), c); }
const std::string kXis = Letras('X', 126);

class Avulso : public CertificadoFixture {
 public:
  Avulso() {
    impresso = &avulso;
    const std::pair<const char*, const char*> campos[] = {
        {"Edit2", "CONSIGNATARIO"}, {"Edit3", "TRANSPORTE"}, {"Edit4", "DESTINO"},     {"Edit5", "7h"},
        {"Edit6", "LACRE"},         {"Edit7", "03"},         {"Edit8", "NOTA 1"},      {"Edit9", "2"},
        {"Edit10", "0"},            {"Edit11", "C"},         {"Edit13", "REMETENTE"},  {"Edit14", "SIF 1234"},
        {"Edit15", "EMBARCADOR"}};
    for (const auto& [k, v] : campos) avulso.SetField(k, v);
  }
  void Roda(int itens, const std::string& memo) {
    std::vector<std::vector<std::string>> produtos;
    for (int n = 1; n <= itens; ++n)
      produtos.push_back({"PRODUTO " + std::to_string(n), std::to_string(10 * n), std::to_string(n), "CX"});
    avulso.SetProducts(produtos);
    avulso.SetText("Memo1", memo);
    avulso.OpenJob();
    TF_CertificadoInspecaoAvulsa f(avulso.Handle());
    ImprimeCertificadoSanitarioAvulsoTolvane(f);
  }
  host::CertificateForm avulso{nullptr, host::CertificateForm::Tipo::Avulsa};
};

TEST_F(Avulso, PagesSeparatorObservationAndFillLines) {
  const std::string memo127 = "AB\r\n" + Letras('C', 122) + "D";
  const std::string longo = Letras('M', 12 * 126 + 10);
  struct Caso {
    int itens;
    std::string memo;
    int paginas;
    std::vector<Celula> celulas;
  };
  const Caso casos[] = {
      // No items: no separator, fill lines from row 11, zero totals.
      {0, "", 1, {{1, 11, 9, kXis}, {1, 22, 9, kXis}, {1, 23, 9, "<nada>"}, {1, 24, 76, Peso(0)}, {1, 24, 97, Qtd(0)}}},
      // No items and more than twelve lines: the mark of the page broken before any item goes on
      // row 23, below the item area.
      {0,
       longo,
       2,
       {{1, 22, 9, Letras('M', 126)}, {1, 23, 124, "CONTINUA..."}, {2, 11, 9, Letras('M', 10) + Letras('X', 116)},
        {2, 22, 9, kXis}}},
      // Eleven items: the separator on row 22, the observation on a new page, the mark on row 21.
      {11,
       "OBS",
       2,
       {{1, 22, 9, Letras('*', 73)}, {1, 21, 124, "CONTINUA..."}, {1, 24, 76, Peso(660)}, {1, 24, 97, Qtd(66)},
        {2, 11, 9, "OBS" + Letras('X', 123)}, {2, 22, 9, kXis}, {2, 24, 76, Peso(0)}}},
      // Twelve items and no observation: page 2 holds twelve fill lines and zero totals.
      {12,
       "",
       2,
       {{1, 22, 9, "PRODUTO 12"}, {1, 22, 124, "CONTINUA..."}, {2, 11, 9, kXis}, {2, 22, 9, kXis},
        {2, 24, 76, Peso(0)}}},
      // 127 characters with a line break: the break prints as blanks, the last character opens the
      // second line.
      {1,
       memo127,
       1,
       {{1, 11, 9, "PRODUTO 1"}, {1, 12, 9, Letras('*', 73)}, {1, 13, 9, "AB  " + Letras('C', 122)},
        {1, 14, 9, "D" + Letras('X', 125)}, {1, 15, 9, kXis}, {1, 22, 9, kXis}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.itens) + " itens, observação de " + std::to_string(c.memo.size()));
    Roda(c.itens, c.memo);
    EXPECT_EQ(Paginas(), c.paginas);
    ConfereCelulas(*this, c.celulas);
  }
}

TEST_F(Avulso, DataBlockPrintsTheEditsAsTyped) {
  Roda(2, "");
  ConfereCelulas(*this, {{1, 11, 76, Peso(10)},
                         {1, 12, 97, Qtd(2)},
                         {1, 12, 110, "CX"},
                         {1, 24, 22, "NOTA 1"},
                         {1, 24, 52, "2"},
                         {1, 24, 76, Peso(30)},
                         {1, 24, 97, Qtd(3)},
                         {1, 24, 116, "0 C"},
                         {1, 26, 86, "REMETENTE"},
                         {1, 27, 86, "CONSIGNATARIO"},
                         {1, 28, 36, "SIF 1234"},
                         {1, 28, 86, "EMBARCADOR"},
                         {1, 29, 29, "TRANSPORTE"},
                         {1, 29, 86, "DESTINO"},
                         {1, 30, 30, "7h"},
                         {1, 30, 86, "LACRE / SIF 1234"},
                         {1, 31, 61, "03"},
                         {1, 34, 76, rtl::FormatDateTime("DD", rtl::Date())},
                         {1, 34, 126, rtl::FormatDateTime("YY", rtl::Date())}});
  // The stand-alone form is not the certificate form: the other editions fail on it.
  EXPECT_THROW(
      {
        TF_CertificadoInspecao f(avulso.Handle());
        f.edSerie.Text();
      },
      std::exception);
  TF_CertificadoInspecaoAvulsa f(avulso.Handle());
  EXPECT_EQ(RemoveQuebraLinhaAvulso(f, "A\r\nB\r\n"), "A  B\r\n");
}

}  // namespace
