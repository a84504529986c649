// Queries, cached updates, procedures, blocks and two connections on the stand-in.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <unistd.h>
#include <functional>
#include <csignal>
#include <sys/wait.h>

#include "erpdb/Fixture.h"
#include "erpdb/Schema.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/UpdateSQL.h"

namespace {

TEST(Query, FieldNamesAndTypesAsOracleReportsThem) {
  erpdb::Fixture fx;
  db::TQuery q;
  q.SQL.Add("SELECT SYSDATE \"Data\", codigo_empresa, razao_social nome, e.uf, count(*) over () , data_emissao_x");
  q.SQL.Clear();
  q.SQL.Add("SELECT SYSDATE \"Data\", e.codigo_empresa, razao_social nome, nvl(e.uf, 'X'), logotipo");
  q.SQL.Add("  FROM KORDA_FIS.EMPRESA e WHERE e.codigo_empresa = :emp");
  q.SQL.Add("UNION SELECT SYSDATE, 9, 'b', 'c', null FROM DUAL");
  q.ParamByName("EMP").SetAsInteger(1);
  q.Open();
  std::vector<std::string> names = q.GetFieldNames();
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "CODIGO_EMPRESA", "NOME", "NVL(E.UF,'X')", "LOGOTIPO"}));
  EXPECT_EQ(q.FieldByName("Data")->DataType(), data::ftDateTime);
  EXPECT_EQ(q.FieldByName("CODIGO_EMPRESA")->DataType(), data::ftInteger);
  EXPECT_EQ(q.FieldByName("NOME")->DataType(), data::ftString);
  EXPECT_EQ(q.FieldByName("LOGOTIPO")->DataType(), data::ftBlob);
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_TRUE(q.Locate("CODIGO_EMPRESA", rtl::Variant(9)));
  EXPECT_EQ(q.FieldByName("NOME")->AsString(), "b");
}

TEST(Query, CachedUpdatesRoundTrip) {
  erpdb::Fixture fx;
  db::TUpdateSQL upd;
  upd.ModifySQL.Add("UPDATE KORDA_MAT.ESTADO SET DESCRICAO = :DESCRICAO, UF = :UF WHERE UF = :OLD_UF");
  upd.InsertSQL.Add(
      "INSERT INTO KORDA_MAT.ESTADO (UF, DESCRICAO, CODIGO_REGIAO_UF) VALUES (:UF, :DESCRICAO, :CODIGO_REGIAO_UF)");
  upd.DeleteSQL.Add("DELETE KORDA_MAT.ESTADO WHERE UF = :OLD_UF");
  db::TQuery q;
  q.SQL.Add("SELECT UF, DESCRICAO, CODIGO_REGIAO_UF FROM KORDA_MAT.ESTADO ORDER BY UF");
  q.CachedUpdates = true;
  q.UpdateObject = &upd;
  q.Open();
  ASSERT_EQ(q.RecordCount(), 3);
  ASSERT_TRUE(q.Locate("UF", rtl::Variant("MS")));
  q.Edit();
  q.FieldByName("UF")->SetAsString("MG");  // a key change finds the row by its old value
  q.FieldByName("DESCRICAO")->SetAsString("Minas Gerais");
  q.Post();
  ASSERT_TRUE(q.Locate("UF", rtl::Variant("SP")));
  q.Delete();
  q.Append();
  q.FieldByName("UF")->SetAsString("PR");
  q.FieldByName("DESCRICAO")->SetAsString("Paraná");
  q.FieldByName("CODIGO_REGIAO_UF")->SetAsString("");
  q.Post();
  // Nothing reached the database before ApplyUpdates.
  EXPECT_EQ(fx.Scalar("SELECT COUNT(*) FROM KORDA_MAT.ESTADO WHERE UF IN ('MG', 'PR')").AsInteger(), 0);
  q.ApplyUpdates();
  q.CommitUpdates();
  q.Close();
  q.Open();
  std::string got;
  for (q.First(); !q.Eof(); q.Next())
    got += q.FieldByName("UF")->AsString() + "=" + q.FieldByName("DESCRICAO")->AsString() + "/" +
           (q.FieldByName("CODIGO_REGIAO_UF")->IsNull() ? "null" : q.FieldByName("CODIGO_REGIAO_UF")->AsString()) + ";";
  EXPECT_EQ(got, "MG=Minas Gerais/CO;MT=Mato Grosso/CO;PR=Paraná/null;");
}

