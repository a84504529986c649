// The certificate and guide print parameters: the page set-up by the configured export's exact name
// (trimmed, case-sensitive), the export found and called with the screen, an unknown export's
// message, the screen's parts through the certificate-form contract (a part it lacks named in the
// error), and the data block of the certificate for both billing methods, read from its printer.
#include <gtest/gtest.h>

#include "certificates/sanitary/frame/RotinasCertificado.h"
#include "certificates/guides/U_GuiaTransito.h"
#include "erpdb/SeedImpressao.h"
#include "erpdb/SeedItens.h"
#include "erpdb/SeedNotas.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "tests/printing/TesteImpressao.h"

using namespace U_Rel_Nota_Avulsa_Certificado_Inspecao;

namespace {

// What the recording export saw of the screen's printer when it was called.
struct Visto {
  // lpp and cpp start at -1 because 0 is a real setting there (lpp 0 is six lines), so a value
  // never read cannot pass for one.
  int chamadas = 0, linhas = 0, colunas = 0, lpp = -1, cpp = -1;
  std::string serie;
};
// The export is a plain function without access to the fixture, so it leaves its findings in this
// static. It keeps them from one test to the next until it is assigned anew.
Visto& Gravado() {
  static Visto v;
  return v;
}

// Reads the screen only through the function table of the certificate-form contract, as an export
// has to. The table is taken as KordaCertificateFormOps2 for the printer calls, so the form passed
// in must provide that larger table.
void ExportacaoQueGrava(KordaCertificateForm** f) {
  auto* ops = reinterpret_cast<const KordaCertificateFormOps2*>((*f)->ops);
  Visto& v = Gravado();
  ++v.chamadas;
  ops->printer_get(*f, "RDprint1", KORDA_PRINTER_LINES, &v.linhas);
  ops->printer_get(*f, "RDprint1", KORDA_PRINTER_COLUMNS, &v.colunas);
  ops->printer_get(*f, "RDprint1", KORDA_PRINTER_LPP, &v.lpp);
  ops->printer_get(*f, "RDprint1", KORDA_PRINTER_PITCH, &v.cpp);
  const char* serie = nullptr;
  // 0 means the text was found. It is copied into a std::string, so nothing here depends on how
  // long the form keeps its buffer.
  if (ops->text(*f, "edSerie", &serie) == 0) v.serie = serie;
  ops->printer_print(*f, "RDprint1", 1, 1, "IMPRESSO PELA EXPORTACAO", 0);
}

// The exports of the module that the tests run: the recording one under the names of the table,
// and the plant routines of this build under their own.
TExportacaoImpressao Exportacoes(const std::string& nome) {
  static const char* const kGravadoras[] = {"ex_impressao_guia_transito_ostrel", "ex_impressao_guia_transito_yorfen",
                                            "ex_impressao_certificado_sanitario_pradex",
                                            "ex_impressao_certificado_sanitario_qualquer"};
  for (const char* n : kGravadoras)
    if (nome == n) return &ExportacaoQueGrava;
  // The lambda has no captures and only passes *f on to the registered routine. at() throws for an
  // unregistered name, so RegistraRotinasImpressao must have run, as SetUp sees to.
  if (nome == "ex_impressao_certificado_sanitario_ostrel")
    return [](KordaCertificateForm** f) { certificados::RotinasImpressao().at("ImprimeCertificadoSanitarioOstrel")(*f); };
  if (nome == "ex_impressao_guia_transito_marquel")
    return [](KordaCertificateForm** f) { certificados::RotinasImpressao().at("ImprimeGuiaTransitoMarquel")(*f); };
  return nullptr;
}

class ParametrosCertificado : public TesteImpressao {
 protected:
  void SetUp() override {
    TesteImpressao::SetUp();
    erpdb::SeedNotas(db_.Db());
    erpdb::SeedItens(db_.Db());
    erpdb::SeedImpressao(db_.Db());
    certificados::RegistraRotinasImpressao();
    DefineTabelaExportacoes(&Exportacoes);
  }
  void TearDown() override {
    // Takes the table out again, so that tests elsewhere do not find these exports.
    DefineTabelaExportacoes({});
    TesteImpressao::TearDown();
  }
  // The screen for invoice 1004 (sequence 4) of company 1, shown.
  TF_Rel_Nota_Avulsa_Certificado_Inspecao* Tela() {
    auto* t = ui::Create<TF_Rel_Nota_Avulsa_Certificado_Inspecao>(ui::Application());
    t->SequencialNotaSaida = 4;
    t->NotaSaida = 1004;
    t->CodigoEmpresa = 1;
    t->FormShow(nullptr);
    return t;
  }
  // Updates every row of the table, as there is no WHERE. The value is put into the SQL text as it
  // is, so it must not contain a single quote. Some tests call this with the screen already open,
  // which works because the name is read when printing.
  void Configura(const std::string& coluna, const std::string& valor) {
    db_.Exec({"UPDATE KORDA.CONFIG_KORDA SET " + coluna + " = '" + valor + "'"});
  }
};

}  // namespace

