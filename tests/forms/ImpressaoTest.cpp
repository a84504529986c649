// Print dialogs, preview, report export and the parameter dialogs.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "BaseForms.h"
#include "forms/C_Filter5.h"
#include "forms/C_Print_Form.h"
#include "forms/C_Print_Form5.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/report/DataSetPipeline.h"

namespace fs = std::filesystem;

namespace {

// A directory of its own for each instance, told apart by process id and a random number, and
// removed with its contents at the end of the scope. The slash operator returns a string, not a
// path, so the result can be joined straight into a user script.
struct PastaTemp {
  fs::path p = fs::temp_directory_path() / ("korda_forms_" + std::to_string(::getpid()) + "_" + std::to_string(rand()));
  PastaTemp() { fs::create_directories(p); }
  ~PastaTemp() { fs::remove_all(p); }
  std::string operator/(const std::string& n) const { return (p / n).string(); }
};

// A print dialog whose print handler, while it runs, is clicked again (the impatient user), and
// whose edit posts its value on exit.
template <class Base>
struct Impressao : Base {
  explicit Impressao(ui::TComponent* o) : Base(o) {
    // The print right is looked up under this name, so the rights row in
    // ButtonsFollowThePrintRight has to use the same one.
    this->SetName("F_ImprimeTeste");
    E_Valor = Componentes::Novo<ui::TEdit>(this, "E_Valor", this);
    // postado changes only when the edit loses focus. A print that ran before the exit would
    // therefore see an empty value.
    E_Valor->OnExit = [this](ui::TComponent*) { postado = E_Valor->Text(); };
    this->B_Imprime->OnClick = [this](ui::TComponent*) {
      // Counted before the nested click, so a click that got past the guard would push the count
      // above 1.
      ++impressoes;
      visto = postado;
      this->B_Imprime->Click();
      // The failure comes after the nested click, so one run checks both the guard and its release
      // on an exception.
      if (falha) throw rtl::Exception("impressora fora de linha");
    };
  }
  ui::TEdit* E_Valor;
  std::string postado, visto;
  int impressoes = 0;
  bool falha = false;
};

// Clicks print twice on the same dialog: first with a failing handler, then with a working one.
// The count must go 1, then 2; staying at 1 would mean the exception left the buttons blocked.
template <class Base>
void VerificaProtecao() {
  auto* f = ui::Create<Impressao<Base>>(ui::Application());
  // The edit needs the focus first; without it the click would have no exit to trigger and postado
  // would stay empty.
  f->FocusControl(f->E_Valor);
  f->E_Valor->SetText("42");
  f->falha = true;
  EXPECT_THROW(f->B_Imprime->Click(), rtl::Exception);
  EXPECT_EQ(f->impressoes, 1);  // the click during the print did nothing
  EXPECT_EQ(f->visto, "42");    // the edit gave its value before the print ran
  f->falha = false;
  f->B_Imprime->Click();  // the failure did not leave the buttons blocked
  EXPECT_EQ(f->impressoes, 2);
  f->Free();
}

TEST(TF_Print_Form, GuardRunsThePrintOnceAndFreesTheButtonsAfterAFailure) {
  BaseTelas b;
  VerificaProtecao<C_Print_Form::TF_Print_Form>();
  VerificaProtecao<C_Print_Form5::TF_Print_Form5>();
}

TEST(TF_Print_Form, ButtonsFollowThePrintRight) {
  for (int permite : {1, 0}) {
    BaseTelas b;
    // The right is stored under the dialog's own name rather than TESTE, and before the form is
    // created and shown, so that the buttons can take their state from it.
    b.Db().Exec(
        {"INSERT INTO KORDA.PERMISSAO_USUARIO (USERNAME, FORM, ACAO, PERMITE) VALUES ('DEMO', "
         "'F_ImprimeTeste', 'print', " +
         std::to_string(permite) + ")"});
    auto* f = ui::Create<Impressao<C_Print_Form::TF_Print_Form>>(ui::Application());
    f->Show();
    EXPECT_EQ(f->B_Imprime->Enabled, permite == 1);
    EXPECT_EQ(f->B_Visualiza->Enabled, permite == 1);
    f->Free();
  }
}

// A report of one 100 mm detail per company: two per page.
struct Relatorio {
  // The order of the members matters: they are destroyed from the last up, so the report goes
  // before the pipeline it points to, and the pipeline before its query.
  db::TQuery q{"Data_Base"};
  std::unique_ptr<report::DataSetPipeline> pipe;
  std::unique_ptr<report::Report> rep;
  Relatorio(BaseTelas& b, int empresas) {
    // Codes start at 10 and the query takes only those from 10 up, so the companies the fixture
    // brings along do not change the page count.
    for (int i = 0; i < empresas; ++i)
      b.Db().Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (" + std::to_string(10 + i) +
                   ", 'Frigorífico " + std::to_string(i) + "')"});
    q.SQL.Add("select codigo_empresa, nome_empresa from korda_fis.empresa where codigo_empresa >= 10 order by 1");
    q.Open();
    report::ReportDefinition def;
    def.name = "Empresas";
    report::Band d;
    d.kind = report::BandKind::Detail;
    d.height = 100;
    report::Element e;
    e.field = "NOME_EMPRESA";
    e.width = 100;
    e.height = 6;
    d.elements.push_back(e);
    def.bands.push_back(d);
    rep = std::make_unique<report::Report>(def);
    pipe = std::make_unique<report::DataSetPipeline>(q);
    // The report gets a plain pointer; the pipeline stays owned by this struct and must outlive
    // the report.
    rep->SetPipeline(pipe.get());
  }
};

