// The transport documents: the dialog's boxes by the documents of the selected CT-e, the run refused
// by a CT-e not authorised in normal emission, the contract merged in the office suite (values in its
// PDF, a marker split across runs, a marker no column fills left alone), the report models printing
// without a word processor, the models' queries read-only, their file names plain, the markers'
// merge in ODT and DOCX, and the bounded wait for this run's print jobs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <zip.h>

#include "erpdb/SeedImpressao.h"
#include "printing/MesclaDocumento.h"
#include "printing/U_ImprimeDocumento.h"
#include "printing/U_eDocImpressaoDocumentos.h"
#include "tests/printing/TesteImpressao.h"
#include "tests/support/Command.h"

using U_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos;
using namespace U_ImprimeDocumento;

namespace {

// LibreOffice renders the word-processor models: a test that needs it skips without it, and fails in CI.
#define REQUER_LIBREOFFICE()                                                                               \
  do {                                                                                                     \
    if (detectarSoftware() == "NENHUM") {                                                                  \
      if (std::getenv("KORDA_CI")) FAIL() << "LibreOffice is missing (scripts/deps.sh installs it)";       \
      GTEST_SKIP() << "LibreOffice (libreoffice-writer-nogui) not installed";                              \
    }                                                                                                      \
  } while (0)

// Text of a PDF with its columns kept in place by -layout. The path goes between single quotes in
// a shell command, so it must not contain one.
std::string Texto(const std::string& pdf) {
  return test_support::RunCommand("pdftotext -layout '" + pdf + "' -").out;
}

// Fixture for the dialog tests: a seeded database with CT-e 4831 selected, and a form whose
// freight-letter printing is replaced by a recorder, so the tests can tell whether and how it was
// asked for.
class DocumentosTransporte : public TesteImpressao {
 protected:
  void SetUp() override {
    TesteImpressao::SetUp();
    erpdb::SeedImpressao(db_.Db());
    Seleciona(16, {4831});
  }
  // Opens the dialog as a user would find it. FormShow is called by hand since the form is never
  // displayed. The callback captures the fixture, so each test frees the form before it ends.
  // Database changes that should affect the boxes have to be made before this call.
  TF_eDocImpressaoDocumentos* Tela() {
    auto* t = ui::Create<TF_eDocImpressaoDocumentos>(ui::Application());
    t->imprimeCartaFrete = [this](bool imprimir) { cartas_.push_back(imprimir); };
    t->FormShow(nullptr);
    return t;
  }
  // One entry for each call of the callback, holding the flag it received; empty means the letter
  // was never requested.
  std::vector<bool> cartas_;
};

std::string Zip(const std::vector<std::pair<std::string, std::string>>& entradas) {
  const std::string caminho = "/tmp/korda-teste-" + std::to_string(::getpid()) + ".zip";
  // ZIP_CREATE opens an archive that already exists and keeps its entries, so a leftover from an
  // interrupted run with the same process id must go first.
  std::remove(caminho.c_str());
  int erro = 0;
  zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE, &erro);
  // Bound by reference for a reason: zip_source_buffer does not copy the bytes, and libzip reads
  // them only in zip_close. Copies made for each pass would be gone by then.
  for (const auto& [nome, texto] : entradas)
    zip_file_add(z, nome.c_str(), zip_source_buffer(z, texto.data(), texto.size(), 0), 0);
  // The file is written here, so it can't be read back any earlier.
  zip_close(z);
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  std::remove(caminho.c_str());
  return s.str();
}

// Reads one entry of an archive held in memory. The archive must be valid and contain nome,
// because the size from zip_stat is used directly. zipado is not copied and has to live until
// zip_close.
std::string Entrada(const std::string& zipado, const char* nome) {
  zip_error_t e;
  zip_source_t* src = zip_source_buffer_create(zipado.data(), zipado.size(), 0, &e);
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &e);
  zip_stat_t st;
  zip_stat(z, nome, 0, &st);
  std::string r(st.size, '\0');
  zip_file_t* f = zip_fopen(z, nome, 0);
  zip_fread(f, r.data(), st.size);
  zip_fclose(f);
  // Also releases src, which the archive took over when it was opened from it.
  zip_close(z);
  return r;
}

}  // namespace

