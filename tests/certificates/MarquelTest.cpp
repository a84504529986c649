// The Marquel editions: the host's report (Marquel) and the report per invoice (Marquel-norte).
#include <algorithm>

#include "certificates/sanitary/medium/CertificadoMarquel.h"
#include "platform/rtl/DateUtils.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

std::string Estrelas(int n) { return std::string(static_cast<size_t>(n), '*'); }

class Marquel : public CertificadoFixture {};

TEST_F(Marquel, PagesSeparatorObservationLinesAndTotals) {
  const std::string a126(126, 'A');
  ConfereCasos(ImprimeCertificadoSanitarioMarquel, {
      // Twelve rows and no observation: no separator and no break.
      {12, "", 1, {{1, 22, 9, "ITEM 12"}, {1, 23, 9, "<nada>"}, {1, 24, 76, Peso(780)}, {1, 22, 124, "<nada>"}}},
      // Twelve rows and an observation: the break comes before the separator, which the new page
      // does not print; its totals are zero.
      {12,
       "NOTA",
       2,
       {{1, 22, 124, "CONTINUA..."},
        {1, 24, 76, Peso(780)},
        {2, 11, 9, "NOTA"},
        {2, 24, 76, Peso(0)},
        {2, 24, 97, Qtd(0)}}},
      // Eleven rows and a one-line observation: separator on row 22, the line breaks the page with
      // the mark on the latest item row.
      {11, "XY", 2, {{1, 22, 9, Estrelas(73)}, {1, 21, 124, "CONTINUA..."}, {2, 11, 9, "XY"}, {2, 12, 9, "<nada>"}}},
      // The thirteenth row opens page 2; each block has its own page's totals and current row.
      {13,
       "",
       2,
       {{1, 24, 22, "NF 13"},
        {1, 24, 76, Peso(780)},
        {1, 24, 97, Qtd(78)},
        {2, 11, 9, "ITEM 13"},
        {2, 12, 9, Estrelas(73)},
        {2, 24, 76, Peso(130)},
        {2, 24, 22, "NF 13"}}},
      // Line breaks print as blanks; blanks alone print nothing.
      {3, "A\r\nB", 1, {{1, 15, 9, "A  B"}}},
      {3, " \r\n ", 1, {{1, 14, 9, Estrelas(73)}, {1, 15, 9, "<nada>"}}},
  });
}

