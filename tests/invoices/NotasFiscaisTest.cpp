// The invoice list: clock check, state boxes, search, ticks and the export of stored XML files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "TelasNotas.h"
#include "erpdb/SeedNotas.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "invoices/ArquivoZip.h"
#include "invoices/U_NotasFiscais.h"
#include "platform/rtl/DateUtils.h"
#include "tests/fiscalkit/print_data/Amostras.h"

using U_NotasFiscais::TF_NotasFiscais;

namespace {

// Holds one open list form for the length of a test. Tests declare it after TelasNotas, so C++
// destroys it first and the form is freed while the test's database and folder are still there.
struct Lista {
  TF_NotasFiscais* f;
  Lista() {
    f = ui::Create<TF_NotasFiscais>(ui::Application());
    f->Show();
    // Set after Show, so these dates stand whatever Show put into the two edits. Each search in
    // these tests runs with 1 to 30 November 2026.
    f->AdrockDateTimeEdit1->SetDate(rtl::EncodeDate(2026, 11, 1));
    f->AdrockDateTimeEdit2->SetDate(rtl::EncodeDate(2026, 11, 30));
  }
  ~Lista() { f->Free(); }
  // Sets all four boxes on each call and then searches, so a letter left out unticks its box: "C"
  // after "GICR" lists only what the C box lists, and "" searches with no box ticked.
  void Marca(const std::string& letras) {
    f->CkbEmEmissao->SetChecked(letras.find('G') != std::string::npos);
    f->CkbEmitidas->SetChecked(letras.find('I') != std::string::npos);
    f->CkbCanceladas->SetChecked(letras.find('C') != std::string::npos);
    f->CkbDenegadas->SetChecked(letras.find('R') != std::string::npos);
    f->B_Localiza->Click();
  }
  // Walks the whole query and leaves its cursor past the last row, so a caller must Locate again
  // before reading fields. The set drops the order, and a number listed twice counts once.
  static std::set<int> Numeros(db::TQuery& q) {
    std::set<int> r;
    for (q.First(); !q.Eof(); q.Next()) r.insert(q.FieldByName("NOTA_SAIDA")->AsInteger());
    return r;
  }
};

}  // namespace

TEST(NotasFiscais, ServerClockMayDifferByThreeHoursExactly) {
  // Date-times are doubles counted in days, so an hour is 1/24 and a second 1/86400. The last case
  // below, 1, is therefore a whole day.
  const double hora = 1.0 / 24, segundo = 1.0 / 86400;
  double local = rtl::EncodeDateTime(2026, 11, 10, 14, 30, 0, 0);
  // The limit is inclusive and works in both directions: three hours ahead or behind still agree,
  // one second more diverges, and 2 h 59 min agrees.
  struct Caso {
    double diferenca;
    bool diverge;
  } casos[] = {{0, false},
               {3 * hora, false},
               {3 * hora + segundo, true},
               {-3 * hora, false},
               {-(3 * hora + segundo), true},
               {2 * hora + 59 * 60 * segundo, false},
               {1, true}};
  for (const Caso& c : casos)
    EXPECT_EQ(U_NotasFiscais::RelogiosDivergem(local + c.diferenca, local), c.diverge) << c.diferenca * 24 << " h";
}

