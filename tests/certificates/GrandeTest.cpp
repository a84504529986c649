// The large family: page layout of items, observation, fill lines and data block, per edition.
#include "certificates/sanitary/large/CertificadoGrande.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

// Runs the routines of the large layout against a report made up by the test and checks the cells
// they print. A test stores its rows with Relatorio, sets form fields, starts an edition with Roda
// and then reads text, fill rows and page count back by position. Rows follow a formula (item n
// weighs 10n, note "NF n"), so the expected totals can be worked out by hand. GoogleTest builds a
// new fixture for each test, but inside one test the form is shared by successive runs, so a field
// set for one run must be set again or cleared when the next needs another value.
class Grande : public CertificadoFixture {};

// The edible item area is rows 16 to 33, eighteen in all. The cases stand well below that limit,
// exactly on it and one past it, where the second page must appear.
TEST_F(Grande, OstrelEdiblePagesOfItemsFillLinesAndDataBlock) {
  struct Caso {
    int itens;
    int paginas;
    std::vector<int> itensPagina1, xPagina1, itensPagina2, xPagina2;
    double pesoPagina1;
    std::string notasPagina1;
  };
  // Totals are per page: 18 items weigh 10 × (1 + ... + 18) = 1710. With 19 items page 1 still
  // totals 1710, and page 2 carries only item 19, weight 190 and quantity 19.
  const Caso casos[] = {
      {3, 1, De(16, 18), De(19, 33), {}, {}, 60, "NF 3"},
      {18, 1, De(16, 33), {}, {}, {}, 1710, "NF 18"},
      // The 19th item opens page 2; the first data block reads the report columns from its row.
      {19, 2, De(16, 33), {}, {16}, De(17, 33), 1710, "NF 19"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.itens);
    Relatorio(c.itens);
    Roda(ImprimeCertificadoSanitarioOstrel);
    EXPECT_EQ(Paginas(), c.paginas);
    EXPECT_EQ(Linhas(1, 8, "ITEM "), c.itensPagina1);
    EXPECT_EQ(Linhas(1, 8, "xxx"), c.xPagina1);
    // The place is right-aligned in 30 characters: "Campo Grande - MS" has 17, so 13 blanks come
    // first. A change to the padding moves the text although the cell's column stays the same.
    ConfereCelulas(*this, {{1, 16, 8, "ITEM 1"},
                           {1, 16, 80, Peso(10)},
                           {1, 16, 103, Qtd(1)},
                           {1, 16, 122, "CX"},
                           {1, 35, 30, c.notasPagina1},
                           {1, 35, 80, Peso(c.pesoPagina1)},
                           {1, 37, 37, "PONTO P"},
                           {1, 39, 106, "CONSIGNATARIO A"},
                           {1, 41, 49, "SIF - 1234"},
                           {1, 43, 36, "ROD: ABC1D23/XYZ9K87"},
                           {1, 43, 106, "DESTINO A"},
                           {1, 45, 106, "LACRE 9"},
                           {1, 50, 64, std::string(30 - 17, ' ') + "Campo Grande - MS"},
                           {1, 50, 101, "05"},
                           {1, 50, 115, "Março"},
                           {1, 50, 150, "2024"}});
    EXPECT_EQ(FonteEm(1, 16, 8), unsigned{KORDA_FONT_COMP17});
    if (c.paginas == 2) {
      EXPECT_EQ(Linhas(2, 8, "ITEM "), c.itensPagina2);
      EXPECT_EQ(Linhas(2, 8, "xxx"), c.xPagina2);
      ConfereCelulas(*this, {{2, 16, 8, "ITEM 19"}, {2, 35, 80, Peso(190)}, {2, 35, 103, Qtd(19)}});
    }
  }
}