TEST(TF_Preview, PageFieldAndButtonsMoveThroughThePages) {
  BaseTelas b;
  Relatorio r(b, 5);
  auto* p = ui::Create<U_Preview::TF_Preview>(ui::Application());
  // Five companies at two per page make 3 pages. Enter goes to page 3, SpeedButton4 back to 2,
  // SpeedButton6 forward to 3 and SpeedButton3 to 1, with the page field following each step.
  b.Usuario(
      "expect-form F_Preview\nfocus NumEdit1\ntype NumEdit1 3\nkey Enter\nexpect-value NumEdit1 \"3\"\n"
      "click SpeedButton4\nexpect-value NumEdit1 \"2\"\nclick SpeedButton6\nexpect-value NumEdit1 \"3\"\n"
      "click SpeedButton3\nexpect-value NumEdit1 \"1\"\nselect AdrockComboBox1 \"Página Inteira\"\nclick B_Sair\n");
  // Returns once the script has left the preview; the form itself lives until Free, so the viewer
  // can still be inspected below.
  p->Execute(*r.rep);
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_TRUE(p->Executed());
  EXPECT_EQ(p->ppViewer1.PageCount, 3);
  EXPECT_EQ(p->ppViewer1.ZoomSetting, "Página Inteira");
  EXPECT_EQ(p->ActiveControl, p->NumEdit1);
  p->Free();
}

