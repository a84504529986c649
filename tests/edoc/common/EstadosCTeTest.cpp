// What the screens write on a CT-e's row as it goes through its states, the checks the cancellation
// asks of it, the tool buttons of a CT-e selection and the billing-date check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edoc/common/DataFaturamento.h"
#include "edoc/common/EstadosCTe.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedCTeMDFe.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace {

// Puts a scripted driver in place of the application's one for as long as the object lives, and
// gives the former back on destruction, also when the test leaves early. The member order matters:
// anterior's initializer installs driver, which must already exist.
struct Usuario {
  std::shared_ptr<ui::ScriptedUiDriver> driver = std::make_shared<ui::ScriptedUiDriver>();
  std::shared_ptr<ui::UiDriver> anterior = ui::Application()->SetDriver(driver);
  ~Usuario() { ui::Application()->SetDriver(anterior); }
};

struct EstadosCTe : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  void SetUp() override { erpdb::SeedCTeMDFe(fx.Db()); }
  // The column list is pasted into the SELECT, so callers may pass SQL expressions such as joined
  // columns. If the row is missing, at(0) throws and the test fails there.
  std::vector<rtl::Variant> Linha(const std::string& colunas) {
    return fx.Rows("SELECT " + colunas + " FROM KORDA_FIS.CTE WHERE ID_CTE = 4701").at(0);
  }
};

// Every contingency mode keeps its date and reason on the row; the normal mode clears them.
TEST_F(EstadosCTe, EveryContingencyModeStoresItsDateAndReason) {
  const rtl::TDateTime quando = rtl::EncodeDateTime(2026, 12, 18, 10, 30, 0, 0);
  struct Caso {
    short codigo;
    const char* descricao;
  } casos[] = {{5, "FS-DA"}, {7, "SVC-RS"}, {8, "SVC-SP"}, {2, "EPEC"}, {3, "NFF"}, {1, "Normal"}};
  // All modes are written over the same row without a reset. Normal comes last so that its null
  // checks prove a clearing: the row still holds the date and reason of the NFF round.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.descricao);
    Edoc::TCTe cte;
    cte.id_cte = 4701;
    Edoc::setarFormaEmissaoCTe(cte, {c.codigo, c.descricao, "  servidor da SEFAZ fora do ar  "}, quando);
    EXPECT_EQ(cte.descricaoFormaEmissao, c.descricao);
    const auto r = Linha("FORMA_EMISSAO, CONTINGENCIA_DATA, CONTINGENCIA_JUSTIFICATIVA");
    EXPECT_EQ(r[0].AsInteger(), c.codigo);
    if (c.codigo == 1) {
      EXPECT_TRUE(r[1].IsNull());
      EXPECT_TRUE(r[2].IsNull());
    } else {
      EXPECT_DOUBLE_EQ(r[1].AsFloat(), quando);
      // The reason went in with two blanks at each end and is stored without them.
      EXPECT_EQ(rtl::VarToStr(r[2]), "servidor da SEFAZ fora do ar");
    }
  }
}

TEST_F(EstadosCTe, StateChanges) {
  Edoc::setarSituacaoCTeProcessamento(4701);
  EXPECT_EQ(rtl::VarToStr(Linha("SITUACAO || '/' || USUARIO_TRANSMISSAO")[0]), "P/DEMO");
  U_KORDA::TRetornoManager r;
  r.id_documento = 4701;
  // A return still in state P must leave the row in P; the same return with A then moves it on and
  // stores the protocol and the authorization date.
  r.situacao = "P";
  r.protocolo = "135260000004701";
  r.dataAutorizacao = "18/12/2026 10:31:02";
  Edoc::setarSituacaoCTeAutorizado(r);
  EXPECT_EQ(rtl::VarToStr(Linha("SITUACAO")[0]), "P");
  r.situacao = "A";
  Edoc::setarSituacaoCTeAutorizado(r);
  EXPECT_EQ(rtl::VarToStr(Linha("SITUACAO || '/' || NUMERO_PROTOCOLO || '/' || TO_CHAR(DATA_AUTORIZACAO, "
                                "'DD/MM/YYYY HH24:MI:SS')")[0]),
            "A/135260000004701/18/12/2026 10:31:02");
  // Form 5 is set first so that "D1" shows both effects of going back to typing: the state becomes
  // D and the emission form returns to 1.
  fx.Exec({"UPDATE KORDA_FIS.CTE SET FORMA_EMISSAO = 5 WHERE ID_CTE = 4701"});
  Edoc::setarSituacaoCTeDigitacao(4701);
  EXPECT_EQ(rtl::VarToStr(Linha("SITUACAO || FORMA_EMISSAO")[0]), "D1");
  // This link to a receivable title is there to be removed: a denied CT-e must keep none.
  fx.Exec({"INSERT INTO KORDA_FIS.CTE_TITULO_RECEBER (ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (4701, 47901)"});
  Edoc::setarSituacaoCTeDenegado(4701);
  EXPECT_EQ(rtl::VarToStr(Linha("SITUACAO")[0]), "G");
  EXPECT_EQ(fx.Scalar("SELECT COUNT(*) FROM KORDA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = 4701").AsInteger(), 0);
  rtl::TStringList xml;
  // The list is still empty at this point, and the column must stay null; the second call, with
  // one line added, stores the whole text including its line ending.
  Edoc::gravarXmlCTe(xml, 4701);
  EXPECT_TRUE(Linha("ARQUIVO_CTE")[0].IsNull());
  xml.Add("<cteProc/>");
  Edoc::gravarXmlCTe(xml, 4701);
  EXPECT_EQ(rtl::VarToStr(Linha("ARQUIVO_CTE")[0]), xml.Text());
}