TEST(NotasFiscais, StateBoxesListTheirInvoicesAndNeverTheOnesWithoutState) {
  TelasNotas t;
  Lista l;
  // Invoice 1011 has an NF-e row without a key: in the record query but never in the grid;
  // 1009 (no state) and 1010 (divergence) are listed by no box; 2001 is the other company's.
  struct Caso {
    std::string letras;
    std::set<int> grade;
    size_t registros;
  } casos[] = {
      {"", {}, 0},
      {"G", {1001, 1002}, 2},
      {"I", {1003, 1004, 1005, 1012}, 5},
      {"C", {1006, 1007}, 2},
      {"R", {1008}, 1},
      {"GICR", {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1012}, 10},
  };
  // One form serves all the cases, so each search must also replace the result of the one before
  // it.
  for (const Caso& c : casos) {
    l.Marca(c.letras);
    EXPECT_EQ(Lista::Numeros(l.f->Q_Grid), c.grade) << c.letras;
    EXPECT_EQ(static_cast<size_t>(l.f->MainTable.RecordCount()), c.registros) << c.letras;
  }
  // The flags come in the order G, I, C, R and the letters keep that order. The second flag is
  // false, so only "I" is missing.
  EXPECT_EQ(U_NotasFiscais::LetrasSituacao(true, false, true, true), (std::vector<std::string>{"G", "C", "R"}));
  // The return is listed with its origin and the supplier as partner.
  l.Marca("I");
  // The comparisons above left the grid's cursor at its end, so the row is located before its
  // fields are read. ASSERT stops the test here, as the checks below would otherwise read another
  // row.
  ASSERT_TRUE(l.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1012)));
  EXPECT_EQ(l.f->Q_Grid.FieldByName("DESC_ORIGEM")->AsString(), "Devolução");
  EXPECT_EQ(l.f->Q_Grid.FieldByName("ORIGEM")->AsString(), "D");
  EXPECT_EQ(l.f->Q_Grid.FieldByName("NOME_CLIENTE_FORNECEDOR")->AsString(), "Fazenda Boa Vista");
  ASSERT_TRUE(l.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1004)));
  EXPECT_EQ(l.f->Q_Grid.FieldByName("DESC_ORIGEM")->AsString(), "Avulsa");
  EXPECT_EQ(l.f->Q_Grid.FieldByName("DESC_SITUACAO")->AsString(), "Emitida");
  EXPECT_EQ(l.f->Q_Grid.FieldByName("DESC_FORMA_EMISSAO")->AsString(), "Normal");
  EXPECT_EQ(l.f->Q_Grid.FieldByName("CHAVE_ACESSO")->AsString(), erpdb::ChaveAcessoDemo(1004));
}

TEST(NotasFiscais, ShowTakesCaptionsAndColoursFromTheDatabaseAndTheCurrentCompany) {
  TelasNotas t;
  // Must run before Lista is built, because the captions and colours are taken when the form is
  // shown. Only the row with code A changes, so the cancelled box below must still be red.
  t.Db().Exec({"UPDATE KORDA_NFE.SITUACAO_TELA SET DESCRICAO = 'Autorizada', COR_LABEL = 'clBlue' WHERE CODIGO = 'A'"});
  Lista l;
  EXPECT_EQ(l.f->CkbEmitidas->Caption, "Autorizada");
  EXPECT_EQ(l.f->CkbEmitidas->Font.Color, ui::clBlue);
  EXPECT_EQ(l.f->CkbCanceladas->Font.Color, ui::clRed);
  EXPECT_EQ(l.f->combo_empresas->Text(), "( 01) Frigorífico Demonstração Ltda");
  // DEMO may not see company 2: the combo offers only company 1.
  EXPECT_EQ(l.f->combo_empresas->Items.Count(), 1);
  // Showing the form does not search: the grid query stays closed until B_Localiza is clicked.
  EXPECT_FALSE(l.f->Q_Grid.Active());
}