// An observation is cut into rows of 120 characters that end at the bottom of the item area, with
// fill lines closing the gap above. Lengths of 120 and 121 pin the step from one row to two.
TEST_F(Grande, OstrelObservationRowsAndPages) {
  const std::string o1 = "A", o120(120, 'B'), o121(121, 'C'), o200(200, 'D');
  // xUltima holds the fill rows of the last page only; the loop looks them up on page c.paginas.
  struct Caso {
    std::string obs;
    int itens, paginas;
    std::vector<Celula> celulas;
    std::vector<int> xUltima;
  };
  // With 200 characters two rows are taken, leaving 18 - 2 = 16 for items. That is why 16 items
  // fit on one page and 17 do not, and why with 33 items page 2 has room for just the first 120
  // characters after item 33.
  const Caso casos[] = {
      {o1, 3, 1, {{1, 33, 8, "A"}}, De(19, 32)},
      {o120, 3, 1, {{1, 33, 8, o120}}, De(19, 32)},
      {o121, 3, 1, {{1, 32, 8, std::string(120, 'C')}, {1, 33, 8, "C"}}, De(19, 31)},
      // Right after the 16th item, no fill line, one page.
      {o200, 16, 1, {{1, 31, 8, "ITEM 16"}, {1, 32, 8, std::string(120, 'D')}, {1, 33, 8, std::string(80, 'D')}}, {}},
      // Page 1 items 1-16 and the observation; page 2 item 17, fill lines, the last row's observation.
      {o200,
       17,
       2,
       {{1, 32, 8, std::string(120, 'D')},
        {2, 16, 8, "ITEM 17"},
        {2, 32, 8, std::string(120, 'D')},
        {2, 33, 8, std::string(80, 'D')}},
       De(17, 31)},
      // Page 2 full with text left: a third page of fill lines, the rest and an empty line, zero totals.
      {o200,
       33,
       3,
       {{2, 32, 8, "ITEM 33"},
        {2, 33, 8, std::string(120, 'D')},
        {3, 32, 8, std::string(80, 'D')},
        {3, 33, 8, ""},
        {3, 35, 80, Peso(0)},
        {3, 35, 103, Qtd(0)}},
       De(16, 31)},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.obs.size()) + " caracteres, " + std::to_string(c.itens) + " itens");
    Relatorio(c.itens, 7001, c.obs);
    Roda(ImprimeCertificadoSanitarioOstrel);
    EXPECT_EQ(Paginas(), c.paginas);
    ConfereCelulas(*this, c.celulas);
    EXPECT_EQ(Linhas(c.paginas, 8, "xxx"), c.xUltima);
  }
}

// The inedible item area is shorter, rows 19 to 32, so 14 items fit and weigh 1050. The fifteenth
// opens page 2, and the block of page 1 already shows its "NF 15". Weight, quantity and unit also
// stand two or three columns further left than in the edible layout.
TEST_F(Grande, OstrelInedibleLayout) {
  Relatorio(15, 7002);
  Roda(ImprimeCertificadoSanitarioOstrel);
  EXPECT_EQ(Paginas(), 2);
  EXPECT_EQ(Linhas(1, 8, "ITEM "), De(19, 32));
  ConfereCelulas(*this, {{1, 19, 78, Peso(10)},
                         {1, 19, 100, Qtd(1)},
                         {1, 19, 119, "CX"},
                         {1, 34, 30, "NF 15"},
                         {1, 34, 78, Peso(1050)},
                         {1, 49, 62, std::string(13, ' ') + "Campo Grande - MS"},
                         {2, 19, 8, "ITEM 15"},
                         {2, 34, 78, Peso(150)}});
}

// The two ends the sizing leaves open: nothing is lost, the text goes on over further pages.
TEST_F(Grande, ObservationsBeyondTheSizingGoOnOverFurtherPages) {
  // 1000 characters: eight rows reserved; the text left after the first page goes on.
  std::string longa;
  // The running alphabet makes a lost, repeated or swapped piece visible, which a single repeated
  // letter would not. Being lower case and never holding "xxx", the text is also not mistaken for
  // an item or a fill line by the filter below.
  for (int k = 0; longa.size() < 1000; ++k) longa += static_cast<char>('a' + k % 26);
  Relatorio(3, 7001, longa);
  Roda(ImprimeCertificadoSanitarioOstrel);
  EXPECT_EQ(Paginas(), 2);
  EXPECT_EQ(Linhas(1, 8, "xxx"), De(19, 25));
  // This local hides the fixture's form pointer of the same name inside the test body; Em still
  // reads through the pointer.
  std::string impresso;
  // Joins the observation rows in page and row order. Eight rows of 120 hold 960 characters on
  // page 1, so the last 40 have to come from page 2.
  for (int p = 1; p <= 2; ++p)
    for (int l = 16; l <= 33; ++l)
      if (Em(p, l, 8).rfind("xxx", 0) != 0 && Em(p, l, 8).rfind("ITEM", 0) != 0 && Em(p, l, 8) != "<nada>")
        impresso += Em(p, l, 8);
  EXPECT_EQ(impresso, longa);
  // The items were all totalled on page 1, so a page that only continues the text shows zero.
  EXPECT_EQ(Em(2, 35, 80), Peso(0));

  // No rows reserved (the first row has no observation) and the last row brings one: rows sized anew.
  Relatorio(3, 7001, "", [](int n, auto set) {
    if (n == 3) set("OBSERVACAO_CERTIFICADO", rtl::Variant(std::string(130, 'Z')));
  });
  // Page 1 is filled down to row 33 because no space was kept; the 130 characters then need a page
  // of their own, split into 120 and 10 on its last two rows.
  Roda(ImprimeCertificadoSanitarioOstrel);
  EXPECT_EQ(Paginas(), 2);
  EXPECT_EQ(Linhas(1, 8, "xxx"), De(19, 33));
  ConfereCelulas(*this, {{2, 32, 8, std::string(120, 'Z')}, {2, 33, 8, std::string(10, 'Z')}, {2, 35, 80, Peso(0)}});
  EXPECT_EQ(Linhas(2, 8, "xxx"), De(16, 31));
}