TEST_F(EstadosCTe, ACancellationChecksReceiptsAndTheCategory) {
  EXPECT_FALSE(Edoc::possuiTituloRecebidoCTe(4701));
  // Two titles of 1500, one with nothing received and one with 10. Linking the first changes
  // nothing; linking the second makes the answer true, so a partial receipt is enough and one such
  // title among several decides.
  fx.Exec({"INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, VALOR, VALOR_RECEBIDO) "
           "VALUES (47901, 47, 1500, 0), (47902, 47, 1500, 10)",
           "INSERT INTO KORDA_FIS.CTE_TITULO_RECEBER (ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (4701, 47901)"});
  EXPECT_FALSE(Edoc::possuiTituloRecebidoCTe(4701));
  fx.Exec({"INSERT INTO KORDA_FIS.CTE_TITULO_RECEBER (ID_CTE, SEQUENCIAL_TITULO_RECEBER) VALUES (4701, 47902)"});
  EXPECT_TRUE(Edoc::possuiTituloRecebidoCTe(4701));
  EXPECT_EQ(Edoc::documentoEmitidoForaSistema(4701), 0);
  EXPECT_EQ(Edoc::documentoEmitidoForaSistema(4702), 0);
  // Only the category changes between the two answers for 4702, so the 1 comes from category 4762
  // and not from the CT-e's other data.
  fx.Exec({"UPDATE KORDA_FIS.CTE SET ID_CATEGORIA_CTE = 4762 WHERE ID_CTE = 4702"});
  EXPECT_EQ(Edoc::documentoEmitidoForaSistema(4702), 1);
}

// The species picks the full set (CTe) or printing only (CT), and any other gives neither. The
// outside-the-system flag adds just the cancel button: CT goes from printing alone with 0 to
// printing and cancel with 1.
TEST(BotoesSelecaoCTe, SpeciesAndOutsideTheSystem) {
  struct Caso {
    const char* especie;
    int fora;
    bool todos, impressao, cancela;
  } casos[] = {
      {"CTe", 0, true, false, true},  {"CT", 0, false, true, false}, {"", 0, false, false, false},
      {"CT", 1, false, true, true},   {"", 1, false, false, true},   {"NFe", 0, false, false, false},
  };
  for (const Caso& c : casos) {
    const Edoc::TBotoesCTe b = Edoc::botoesSelecaoCTe(c.especie, c.fora);
    EXPECT_EQ(b.todos, c.todos) << c.especie << c.fora;
    EXPECT_EQ(b.somenteImpressao, c.impressao) << c.especie << c.fora;
    EXPECT_EQ(b.cancela, c.cancela) << c.especie << c.fora;
  }
}

TEST_F(EstadosCTe, BillingDateCheck) {
  // One row per state: 18 is open (A), 17 closed (F), 16 in state P and 15 without a state. The
  // 19th has no row at all, and it shares the not-open message with 15 and 16.
  fx.Exec({"INSERT INTO KORDA_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
           "(47, TO_DATE('2026-12-18', 'YYYY-MM-DD'), 'A'), (47, TO_DATE('2026-12-17', 'YYYY-MM-DD'), 'F'), "
           "(47, TO_DATE('2026-12-16', 'YYYY-MM-DD'), 'P'), (47, TO_DATE('2026-12-15', 'YYYY-MM-DD'), NULL)"});
  // The blank at the end belongs to the message, as the texts are compared whole.
  const std::string naoAberta = "Operação não permitida! A Data de Faturamento escolhida não foi aberta! ";
  struct Caso {
    const char* faturamento;
    const char* documento;
    std::string erro;
  } casos[] = {
      {"18/12/2026", "18/12/2026", ""},
      {"19/12/2026", "19/12/2026", naoAberta},
      {"16/12/2026", "16/12/2026", naoAberta},
      {"15/12/2026", "15/12/2026", naoAberta},
      {"17/12/2026", "17/12/2026", "Operação não permitida! A Data de Faturamento escolhida está Fechada! "},
      {"18/12/2026", "09/12/2026",
       "Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
       "principal! (Data Saída Nota: 09/12/2026 Data de Faturamento: 18/12/2026)"},
      // Compared as dates: "02/01/2027" is later though it sorts first as a text.
      {"18/12/2026", "02/01/2027", "A Data Movimento 02/01/2027 maior que a Data do Faturamento 18/12/2026"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.faturamento) + " " + c.documento);
    // A new driver for each case, so the messages read below are those of this case alone.
    Usuario u;
    // An answer is queued only where a message is expected; Finished() below then shows that it
    // was used.
    if (!c.erro.empty()) u.driver->Add("answer OK");
    bool abortou = false;
    try {
      // With billing on 18/12/2026, a document of 09/12/2026 is refused as belonging to another
      // date, while one of 02/01/2027 gets the message for a later date.
      Edoc::validarDataFaturamento(c.faturamento, c.documento, 47);
    } catch (const rtl::EAbort&) {
      abortou = true;
    }
    // A refusal must both show its message and abort; an accepted date does neither.
    EXPECT_EQ(abortou, !c.erro.empty());
    EXPECT_EQ(u.driver->Messages(), c.erro.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.erro});
    EXPECT_TRUE(u.driver->Finished());
  }
}

}  // namespace