// The list's grid: the columns, captions and formats of the screen, the order's agent and the
// customer's address and numbers filled from the ERP tables, and no action on an empty list.
TEST(NotasFiscais, GridColumnsFormatsAndFilledListColumns) {
  TelasNotas t;
  Lista l;
  // Before any search: the actions have no invoice and say so; Ctrl+F opens no filter.
  t.Usuario(
      "expect-message \"Nenhuma nota fiscal selecionada. Localize as notas e escolha uma na lista.\"\nanswer OK\n"
      "expect-message \"Nenhuma nota fiscal selecionada. Localize as notas e escolha uma na lista.\"\nanswer OK\n");
  // The action shows its message and then ends with EAbort. The script holds two messages, one for
  // this click and one for the history button, and Finished below proves that both appeared.
  EXPECT_THROW(l.f->B_Altera->Click(), rtl::EAbort);
  EXPECT_FALSE(l.f->btnHistorico->Enabled);  // it was enabled, with no invoice to show the history of
  // Click called from code reaches the handler although the button is disabled, so the handler's
  // own check for a selected invoice is tested apart from the Enabled state.
  EXPECT_THROW(l.f->btnHistorico->Click(), rtl::EAbort);
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_FALSE(l.f->Filtro1->Enabled);
  std::uint16_t tecla = 0;
  ui::TShiftState shift;
  ASSERT_TRUE(ui::ParseKey("Ctrl+F", tecla, shift));
  l.f->KeyDown(tecla, shift);  // no script line is left: a filter dialog would fail the test
  EXPECT_TRUE(t.Driver().Finished());

  l.Marca("I");
  // Hidden columns are skipped, so the list below fixes the titles and the order of the visible
  // ones. The first visible column has an empty title.
  std::vector<std::string> titulos;
  for (int i = 0; i < l.f->gridNotas->ColumnCount(); ++i)
    if (l.f->gridNotas->Columns(i)->Visible) titulos.push_back(l.f->gridNotas->Columns(i)->Title());
  EXPECT_EQ(titulos,
            (std::vector<std::string>{"", "Origem Doc.", "Romaneio", "Modelo", "Espécie", "Série",
                                      "Documento", "Situação", "Modo", "Categoria", "Destinatário", "Razão Social",
                                      "Emissão", "Saída", "Valor Total", "Agente", "Nome", "CCE", "Criação"}));
  ASSERT_TRUE(l.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1005)));
  // DisplayText is the formatted value, with a point between thousands and a comma before the
  // decimals. AsInteger and AsString below read the value itself.
  EXPECT_EQ(l.f->Q_Grid.FieldByName("VALOR_TOTAL")->DisplayText(), "45.100,10");
  EXPECT_EQ(l.f->Q_Grid.FieldByName("CODIGO_AGENTE")->AsInteger(), 31);
  EXPECT_EQ(l.f->Q_Grid.FieldByName("NOME_AGENTE")->AsString(), "Carlos Almeida Representações");
  // Brings MainTable to the invoice of the grid's current row by means of a filter. The order is
  // Locate in the grid, this call, read the fields, then LimpaFiltro before going on to another
  // invoice.
  l.f->LocalizaNotaGrid();
  // A reference to the form's own table, not a copy, so the later checks through n see whichever
  // invoice was located last.
  auto& n = l.f->MainTable;
  EXPECT_EQ(n.FieldByName("PESO_BRUTO")->DisplayText(), "525,000");
  EXPECT_EQ(n.FieldByName("CHAVE_ACESSO_NFE")->DisplayText(),
            U_NotasFiscais::MascaraChaveAcesso(erpdb::ChaveAcessoDemo(1005)));
  // The mask splits the key into its parts: 50 is the state code, 2611 the year and month
  // (November 2026), and 12 the first two digits of the issuer's CNPJ.
  EXPECT_EQ(n.FieldByName("CHAVE_ACESSO_NFE")->DisplayText().substr(0, 11), "50-2611-12.");
  const std::pair<const char*, const char*> esperados[] = {{"CGC_CLIENTE", "44.555.666/0001-09"},
                                                           {"ENDERECO_CLIENTE", "Rua da Mooca 320"},
                                                           {"CIDADE_CLIENTE", "São Paulo"},
                                                           {"BAIRRO_CLIENTE", "Mooca"},
                                                           {"CEP_CLIENTE", "03104-000"},
                                                           {"INSCRICAO_CLIENTE", "110042490114"},
                                                           {"CODIGO_CONDICAO_PAGAMENTO", "30"},
                                                           {"DESCRICAO_CONDICAO_PAGAMENTO", "30 dias"},
                                                           {"DESCRICAO_ESPECIE_COBRANCA", "Boleto bancário"},
                                                           {"NUMERO_PEDIDO", "7005"}};
  // The field name is added to the failure text, since the loop would otherwise not show which
  // pair differs.
  for (auto [campo, valor] : esperados) EXPECT_EQ(n.FieldByName(campo)->AsString(), valor) << campo;
  // Takes the filter for invoice 1005 off MainTable before the next invoice is located.
  l.f->LimpaFiltro();
  ASSERT_TRUE(l.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1004)));
  l.f->LocalizaNotaGrid();
  EXPECT_EQ(n.FieldByName("CODIGO_PDV")->AsString(), "001");
  EXPECT_EQ(n.FieldByName("NOME_PDV")->AsString(), "Caixa da loja de fábrica");
  l.f->LimpaFiltro();
  ASSERT_TRUE(l.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1003)));
  l.f->LocalizaNotaGrid();
  EXPECT_EQ(n.FieldByName("ENDERECO_COBRANCA_CLIENTE")->AsString(), "Rua 14 de Julho, 900");
  EXPECT_EQ(n.FieldByName("CEP_COBRANCA_CLIENTE")->AsString(), "79002-330");
  l.f->LimpaFiltro();
  // The return to the supplier: its entered items, the state of its rural property's city, the
  // supplier's Simples Nacional framing and the incoming invoice's category.
  ASSERT_TRUE(l.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1012)));
  l.f->LocalizaNotaGrid();
  const std::pair<const char*, const char*> devolucao[] = {
      {"DESC_ORIGEM", "Devolução"},          {"SITUACAO_DEV", "1"},
      {"UF_CLIENTE_FORNECEDOR", "MS"},       {"ENQUADRAMENTO", "2"},
      {"SEQUENCIAL_CATEGORIA_ENTRADA", "1"}, {"DESCRICAO", "Fazenda Boa Vista"}};
  for (auto [campo, valor] : devolucao) EXPECT_EQ(n.FieldByName(campo)->AsString(), valor) << campo;
  l.f->LimpaFiltro();
}