// The page set-up and the export are both chosen by the name, but separately. An unknown
// certificate export still gets 44 lines and 142 columns before its message appears, and a guide
// in capitals matches neither list and falls back to 44 by 136.
TEST_F(ParametrosCertificado, ThePageSetUpAndTheExportByTheExactName) {
  const struct {
    const char* caso;
    int tipo;
    const char* exportacao;
    bool chamada;
    int linhas, colunas, lpp, cpp;  // lpp 0 six, 1 eight; cpp 3 17 cpi, 4 20 cpi
  } casos[] = {
      {"a guide with blanks around its name", 0, "  ex_impressao_guia_transito_ostrel ", true, 57, 155, 1, 4},
      {"the Yorfen guide", 0, "ex_impressao_guia_transito_yorfen", true, 64, 160, 1, 3},
      {"a guide named in other letter case", 0, "EX_IMPRESSAO_GUIA_TRANSITO_OSTREL", false, 44, 136, 0, 3},
      {"the Pradex certificate", 1, "ex_impressao_certificado_sanitario_pradex", true, 48, 133, 0, 3},
      {"another certificate keeps the printer's columns", 1, "ex_impressao_certificado_sanitario_qualquer", true, 44,
       142, 0, 3},
      {"an unknown certificate export", 1, "ex_impressao_certificado_sanitario_inexistente", false, 44, 142, 0, 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    Configura(c.tipo == 0 ? "IMPRIME_GUIA_TRANSITO" : "IMPRIME_CERTIFICADO_INSPECAO", c.exportacao);
    auto& u = Usuario(c.chamada ? ""
                      : c.tipo == 0
                          ? "expect-message \"Não foi possível executar a impressão da(s) guia(s) de transito!\"\nanswer OK\n"
                          : "expect-message \"Não foi possível executar a impressão do(s) certificado(s) sanitário!\"\n"
                            "answer OK\n");
    // Clears what the former case recorded, or its call would be counted again.
    Gravado() = Visto{};
    auto* t = Tela();
    t->rgTipoDocumento->SetItemIndex(c.tipo);
    t->B_VisualizaClick(t->B_Imprime);
    EXPECT_TRUE(u.Finished());
    EXPECT_EQ(Gravado().chamadas, c.chamada ? 1 : 0);
    EXPECT_EQ(t->RDprint1.TamanhoQteLinhas, c.linhas);
    EXPECT_EQ(t->RDprint1.TamanhoQteColunas, c.colunas);
    EXPECT_EQ(static_cast<int>(t->RDprint1.TamanhoQteLPP), c.lpp);
    EXPECT_EQ(static_cast<int>(t->RDprint1.FonteTamanhoPadrao), c.cpp);
    if (c.chamada) {
      // The export itself saw these lines, so the page was set up before the call and not after
      // it.
      EXPECT_EQ(Gravado().linhas, c.linhas);
      EXPECT_EQ(Gravado().serie, "1");
      EXPECT_NE(t->RDprint1.ToText().find("IMPRESSO PELA EXPORTACAO"), std::string::npos);
    }
    t->Free();
  }
}

// No item of rgTipoDocumento is chosen here, so the click must stop at the message before any
// export is looked up.
TEST_F(ParametrosCertificado, NoDocumentTypeNoPrint) {
  auto& u = Usuario("expect-message \"Informe o tipo de Documento para imprimir!\"\nanswer OK\n");
  auto* t = Tela();
  t->B_VisualizaClick(t->B_Visualiza);
  EXPECT_TRUE(u.Finished());
  EXPECT_EQ(Gravado().chamadas, 0);
  t->Free();
}

TEST_F(ParametrosCertificado, AnEditionThatNeedsAPartTheScreenLacksNamesIt) {
  // The Ostrel certificate reads the host form's queries: the screen has none of them.
  Configura("IMPRIME_CERTIFICADO_INSPECAO", "ex_impressao_certificado_sanitario_ostrel");
  auto* t = Tela();
  t->rgTipoDocumento->SetItemIndex(1);
  try {
    t->B_VisualizaClick(t->B_Imprime);
    // Reached only if the print did not throw. ADD_FAILURE records the failure and lets the test
    // go on to the guide.
    ADD_FAILURE() << "a print that cannot read its data must fail";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("O formulário \"Parâmetros de Impressão do Certificado / Guia\" não possui"),
              std::string::npos)
        << e.what();
  }
  // The transit guides of this build print nothing and say so.
  Configura("IMPRIME_GUIA_TRANSITO", "ex_impressao_guia_transito_marquel");
  t->rgTipoDocumento->SetItemIndex(0);
  try {
    t->B_VisualizaClick(t->B_Imprime);
    ADD_FAILURE();
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), certificados::MensagemGuiaIndisponivel("ImprimeGuiaTransitoMarquel"));
  }
  t->Free();
}