TEST(Query, ApplyUpdatesKeepsTheLogWhenARowVanished) {
  erpdb::Fixture fx;
  db::TUpdateSQL upd;
  upd.ModifySQL.Add("UPDATE KORDA_MAT.ESTADO SET DESCRICAO = :DESCRICAO WHERE UF = :OLD_UF");
  db::TQuery q;
  q.SQL.Add("SELECT UF, DESCRICAO FROM KORDA_MAT.ESTADO WHERE UF = 'MS'");
  q.CachedUpdates = true;
  q.UpdateObject = &upd;
  q.Open();
  q.Edit();
  q.FieldByName("DESCRICAO")->SetAsString("x");
  q.Post();
  fx.Exec({"DELETE FROM KORDA_MAT.ESTADO WHERE UF = 'MS'"});
  EXPECT_THROW(q.ApplyUpdates(), data::EDatabaseError);
  EXPECT_TRUE(q.UpdatesPending());
}

// Another user's save of a column after this user read the record was overwritten without a word
// (last writer won). A save of changed columns writes only while each of them still holds the value
// read: otherwise the user is told, the edit is kept, and the other user's value stays; a change of
// another user to a column this user did not change stays too.
TEST(Query, ASaveNeverOverwritesAnotherUsersChangeUnseen) {
  erpdb::Fixture fx;
  auto upd = [] {
    auto u = std::make_unique<db::TUpdateSQL>();
    u->ModifySQL.Add("UPDATE KORDA_MAT.ESTADO SET DESCRICAO = :DESCRICAO, CODIGO_REGIAO_UF = :CODIGO_REGIAO_UF");
    u->ModifySQL.Add(" WHERE UF = :OLD_UF");
    u->ChangedColumnsOnly = true;
    return u;
  };
  auto le = [&](const char* coluna) {
    return rtl::VarToStr(fx.Rows(std::string("SELECT ") + coluna + " FROM KORDA_MAT.ESTADO WHERE UF = 'MS'")[0][0]);
  };
  fx.Exec({"UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'Mato Grosso do Sul', CODIGO_REGIAO_UF = NULL WHERE UF = 'MS'"});
  for (const bool cached : {true, false}) {
    const auto u = upd();
    db::TQuery q;
    q.SQL.Add("SELECT UF, DESCRICAO, CODIGO_REGIAO_UF FROM KORDA_MAT.ESTADO WHERE UF = 'MS'");
    q.CachedUpdates = cached;
    q.UpdateObject = u.get();
    q.Open();
    // The other user saves the same column (from NULL, for the first pass) meanwhile.
    fx.Exec({std::string("UPDATE KORDA_MAT.ESTADO SET CODIGO_REGIAO_UF = '") + (cached ? "5" : "6") + "' WHERE UF = 'MS'"});
    q.Edit();
    q.FieldByName("CODIGO_REGIAO_UF")->SetAsString("9");
    try {
      q.Post();
      if (cached) q.ApplyUpdates();
      ADD_FAILURE() << "overwritten";
    } catch (const data::EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("alterado ou excluído por outro usuário"), std::string::npos) << e.what();
    }
    EXPECT_EQ(le("CODIGO_REGIAO_UF"), cached ? "5" : "6") << "the other user's value stays";
    EXPECT_EQ(q.FieldByName("CODIGO_REGIAO_UF")->AsString(), "9") << "the edit is kept";
    if (!cached) q.Cancel();
  }
  // A change of the other user to another column stays, and this user's change is saved.
  const auto u = upd();
  db::TQuery q;
  q.SQL.Add("SELECT UF, DESCRICAO, CODIGO_REGIAO_UF FROM KORDA_MAT.ESTADO WHERE UF = 'MS'");
  q.CachedUpdates = true;
  q.UpdateObject = u.get();
  q.Open();
  fx.Exec({"UPDATE KORDA_MAT.ESTADO SET CODIGO_REGIAO_UF = '7' WHERE UF = 'MS'"});
  q.Edit();
  q.FieldByName("DESCRICAO")->SetAsString("MS");
  q.Post();
  EXPECT_NO_THROW(q.ApplyUpdates());
  EXPECT_EQ(le("DESCRICAO"), "MS");
  EXPECT_EQ(le("CODIGO_REGIAO_UF"), "7");
}