TEST_F(DocumentosTransporte, OnlyAFreightLetterEnablesOnlyItsBoxAndTheManagerPrintsIt) {
  // Takes away the contract model and the carrier's documents, leaving the freight letter as the
  // only thing this CT-e can print.
  db_.Exec({"UPDATE KORDA_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = NULL",
            "DELETE FROM KORDA_VEN.DOCUMENTOS_TRANSPORTADORA"});
  auto& u = Usuario("expect-message \"Processo Concluído!\"\nanswer OK\n");
  auto* t = Tela();
  EXPECT_TRUE(t->chkCartaFrete->Enabled && t->chkCartaFrete->Checked());
  for (ui::TCheckBox* c : {t->chkAbastecimento, t->chkContrato, t->chkDeclaracao})
    EXPECT_FALSE(c->Enabled || c->Checked()) << c->Name();
  t->B_VisualizaClick(t->B_Imprime);
  EXPECT_TRUE(u.Finished());
  // Comparing the whole vector checks two things at once: the callback ran exactly once, and it
  // was told to print.
  EXPECT_EQ(cartas_, std::vector<bool>{true});
  t->Free();
}

TEST_F(DocumentosTransporte, ANonAuthorisedCteInNormalEmissionBlocksTheRun) {
  // The run is blocked only by the combination of a status other than 'A' and emission form 1: "D"
  // with form 5 goes through, and so does "A" with form 1.
  const struct {
    const char* situacao;
    int forma;
    bool bloqueia;
  } casos[] = {{"D", 1, true}, {"D", 5, false}, {"A", 1, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.situacao) + std::to_string(c.forma));
    db_.Exec({std::string("UPDATE KORDA_FIS.CTE SET SITUACAO = '") + c.situacao +
              "', FORMA_EMISSAO = " + std::to_string(c.forma) + " WHERE ID_CTE = 4831"});
    // The fixture lives through all the cases, so calls recorded by the previous one would spoil
    // the count.
    cartas_.clear();
    auto& u = Usuario(c.bloqueia
                          ? "expect-message \"O CT-e 2345 Não esta com situação Autorizada! Por favor Verifique.\"\n"
                            "answer OK\n"
                          : "");
    auto* t = Tela();
    // With these two boxes cleared the freight letter is the only output, and the recorded calls
    // alone show whether the run went ahead.
    t->chkContrato->SetChecked(false);
    t->chkDeclaracao->SetChecked(false);
    // The abort has to come before anything is printed: after it, cartas_ must still be empty.
    if (c.bloqueia) EXPECT_THROW(t->B_VisualizaClick(t->B_Imprime), rtl::EAbort);
    else t->B_VisualizaClick(t->B_Imprime);
    EXPECT_TRUE(u.Finished());
    EXPECT_EQ(cartas_.size(), c.bloqueia ? 0u : 1u);
    t->Free();
  }
}

TEST_F(DocumentosTransporte, TheContractIsMergedWithTheCtesValuesAndRenderedToPdf) {
  // Must stand in the test body itself: GTEST_SKIP and FAIL return from the function they are in,
  // so from a helper the test would simply carry on.
  REQUER_LIBREOFFICE();
  auto* t = Tela();
  ASSERT_TRUE(t->chkContrato->Enabled);
  t->chkDeclaracao->SetChecked(false);
  t->chkCartaFrete->SetChecked(false);
  t->B_VisualizaClick(t->B_Imprime);
  ASSERT_EQ(t->Gravados.size(), 1u);
  const std::string pdf = t->Gravados[0];
  EXPECT_EQ(test_support::RunCommand("qpdf --check '" + pdf + "' >/dev/null 2>&1").rc, 0);
  const std::string texto = Texto(pdf);
  // The last string is a marker for which the query has no column; it must reach the PDF unchanged
  // instead of turning into a blank.
  for (const char* s : {"CONTRATO DE PRESTAÇÃO DE SERVIÇO DE", "Contratado: Transportes Rodabem Ltda",
                        "98.765.432/0001-98", "CARNE BOVINA RESFRIADA", "CT-e nº 2345 série 1", "R$ 5.000,00",
                        "<<OBSERVACAO_CONTRATO>>"})
    EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
  // A leftover "<<NUMERO_" would mean that a marker split across runs was missed by the merge.
  EXPECT_EQ(texto.find("<<NUMERO_"), std::string::npos);
  t->Free();
}