TEST_F(Marquel, DataBlockSenderShipperAndZeros) {
  const std::string hoje = rtl::FormatDateTime("DD", rtl::Date());
  const std::string ano = rtl::FormatDateTime("YY", rtl::Date());
  struct Caso {
    const char* remetente;
    bool empresa3, desdobra, diversos;
    std::vector<Celula> celulas;
  };
  const Caso casos[] = {
      {"REMETENTE R",
       false,
       false,
       false,
       {{1, 26, 86, "REMETENTE R"},
        {1, 27, 86, "CONSIGNATARIO A"},
        {1, 28, 86, "EMBARCADOR E"},
        {1, 29, 29, "RODOVIARIO"},
        {1, 29, 86, "DESTINO A"},
        {1, 30, 30, "00:00:00"},
        {1, 30, 86, "LACRE 9"},
        {1, 31, 61, "00"},
        {1, 34, 76, hoje},
        {1, 34, 126, ano},
        {1, 24, 116, " "}}},
      // "TREMEZO" ships in company 3's name (empty when there is none); the transfer split wins.
      {"TREMEZO", false, false, false, {{1, 26, 86, ""}, {1, 28, 86, "FRIGORIFICO MARQUEL LTDA"}}},
      {"TREMEZO", true, false, false, {{1, 26, 86, "Empresa Três Ltda"}, {1, 28, 86, "FRIGORIFICO MARQUEL LTDA"}}},
      {"TREMEZO", true, true, false, {{1, 26, 86, "REMETENTE T"}, {1, 28, 86, "EMBARCADOR T"}}},
      // "DIVERSOS" replaces consignee and destination.
      {"REMETENTE R", false, false, true, {{1, 27, 86, "DIVERSOS"}, {1, 29, 86, "DIVERSOS"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.remetente) + (c.empresa3 ? " com a empresa 3" : "") + (c.desdobra ? ", desdobra" : ""));
    fx.Exec({"DELETE FROM KORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3"});
    if (c.empresa3)
      fx.Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Empresa Três Ltda')"});
    Relatorio(2, 7001, "", [&](int item, auto define) {
      define("REMETENTE", rtl::Variant(std::string(c.remetente)));
      if (c.diversos && item == 2) {
        define("CONSIGNATARIO", rtl::Variant("OUTRO"));
        define("DESTINO", rtl::Variant("OUTRO DESTINO"));
      }
    });
    form.SetChecked("CheckBox2", c.desdobra);
    form.SetText("edtRemetente", "REMETENTE T");
    form.SetText("edtEmbarcador", "EMBARCADOR T");
    form.SetText("Memo1", "");
    Pedidos(c.diversos ? std::vector<int>{7001, 7002} : std::vector<int>{7001});
    Roda(ImprimeCertificadoSanitarioMarquel);
    ConfereCelulas(*this, c.celulas);
  }
}

// Marquel-norte on the demo load: invoice 1003 (the striploin split 60/40 and the rump cap) and
// invoice 1005 (meal and tallow), one certificate each.
class MarquelNorte : public CertificadoFixture {
 public:
  void Roda(const std::vector<int>& pedidos, const std::string& memo = "") {
    form.SelectOrders(pedidos);
    form.SetText("Memo1", memo);
    form.SetPlain("QuantidadePedidos", rtl::Variant(1.0));
    CertificadoFixture::Roda(ImprimeCertificadoSanitarioMarquelNorte);
  }
};

// The block that closes an invoice carries that invoice's number and totals; its sender, means of
// transport, destination and seal come from the row that stands current, the next invoice's first,
// and every block's consignee is the first report row's.
TEST_F(MarquelNorte, OneCertificatePerInvoiceClosedOnTheNextInvoicesFirstRow) {
  Roda({7001, 7002}, "NOTA");
  ASSERT_EQ(Paginas(), 2);
  std::vector<std::string> partes = {Em(1, 11, 76), Em(1, 12, 76)};
  std::sort(partes.begin(), partes.end());
  EXPECT_EQ(partes, (std::vector<std::string>{Peso(500.2), Peso(750.3)}));
  ConfereCelulas(*this, {
                            {1, 13, 9, "CARNE BOVINA CONGELADA - PICANHA (CERT.)"},
                            {1, 14, 9, "<nada>"},
                            // Invoice 1003 closes with its own number and totals, no mark.
                            {1, 24, 22, "1003"},
                            {1, 24, 76, Peso(1863.25)},
                            {1, 24, 96, Qtd(105)},
                            {1, 26, 86, "Frigorífico Demonstração Ltda"},
                            {1, 27, 86, "Supermercado Bom Preço Ltda"},
                            {1, 28, 86, "Frigo Demo"},
                            {1, 28, 30, "<nada>"},
                            {1, 29, 29, "CAMINHAO FRIGORIFICO VOLVO FH 540 PLACA: ABC1D23"},
                            {1, 29, 86, "São Paulo - SP"},  // invoice 1005's first row
                            {1, 30, 86, "LACRE 445566"},
                            {1, 13, 124, "<nada>"},
                            // Invoice 1005 on a page of its own, then the separator, the observation and its block.
                            {2, 11, 9, "FARINHA DE CARNE E OSSOS"},
                            {2, 12, 9, "SEBO BOVINO INDUSTRIAL"},
                            {2, 13, 9, Estrelas(73)},
                            {2, 14, 9, "NOTA"},
                            {2, 24, 22, "1005"},
                            {2, 24, 76, Peso(2220.4)},
                            {2, 24, 96, Qtd(34)},
                            {2, 27, 86, "Supermercado Bom Preço Ltda"},  // the first report row's
                            {2, 29, 86, "São Paulo - SP"},
                        });
}

TEST_F(MarquelNorte, NoOrderTwelveRowsAndDiversos) {
  // No order ticked: one data block with empty texts and zero totals.
  Roda({});
  EXPECT_EQ(Paginas(), 1);
  ConfereCelulas(*this, {{1, 11, 9, "<nada>"}, {1, 24, 22, ""}, {1, 24, 76, Peso(0)}, {1, 28, 86, "Frigo Demo"}});
  // Twelve lines in the last invoice and an observation: the break before the separator also
  // prints the company's name on the left.
  for (int p = 605; p <= 614; ++p) {
    const std::string n = std::to_string(p);
    fx.Exec(
        {"INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO_FATURAMENTO) VALUES (" + n +
             ", " + n + ", 'PRODUTO " + n + "')",
         "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, "
         "QUANTIDADE, PESO) VALUES (" +
             n + ", 5, " + n + ", 1, 1)"});
  }
  Roda({7002}, "NOTA");
  EXPECT_EQ(Paginas(), 2);
  ConfereCelulas(*this, {{1, 22, 9, "PRODUTO 614"},
                         {1, 22, 124, "CONTINUA..."},
                         {1, 28, 30, "Frigo Demo"},
                         {2, 11, 9, "NOTA"},
                         {2, 28, 30, "<nada>"},
                         {2, 24, 76, Peso(0)}});
  // Two orders on the form, the second row unlike the first one the host showed: "DIVERSOS" as
  // consignee and destination.
  form.SelectOrders({7001, 7002});
  form.SetText("Memo1", "");
  form.SetPlain("QuantidadePedidos", rtl::Variant(2.0));
  CertificadoFixture::Roda(ImprimeCertificadoSanitarioMarquelNorte);
  ConfereCelulas(*this, {{1, 27, 86, "DIVERSOS"}, {1, 29, 86, "DIVERSOS"}});
}

}  // namespace