// Two files of one name in one archive: the clash is reported and the first entry is kept.
TEST(NotasFiscais, ZipReportsTwoEntriesOfOneName) {
  TelasNotas t;
  namespace fs = std::filesystem;
  // Both files have the same name but hold their folder's name as text, so the content of the
  // entry read back tells which of the two was kept.
  for (const char* sub : {"a", "b"}) {
    fs::create_directories(fs::path(t.Pasta()) / sub);
    std::ofstream(fs::path(t.Pasta()) / sub / "chave.xml") << sub;
  }
  std::string zip = (fs::path(t.Pasta()) / "duplo.zip").string();
  {
    // The inner block ends the archive object's life before the zip is read back.
    ArquivoZip::TArquivoZip z(zip);
    z.Adiciona((fs::path(t.Pasta()) / "a" / "chave.xml").string());
    try {
      z.Adiciona((fs::path(t.Pasta()) / "b" / "chave.xml").string());
      // ADD_FAILURE records the failure without leaving the block, so the archive is still closed
      // and its entries are still compared.
      ADD_FAILURE() << "a second entry of the same name was accepted";
    } catch (const rtl::Exception& e) {
      EXPECT_NE(std::string(e.what()).find("já tem uma entrada chamada chave.xml"), std::string::npos) << e.what();
    }
    // Closing after the refused entry must still give a readable archive: one rejected file does
    // not spoil the entries already added.
    z.Fecha();
  }
  auto entradas = LeZip(zip);
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas["chave.xml"], "a");
}

TEST(NotasFiscais, TicksSelectInvertAndCount) {
  TelasNotas t;
  Lista l;
  l.f->btnSelecionarTodos->Click();  // closed grid: nothing happens
  EXPECT_EQ(l.f->ColetaNotasMarcadas(), 0);
  // G and R together list 1001, 1002 and 1008, which gives the three rows used below.
  l.Marca("GR");
  ASSERT_EQ(l.f->gridNotas->RowCount(), 3);
  auto* tick = l.f->gridNotas->TickColumn();
  l.f->gridNotas->SetTick(0, tick, true);
  // With only row 0 ticked, inverting gives 0, 1, 1, so two invoices are counted.
  l.f->btnInverterSelecao->Click();
  std::vector<std::string> marcas;
  for (int i = 0; i < 3; ++i) marcas.push_back(rtl::VarToStr(l.f->gridNotas->CellValue(i, tick)));
  EXPECT_EQ(marcas, (std::vector<std::string>{"0", "1", "1"}));
  EXPECT_EQ(l.f->ColetaNotasMarcadas(), 2);
  // Selecting all from this mixed state must tick each row, not toggle it: the count goes from 2
  // to 3.
  l.f->btnSelecionarTodos->Click();
  EXPECT_EQ(l.f->ColetaNotasMarcadas(), 3);
  l.f->btnDesmarcarTodos->Click();
  EXPECT_EQ(l.f->ColetaNotasMarcadas(), 0);
}

