// The small family, the "DIVERSOS" decision and the shared pieces of the transit-guide printing.
#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/small/CertificadoPequeno.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "tests/certificates/CertificadoFixture.h"

using namespace certificados;

namespace {

// Checks the small editions by the cells they print, each named by page, row, column and text. A
// test loads report rows with Relatorio, puts texts and values on the form, runs one edition with
// Roda and then reads the printed cells back. Tests of the shared routines open the job themselves
// and build TF_CertificadoInspecao on the form's handle, so they can call a routine directly and
// look at its state. The form and the fx database are shared by all the steps of a test, so a
// value set for one run must be replaced or cleared before a later run that needs another.
std::string Estrelas(int n) { return std::string(static_cast<size_t>(n), '*'); }

class Pequeno : public CertificadoFixture {
 public:
  // The calculation method lives in the database, not on the form, so it has to be written before
  // the run that should see it. The UPDATE has no WHERE and changes every configuration row.
  void MetodoC(bool sim) {
    fx.Exec(
        {std::string("UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = '") + (sim ? "METODO_C" : "METODO_A") + "'"});
  }
};

TEST_F(Pequeno, ArdemoPagesContinuationAndTotals) {
  const std::string hoje = rtl::FormatDateTime("DD", rtl::Date());
  struct Caso {
    int itens;
    std::string memo;
    int paginas;
    // Rows, not counts: where page 1 has items, and where the last page has lines that begin with
    // asterisks. A row that starts with text and is only padded with "*" is not in the second
    // list.
    std::vector<int> itensPagina1, estrelasUltima;
    std::vector<Celula> celulas;
  };
  // Item n weighs 10n and counts n units, and totals are per page. Three items give 60 and 6; with
  // eleven, page 1 closes at 550 and page 2 carries only item 11, 110 and 11. Items take rows 14
  // to 23, so ten fill the page exactly and leave no row for asterisks.
  const Caso casos[] = {
      {3,
       "",
       1,
       De(14, 16),
       De(17, 23),
       {{1, 24, 20, "NF 3"},
        {1, 24, 78, Peso(60)},
        {1, 24, 95, Peso(6, 9)},
        {1, 26, 93, "REMETENTE R"},
        {1, 29, 25, "RODOVIARIO - ABC1D23"},
        {1, 28, 28, "MARCA M - S.I.F 1234"},
        {1, 33, 95, hoje},
        {1, 25, 125, "<nada>"}}},
      {10, "", 1, De(14, 23), {}, {{1, 24, 78, Peso(550)}, {1, 25, 125, "<nada>"}}},
      {11,
       "",
       2,
       De(14, 23),
       De(15, 23),
       {{1, 24, 20, "NF 11"},
        {1, 24, 78, Peso(550)},
        {1, 25, 125, "CONTINUA..."},
        {2, 14, 5, "ITEM 11"},
        {2, 24, 78, Peso(110)},
        {2, 24, 95, Peso(11, 9)}}},
      // The first observation line breaks the page: page 2 holds only text and fill, zero totals.
      {10,
       "NOTA",
       2,
       De(14, 23),
       De(15, 23),
       {{1, 25, 125, "CONTINUA..."},
        {2, 14, 5, "OBS: NOTA" + Estrelas(132 - 9)},
        {2, 24, 78, Peso(0)},
        {2, 24, 95, Peso(0, 9)}}},
      // 133 characters, "OBS: " included: the second line is one character and 131 "*".
      {3,
       std::string(128, 'M'),
       1,
       De(14, 16),
       De(19, 23),
       {{1, 17, 5, "OBS: " + std::string(127, 'M')}, {1, 18, 5, "M" + Estrelas(131)}}},
      // Blank texts give no "OBS: " line.
      {3, "  \r\n ", 1, De(14, 16), De(17, 23), {}},
  };
  // Ardemo needs products behind the chosen orders as well as report rows: with order 9999 it
  // aborts even when the report has rows.
  Pedidos({7001, 7002});
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.itens) + " itens, observação de " + std::to_string(c.memo.size()));
    Relatorio(c.itens);
    form.SetText("Memo1", c.memo);
    Roda(ImprimeCertificadoSanitarioArdemo);
    EXPECT_EQ(Paginas(), c.paginas);
    EXPECT_EQ(Linhas(1, 5, "ITEM "), c.itensPagina1);
    EXPECT_EQ(Linhas(c.paginas, 5, "***"), c.estrelasUltima);
    ConfereCelulas(*this, c.celulas);
    EXPECT_EQ(FonteEm(1, c.paginas == 1 ? 33 : 33, 95), unsigned{KORDA_FONT_NORMAL});
  }
}

