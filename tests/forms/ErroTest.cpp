// The error window: translated message, technical information, and the accounting road.
#include <gtest/gtest.h>

#include "BaseForms.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "frame/U_Erro.h"
#include "platform/db/Catalog.h"
#include "platform/db/Driver.h"

namespace {

TEST(TF_Erro, ShowsTheTranslatedMessageAndCopiesTheTechnicalText) {
  struct Caso {
    std::string mensagem, exibida;
  } casos[] = {
      {"ORA-00001: unique constraint violated\nlinha 2", "Registro já cadastrado."},
      {"ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired",
       "Registro em uso por outro usuário. Aguarde alguns instantes e tente novamente."},
      // No translation registered: the database gives the message back as it is.
      {"Falha ao gravar a nota", "Falha ao gravar a nota"},
  };
  for (const Caso& c : casos) {
    BaseTelas b;
    auto* f = ui::Create<U_Erro::TF_Erro>(ui::Application());
    b.Usuario("expect-form F_Erro\nclick Copiarinformaestcnicas1\nclick SpeedButton1\n");
    f->Translate(nullptr, rtl::Exception(c.mensagem));
    EXPECT_TRUE(b.Driver().Finished());
    EXPECT_EQ(f->Memo1->Lines, std::vector<std::string>{c.exibida});
    EXPECT_EQ(U_Erro::TextoAreaTransferencia(), "****** Mensagem Exibida ******\r\n" + c.exibida +
                                                    "\r\n\r\n****** Mensagem Técnica ******\r\n" + c.mensagem);
    f->Free();
  }
}

// On-line accounting notes what it could not account in this session; the road records the notes.
void AnotaInconsistencias(BaseTelas& b, int linhas) {
  for (int i = 0; i < linhas; ++i)
    b.Db().Exec({"BEGIN KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.ANOTA_INCONSISTENCIA(1, 'K" + std::to_string(i) +
                 "', 'NFS', '10', 'Conta sem saldo'); END;"});
}

TEST(TF_Erro, CtbOnlineOpensTheInconsistencyListAndClearsOnlyItsOwnRows) {
  struct Caso {
    std::string mensagem;
    int linhas;
    std::string script;
    bool estrada;
    int outras;
  } casos[] = {
      // The list reads the whole table; the clearing removes only the rows this run recorded.
      {"ORA-20001: CTB_ONLINE falhou", 2,
       "expect-form F_ProcessarContabilizacaoInconsistencia\nexpect-rows cxGrid1 3\nkey Esc\n", true, 1},
      {"CTB_ONLINE", 0, "", true, 0},  // nothing recorded: nothing shown, still cleared
      {"ctb_online", 0, "expect-form F_Erro\nclick SpeedButton1\n", false, 1},
  };
  for (const Caso& c : casos) {
    BaseTelas b;
    AnotaInconsistencias(b, c.linhas);
    U_ProcessarContabilizacaoInconsistencia::RegistraNaJanelaDeErro();
    // Another session's row stays where it is.
    if (c.outras)
      b.Db().Exec({"INSERT INTO KORDA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, CHAVE) VALUES (9, 'OUTRA')"});
    auto* f = ui::Create<U_Erro::TF_Erro>(ui::Application());
    b.Usuario(c.script);
    f->Translate(nullptr, rtl::Exception(c.mensagem));
    EXPECT_TRUE(b.Driver().Finished()) << c.mensagem;
    EXPECT_EQ(b.Db().Scalar("select count(*) from korda_fis.inconsistencia_contabilizacao").AsInteger(), c.outras);
    // The road cleared the session's notes: recording again adds nothing; without the road the
    // notes are still pending.
    b.Db().Exec({"BEGIN KORDA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;"});
    EXPECT_EQ(b.Db().Scalar("select count(*) from korda_fis.inconsistencia_contabilizacao").AsInteger(),
              c.outras + (c.estrada ? 0 : c.linhas));
    f->Free();
    U_Erro::RegistraListaInconsistencias(nullptr);
  }
}

TEST(TF_ProcessarContabilizacaoInconsistencia, PeriodIsTheServerDateTwice) {
  BaseTelas b;
  auto* f =
      ui::Create<U_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia>(ui::Application());
  auto p = f->sPeriodoContabil.find(" a ");
  ASSERT_NE(p, std::string::npos);
  EXPECT_EQ(f->sPeriodoContabil.substr(0, p), f->sPeriodoContabil.substr(p + 3));
  EXPECT_EQ(f->sPeriodoContabil.size(), 23u);
  f->Free();
}

}  // namespace