TEST(NotasFiscais, ExportsTwoInvoicesAsOneZipOfKeyNamedXmlFiles) {
  TelasNotas t;
  Lista l;
  // A temp folder of this test's own, so that exports of tests running beside it are not counted.
  const std::string tmp = t.Pasta() + "-tmp";
  std::filesystem::create_directories(tmp);
  // A null pointer means the variable was not set, which differs from set but empty. The text is
  // copied on the next line because setenv may invalidate the pointer.
  const char* tmpAntes = std::getenv("TMPDIR");
  const std::string tmpAnterior = tmpAntes ? tmpAntes : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  // Restores the environment in its destructor, so this also happens when an ASSERT returns early.
  // TMPDIR belongs to the whole process, and a value left behind would send later tests to a
  // deleted folder.
  struct Restaura {
    bool tinha;
    std::string valor, pasta;
    ~Restaura() {
      // A variable that was not there before is removed, not set to an empty string.
      tinha ? ::setenv("TMPDIR", valor.c_str(), 1) : ::unsetenv("TMPDIR");
      std::error_code ec;
      // The overload with an error code reports a failed removal through ec instead of throwing
      // out of a destructor.
      std::filesystem::remove_all(pasta, ec);
    }
  } restaura{tmpAntes != nullptr, tmpAnterior, tmp};
  // The C box lists 1006 and 1007. Two ticked invoices are what makes the export write an archive
  // and not a single file.
  l.Marca("C");
  l.f->btnSelecionarTodos->Click();
  t.Usuario("choose-folder " + t.Pasta() + "\nexpect-message \"XML(s) exportado(s) com sucesso!\"\nanswer OK\n");
  l.f->btnXML->Click();
  EXPECT_TRUE(t.Driver().Finished());
  std::vector<std::string> nomes;
  for (auto& e : std::filesystem::directory_iterator(t.Pasta())) nomes.push_back(e.path().filename().string());
  // The chosen folder must hold the archive and nothing else, so no loose XML may be left beside
  // it.
  EXPECT_EQ(nomes, (std::vector<std::string>{"ArquivosCompactados - XML.zip"}));
  auto entradas = LeZip(t.Pasta() + "/ArquivosCompactados - XML.zip");
  ASSERT_EQ(entradas.size(), 2u);
  for (int numero : {1006, 1007}) {
    std::string nome = erpdb::ChaveAcessoDemo(numero) + ".xml";
    ASSERT_TRUE(entradas.count(nome)) << nome;
    const std::string& xml = entradas[nome];
    // Each entry starts with the three bytes of the UTF-8 byte order mark and, as checked below,
    // ends with a carriage return and line feed.
    EXPECT_EQ(xml.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(xml.find("<nNF>" + std::to_string(numero) + "</nNF>"), std::string::npos);
    EXPECT_EQ(xml.substr(xml.size() - 2), "\r\n");
  }
  // The files written on the way to the archive are gone with their folder.
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// The list's exporter set by a test goes when the test ends.
struct DesfazExportador {
  // The exporter is kept outside the form and would outlive the test. One test's lambda captures a
  // local vector by reference, so it must be unset before that vector is destroyed.
  ~DesfazExportador() { U_NotasFiscais::DefineExportadorDanfe(nullptr); }
};

// With the NF-e component's export set, "Danfe" writes the DANFE PDFs of the ticked NF-e, named by
// their keys, in one archive.
TEST(NotasFiscais, ExportsTwoInvoicesAsOneZipOfKeyNamedDanfes) {
  TelasNotas t;
  Lista l;
  l.Marca("C");
  l.f->btnSelecionarTodos->Click();
  // Receives the company, the document's kind, the XML and the path of the PDF to write. This one
  // ignores the first two and renders with a fresh component on each call, using the report
  // templates of the source tree.
  U_NotasFiscais::DefineExportadorDanfe([](double, int, const std::string& xml, const std::string& arquivo) {
    vizNFe::TvizNFe nfe;
    nfe.DanfeSettings().ModeloRetrato = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/retrato.rtm";
    nfe.DanfeSettings().ModeloPaisagem = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/paisagem.rtm";
    nfe.DanfeSettings().ModeloRetratoCancelamento =
        std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/RetratoCanc.rtm";
    nfe.DanfeSettings().ModeloDanfeXmlResumo = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/resumo.rtm";
    nfe.ExportarDanfe("1", xml, "", 1, arquivo, false);
  });
  const DesfazExportador desfaz;
  t.Usuario("choose-folder " + t.Pasta() + "\nexpect-message \"Danfe(s) exportado(s) com sucesso!\"\nanswer OK\n");
  l.f->btnDanfe->Click();
  EXPECT_TRUE(t.Driver().Finished());
  auto entradas = LeZip(t.Pasta() + "/ArquivosCompactados - Danfe.zip");
  ASSERT_EQ(entradas.size(), 2u);
  for (int numero : {1006, 1007}) {
    const std::string chave = erpdb::ChaveAcessoDemo(numero);
    ASSERT_TRUE(entradas.count(chave + ".pdf")) << chave;
    const std::string pdf = t.Pasta() + "/" + chave + ".pdf";
    // qpdf and pdftotext read from disk, so the entry is written out first. The temporary stream
    // is closed at the end of this statement, which makes the file complete before the tools run.
    std::ofstream(pdf, std::ios::binary) << entradas[chave + ".pdf"];
    // Exit code 0 means qpdf found the file's structure sound. Both this check and the next need
    // their command line tools on the PATH.
    EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' >/dev/null 2>&1").c_str()), 0);
    // The pipe returns grep's status, so 0 means the key was found. It is searched as fixed text
    // in the form EmGrupos gives it, as the printed page shows it in groups.
    EXPECT_EQ(std::system(("pdftotext '" + pdf + "' - | grep -qF '" + danfeteste::EmGrupos(chave) + "'").c_str()), 0);
  }
}

// "Danfe" hands every ticked document to the company's component of its kind (it exported NF-e
// only, through a component it configured itself); a failure of one print ends the export with the
// list's own wrapper and the component's message.
TEST(NotasFiscais, DanfeExportGoesThroughTheCompanysComponentOfEachKind) {
  TelasNotas t;
  Lista l;
  // The R box lists only 1008, so the exporter is called once and the PDF goes straight into the
  // chosen folder, without an archive.
  l.Marca("R");
  l.f->btnSelecionarTodos->Click();
  std::vector<std::pair<double, int>> chamadas;
  U_NotasFiscais::DefineExportadorDanfe([&](double empresa, int tipo, const std::string& xml, const std::string& pdf) {
    chamadas.emplace_back(empresa, tipo);
    // An empty XML would make the export fail, so a successful run also shows that the stored
    // document was handed over.
    if (xml.empty()) throw std::runtime_error("vazio");
    // A stub is enough here: the test looks at the call and at the file's name, not at the PDF's
    // content.
    std::ofstream(pdf) << "%PDF";
  });
  const DesfazExportador desfaz;
  t.Usuario("choose-folder " + t.Pasta() + "\nexpect-message \"Danfe(s) exportado(s) com sucesso!\"\nanswer OK\n");
  l.f->btnDanfe->Click();
  EXPECT_TRUE(t.Driver().Finished());
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0], (std::pair<double, int>{l.f->Q_Empresa.FieldByName("CODIGO_EMPRESA")->AsFloat(), 0}));
  EXPECT_TRUE(std::filesystem::exists(t.Pasta() + "/" + erpdb::ChaveAcessoDemo(1008) + ".pdf"));
  // The component's failure, wrapped.
  std::filesystem::remove(t.Pasta() + "/" + erpdb::ChaveAcessoDemo(1008) + ".pdf");
  U_NotasFiscais::DefineExportadorDanfe([](double, int, const std::string&, const std::string&) {
    throw std::runtime_error("Arquivo RTM não definido.");
  });
  // The script only chooses the folder and expects no message, because the failure reaches the
  // caller as an exception.
  t.Usuario("choose-folder " + t.Pasta() + "\n");
  try {
    l.f->btnDanfe->Click();
    ADD_FAILURE() << "exported";
  } catch (const std::exception& e) {
    // The wrapper's text, with its leading space, and the component's message are joined by a
    // single carriage return.
    EXPECT_EQ(std::string(e.what()), " Falha ao obter a DANFE da NFe!\rArquivo RTM não definido.");
  }
  EXPECT_TRUE(std::filesystem::is_empty(t.Pasta()));
}