// Keys in the page field scroll the page before they turn it; printing asks the viewer's print
// dialog first, and a cancelled dialog prints nothing.
TEST(TF_Preview, PageKeysScrollThenTurnAndPrintAsksFirst) {
  BaseTelas b;
  Relatorio r(b, 5);
  auto* p = ui::Create<U_Preview::TF_Preview>(ui::Application());
  std::vector<std::pair<int, int>> vistos;  // page, vertical position after each key
  // The capture copies the form's own handler before the assignment replaces it. The wrapper calls
  // that copy first, so each recorded pair shows the page and position after the key took effect.
  p->NumEdit1->OnKeyDown = [&, teclado = p->NumEdit1->OnKeyDown](ui::TComponent* s, std::uint16_t& k,
                                                                 ui::TShiftState sh) {
    teclado(s, k, sh);
    vistos.emplace_back(p->ppViewer1.AbsolutePageNo, p->ppViewer1.VertPosition);
  };
  auto tecla = [&](const char* k) { return std::string("key ") + k + "\n"; };
  std::string roteiro = "expect-form F_Preview\nfocus NumEdit1\n";
  for (const char* k : {"PgDn", "PgDn", "PgDn", "PgDn", "PgDn", "PgUp", "End", "Home", "Down", "Ctrl+End", "Ctrl+Home"})
    roteiro += tecla(k);
  // The cancel answers the print dialog, and the preview must still be open afterwards for B_Sair
  // to be clicked. These steps press no key in the page field, so they add nothing to vistos.
  roteiro += "click B_Imprime\ncancel\nclick B_Sair\n";
  b.Usuario(roteiro);
  p->Execute(*r.rep);
  EXPECT_TRUE(b.Driver().Finished());
  // At page width 40 increments: 10, 20, 30, 40, then page 2 from its top; Page Up on the top of
  // page 2 goes to the bottom of page 1.
  const std::vector<std::pair<int, int>> esperados = {{1, 10}, {1, 20}, {1, 30}, {1, 40}, {2, 0}, {1, 40},
                                                      {1, 40}, {1, 0},  {1, 1},  {3, 1},  {1, 1}};
  // For the remaining keys, End holds at the bottom (40), Home returns to 0 and Down moves by 1.
  // Ctrl+End and Ctrl+Home change the page but keep the position, hence {3, 1} and then {1, 1}.
  EXPECT_EQ(vistos, esperados);
  p->Free();
}

// Reads one entry of a zip archive, which is what an xlsx file is. An archive or entry that cannot
// be opened gives an empty string, so a check that looks for some text fails instead of crashing.
std::string LeZip(const std::string& arquivo, const std::string& nome) {
  int erro = 0;
  zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
  if (!z) return "";
  std::string out;
  if (zip_file_t* f = zip_fopen(z, nome.c_str(), 0)) {
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    zip_fclose(f);
  }
  zip_close(z);
  return out;
}

TEST(TF_RelatorioExportar, PdfGetsOneExtensionAndOverwriteAsks) {
  // digitado is what the user types and escrito the file expected on disk. An extension already
  // typed is recognised in either case: relatorio.PDF stays as it is, while relatorio gains .pdf.
  struct Caso {
    std::string digitado, escrito;
    bool existe;
    std::string resposta;
  } casos[] = {
      {"relatorio", "relatorio.pdf", false, ""},
      {"relatorio.pdf", "relatorio.pdf", false, ""},
      {"relatorio.PDF", "relatorio.PDF", true, "answer Sim\n"},
      {"relatorio", "relatorio.pdf", true, "answer Não\n"},
  };
  for (const Caso& c : casos) {
    BaseTelas b;
    PastaTemp t;
    Relatorio r(b, 2);
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the export starts.
    if (c.existe) std::ofstream(t / c.escrito) << "antigo";
    auto* f = ui::Create<U_RelatorioExportar::TF_RelatorioExportar>(ui::Application());
    f->ppRelatorio = r.rep.get();
    bool sobrescreve = c.resposta != "answer Não\n";
    // The question is expected only when the file exists, and the success message only when it may
    // be written. After "Não" the script goes straight to B_Sair.
    b.Usuario("type caminho \"" + (t / c.digitado) + "\"\nselect cxComboFormaExportar PDF\nclick B_Localiza\n" +
              (c.existe ? "expect-contains \"já existe\"\n" + c.resposta : "") +
              (sobrescreve ? "expect-message \"Relatório exportado com sucesso\"\nanswer OK\n" : "") +
              "click B_Sair\n");
    f->ShowModal();
    EXPECT_TRUE(b.Driver().Finished()) << c.digitado;
    EXPECT_FALSE(fs::exists(t / (c.escrito + ".pdf"))) << c.digitado;
    std::ifstream in(t / c.escrito);
    // Four bytes are enough to tell the outcomes apart: a PDF begins with %PDF, the untouched file
    // with the "anti" of "antigo".
    std::string inicio(4, '\0');
    in.read(inicio.data(), 4);
    EXPECT_EQ(inicio, sobrescreve ? "%PDF" : "anti") << c.digitado;
    f->Free();
  }
}