// A record read again (after a save) shows what the database holds now: what another session
// saved meanwhile, with this user's pending change and the value it was made from kept (so its
// save is still refused), the cursor and the other records as they were. A key no row, or two
// rows, hold leaves the record as it was.
TEST(Query, RefreshRecordReadsTheRowAgainByItsKey) {
  erpdb::Fixture fx;
  db::TUpdateSQL u;
  u.ModifySQL.Add("UPDATE KORDA_MAT.ESTADO SET DESCRICAO = :DESCRICAO, CODIGO_REGIAO_UF = :CODIGO_REGIAO_UF");
  u.ModifySQL.Add(" WHERE UF = :OLD_UF");
  u.ChangedColumnsOnly = true;
  fx.Exec({"UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'antes', CODIGO_REGIAO_UF = NULL WHERE UF IN ('MS', 'MT')"});
  db::TQuery q;
  q.SQL.Add("SELECT UF, DESCRICAO, CODIGO_REGIAO_UF FROM KORDA_MAT.ESTADO");
  q.SQL.Add(" WHERE UF IN ('MS', 'MT') AND NVL(CODIGO_REGIAO_UF, '0') <> '7' ORDER BY UF");
  q.CachedUpdates = true;
  q.UpdateObject = &u;
  q.Open();
  ASSERT_TRUE(q.Locate("UF", rtl::Variant("MT")));
  q.Edit();
  q.FieldByName("CODIGO_REGIAO_UF")->SetAsString("9");
  q.Post();
  fx.Exec({"UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'depois', CODIGO_REGIAO_UF = '5' WHERE UF IN ('MS', 'MT')"});
  EXPECT_TRUE(q.RefreshRecord());
  EXPECT_EQ(q.FieldByName("UF")->AsString(), "MT");
  EXPECT_EQ(q.FieldByName("DESCRICAO")->AsString(), "depois");
  EXPECT_EQ(q.FieldByName("CODIGO_REGIAO_UF")->AsString(), "9");
  EXPECT_THROW(q.ApplyUpdates(), data::EDatabaseError) << "the other session's '5' is not overwritten unseen";
  q.CancelUpdates();
  ASSERT_TRUE(q.Locate("UF", rtl::Variant("MS")));
  EXPECT_EQ(q.FieldByName("DESCRICAO")->AsString(), "antes") << "only the current record is read again";
  EXPECT_TRUE(q.RefreshRecord());
  EXPECT_EQ(q.FieldByName("DESCRICAO")->AsString(), "depois");
  // Two rows of the key given, or no row of the update's key: nothing changes.
  EXPECT_FALSE(q.RefreshRecord("DESCRICAO"));
  fx.Exec({"UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'fora', CODIGO_REGIAO_UF = '7' WHERE UF = 'MS'"});
  EXPECT_FALSE(q.RefreshRecord());
  EXPECT_EQ(q.FieldByName("DESCRICAO")->AsString(), "depois");
  EXPECT_EQ(q.FieldByName("CODIGO_REGIAO_UF")->AsString(), "5");
}

TEST(Query, PlaceholderUpdateSqlKeepsGridEditsLocal) {
  erpdb::Fixture fx;
  db::TUpdateSQL upd;
  for (auto* l : {&upd.ModifySQL, &upd.InsertSQL, &upd.DeleteSQL}) l->Add("SELECT 1 FROM DUAL");
  db::TQuery q;
  q.SQL.Add("SELECT UF, 0 SELECAO_EDOC FROM KORDA_MAT.ESTADO");
  q.CachedUpdates = true;
  q.UpdateObject = &upd;
  q.Open();
  q.Edit();
  q.FieldByName("SELECAO_EDOC")->SetAsInteger(1);
  q.Post();
  EXPECT_NO_THROW(q.ApplyUpdates());
  EXPECT_EQ(q.FieldByName("SELECAO_EDOC")->AsInteger(), 1);
}