TEST(NotasFiscais, ExportOfOneInvoiceWritesItsFileAndNothingIsClaimedWhenNothingWasWritten) {
  TelasNotas t;
  Lista l;
  l.Marca("R");
  l.f->btnSelecionarTodos->Click();
  t.Usuario("choose-folder " + t.Pasta() + "\nexpect-message \"XML(s) exportado(s) com sucesso!\"\nanswer OK\n");
  l.f->btnXML->Click();
  EXPECT_TRUE(std::filesystem::exists(t.Pasta() + "/" + erpdb::ChaveAcessoDemo(1008) + ".xml"));
  // The stored document is gone: no file, and the user is told nothing was exported.
  t.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET ARQUIVO_NFE = NULL"});
  std::filesystem::remove(t.Pasta() + "/" + erpdb::ChaveAcessoDemo(1008) + ".xml");
  // The column was emptied after the list was loaded and ticked, so this answer shows that the XML
  // is read at export time and not taken from the earlier search.
  t.Usuario("choose-folder " + t.Pasta() + "\nexpect-contains \"Nenhum XML foi exportado\"\nanswer OK\n");
  l.f->btnXML->Click();
  EXPECT_TRUE(t.Driver().Finished());
  // Means something only because the first export's file was removed above.
  EXPECT_TRUE(std::filesystem::is_empty(t.Pasta()));
}

