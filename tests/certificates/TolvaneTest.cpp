// The Tolvane edition on RDprint2: its own report over the invoices of the chosen orders, one
// certificate per invoice, and the observation block (126 asterisks, "Obs:", the text, lines of "X")
// that closes each invoice and each page its items fill.
#include "certificates/sanitary/medium/CertificadoTolvane.h"
#include "platform/rtl/DateUtils.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

std::string Letras(char c, int n) { return std::string(static_cast<size_t>(n), c); }
std::string Texto(int n) { return Letras('A', n - 1) + "Z"; }
const std::string kEstrelas = Letras('*', 126);
const std::string kXis = Letras('X', 126);

// The demo load: invoice 1003 (order 7001) of three report rows (the striploin split 60/40 and the
// rump cap), invoice 1005 (order 7002) of two (meal and tallow).
class Tolvane : public CertificadoFixture {
 public:
  Tolvane() {
    ObservacaoPedido(7001, "");
    ObservacaoPedido(7002, "");
    form.SetText("Memo1", "");
    form.SetPlain("QuantidadePedidos", rtl::Variant(1.0));
  }
  // n more products on invoice 1003, after its own (codes 605 on).
  void MaisItens(int n) {
    for (int p = 605; p < 605 + n; ++p) {
      const std::string s = std::to_string(p);
      fx.Exec({"INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO_FATURAMENTO) VALUES (" +
                   s + ", " + s + ", 'PRODUTO " + s + "')",
               "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
               "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (" +
                   s + ", 3, " + s + ", 1, 10)"});
    }
  }
  void ObservacaoPedido(int pedido, const std::string& texto) {
    fx.Exec({"UPDATE KORDA_VEN.PEDIDO SET OBSERVACAO_CERTIFICADO = " + (texto.empty() ? "NULL" : "'" + texto + "'") +
             " WHERE SEQUENCIAL_PEDIDO = " + std::to_string(pedido)});
  }
  void Roda(const std::vector<int>& pedidos) {
    const double quantidade = Numero("QuantidadePedidos");
    Pedidos(pedidos);
    form.SetPlain("QuantidadePedidos", rtl::Variant(quantidade));
    CertificadoFixture::Roda(ImprimeCertificadoSanitarioTolvane);
  }
  double Numero(const char* campo) const { return form.Plain(campo).AsFloat(); }
};

// One invoice of three rows and 200 characters of observation: L = 3 (130 + 200 characters).
TEST_F(Tolvane, ObservationBlockOfThreeLinesClosesTheInvoice) {
  ObservacaoPedido(7001, Texto(200));
  Roda({7001});
  EXPECT_EQ(Paginas(), 1);
  ConfereCelulas(*this, {
                            {1, 13, 9, "CARNE BOVINA CONGELADA - PICANHA (CERT.)"},
                            {1, 14, 9, kEstrelas},
                            {1, 15, 9, "Obs:" + Letras('A', 122)},
                            {1, 16, 9, Letras('A', 77) + "Z" + Letras('X', 48)},
                            {1, 17, 9, kXis},
                            {1, 22, 9, kXis},
                            {1, 23, 9, "<nada>"},
                            {1, 23, 124, "<nada>"},
                            {1, 24, 22, "1003"},
                            {1, 24, 76, Peso(1863.25)},
                            {1, 24, 97, Qtd(105)},
                        });
}

// Fifteen rows and L = 4: page 1 holds eight rows and the block at rows 19 to 22; page 2 the other
// seven, the block at rows 18 to 21 and one line of "X".
TEST_F(Tolvane, ObservationBlockOfFourLinesEndsEveryPage) {
  MaisItens(12);
  ObservacaoPedido(7001, Texto(300));
  Roda({7001});
  EXPECT_EQ(Paginas(), 2);
  ConfereCelulas(*this, {{1, 18, 9, "PRODUTO 609"},
                         {1, 19, 9, kEstrelas},
                         {1, 22, 9, Letras('A', 51) + "Z" + Letras('X', 74)},
                         {1, 23, 124, "CONTINUA..."},
                         {1, 24, 22, "1003"},
                         {2, 11, 9, "PRODUTO 610"},
                         {2, 17, 9, "PRODUTO 616"},
                         {2, 18, 9, kEstrelas},
                         {2, 21, 9, Letras('A', 51) + "Z" + Letras('X', 74)},
                         {2, 22, 9, kXis},
                         {2, 24, 76, Peso(70)}});
}