TEST_F(Grande, OstrelDataBlockRules) {
  Relatorio(2);
  // Switches on the transfer split. The edits it reads are left empty here, to show that they
  // replace the report's values even with nothing typed.
  form.SetChecked("CheckBox2", true);
  form.SetText("edGrau1", "0");
  form.SetText("edVias", "2");
  form.SetText("edit_consignatario", "OUTRO CONSIGNATARIO");
  // Only a time of day is given, and it prints as the seal time on row 45.
  form.SetDateTime("AdrockDateTimeEdit3", rtl::EncodeTime(14, 30, 5, 0));
  Roda(ImprimeCertificadoSanitarioOstrel);
  // Transfer split: the five edits, also when empty; no temperature for "0"; copies as "02".
  ConfereCelulas(*this, {{1, 37, 37, ""},
                         {1, 37, 106, ""},
                         {1, 39, 37, ""},
                         {1, 41, 49, ""},
                         {1, 41, 106, ""},
                         {1, 35, 122, "<nada>"},
                         {1, 47, 99, "02"},
                         {1, 45, 49, "14:30:05"},
                         {1, 39, 106, "OUTRO CONSIGNATARIO"}});
}

TEST_F(Grande, EditionQuirks) {
  // Ostrel_Venro: 12 rows from 17, block from row 29, PLACA_VEICULO, today's date when none typed.
  Relatorio(13);
  // Thirteen items against twelve rows force a second page; page 1 totals 10 × (1 + ... + 12) =
  // 780.
  Roda(ImprimeCertificadoSanitarioOstrelVenro);
  EXPECT_EQ(Linhas(1, 8, "ITEM "), De(17, 28));
  ConfereCelulas(*this, {{1, 17, 85, Peso(10)},
                         {1, 29, 85, Peso(780)},
                         {1, 39, 34, "ROD: ABC1D23"},
                         {1, 47, 150, rtl::FormatDateTime("YYYY", rtl::Date())},
                         {2, 17, 8, "ITEM 13"}});

  // Ostrel_Calmira: consignee cut to 36, "XXXXXX" for no seal time, two-digit year, column 115.
  Relatorio(3, 7001, "", [](int, auto set) { set("CONSIGNATARIO", rtl::Variant(std::string(40, 'K'))); });
  form.SetDateTime("edit_data_emissao", rtl::EncodeDate(2024, 7, 9));
  Roda(ImprimeCertificadoSanitarioOstrelCalmira);
  ConfereCelulas(*this, {{1, 20, 77, Peso(10)},
                         {1, 42, 112, std::string(36, 'K')},
                         {1, 48, 49, "XXXXXX"},
                         {1, 53, 150, "24"},
                         {1, 46, 115, "DESTINO A"},
                         {1, 48, 115, "LACRE 9"}});
  // The column depends on the source of the destination: the report's value printed at 115 above,
  // a typed one prints at 112.
  form.SetText("edit_destino", "DESTINO DIGITADO");
  Roda(ImprimeCertificadoSanitarioOstrelCalmira);
  EXPECT_EQ(Em(1, 46, 112), "DESTINO DIGITADO");
  // Inedible: the seal number of a page break and the consignee of the last page at column 115.
  Relatorio(17, 7002);
  Roda(ImprimeCertificadoSanitarioOstrelCalmira);
  // The two columns swap between pages: at the page break the seal number is at 115 and the
  // consignee at 112, on the last page the other way round. Aligning them in the routine would
  // break this check.
  ConfereCelulas(*this, {{1, 48, 115, "LACRE 9"},
                         {1, 42, 112, "CONSIGNATARIO A"},
                         {2, 48, 112, "LACRE 9"},
                         {2, 42, 115, "CONSIGNATARIO A"},
                         {2, 53, 62, std::string(13, ' ') + "Campo Grande - MS"},
                         {2, 38, 130, " "}});

  // OstrelDertu: an inedible run prints as the edible layout.
  Relatorio(3, 7002);
  // Order 7002 would start at row 19 and column 78 in Ostrel's inedible layout; here the first
  // weight is at row 16, column 80.
  Roda(ImprimeCertificadoSanitarioOstrelDertu);
  ConfereCelulas(
      *this, {{1, 16, 80, Peso(10)}, {1, 35, 80, Peso(60)}, {1, 50, 64, std::string(13, ' ') + "Campo Grande - MS"}});

  // Kelvora: four columns right, edible rows 18-33, its own place-and-date line.
  form.SetText("edit_destino", "");
  Relatorio(17);
  Roda(ImprimeCertificadoSanitarioKelvora);
  // Sixteen rows fit, so item 17 opens page 2 and page 1's block already reads "NF 17" from it.
  EXPECT_EQ(Linhas(1, 12, "ITEM "), De(18, 33));
  ConfereCelulas(*this, {{1, 18, 84, Peso(10)}, {2, 18, 12, "ITEM 17"}, {1, 35, 34, "NF 17"}, {1, 49, 146, "2024"}});
}