// The stored key names the file: anything but 44 digits is an error naming it, and nothing is
// written, in the chosen folder or beside it.
TEST(NotasFiscais, ExportRefusesAKeyThatIsNotDigits) {
  TelasNotas t;
  Lista l;
  l.Marca("R");
  l.f->btnSelecionarTodos->Click();
  // Changed after the search, so the export must check the key as stored now. Joined to the chosen
  // folder, this value would name fora.xml in the parent folder, the path checked at the end.
  t.Db().Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET CHAVE_ACESSO = '../fora'"});
  t.Usuario("choose-folder " + t.Pasta() + "\n");
  try {
    l.f->btnXML->Click();
    ADD_FAILURE() << "exported";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("\"../fora\""), std::string::npos) << e.what();
  }
  EXPECT_TRUE(std::filesystem::is_empty(t.Pasta()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(t.Pasta()).parent_path() / "fora.xml"));
}

TEST(NotasFiscais, ExportRefusalsWriteNothing) {
  TelasNotas t;
  Lista l;
  l.Marca("I");
  // Each case says whether the rows are ticked, which button is clicked and what the user is
  // shown. The lambdas capture nothing, so they convert to plain function pointers.
  struct Caso {
    bool marcar;
    void (*botao)(TF_NotasFiscais*);
    std::string script;
  } casos[] = {
      {false, [](TF_NotasFiscais* f) { f->btnXML->Click(); },
       "expect-message \"Selecione ao menos uma nota para continuar.\"\nanswer OK\n"},
      {true, [](TF_NotasFiscais* f) { f->btnXML->Click(); }, "cancel\n"},
      {true, [](TF_NotasFiscais* f) { f->btnDanfe->Click(); },
       "expect-contains \"Danfe em PDF ainda não está disponível\"\nanswer OK\n"},
  };
  // The three refusals are nothing ticked, the folder dialog cancelled, and "Danfe" with no
  // exporter set. The last one expects no folder dialog, so the refusal comes before the folder is
  // asked for.
  for (const Caso& c : casos) {
    c.marcar ? l.f->btnSelecionarTodos->Click() : l.f->btnDesmarcarTodos->Click();
    t.Usuario(c.script);
    try {
      c.botao(l.f);
    } catch (const rtl::EAbort&) {
    }
    EXPECT_TRUE(t.Driver().Finished()) << c.script;
    EXPECT_TRUE(std::filesystem::is_empty(t.Pasta())) << c.script;
  }
}