TEST_F(Tolvane, PagesWithoutObservationAndTwoInvoices) {
  // Fifteen rows and no observation: twelve, the mark below the item area, three, then asterisks.
  MaisItens(12);
  Roda({7001});
  EXPECT_EQ(Paginas(), 2);
  ConfereCelulas(*this, {{1, 22, 9, "PRODUTO 613"},
                         {1, 23, 124, "CONTINUA..."},
                         {1, 24, 22, "1003"},
                         {2, 13, 9, "PRODUTO 616"},
                         {2, 14, 9, kEstrelas},
                         {2, 24, 76, Peso(30)},
                         {2, 24, 97, Qtd(3)}});
  // Two invoices, each with its own order's observation: no mark between them; the block that
  // closes invoice 1003 carries its own number, totals and destination, and every block the
  // consignee fixed on the first row.
  fx.Exec({"DELETE FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE SEQUENCIAL_PRODUTO >= 605"});
  ObservacaoPedido(7001, "PRIMEIRA");
  ObservacaoPedido(7002, "SEGUNDA");
  Roda({7001, 7002});
  EXPECT_EQ(Paginas(), 2);
  ConfereCelulas(*this, {{1, 14, 9, kEstrelas},
                         {1, 15, 9, "Obs:PRIMEIRA" + Letras('X', 114)},
                         {1, 22, 9, kXis},
                         {1, 23, 124, "<nada>"},
                         {1, 24, 22, "1003"},
                         {1, 24, 76, Peso(1863.25)},
                         {1, 27, 86, "Supermercado Bom Preço Ltda"},
                         {1, 29, 86, "Campo Grande - MS"},
                         {2, 11, 9, "FARINHA DE CARNE E OSSOS"},
                         {2, 13, 9, kEstrelas},
                         {2, 14, 9, "Obs:SEGUNDA" + Letras('X', 115)},
                         {2, 24, 22, "1005"},
                         {2, 24, 76, Peso(2220.4)},
                         {2, 27, 86, "Supermercado Bom Preço Ltda"},
                         {2, 29, 86, "São Paulo - SP"}});
  // The block's line count is taken once, from the first row: with no observation on the first
  // invoice there is no block at all, and the second invoice's ends with neither block nor
  // asterisks (its observation is not empty).
  ObservacaoPedido(7001, "");
  Roda({7001, 7002});
  EXPECT_EQ(Paginas(), 2);
  ConfereCelulas(*this, {{1, 14, 9, "<nada>"}, {1, 15, 9, "<nada>"}, {2, 12, 9, "SEBO BOVINO INDUSTRIAL"},
                         {2, 13, 9, "<nada>"}, {2, 24, 22, "1005"}});
  // No order chosen: one data block with empty texts and zero totals.
  Roda({});
  EXPECT_EQ(Paginas(), 1);
  ConfereCelulas(*this, {{1, 11, 9, "<nada>"}, {1, 24, 22, ""}, {1, 24, 76, Peso(0)}});
}

// No character of the block is dropped, and a block longer than the rows left goes on after a page
// break instead of printing over the mark and the data block.
TEST_F(Tolvane, LoneLastCharacterAndBlockPastTheItemArea) {
  ObservacaoPedido(7001, Texto(123));  // 253 characters of block: the "Z" alone on its third line
  Roda({7001});
  ConfereCelulas(*this, {{1, 16, 9, "Z" + Letras('X', 125)}, {1, 17, 9, kXis}});
  ObservacaoPedido(7001, Texto(1400));  // 1530 characters: thirteen lines
  Roda({7001});
  EXPECT_EQ(Paginas(), 2);
  ConfereCelulas(*this, {{1, 22, 9, Letras('A', 126)},
                         {1, 23, 9, "<nada>"},
                         {1, 23, 124, "CONTINUA..."},
                         {1, 24, 9, "<nada>"},
                         {1, 24, 22, "1003"},
                         {2, 11, 9, Letras('A', 126)},
                         {2, 14, 9, Letras('A', 17) + "Z" + Letras('X', 108)},
                         {2, 22, 9, kXis},
                         {2, 24, 76, Peso(0)}});
}

TEST_F(Tolvane, DataBlockSenderOverridesDiversosAndDate) {
  const std::string hoje = rtl::FormatDateTime("DD", rtl::Date());
  struct Caso {
    const char* nome;
    bool tremezo, empresa3, diversos;
    std::vector<Celula> celulas;
  };
  const Caso casos[] = {
      {"overrides",
       false,
       false,
       false,
       {{1, 26, 86, "REMETENTE OVR"},
        {1, 27, 86, "CONSIGNATARIO OVR"},
        {1, 28, 86, "EMBARCADOR OVR"},
        {1, 29, 29, "CAMINHAO FRIGORIFICO VOLVO FH 540 PLACA: ABC1D23"},
        {1, 30, 30, "00:00:00"},
        {1, 30, 86, "LACRE 445566"},
        {1, 31, 61, "00"},
        {1, 34, 76, hoje}}},
      // "TREMEZO" ships in company 3's name, whatever the override edits hold.
      {"TREMEZO", true, false, false, {{1, 26, 86, ""}, {1, 28, 86, "FRIGORIFICO MARQUEL LTDA"}}},
      {"TREMEZO e empresa 3",
       true,
       true,
       false,
       {{1, 26, 86, "Empresa Três Ltda"}, {1, 28, 86, "FRIGORIFICO MARQUEL LTDA"}}},
      // "DIVERSOS" wins over the consignee override (the host's report showed another consignee).
      {"diversos", false, false, true, {{1, 27, 86, "DIVERSOS"}, {1, 29, 86, "DIVERSOS"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fx.Exec({"DELETE FROM KORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3",
             std::string("UPDATE KORDA_FIS.EMPRESA SET RAZAO_SOCIAL = '") +
                 (c.tremezo ? "TREMEZO" : "Frigorífico Demonstração Ltda") + "' WHERE CODIGO_EMPRESA = 1"});
    if (c.empresa3)
      fx.Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Empresa Três Ltda')"});
    form.SetText("edit_remetente", "REMETENTE OVR");
    form.SetText("edit_embarcador", "EMBARCADOR OVR");
    form.SetText("edit_consignatario", "CONSIGNATARIO OVR");
    form.SetPlain("QuantidadePedidos", rtl::Variant(c.diversos ? 2.0 : 1.0));
    if (c.diversos) Relatorio(1);
    Roda({7001});
    ConfereCelulas(*this, c.celulas);
  }
  // A typed date of issue.
  form.SetDateTime("edit_data_emissao", rtl::EncodeDate(2025, 1, 31));
  Roda({7001});
  ConfereCelulas(*this, {{1, 34, 76, "31"}, {1, 34, 86, "Janeiro"}, {1, 34, 126, "25"}});
}

}  // namespace