TEST(Query, MasterDetailByDataSource) {
  erpdb::Fixture fx;
  fx.Exec({"INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (1, 'A', 'MS')",
           "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (2, 'B', 'MS')",
           "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (3, 'C', 'SP')"});
  db::TQuery master;
  master.SQL.Add("SELECT UF FROM KORDA_MAT.ESTADO ORDER BY UF");
  data::TDataSource ds(&master);
  db::TQuery detail;
  detail.SQL.Add("SELECT CODIGO_CLIENTE FROM KORDA_FIN.CLIENTE WHERE UF = :UF");
  detail.SetDataSource(&ds);
  master.Open();
  detail.Open();
  EXPECT_EQ(detail.RecordCount(), 2);  // MS
  master.Next();                       // MT
  EXPECT_EQ(detail.RecordCount(), 0);
  master.Next();  // SP
  EXPECT_EQ(detail.RecordCount(), 1);
}

TEST(Query, StoredProcedureWithOutParametersAndFunctionResult) {
  erpdb::Fixture fx;
  db::TStoredProc sp;
  sp.StoredProcName = "KORDA_NFE.DESCRICAO_SITUACAO_TELAS";
  sp.Prepare();
  sp.ParamByName("SITUACAO").SetAsString("C");
  sp.ExecProc();
  EXPECT_EQ(sp.ParamByName("SITUACAO").AsString(), "Cancelada");
  EXPECT_EQ(sp.ParamByName("COR_LABEL").AsString(), "clRed");
  db::TStoredProc fn;
  fn.StoredProcName = "korda.permissao_empresa";
  fn.Prepare();
  fn.ParamByName("P_EMPRESA").SetAsFloat(2);
  fn.ExecProc();
  EXPECT_EQ(fn.ParamByName("RESULT").AsInteger(), 0);  // DEMO may see company 1 only
}

TEST(Query, CompanyFromTheConnectParameters) {
  const struct {
    const char* param;
    int company;
  } cases[] = {{"", 1}, {"12", 12}, {"abc", 1}};
  for (auto& c : cases) {
    erpdb::Fixture fx("Data_Base");
    auto second = fx.OpenSecond("SEGUNDA");
    second->Params.SetValue("DEFAULT COMPANY", c.param);
    erpdb::SetupSession(*second);
    db::TQuery q("SEGUNDA");
    q.SQL.Add("select KORDA.PKG_KORDA.Get_Empresa EMPRESA from dual");
    q.Open();
    EXPECT_EQ(q.FieldByName("EMPRESA")->AsInteger(), c.company) << c.param;
  }
}

TEST(Query, AnonymousBlocksAreAllOrNothing) {
  erpdb::Fixture fx;
  db::TQuery q;
  q.SQL.Add("BEGIN");
  q.SQL.Add("  KORDA.PKG_RPL.ENABLE_REPLICATION_MODE;");
  q.SQL.Add("  UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'x' WHERE UF = 'MS';");
  q.SQL.Add("  INSERT INTO KORDA_MAT.ESTADO (UF) VALUES ('MS');");  // duplicate key
  q.SQL.Add("EXCEPTION WHEN OTHERS THEN");
  q.SQL.Add("  KORDA.PKG_RPL.DISABLE_REPLICATION_MODE;");
  q.SQL.Add("  RAISE;");
  q.SQL.Add("END;");
  try {
    q.ExecSQL();
    FAIL();
  } catch (const db::EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 1);
  }
  EXPECT_EQ(fx.Scalar("SELECT DESCRICAO FROM KORDA_MAT.ESTADO WHERE UF = 'MS'").AsString(), "Mato Grosso do Sul");
  EXPECT_EQ(fx.Db().Session().Var("KORDA.PKG_RPL.REPLICATION_MODE").AsInteger(), 0);

  const char* unsupported[] = {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "DECLARE x NUMBER; BEGIN NULL; END;",
                               "BEGIN x := 1; END;", "BEGIN WHILE 1 = 1 LOOP NULL; END LOOP; END;"};
  // Refused again when run again: a block's check is kept only once it passed.
  for (int vez = 0; vez < 2; ++vez)
    for (auto* sql : unsupported) {
      try {
        fx.Db().Execute(sql);
        ADD_FAILURE() << sql;
      } catch (const db::EDBEngineError& e) {
        EXPECT_NE(std::string(e.what()).find("não suportado pelo banco de demonstração"), std::string::npos) << sql;
      }
    }
}