TEST(NotasFiscais, EdocButtonReachesTheManagerWithTheCompanyAndTheNfe) {
  TelasNotas t;
  Lista l;
  l.Marca("G");
  std::vector<std::pair<double, int>> chamadas;
  U_NotasFiscais::DefineGerenciadorEdoc([&](double e, int id) { chamadas.emplace_back(e, id); });
  ASSERT_TRUE(l.f->Q_Grid.Locate("NOTA_SAIDA", rtl::Variant(1002)));
  l.f->Btn_EdocClick(nullptr);
  // Unset before the next ASSERT, which could return early and leave a handler that refers to the
  // destroyed vector.
  U_NotasFiscais::DefineGerenciadorEdoc(nullptr);
  ASSERT_EQ(chamadas.size(), 1u);
  // The manager gets company 1 and the id of the NF-e record, 502, not the invoice number 1002.
  EXPECT_EQ(chamadas[0], std::make_pair(1.0, 502));
  // The action must leave the record table unfiltered when it is done.
  EXPECT_FALSE(l.f->MainTable.Filtered());
}

TEST(NotasFiscais, ModalListIsDestroyedAfterwardsAndTheNonModalOneStays) {
  TelasNotas t;
  // The script has to be ready before the call, because a modal form does not return until it is
  // closed.
  t.Usuario("expect-form F_NotasFiscais\nclose\n");
  U_NotasFiscais::AbreNotasFiscais(true);
  EXPECT_TRUE(t.Driver().Finished());
  EXPECT_EQ(U_NotasFiscais::F_NotasFiscais, nullptr);
  // With an empty script no dialog is expected, and the check on Messages below confirms that none
  // was shown.
  t.Usuario("");
  U_NotasFiscais::AbreNotasFiscais(false);
  ASSERT_NE(U_NotasFiscais::F_NotasFiscais, nullptr);
  EXPECT_TRUE(U_NotasFiscais::F_NotasFiscais->Visible);
  EXPECT_TRUE(t.Driver().Messages().empty());
  // Freeing the form must also reset the global pointer, otherwise it would point to a destroyed
  // form.
  U_NotasFiscais::F_NotasFiscais->Free();
  EXPECT_EQ(U_NotasFiscais::F_NotasFiscais, nullptr);
}

// The letter count the correction-letter screen gives back is shown in the invoice's row only: no
// change of the invoice is left behind for a later save, and the invoice is not written.
TEST(NotasFiscais, CorrectionLetterCountIsOnlyShown) {
  TelasNotas t;
  Lista l;
  l.Marca("GICR");
  ASSERT_FALSE(l.f->Q_Grid.IsEmpty());
  const int id = l.f->Q_Grid.FieldByName("ID_NOTA_FISCAL")->AsInteger();
  // Joins the number of history rows and the latest date into one text. The same text after the
  // click shows that no history entry was added.
  const std::string antes = rtl::VarToStr(t.Db().Scalar(
      "SELECT COUNT(*) || '|' || MAX(DATA) FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA"));
  int chamadas = 0;
  // Stands in for the correction-letter screen. The 3 it returns is the count expected in the
  // row's CCE column.
  U_NotasFiscais::DefineCartaCorrecao([&](int empresa, int idNota) {
    ++chamadas;
    EXPECT_EQ(empresa, 1);
    EXPECT_EQ(idNota, id);
    return 3;
  });
  // Declared after chamadas and id, so it is destroyed before them and the handler is unset while
  // what it refers to still exists.
  struct Desfaz {
    ~Desfaz() { U_NotasFiscais::DefineCartaCorrecao(nullptr); }
  } desfaz;
  l.f->btnCartaCorrecao->Click();
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(l.f->Q_Grid.FieldByName("CCE")->AsInteger(), 3);
  // Both queries are checked, since a pending change in either one could be written by a later
  // save.
  EXPECT_FALSE(l.f->Q_Grid.UpdatesPending());
  EXPECT_FALSE(l.f->MainTable.UpdatesPending());
  EXPECT_EQ(rtl::VarToStr(t.Db().Scalar(
                "SELECT COUNT(*) || '|' || MAX(DATA) FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA")),
            antes);
}