TEST_F(Pequeno, StampsEveryLotOfTheCompanysSifOnceAndHandsTheTotalsOver) {
  Pedidos({7001, 7002});
  Relatorio(2);
  // The form holds numbers as doubles; the stamp must reach the lot as the whole number 55.
  form.SetPlain("NumeroDocumento", rtl::Variant(55.0));
  Roda(ImprimeCertificadoSanitarioArdemo);
  auto lotes = fx.Rows(
      "SELECT ID_LOTE_ENTRADA, TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KORDA_PCP.LOTE_ENTRADA "
      "WHERE TIPO_DOCUMENTO IS NOT NULL ORDER BY 1");
  ASSERT_EQ(lotes.size(), 3u);  // 11, 21 and 31: SIF 1234 of company 1; 12, 32 and 41 are of SIF 5678
  EXPECT_EQ(lotes[0][0].AsInteger(), 11);
  EXPECT_EQ(lotes[2][0].AsInteger(), 31);
  for (auto& l : lotes) {
    EXPECT_EQ(l[1].AsString(), "C");
    EXPECT_EQ(l[2].AsInteger(), 55);
  }
  // Both report rows fit on one page, so the totals left on the form are 10 + 20 and 1 + 2.
  EXPECT_EQ(form.Plain("TotalPeso").AsFloat(), 30);
  EXPECT_EQ(form.Plain("TotalQuantidade").AsFloat(), 3);
  EXPECT_EQ(form.Plain("ConsignatarioLinha").AsString(), "CONSIGNATARIO A");
}

TEST_F(Pequeno, GustrelPradexLayouts) {
  Relatorio(3);
  // Longer than the space for the consignee: 50 characters go in and 34 come out, both in the
  // value left on the form and in the printed cell.
  form.SetText("edit_consignatario", std::string(50, 'G'));
  Roda(ImprimeCertificadoSanitarioGustrel);
  EXPECT_EQ(form.Plain("ConsignatarioLinha").AsString(), std::string(34, 'G'));
  ConfereCelulas(
      *this,
      {{1, 12, 7, "ITEM 1"}, {1, 27, 89, std::string(34, 'G')}, {1, 34, 87, rtl::FormatDateTime("DD", rtl::Date())}});
  // The same form goes on to Pradex, so the typed consignee is cleared first.
  form.SetText("edit_consignatario", "");

  // Pradex: the first product-check row chooses the layout.
  Relatorio(3);
  Roda(ImprimeCertificadoSanitarioPradex);
  EXPECT_EQ(Linhas(1, 4, "ITEM "), De(15, 17));
  ConfereCelulas(*this, {{1, 15, 72, Peso(10)}, {1, 25, 72, Peso(60)}, {1, 33, 71, "00"}, {1, 27, 89, "REMETENTE R"}});
  // Order 7002 leads to the other layout: items start at row 12 instead of 15 and weights stand at
  // column 76 instead of 72. Twelve items fill rows 12 to 23, so the thirteenth opens page 2 and
  // the observation follows it on row 13.
  Pedidos({7002});
  Relatorio(13, 7002);
  // The general observation and the memo are joined with nothing between them, under a single
  // "OBS: ". The seven characters of "OBS: AB" are padded with 125 asterisks to the line's 132.
  form.SetText("edObsGeral", "A");
  form.SetText("Memo1", "B");
  Roda(ImprimeCertificadoSanitarioPradex);
  EXPECT_EQ(Linhas(1, 4, "ITEM "), De(12, 23));
  ConfereCelulas(*this, {{1, 12, 76, Peso(10)},
                         {1, 25, 76, Peso(780)},
                         {1, 25, 124, "CONTINUA..."},
                         {2, 13, 4, "OBS: AB" + Estrelas(132 - 7)},
                         {1, 27, 33, "<nada>"}});
}