TEST_F(DocumentosTransporte, WithoutAWordProcessorTheMessageAndTheReportModelsStillPrint) {
  ::setenv("KORDA_SOFFICE", "/nonexistent/soffice", 1);
  // Both messages are expected in this order. The doubled backslash hands the script a literal \r,
  // which the script itself has to interpret.
  auto& u = Usuario(
      "expect-message \"Não existe nenhum Software necessário para visualizar o documento!\\rVerifique a instalação "
      "do Microsoft Office ou OpenOffice\"\nanswer OK\nexpect-message \"Processo Concluído!\"\nanswer OK\n");
  // KORDA_SOFFICE has to point nowhere only while the form opens, as the result of the detection
  // is kept in Software. It is cleared straight afterwards so that later tests in this process
  // find the real suite.
  auto* t = Tela();
  ::unsetenv("KORDA_SOFFICE");
  EXPECT_EQ(t->Software, "NENHUM");
  t->chkCartaFrete->SetChecked(false);
  t->B_VisualizaClick(t->B_Imprime);
  EXPECT_TRUE(u.Finished());
  // The contract needs the word processor and is left out; the single file is the declaration,
  // which comes from a report model.
  ASSERT_EQ(t->Gravados.size(), 1u);
  const std::string texto = Texto(t->Gravados[0]);
  EXPECT_NE(texto.find("DECLARAÇÃO"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Transportes Rodabem Ltda"), std::string::npos);
  t->Free();
}

TEST_F(DocumentosTransporte, AModelWithParametersPrintsWithoutItsDialog) {
  // Model 4870 reuses the layout of 4852 but has its own query with a fixed text, so finding "Por
  // parâmetro" in the PDF proves that this query fed the report. The doubled quotes are a string
  // literal inside a string literal.
  db_.Exec({"INSERT INTO KORDA.MODELO_DOCUMENTO (ID_MODELO_DOCUMENTO, DESCRICAO, NOME_ARQUIVO, MODELO, TIPO) SELECT "
            "4870, 'DECLARACAO POR PARAMETRO', 'd.json', MODELO, 'R' FROM KORDA.MODELO_DOCUMENTO WHERE "
            "ID_MODELO_DOCUMENTO = 4852",
            "INSERT INTO KORDA.MODELO_DOCUMENTO_QUERY (ID_MODELO_DOCUMENTO_QUERY, ID_MODELO_DOCUMENTO, NOME, "
            "COMANDO_SQL) VALUES (48701, 4870, 'CTe', 'SELECT C.NUMERO_DOCUMENTO, ''Por parâmetro'' "
            "SUBCONTRATADO_NOME FROM KORDA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE')"});
  // The parameter is passed in lower case while the query says :ID_CTE, so names have to match
  // regardless of case.
  const auto arquivos = TF_ImprimeDocumento::ImprimeDocumentoSemTela({{"id_cte", rtl::Variant(4831.0)}}, false, 4870);
  ASSERT_EQ(arquivos.size(), 1u);
  const std::string texto = Texto(arquivos[0]);
  EXPECT_NE(texto.find("2345"), std::string::npos);
  EXPECT_NE(texto.find("Por parâmetro"), std::string::npos);
}

TEST_F(DocumentosTransporte, AModelsQueryOnlyReads) {
  // Accepted are a single SELECT or WITH, surrounding blanks and one closing semicolon. Forbidden
  // words and semicolons don't count inside a literal or a comment. Refused are a second
  // statement, FOR UPDATE, which locks rows, a PL/SQL block, an unclosed literal and empty text.
  const struct {
    const char* sql;
    bool aceita;
  } casos[] = {
      {"SELECT * FROM KORDA_FIS.CTE WHERE ID_CTE = :ID", true},
      {"  select x from dual;  ", true},
      {"WITH t AS (SELECT 1 n FROM DUAL) SELECT n FROM t", true},
      {"SELECT 'DELETE FROM X; DROP' texto FROM DUAL -- UPDATE", true},
      {"DELETE FROM KORDA_FIS.CTE", false},
      {"SELECT 1 FROM DUAL; DELETE FROM KORDA_FIS.CTE", false},
      {"SELECT * FROM KORDA_FIS.CTE FOR UPDATE", false},
      {"BEGIN NULL; END;", false},
      {"SELECT 'sem fim FROM DUAL", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(ConsultaSomenteLeitura(c.sql), c.aceita) << c.sql;
  // A model with such a query is refused before anything runs.
  db_.Exec({"UPDATE KORDA.MODELO_DOCUMENTO_QUERY SET COMANDO_SQL = 'DELETE FROM KORDA_FIS.CTE' WHERE "
            "ID_MODELO_DOCUMENTO_QUERY = 48521"});
  EXPECT_THROW(TModeloDocumento(4852), rtl::Exception);
  EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM KORDA_FIS.CTE WHERE ID_CTE = 4831").AsInteger(), 1);
}

TEST(NomeArquivoModelo, APlainNameInTheRunsFolder) {
  // Only what follows the last slash or backslash is kept, leading dots are dropped and the suffix
  // goes before the extension. When nothing remains, as with "..", the name becomes "documento".
  const struct {
    const char* nome;
    const char* resultado;
  } casos[] = {
      {"contrato.odt", "contrato-17.odt"},
      {"../../etc/passwd", "passwd-17"},
      {"C:\\modelos\\declaracao.docx", "declaracao-17.docx"},
      {"..", "documento-17"},
      {".oculto.odt", "oculto-17.odt"},
  };
  for (const auto& c : casos) EXPECT_EQ(NomeArquivoModelo(c.nome, "-17"), c.resultado) << c.nome;
}

TEST(AguardaFila, OnlyThisRunsJobsAndNeverPastTheBound) {
  // "p-1" is passed to AguardaFila as a job to ignore, so "p-2" is the one being waited for. The
  // counts fit a wait before each look: in the first case p-2 is gone at the third look, after
  // three waits. With a bound of 2000 and steps of 500 there are at most four.
  const struct {
    const char* caso;
    std::vector<std::vector<std::string>> filas;  // what the queue shows at each look
    int pendentes, esperas;
  } casos[] = {
      {"our job leaves after two looks", {{"p-1", "p-2"}, {"p-1", "p-2"}, {"p-1"}}, 0, 3},
      {"another user's job does not hold us", {{"p-1"}}, 0, 1},
      {"a job that never leaves stops at the bound", {{"p-2"}}, 1, 4},
  };
  for (const auto& c : casos) {
    std::size_t olhadas = 0;
    int esperas = 0;
    // Once the list runs out its last state repeats, which is how a single entry stands for a job
    // that never leaves. Each case needs at least one state, or size() - 1 would wrap around.
    auto fila = [&] { return c.filas[std::min(olhadas++, c.filas.size() - 1)]; };
    // The wait is replaced by a counter, so no real time passes.
    EXPECT_EQ(AguardaFila(fila, {"p-1"}, 2000, 500, [&](int) { ++esperas; }), c.pendentes) << c.caso;
    EXPECT_EQ(esperas, c.esperas) << c.caso;
  }
}

TEST(MesclaDocumento, MarkersAcrossRuns) {
  const std::map<std::string, std::string> campos = {{"NUMERO_DOCUMENTO", "2345"}, {"SERIE", "1"}};
  // The value goes into the piece where the marker starts and the other pieces lose only their
  // part of it, so the number of pieces never changes. Names match in any case, as <<serie>>
  // shows. An unknown name, blanks inside the marks or a missing end leave the text untouched.
  const struct {
    std::vector<std::string> partes, resultado;
  } casos[] = {
      {{"CT-e <<NUMERO_DOCUMENTO>> série <<serie>>"}, {"CT-e 2345 série 1"}},
      {{"CT-e <<NUMERO_", "DOCUMENTO>> x"}, {"CT-e 2345", " x"}},
      {{"<<", "NUMERO", "_DOCUMENTO", ">>!"}, {"2345", "", "", "!"}},
      {{"<<SEM_COLUNA>> e << SERIE >> e <<SERIE"}, {"<<SEM_COLUNA>> e << SERIE >> e <<SERIE"}},
  };
  for (const auto& c : casos) {
    // Working copy, because SubstituiMarcadores changes the vector in place and the cases are
    // const.
    auto partes = c.partes;
    MesclaDocumento::SubstituiMarcadores(partes, campos);
    EXPECT_EQ(partes, c.resultado);
  }
  // A DOCX body whose marker the word processor split into three runs.
  const std::string docx = Zip(
      {{"[Content_Types].xml", "<Types/>"},
       {"word/document.xml",
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>"
        "<w:r><w:t>Nº &lt;&lt;NUM</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>ERO_DOC</w:t></w:r>"
        "<w:r><w:t>UMENTO&gt;&gt; fim</w:t></w:r></w:p></w:body></w:document>"}});
  // The three runs hold NUM, ERO_DOC and UMENTO, with the angle brackets escaped as XML requires;
  // the marker is recognised only when they are decoded and read together.
  const std::string corpo = Entrada(MesclaDocumento::MesclaCampos(docx, campos), "word/document.xml");
  EXPECT_NE(corpo.find("<w:t>Nº 2345</w:t>"), std::string::npos) << corpo;
  // The text after the marker stays in its own run and keeps its leading blank.
  EXPECT_NE(corpo.find("<w:t> fim</w:t>"), std::string::npos) << corpo;
  EXPECT_ANY_THROW(MesclaDocumento::MesclaCampos("não é um zip", campos));
}