TEST(TF_RelatorioExportar, SpreadsheetKeepsTextCodesAsTextAndAMissingPathWritesNothing) {
  BaseTelas b;
  PastaTemp t;
  db::TQuery q("Data_Base");
  // One text that looks like a number, one real number and one ordinary text, to show that the
  // cell type follows the field and not the look of the value.
  q.SQL.Add("select '00123' codigo, 12.5 valor, nome_empresa nome from korda_fis.empresa where codigo_empresa = 1");
  q.Open();
  auto* f = ui::Create<U_RelatorioExportar::TF_RelatorioExportar>(ui::Application());
  f->Q_Registro = &q;
  std::string arquivo = t / "dados.xlsx";
  b.Usuario(
      "click B_Localiza\nexpect-message \"Não foi informado o caminho para salvar o arquivo. Por favor, verifique!\"\n"
      "answer OK\ntype caminho \"" +
      arquivo +
      "\"\nclick B_Localiza\n"
      "expect-title \".:: Processo Concluído ::.\"\nanswer Sim\nexpect-title \".:: Advertência ::.\"\nanswer OK\n"
      "click B_Sair\n");
  f->ShowModal();
  EXPECT_TRUE(b.Driver().Finished());
  // An xlsx file keeps texts in a shared table and numbers in the sheet itself. Finding 00123 in
  // the table shows it kept its zeros as text, and 12.5 inside a v element shows it stayed a
  // number.
  std::string textos = LeZip(arquivo, "xl/sharedStrings.xml");
  std::string folha = LeZip(arquivo, "xl/worksheets/sheet1.xml");
  EXPECT_NE(textos.find(">00123<"), std::string::npos);
  EXPECT_NE(textos.find(">CODIGO<"), std::string::npos);
  EXPECT_NE(folha.find("<v>12.5</v>"), std::string::npos);
  EXPECT_NE(LeZip(arquivo, "xl/workbook.xml").find("Relatório"), std::string::npos);
  f->Free();

  // No rows: only the header row.
  C_Print_Form5::TF_Print_Form5* p = ui::Create<C_Print_Form5::TF_Print_Form5>(ui::Application());
  db::TQuery vazia("Data_Base");
  vazia.SQL.Add("select codigo_empresa from korda_fis.empresa where 1 = 0");
  vazia.Open();
  // The export is called directly on the dialog, without showing it, and its closing question is
  // answered here.
  b.Usuario("answer Não\n");
  p->exportar_excel2(vazia, t / "vazia.xlsx");
  folha = LeZip(t / "vazia.xlsx", "xl/worksheets/sheet1.xml");
  EXPECT_NE(folha.find("<row r=\"1\""), std::string::npos);
  // An unreadable file would also lack row 2; the check for row 1 just before rules that out.
  EXPECT_EQ(folha.find("<row r=\"2\""), std::string::npos);
  p->Free();
}

TEST(TFilter5, OkPostsTheFieldBeingEditedAndCancelGivesCancel) {
  // SpeedButton2 closes with mrOk and SpeedButton1 with mrCancel. The click takes the focus from
  // the edit in both cases, so the typed date is posted even on cancel.
  for (const char* botao : {"SpeedButton2", "SpeedButton1"}) {
    BaseTelas b;
    auto* f = ui::Create<C_Filter5::TFilter5>(ui::Application());
    auto* e = Componentes::Novo<ui::TEdit>(f, "E_Data", f);
    std::string postado;
    e->OnExit = [&](ui::TComponent*) { postado = e->Text(); };
    b.Usuario(std::string("focus E_Data\ntype E_Data 31/01/2024\nclick ") + botao + "\n");
    int r = f->ShowModal();
    EXPECT_EQ(r, std::string(botao) == "SpeedButton2" ? ui::mrOk : ui::mrCancel);
    EXPECT_EQ(postado, "31/01/2024");
    f->Free();
  }
}

}  // namespace