TEST_F(Pequeno, YorfenValidityLinesAndPageEnds) {
  Relatorio(22);
  Roda(ImprimeCertificadoSanitarioYorfen);
  EXPECT_EQ(Paginas(), 1);
  EXPECT_EQ(Linhas(1, 7, "ITEM "), De(15, 36));
  // Rows 15 to 36 hold 22 items, so one more is enough to open page 2. Page 1 still totals its own
  // 22 items: 10 x (22 x 23 / 2) = 2530.
  Relatorio(23);
  Roda(ImprimeCertificadoSanitarioYorfen);
  ConfereCelulas(*this, {{1, 36, 135, "CONTINUA..."}, {2, 15, 7, "ITEM 23"}, {1, 38, 93, Peso(2530)}});

  // A validity line of 20 characters: the value and 130 "*" on the next row.
  form.SetChecked("CheckBox1", true);
  Relatorio(2, 7001, "", [](int n, auto set) {
    if (n == 1) set("PRODUCAO_VALIDADE_PRODUTO", rtl::Variant(std::string(20, 'V')));
  });
  Roda(ImprimeCertificadoSanitarioYorfen);
  ConfereCelulas(*this, {{1, 15, 7, "ITEM 1"}, {1, 16, 7, std::string(20, 'V') + Estrelas(130)}, {1, 17, 7, "ITEM 2"}});

  // An item on the last row whose validity line passes the item area ends the page after that
  // line: nothing but the data block is printed from row 38 on.
  Relatorio(23, 7001, "", [](int n, auto set) {
    // Item 22 stands on row 36, the last item row, so its validity line falls on row 37 and the
    // continuation mark moves there with it. Item 23 and the observation must wait for page 2.
    if (n == 22) set("PRODUCAO_VALIDADE_PRODUTO", rtl::Variant("VAL 2027"));
  });
  form.SetText("Memo1", "FIM");
  Roda(ImprimeCertificadoSanitarioYorfen);
  ConfereCelulas(*this, {{1, 36, 7, "ITEM 22"},
                         {1, 37, 7, "VAL 2027" + Estrelas(142)},
                         {1, 37, 135, "CONTINUA..."},
                         {2, 15, 7, "ITEM 23"},
                         {2, 16, 7, "OBS: FIM" + Estrelas(142)}});
  // The cells compared above prove only what is printed. This scan proves the absence of stray
  // lines among the data block's own cells, which start at row 38 and use other columns.
  for (const auto& c : form.Cells()) {
    if (c.page != 1 || c.row < 38) continue;
    EXPECT_NE(c.column, 7) << c.row << " " << c.text;  // no item, validity or observation line
    EXPECT_NE(c.text, "CONTINUA...") << c.row;
  }
  EXPECT_TRUE(Linhas(1, 7, "ITEM ").back() == 36);
}