// A cursor FOR loop reads its rows first and runs its body per row with the record's columns
// bound; a failure in any round undoes every round, and an unknown record column is refused.
TEST(Query, CursorForLoopsRunPerRowAllOrNothing) {
  erpdb::Fixture fx;
  auto ufs = [&] {
    std::string r;
    for (auto& row : fx.Rows("SELECT UF || ':' || DESCRICAO FROM KORDA_MAT.ESTADO ORDER BY UF"))
      r += row[0].AsString() + " ";
    return r;
  };
  db::TQuery q;
  q.SQL.Add("BEGIN");
  q.SQL.Add("FOR REG IN (SELECT /*tag*/ E.UF, E.CODIGO_REGIAO_UF FROM KORDA_MAT.ESTADO E WHERE E.UF <> :FORA)");
  q.SQL.Add(" LOOP");
  q.SQL.Add("   UPDATE KORDA_MAT.ESTADO SET DESCRICAO = :PREFIXO || REG.CODIGO_REGIAO_UF WHERE UF = REG.UF;");
  q.SQL.Add(" END LOOP;");
  q.SQL.Add("END;");
  q.ParamByName("FORA").SetAsString("SP");
  q.ParamByName("PREFIXO").SetAsString("R-");
  q.ExecSQL();
  EXPECT_EQ(ufs(), "MS:R-CO MT:R-CO SP:São Paulo ");
  // The same block run again takes the values bound now.
  q.ParamByName("PREFIXO").SetAsString("S-");
  q.ExecSQL();
  EXPECT_EQ(ufs(), "MS:S-CO MT:S-CO SP:São Paulo ");
  q.ParamByName("PREFIXO").SetAsString("R-");
  q.ExecSQL();
  EXPECT_EQ(ufs(), "MS:R-CO MT:R-CO SP:São Paulo ");

  // The second round fails (duplicate key): the first round's change is undone too.
  db::TQuery falha;
  falha.SQL.Add(
      "BEGIN FOR R IN (SELECT UF FROM KORDA_MAT.ESTADO ORDER BY UF) LOOP "
      "UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'y' WHERE UF = R.UF; "
      "UPDATE KORDA_MAT.ESTADO SET UF = 'MS' WHERE UF = R.UF AND R.UF = 'MT'; END LOOP; END;");
  EXPECT_THROW(falha.ExecSQL(), db::EDBEngineError);
  EXPECT_EQ(ufs(), "MS:R-CO MT:R-CO SP:São Paulo ");

  db::TQuery coluna;
  coluna.SQL.Add(
      "BEGIN FOR R IN (SELECT UF FROM KORDA_MAT.ESTADO) LOOP "
      "UPDATE KORDA_MAT.ESTADO SET DESCRICAO = R.NADA WHERE UF = R.UF; END LOOP; END;");
  EXPECT_THROW(coluna.ExecSQL(), db::EDBEngineError);
  EXPECT_EQ(ufs(), "MS:R-CO MT:R-CO SP:São Paulo ");
}

TEST(Query, AuditBlockCommitsAndSwallowsItsErrors) {
  erpdb::Fixture fx;
  auto run = [&](const std::string& form) {
    db::TQuery q;
    for (auto* l : {"begin", " begin", "  insert into KORDA.LOG_KORDA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)",
                    "    values (USER, sysdate, :form, :action, :log ); ", "  commit;", " EXCEPTION WHEN others THEN",
                    "   null;", " end;", "end;"})
      q.SQL.Add(l);
    q.ParamByName("form").SetAsString(form);
    q.ParamByName("action").SetAsString("insert");
    q.ParamByName("log").SetAsString("obs");
    q.ExecSQL();
  };
  fx.Db().StartTransaction();
  fx.Exec({"UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'pendente' WHERE UF = 'SP'"});
  run("TF_NotasFiscaisDetalhe");
  // The block's COMMIT took the pending change with it.
  EXPECT_FALSE(fx.Db().InTransaction());
  fx.Db().Rollback();
  EXPECT_EQ(fx.Scalar("SELECT DESCRICAO FROM KORDA_MAT.ESTADO WHERE UF = 'SP'").AsString(), "pendente");
  EXPECT_EQ(fx.Scalar("SELECT USUARIO || '/' || FORM FROM KORDA.LOG_KORDA").AsString(), "DEMO/TF_NotasFiscaisDetalhe");
  // A failing insert (form name too long is fine in SQLite, so force NOT NULL via a bad table) is swallowed.
  fx.Exec({"DROP TABLE \"KORDA.LOG_KORDA\""});
  EXPECT_NO_THROW(run("X"));
}