TEST_F(Grande, KelvoraShipperByCompanyCodeInTheInedibleLayoutOnly) {
  struct Caso {
    int pedido, empresa;
    bool desdobra;
    std::string embarcador;
  };
  // Companies 2 and 6 get a fixed shipper in the inedible layout, the transfer split wins over
  // that name, and another company or the edible order keeps the report's shipper.
  const Caso casos[] = {{7002, 2, false, "FRIGORIFICO BRISAVAL S/A"},
                        {7002, 6, false, "IND. COM. ALIM. NOVA PELQUIM LTDA"},
                        {7002, 6, true, "EMB DESDOBRADO"},
                        {7002, 3, false, "EMBARCADOR E"},
                        {7001, 2, false, "EMBARCADOR E"}};
  form.SetText("edtEmbarcador", "EMB DESDOBRADO");
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.pedido) + "/" + std::to_string(c.empresa));
    Relatorio(2, c.pedido, "", [&](int, auto set) { set("CODIGO_EMPRESA", rtl::Variant(c.empresa)); });
    // Set for every case, also to false, so that the split of one case does not reach the next.
    form.SetChecked("CheckBox2", c.desdobra);
    Roda(ImprimeCertificadoSanitarioKelvora);
    // The shipper's row differs by layout: 41 for the edible order, 40 for the inedible one.
    EXPECT_EQ(Em(1, c.pedido == 7001 ? 41 : 40, 110), c.embarcador);
  }
}

TEST_F(Grande, KelvoraAndEpsiraDateOptions) {
  const std::string hoje = rtl::FormatDateTime("YYYY", rtl::Date()), dia = rtl::FormatDateTime("DD", rtl::Date());
  Relatorio(3);
  form.SetDateTime("edit_data_emissao", rtl::EncodeDate(2023, 1, 2));
  // With option 0 the typed date of 2023 is ignored and today's year prints; with option 1 the
  // typed one does. A past year keeps the two results apart.
  form.SetQueryRows("Q_Verifica_Imprime_Dados", {"IMPRIME_DADOS_CERTIFICADO"}, {{rtl::Variant(0)}});
  Roda(ImprimeCertificadoSanitarioKelvora);
  EXPECT_EQ(Em(1, 49, 146), hoje);
  form.SetQueryRows("Q_Verifica_Imprime_Dados", {"IMPRIME_DADOS_CERTIFICADO"}, {{rtl::Variant(1)}});
  Roda(ImprimeCertificadoSanitarioKelvora);
  ConfereCelulas(*this, {{1, 49, 146, "2023"}, {1, 49, 96, "02"}});

  // Epsira edible: today's date on every page but the last when the option is not 1.
  form.SetQueryRows("Q_Verifica_Imprime_Dados", {"IMPRIME_DADOS_CERTIFICADO"}, {{rtl::Variant(0)}});
  // Seventeen items give two pages, needed to see both dates in one run: today's on page 1 and the
  // typed one on page 2.
  Relatorio(17);
  Roda(ImprimeCertificadoSanitarioEpsira);
  ConfereCelulas(*this, {{1, 53, 101, dia},
                         {1, 53, 150, hoje},
                         {2, 53, 101, "02"},
                         {2, 53, 150, "2023"},
                         {1, 40, 106, "FRIGORIFICO EPSIRA LTDA"},
                         {1, 44, 36, "ROD: ABC1D23"}});
}