TEST_F(Pequeno, NuveloColumnsEndMarkAndObservationLines) {
  MetodoC(true);
  Relatorio(3);
  Roda(ImprimeCertificadoSanitarioNuvelo);
  EXPECT_EQ(Em(1, 12, 10), "ITEM 1");
  EXPECT_EQ(Em(1, 22, 5), "Totais");  // the shared block's "METODO_C" layout
  // Same report, other method: the item column moves from 10 to 20, so the layout follows the
  // setting found at each run.
  MetodoC(false);
  Roda(ImprimeCertificadoSanitarioNuvelo);
  EXPECT_EQ(Em(1, 12, 20), "ITEM 1");

  // Ten items end exactly on row 21. The end mark shares the last item's row and no second page
  // opens, and without an observation there is no separator either.
  Relatorio(10);
  Roda(ImprimeCertificadoSanitarioNuvelo);
  EXPECT_EQ(Paginas(), 1);
  EXPECT_EQ(Em(1, 21, 140), "FINALIZADO   ");
  EXPECT_TRUE(Linhas(1, 15, "***").empty());

  // A one-character body observation: the separator at 17 and no line (the lengths per edition
  // are in ObservacaoTest).
  Relatorio(5);
  form.SetText("Memo1", "Q");
  Roda(ImprimeCertificadoSanitarioNuvelo);
  ConfereCelulas(*this, {{1, 17, 15, Estrelas(89)}, {1, 18, 15, "<nada>"}});
  EXPECT_EQ(FonteEm(1, 17, 15), unsigned{KORDA_FONT_NORMAL});
}

TEST_F(Pequeno, NoProductsStopsArdemoBeforeStampingOrPrinting) {
  // The report below does have three rows; the abort comes from the order, which has no products.
  // It must be EAbort, the exception that ends a routine silently, and it must come before the
  // first cell and the first stamp.
  Pedidos({9999});
  Relatorio(3);
  EXPECT_THROW(Roda(ImprimeCertificadoSanitarioArdemo), rtl::EAbort);
  EXPECT_TRUE(form.Cells().empty());
  EXPECT_EQ(fx.Scalar("SELECT COUNT(*) FROM KORDA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO IS NOT NULL").AsInteger(), 0);
}