TEST_F(ParametrosCertificado, TheCertificatesDataBlockForBothBillingMethods) {
  const struct {
    const char* metodo;
    int notas, serie, lacre, vias, firma, ano;
  } casos[] = {
      {"METODO_A", 32, 60, 100, 87, 33, 135},
      {"METODO_C", 24, 44, 89, 79, 25, 122},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.metodo);
    db_.Exec({std::string("UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = '") + c.metodo + "'"});
    auto* t = Tela();
    t->edNumeroLacre->SetText("L123");
    // Closed first, so that the click below has to open the query itself.
    t->Q_Relatorio.Close();
    t->rgTipoDocumento->SetItemIndex(1);
    Configura("IMPRIME_CERTIFICADO_INSPECAO", "ex_impressao_certificado_sanitario_qualquer");
    t->B_VisualizaClick(t->B_Imprime);  // opens the report query as a print does
    t->RDprint1.Abrir();
    // Called directly, so the block is tested without a plant's own certificate layout around it.
    t->ImprimeTotaisCertificadoSanitario();
    const std::string pagina = t->RDprint1.PageText(0);
    std::vector<std::string> linhas;
    std::size_t a = 0;
    for (std::size_t b; (b = pagina.find('\n', a)) != std::string::npos; a = b + 1) linhas.push_back(pagina.substr(a, b - a));
    // The text after the last line break, which the loop does not reach.
    linhas.push_back(pagina.substr(a));
    // Lines and columns count from 1, as on the printer. The ASSERT leaves only this lambda, not
    // the test, and guards the index below it; a line shorter than the column makes substr throw,
    // which gtest reports as a failure.
    auto em = [&](int linha, int coluna, const std::string& texto) {
      ASSERT_GE(linhas.size(), static_cast<std::size_t>(linha));
      const std::string& l = linhas[static_cast<std::size_t>(linha - 1)];
      EXPECT_EQ(l.substr(static_cast<std::size_t>(coluna - 1), texto.size()), texto) << "linha " << linha << ": " << l;
    };
    em(23, c.notas, "1004");
    em(23, c.serie, "1");
    em(30, c.lacre, "L123");
    em(31, c.vias, "03");
    em(27, c.firma, "WILTAM");
    // The year is read from the invoice, so the test still holds if the seeded date changes.
    em(34, c.ano, db_.Scalar("SELECT TO_CHAR(DATA_EMISSAO, 'YYYY') FROM KORDA_MAT.NOTA_SAIDA WHERE "
                             "SEQUENCIAL_NOTA_SAIDA = 4").AsString());
    t->Free();
  }
}