TEST_F(Grande, EpsiraInedibleRowsAndPrinterSettings) {
  Relatorio(12, 7002);
  Roda(ImprimeCertificadoSanitarioEpsira);
  // Eleven rows fit, 24 to 34, so item 12 opens page 2.
  EXPECT_EQ(Linhas(1, 8, "ITEM "), De(24, 34));
  // The temperature prints before the sender on row 39.
  size_t temperatura = 0, remetente = 0;
  // Em tells what stands at a position but not when it was printed, so the order is taken from the
  // cell list. Indexes are stored plus one to let 0 mean "not found", and only the first hit of
  // each counts.
  for (size_t i = 0; i < form.Cells().size(); ++i) {
    const auto& c = form.Cells()[i];
    if (c.page == 1 && c.row == 39 && c.column == 120 && !temperatura) temperatura = i + 1;
    if (c.page == 1 && c.row == 39 && c.column == 106 && !remetente) remetente = i + 1;
  }
  EXPECT_TRUE(temperatura && remetente && temperatura < remetente);
  EXPECT_EQ(Em(2, 24, 8), "ITEM 12");
  // These settings remain on the printer after the run; the test below finds 44 lines and 17 cpp
  // when the routine stops early.
  const auto& p = form.Printer("RDprint1");
  EXPECT_EQ(p.TamanhoQteLinhas, 57);
  EXPECT_EQ(p.TamanhoQteColunas, 155);
  EXPECT_EQ(p.TamanhoQteLPP, report::TTamanhoQteLPP::Oito);
  EXPECT_EQ(p.FonteTamanhoPadrao, report::TFonteTamanhoPadrao::S20cpp);
}

TEST_F(Grande, NoProductsShowsTheMessageAndStopsBeforeAnything) {
  // The report itself has three rows, so the stop comes from the order and not from an empty
  // report.
  Relatorio(3, 9999);  // an order without invoiced products
  // A reference, so the checks after the abort see the printer's current state and would notice a
  // set-up made before the stop.
  const auto& p = form.Printer("RDprint1");
  try {
    Roda(ImprimeCertificadoSanitarioEpsira);
    FAIL() << "no abort";
  } catch (const rtl::EAbort& e) {
    EXPECT_STREQ(e.what(), "Não há produtos para imprimir!");
  }
  EXPECT_TRUE(form.Cells().empty());
  EXPECT_EQ(p.TamanhoQteLinhas, 44);
  EXPECT_EQ(p.FonteTamanhoPadrao, report::TFonteTamanhoPadrao::S17cpp);
  // No lot may be stamped either, as nothing was printed.
  EXPECT_EQ(fx.Scalar("SELECT COUNT(*) FROM KORDA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL").AsInteger(), 0);
}

TEST_F(Grande, StampsTheLotsOfTheCompanysSifPerRow) {
  Relatorio(1, 7001, "", [](int, auto set) { set("SEQUENCIAL_PRODUTO", rtl::Variant(601)); });
  form.SetPlain("NumeroDocumento", rtl::Variant(321.0));
  // Index 0 of this group makes the stamp's document type "G".
  form.SetItemIndex("AdrockRadioGroup1", 0);
  Roda(ImprimeCertificadoSanitarioOstrel);
  auto lotes = fx.Rows(
      "SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KORDA_PCP.LOTE_ENTRADA "
      "WHERE TIPO_DOCUMENTO IS NOT NULL ORDER BY 1");
  // An assertion that ends the test, because the lines below index the first row. Exactly one lot
  // may carry a stamp.
  ASSERT_EQ(lotes.size(), 1u);
  EXPECT_EQ(lotes[0][0].AsInteger(), 11);
  EXPECT_EQ(lotes[0][1].AsString(), "G");
  EXPECT_EQ(lotes[0][2].AsInteger(), 321);
}

}  // namespace