TEST_F(Pequeno, VerificaDiversosDecidesOnce) {
  struct Caso {
    const char* nome;
    int pedidos;
    bool metodoC;
    const char* segundoConsignatario;
    const char* segundoDestino;
    bool diversos;
  };
  // "DIVERSOS" needs three things at once: more than one order, another consignee and another
  // destination. Each false case lacks at least one of them, such as a single order whose rows
  // differ in both.
  const Caso casos[] = {
      {"um pedido", 1, false, "B", "DB", false},
      {"dois pedidos, mesmos consignatários", 2, false, "CONSIGNATARIO A", "DB", false},
      {"dois pedidos, consignatários e destinos diferentes", 2, false, "B", "DB", true},
      {"dois pedidos, destino igual", 2, false, "B", "DESTINO A", false},
      // "METODO_C": the pair compared is the one handed over, not the first row's.
      {"METODO_C, linha entregue igual à atual", 2, true, "B", "DB", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    MetodoC(c.metodoC);
    // Row 1 keeps CONSIGNATARIO A and DESTINO A; the rows from 2 on take the case's pair.
    Relatorio(3, 7001, "", [&](int n, auto set) {
      if (n >= 2) set("CONSIGNATARIO", rtl::Variant(c.segundoConsignatario));
      if (n >= 2) set("DESTINO", rtl::Variant(c.segundoDestino));
    });
    form.SetPlain("QuantidadePedidos", rtl::Variant(static_cast<double>(c.pedidos)));
    form.OpenJob();
    if (c.metodoC) {
      // The pair handed over is the same as row 2's, so nothing differs and the answer is false,
      // although row 1 has another pair.
      form.SetPlain("ConsignatarioLinha", rtl::Variant(c.segundoConsignatario));
      form.SetPlain("DestinoLinha", rtl::Variant(c.segundoDestino));
    }
    TF_CertificadoInspecao f(form.Handle());
    f.Q_RelatorioFrig.First();
    // The decision is taken on the current row, so the report must stand on row 2 for its pair to
    // be the current one.
    f.Q_RelatorioFrig.Next();
    VerificaDiversos(f);
    EXPECT_EQ(f.ImprimeDiversos(), c.diversos);
    EXPECT_TRUE(f.DiversosVerificado());
    EXPECT_EQ(f.Texto("ConsignatarioAtual"), c.segundoConsignatario);
    // Decided once: a later call changes only the pairs.
    form.SetPlain("ConsignatarioAnterior", rtl::Variant(c.diversos ? "B" : "outro"));
    VerificaDiversos(f);
    EXPECT_EQ(f.ImprimeDiversos(), c.diversos);
  }
}

TEST_F(Pequeno, SharedPiecesOfTheGuidePrinting) {
  // The "\r" and the "\n" each become a blank, so the length does not change; a break in the last
  // position stays as it is.
  EXPECT_EQ(RemoveQuebraLinha("ab\r\ncd\n"), "ab  cd\n");
  EXPECT_EQ(RemoveQuebraLinha("x\ny"), "x y");
  EXPECT_EQ(RemoveQuebraLinha(""), "");

  // The shared data block: rows 22 to 34, shifted by DeslocamentoColunaDados.
  MetodoC(false);
  Relatorio(1);
  // The columns expected below already include this shift: the weight at 81 stands at 78 without
  // it.
  form.SetPlain("DeslocamentoColunaDados", rtl::Variant(3.0));
  form.SetPlain("PesoDados", rtl::Variant(12.5));
  form.SetPlain("ConsignatarioAnterior", rtl::Variant("ANTERIOR"));
  form.SetText("edObsGeral", "GERAL");
  form.OpenJob();
  form.SetPlain("ConsignatarioAnterior", rtl::Variant("ANTERIOR"));
  TF_CertificadoInspecao f(form.Handle());
  f.Q_RelatorioFrig.First();
  ImprimeDadosCertificado(f);
  ConfereCelulas(*this, {{1, 23, 81, Peso(12.5)},
                         {1, 24, 13, "NF 1"},
                         {1, 25, 13, "GERAL"},
                         {1, 27, 93, "ANTERIOR"},
                         {1, 29, 23, "Campo Grande - MS"},
                         {1, 29, 93, "S.I.F. 1234"},
                         {1, 30, 23, "1234 / 5678"},
                         {1, 34, 123, "2024"}});
  EXPECT_EQ(FonteEm(1, 25, 13), unsigned{KORDA_FONT_EXPANDED});
  // The "METODO_C" layout prints "Totais" at row 22, column 5, which would be column 8 with the
  // shift of 3. An empty cell there shows that the other layout was used.
  EXPECT_EQ(Em(1, 22, 8), "<nada>");

  // With "METODO_C" the certificate observation prints in two pieces of 82 characters, not bytes:
  // an accented text keeps its characters and every piece is whole UTF-8.
  MetodoC(true);
  // 164 characters but 327 bytes, since "ç" takes two bytes in UTF-8. The first piece is 82
  // characters in 164 bytes, the second 81 "ç" and the "Z", which would show a lost last
  // character.
  std::string obs;
  for (int i = 0; i < 163; ++i) obs += "ç";
  obs += "Z";
  Relatorio(1, 7001, obs);
  form.SetPlain("DeslocamentoColunaDados", rtl::Variant(0.0));
  form.OpenJob();
  TF_CertificadoInspecao g(form.Handle());
  g.Q_RelatorioFrig.First();
  ImprimeDadosCertificado(g);
  const std::string c82 = obs.substr(0, 82 * 2);
  ConfereCelulas(*this, {{1, 31, 10, c82}, {1, 32, 10, obs.substr(82 * 2)}});

  // Every transit-guide routine keeps its contract and says its layout is not in this build.
  RegistraGuiasTransito();
  EXPECT_EQ(RotinasImpressao().count("ImprimeGuiaTransitoOstrel"), 1u);
  KordaCertificateForm* handle = form.Handle();
  try {
    RotinasImpressao().at("ImprimeGuiaTransitoOstrel")(handle);
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(std::string(e.what()), MensagemGuiaIndisponivel("ImprimeGuiaTransitoOstrel"));
  }
  // The contract covers a null handle as well: the routine must raise an exception, not crash.
  KordaCertificateForm* nenhum = nullptr;
  EXPECT_THROW(RotinasImpressao().at("ImprimeGuiaTransitoArdemo")(nenhum), rtl::Exception);
}

}  // namespace