TEST(Query, ArrayDmlRunsOncePerRow) {
  erpdb::Fixture fx;
  db::TQuery q;
  q.SQL.Add("INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :NUMERO)");
  q.Params().ArraySize = 3;
  for (int i = 0; i < 3; ++i) {
    q.ParamByName("CHAVE").SetValues(i, rtl::Variant(9));
    q.ParamByName("NUMERO").SetValues(i, rtl::Variant(i * 10));
  }
  q.ExecSQL();
  EXPECT_EQ(q.RowsAffected(), 3);
  EXPECT_EQ(fx.Scalar("SELECT SUM(NUMERO) FROM KORDA.CLAUSULA_IN WHERE CHAVE = 9").AsInteger(), 30);
}

TEST(Query, BlobAndClobRoundTrip) {
  erpdb::Fixture fx;
  std::string bytes("BM\0\x01\xff", 5);
  db::TQuery w;
  w.SQL.Add("UPDATE KORDA_FIS.EMPRESA SET LOGOTIPO = :LOGO WHERE CODIGO_EMPRESA = 1");
  w.ParamByName("LOGO").SetAsBlob(bytes);
  w.ExecSQL();
  db::TQuery c;
  c.SQL.Add(
      "INSERT INTO KORDA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, REQUISICAO) VALUES "
      "(KORDA_MAT.SQ_INTEGRACAO_LOG.NEXTVAL, :REQ)");
  c.ParamByName("REQ").SetAsMemo(std::string(100000, 'x'));
  c.ExecSQL();
  db::TQuery r;
  r.SQL.Add("SELECT LOGOTIPO FROM KORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
  r.Open();
  EXPECT_EQ(r.FieldByName("LOGOTIPO")->AsString(), bytes);
  db::TQuery m;
  m.SQL.Add("SELECT REQUISICAO FROM KORDA_MAT.INTEGRACAO_LOG");
  m.Open();
  EXPECT_EQ(m.FieldByName("REQUISICAO")->DataType(), data::ftMemo);
  EXPECT_EQ(m.FieldByName("REQUISICAO")->AsString().size(), 100000u);
}

// Each session has a connection of its own: its uncommitted rows are its own, and while it holds
// a transaction another session's write waits the lock timeout and fails with ORA-00054 (never a
// write that looks done and goes with the other session's rollback).
TEST(Connections, EachSessionHasItsOwnTransaction) {
  erpdb::Fixture fx;
  auto log = fx.OpenSecond("LOG_CONN");
  auto ora54 = [&](const std::function<void()>& f) {
    try {
      f();
      ADD_FAILURE() << "the write went through";
    } catch (const db::EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), 54) << e.what();
    }
  };
  auto logRows = [&] {
    db::TQuery q("LOG_CONN");
    q.SQL.Add("SELECT COUNT(*) N FROM KORDA.LOG_KORDA");
    q.Open();
    return q.FieldByName("N")->AsInteger();
  };
  fx.Db().StartTransaction();
  fx.Exec({"UPDATE KORDA_MAT.ESTADO SET DESCRICAO = 'em transação' WHERE UF = 'MS'"});
  {
    db::TQuery q("LOG_CONN");
    q.SQL.Add("SELECT DESCRICAO FROM KORDA_MAT.ESTADO WHERE UF = 'MS'");
    q.Open();
    EXPECT_EQ(q.FieldByName("DESCRICAO")->AsString(), "Mato Grosso do Sul");
  }
  ora54([&] { log->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('DEMO', 'autocommit')"); });
  ora54([&] { log->StartTransaction(); });
  EXPECT_FALSE(log->InTransaction());
  fx.Db().Commit();
  EXPECT_EQ(logRows(), 0);
  // Once the lock is free the other session writes, and its commit stands whatever the first does next.
  log->StartTransaction();
  log->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('DEMO', 'transação')");
  EXPECT_EQ(fx.Scalar("SELECT COUNT(*) FROM KORDA.LOG_KORDA").AsInteger(), 0);
  log->Commit();
  log->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('DEMO', 'autocommit')");
  fx.Db().StartTransaction();
  fx.Exec({"DELETE FROM KORDA_MAT.ESTADO WHERE UF = 'SP'"});
  fx.Db().Rollback();
  EXPECT_EQ(fx.Scalar("SELECT DESCRICAO FROM KORDA_MAT.ESTADO WHERE UF = 'MS'").AsString(), "em transação");
  EXPECT_EQ(fx.Scalar("SELECT COUNT(*) FROM KORDA_MAT.ESTADO WHERE UF = 'SP'").AsInteger(), 1);
  EXPECT_EQ(logRows(), 2);
}

// A commit is on disk when it returns: a process killed while one session holds a transaction
// keeps what every session committed before, and nothing of the open transaction.
TEST(Connections, CommitsOfTwoSessionsSurviveAKilledProcess) {
  auto dir = std::filesystem::temp_directory_path() / ("korda-db-kill-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "erp.db").string();
  erpdb::OpenDemoDatabase(path, "KILL_SETUP").reset();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int step = 10;
    try {
      auto a = std::make_unique<db::TDatabase>("KILL_A");
      auto b = std::make_unique<db::TDatabase>("KILL_B");
      for (auto* d : {a.get(), b.get()}) {
        d->Params.Add("SERVER NAME=" + path);
        d->Params.Add("LOCK TIMEOUT=100");
        d->Open();
      }
      a->StartTransaction();
      a->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('A', 'commit')");
      a->Commit();
      step = 11;
      b->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('B', 'autocommit')");
      b->StartTransaction();
      b->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('B', 'commit')");
      b->Commit();
      step = 12;
      a->StartTransaction();
      a->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('A', 'pendente')");
      step = 13;
      // B cannot write under A's transaction: an error, not a write that dies with A.
      try {
        b->Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO, FORM) VALUES ('B', 'bloqueado')");
        ::_exit(step);
      } catch (const db::EDBEngineError& e) {
        if (e.ErrorCode() != 54) ::_exit(step);
      }
    } catch (...) {
      ::_exit(step);
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child stopped at step " << WEXITSTATUS(status);
  {
    auto d = erpdb::OpenDemoDatabase(path, "KILL_CHECK");
    db::TQuery q("KILL_CHECK");
    q.SQL.Add("SELECT USUARIO || ':' || FORM R FROM KORDA.LOG_KORDA ORDER BY 1");
    q.Open();
    std::vector<std::string> rows;
    for (q.First(); !q.Eof(); q.Next()) rows.push_back(q.FieldByName("R")->AsString());
    EXPECT_EQ(rows, (std::vector<std::string>{"A:commit", "B:autocommit", "B:commit"}));
  }
  std::filesystem::remove_all(dir);
}

TEST(Connections, WriteBlockedByAnotherProgramFailsWithinItsBound) {
  auto dir = std::filesystem::temp_directory_path() / ("korda-db-lock-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "erp.db").string();
  {
    auto d = erpdb::OpenDemoDatabase(path, "LOCK_MAIN");
    d->Close();
    d->Params.SetValue("LOCK TIMEOUT", "100");
  }
  // Another program holds the write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM \"KORDA.LOG_KORDA\";", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    db::TDatabase d("LOCK_SECOND");
    d.Params.Add("SERVER NAME=" + path);
    d.Params.Add("LOCK TIMEOUT=100");
    // Reads go on while the other program writes.
    EXPECT_NO_THROW(d.Execute("SELECT COUNT(*) FROM KORDA_FIS.EMPRESA"));
    try {
      d.Execute("INSERT INTO KORDA.LOG_KORDA (USUARIO) VALUES ('X')");
      ADD_FAILURE() << "write went through";
    } catch (const db::EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), 54);
    }
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  std::filesystem::remove_all(dir);
}

}  // namespace