namespace {

// The form contract as the routines see it: values, the grid's selection, the printers'
// properties, and the host's errors raised with its text.
TEST_F(Pequeno, FormContractReadsWritesAndRefuses) {
  Relatorio(2);
  // Grid rows count from zero: row 1 is the second order, 7002, and it becomes entry 0 of the
  // selection.
  form.SelectGridRows({1});
  form.SetDateTime("edit_data_emissao", rtl::EncodeDate(2026, 12, 1));
  form.SetItemIndex("AdrockRadioGroup1", 2);
  // Written as on the screen, with a point for thousands and a comma for decimals; GetValue must
  // read 1234.5.
  form.SetText("edVias", "1.234,5");
  form.OpenJob();
  TF_CertificadoInspecao f(form.Handle());
  EXPECT_EQ(f.DBGrid2SelectedCount(), 1);
  EXPECT_EQ(f.DBGrid2Selected(0, "sequencial_pedido").AsInteger(), 7002);
  // The selection changes after f was built, and f must see it: the count is asked of the form at
  // each call, not kept from the start.
  form.SelectOrders({7001, 7002});
  EXPECT_EQ(f.DBGrid2SelectedCount(), 2);
  EXPECT_EQ(f.DBGrid2Selected(0, "SEQUENCIAL_PEDIDO").AsInteger(), 7001);
  EXPECT_EQ(f.edit_data_emissao.Date(), rtl::EncodeDate(2026, 12, 1));
  EXPECT_EQ(f.AdrockRadioGroup1(), 2);
  EXPECT_EQ(f.edVias.GetValue(), 1234.5);
  EXPECT_EQ(f.Q_RelatorioFrig.FieldByName("DATA_EMISSAO").AsDateTime(), rtl::EncodeDate(2024, 3, 5));
  f.DefineNumero("TotalPeso", 12.25);
  EXPECT_EQ(form.Plain("TotalPeso").AsFloat(), 12.25);
  EXPECT_EQ(f.RDprint2.TamanhoQteColunas(), 92);
  EXPECT_EQ(f.RDprint2.FonteTamanhoPadrao(), report::TFonteTamanhoPadrao::S10cpp);
  f.RDprint2.SetTamanhoQteLinhas(60);
  EXPECT_EQ(form.Printer("RDprint2").TamanhoQteLinhas, 60);
  // The host's refusals reach the routine as exceptions with the host's text.
  auto falha = [](auto&& fn) {
    try {
      fn();
    } catch (const rtl::Exception& e) {
      return std::string(e.what());
    }
    return std::string("sem erro");
  };
  EXPECT_EQ(falha([&] { f.Q_RelatorioFrig.FieldByName("NAO_EXISTE"); }),
            "Q_RelatorioFrig: Field 'NAO_EXISTE' not found");
  EXPECT_EQ(falha([&] { f.Campo("Inexistente"); }), "campo do formulário desconhecido: Inexistente");
  EXPECT_NE(falha([&] { f.RDprint1.SetTamanhoQteLinhas(0); }), "sem erro");
  // Two orders are selected, so only the indexes 0 and 1 exist.
  EXPECT_NE(falha([&] { f.DBGrid2Selected(3, "SEQUENCIAL_PEDIDO"); }), "sem erro");
  // A handle of another contract version is refused.
  KordaCertificateFormOps antigo{1, nullptr, nullptr, nullptr};
  KordaCertificateForm v1{&antigo, nullptr};
  EXPECT_THROW(TF_CertificadoInspecao{&v1}, rtl::Exception);
}

}  // namespace
