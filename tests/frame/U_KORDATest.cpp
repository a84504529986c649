// The shared database routines of U_KORDA on a host session handed over to the module.
#include "frame/U_KORDA.h"

#include <gtest/gtest.h>

#include "SessaoModulo.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace {

using rtl::Variant;
using rtl::VarType;

// Runs f and gives the text of its exception. The marker returned without one makes a missing
// refusal show up as a readable difference in EXPECT_EQ.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no exception)";
}

TEST(U_KORDA, SessionAndCompanyFacts) {
  SessaoModulo s;
  EXPECT_EQ(U_KORDA::UsuarioAtual(), "DEMO");
  EXPECT_EQ(U_KORDA::EmpresaAtual().AsInteger(), 1);
  EXPECT_EQ(U_KORDA::NomeEmpresa(1), "FRIGORÍFICO DEMONSTRAÇÃO LTDA");
  EXPECT_EQ(U_KORDA::NomeEmpresa(99), "");
  EXPECT_EQ(U_KORDA::RamoAtividadeEmpresa(2), "Frigorífico");
  EXPECT_EQ(U_KORDA::NomeBancoDados(), "KORDA_DEMO");
  // A date-time counts days, so 1.0 / 24 allows one hour between the server's clock and the local
  // one.
  EXPECT_NEAR(U_KORDA::DataHoraServidor(), rtl::Now(), 1.0 / 24);
  EXPECT_EQ(U_KORDA::LogotipoEmpresa(), "");  // no logo stored
  // Stored bytes that are no bitmap give the same empty answer as no logo at all.
  s.Host().Exec({"update korda_fis.empresa set logotipo = 'not a bitmap' where codigo_empresa = 1"});
  EXPECT_EQ(U_KORDA::LogotipoEmpresa(), "");
}

TEST(U_KORDA, NomeEmpresaAllCompaniesNeedsNoDatabase) {
  // No module connection at all: 0 and below never reach the database.
  EXPECT_EQ(U_KORDA::NomeEmpresa(0), "<Todas>");
  EXPECT_EQ(U_KORDA::NomeEmpresa(-1), "<Todas>");
}

// The variant's exact type decides, not its value: 7 as an int goes to NUMERO, while 5 as a 64-bit
// integer, Word or ShortInt is refused. A date goes to DATA and a string to CARACTER, but an OLE
// string is refused, as are booleans, null, unassigned and arrays.
TEST(U_KORDA, InsereClausulaInPicksTheColumnByVariantType) {
  SessaoModulo s;
  struct Case {
    Variant value;
    const char* column;  // nullptr: refused
    const char* stored;
  } cases[] = {
      {Variant(7), "NUMERO", "7"},
      {Variant::Of(VarType::SmallInt, 3), "NUMERO", "3"},
      {Variant::Of(VarType::Byte, 200), "NUMERO", "200"},
      {Variant(2.5), "NUMERO", "2,5"},
      {Variant::OfSingle(0.5f), "NUMERO", "0,5"},
      {Variant(rtl::Currency::FromDouble(10.25)), "NUMERO", "10,25"},
      {Variant::FromDate(rtl::EncodeDate(2026, 3, 15)), "DATA", "15/03/2026"},
      {Variant("Boi gordo"), "CARACTER", "Boi gordo"},
      {Variant(true), nullptr, ""},
      {Variant(std::int64_t{5}), nullptr, ""},
      {Variant::Of(VarType::Word, 5), nullptr, ""},
      {Variant::Of(VarType::LongWord, 5), nullptr, ""},
      {Variant::Of(VarType::ShortInt, 5), nullptr, ""},
      {Variant::OfOleStr("ole"), nullptr, ""},
      {Variant::Null(), nullptr, ""},
      {Variant(), nullptr, ""},
      {Variant(rtl::VariantArray{Variant(1)}), nullptr, ""},
  };
  // Raised before use, so the first case gets key 41 and Variant(2.5), the fourth, gets 44, the
  // key that the last check of this test asks for. A case added before it shifts that number.
  int key = 40;
  for (const auto& c : cases) {
    ++key;
    U_KORDA::LimpaClausulaIn(key);
    std::string where = " from korda.clausula_in where chave = " + std::to_string(key);
    if (!c.column) {
      EXPECT_EQ(Message([&] { U_KORDA::InsereClausulaIn(key, c.value); }), "Tipo de dado inválido!") << key;
      EXPECT_EQ(s.Host().Scalar("select count(*)" + where).AsInteger(), 0);
      continue;
    }
    U_KORDA::InsereClausulaIn(key, c.value);
    // The chosen column is read first and the three columns after it, so index 0 is the value to
    // compare and 1 to 3 show which columns are filled.
    auto rows = s.Host().Rows(std::string("select ") + c.column + ", numero, data, caracter" + where);
    ASSERT_EQ(rows.size(), 1u) << key;
    // Only the chosen column is filled, with the value the database made of the text.
    int filled = 0;
    for (int i = 1; i <= 3; ++i) filled += rows[0][i].IsNullOrEmpty() ? 0 : 1;
    EXPECT_EQ(filled, 1) << key;
    // The std::string makes this a comparison of text and not of pointers. The date is read as a
    // number of days and turned into a date variant, so that VarToStr writes 15/03/2026.
    EXPECT_EQ(rtl::VarToStr(c.column == std::string("DATA") ? Variant::FromDate(rows[0][0].AsFloat()) : rows[0][0]),
              c.stored)
        << key;
  }
  // The consuming SQL finds the numbers it was given.
  EXPECT_EQ(s.Host().Scalar("select count(*) from korda.clausula_in where chave = 44 and numero = 2.5").AsInteger(), 1);
}

TEST(U_KORDA, LimpaClausulaInEmptiesOnlyItsKey) {
  SessaoModulo s;
  U_KORDA::InsereClausulaIn(1, Variant(10));
  U_KORDA::InsereClausulaIn(1, Variant(11));
  U_KORDA::InsereClausulaIn(2, Variant(20));
  U_KORDA::LimpaClausulaIn(1);
  EXPECT_EQ(s.Host().Scalar("select count(*) from korda.clausula_in where chave = 1").AsInteger(), 0);
  EXPECT_EQ(s.Host().Scalar("select count(*) from korda.clausula_in where chave = 2").AsInteger(), 1);
}

TEST(U_KORDA, ProximoSequencial) {
  SessaoModulo s;
  double a = U_KORDA::ProximoSequencial("KORDA_MAT.SQ_NOTA_SAIDA");
  // Blanks around the name are trimmed, and each successful call moves the sequence by one.
  EXPECT_EQ(U_KORDA::ProximoSequencial(" KORDA_MAT.SQ_NOTA_SAIDA "), a + 1);
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"KORDA.SQ_NAO_EXISTE", "Sequence KORDA.SQ_NAO_EXISTE não existe!"},
      {" X ", "Sequence X não existe!"},
      // A name is never SQL: anything but an identifier is refused before it reaches the database.
      {"KORDA_MAT.SQ_NOTA_SAIDA.NEXTVAL X FROM DUAL --",
       "Sequence KORDA_MAT.SQ_NOTA_SAIDA.NEXTVAL X FROM DUAL -- não existe!"},
  };
  for (const auto& c : cases) EXPECT_EQ(Message([&] { U_KORDA::ProximoSequencial(c.name); }), c.message);
  // This number follows directly on a + 1: the refused names in between used none up.
  EXPECT_EQ(U_KORDA::ProximoSequencial("KORDA_MAT.SQ_NOTA_SAIDA"), a + 2);
}

// BuscaValorCampo takes the table, the wanted field, the key field, a further condition and the
// key value. The field may be an expression: for company 2, nvl(max(e.codigo_empresa), 0) * 10 + 1
// gives 2 * 10 + 1 = 21.
TEST(U_KORDA, ValorConfiguracaoAndBuscaValorCampo) {
  SessaoModulo s;
  EXPECT_EQ(U_KORDA::ValorConfiguracao("ativa_log_auditoria").AsInteger(), 0);
  EXPECT_EQ(U_KORDA::ValorConfiguracao("VERSAO_SISTEMA").AsString(), "1.0");
  EXPECT_THROW(U_KORDA::ValorConfiguracao("coluna_inexistente"), std::exception);
  EXPECT_THROW(U_KORDA::ValorConfiguracao("1 x FROM DUAL; --"), rtl::Exception);

  EXPECT_EQ(U_KORDA::BuscaValorCampo("KORDA_FIS.EMPRESA", "NOME_EMPRESA", "CODIGO_EMPRESA", "", Variant(2)).AsString(),
            "Frigo Filial");
  // No row for the key gives null and not an error.
  EXPECT_TRUE(U_KORDA::BuscaValorCampo("KORDA_FIS.EMPRESA", "NOME_EMPRESA", "CODIGO_EMPRESA", "", Variant(9)).IsNull());
  // Tables with aliases, joined by the condition the calling code passes.
  Variant uf = U_KORDA::BuscaValorCampo("korda_fis.empresa e, korda_mat.estado s", "s.descricao", "e.codigo_empresa",
                                        "s.uf = e.uf and user = 'DEMO'", Variant(1));
  EXPECT_EQ(uf.AsString(), "Mato Grosso do Sul");
  EXPECT_TRUE(U_KORDA::BuscaValorCampo("korda_fis.empresa e, korda_mat.estado s", "s.descricao", "e.codigo_empresa",
                                       "s.uf = e.uf and user = 'OUTRO'", Variant(1))
                  .IsNull());
  // Each tuple spoils one part and leaves the other two valid, so a failure tells which argument
  // went unchecked.
  for (auto [table, field, key] : {std::tuple{"KORDA_FIS.EMPRESA --", "NOME_EMPRESA", "CODIGO_EMPRESA"},
                                   std::tuple{"KORDA_FIS.EMPRESA", "NOME_EMPRESA FROM DUAL;", "CODIGO_EMPRESA"},
                                   std::tuple{"KORDA_FIS.EMPRESA", "NOME_EMPRESA", "1=1 OR CODIGO_EMPRESA"}})
    EXPECT_THROW(U_KORDA::BuscaValorCampo(table, field, key, "", Variant(1)), rtl::Exception) << table << field << key;
  // The value may be an aggregate or function of the table's columns, as the weighing check asks.
  for (auto [field, value] : {std::pair{"COUNT(1)", 1.0}, std::pair{"SUM(Codigo_Empresa)", 2.0},
                              std::pair{"nvl(max(e.codigo_empresa), 0) * 10 + 1", 21.0}})
    EXPECT_DOUBLE_EQ(
        U_KORDA::BuscaValorCampo("KORDA_FIS.EMPRESA e", field, "e.CODIGO_EMPRESA", "", Variant(2)).AsFloat(), value)
        << field;
  // Anything beyond names, numbers, operators and balanced parentheses is refused before it runs.
  for (const char* field : {"(SELECT MAX(SENHA) FROM KORDA.USUARIO)", "NOME_EMPRESA || 'x'", "COUNT(1) --",
                            "COUNT(1) /* x */", "SUM(PESO", "SUM(PESO))", "COUNT(:1)", "\"NOME_EMPRESA\"", "",
                            "1; DELETE KORDA.LOG_KORDA", "1 UNION ALL SELECT 1"})
    EXPECT_EQ(Message([&] { U_KORDA::BuscaValorCampo("KORDA_FIS.EMPRESA", field, "CODIGO_EMPRESA", "", Variant(1)); }),
              std::string("Nome inválido para o comando SQL: \"") + field + "\"")
        << field;
}

TEST(U_KORDA, ValorConfiguracaoOnAnEmptyTableIsNull) {
  SessaoModulo s;
  s.Host().Exec({"delete from korda.config_korda"});
  EXPECT_TRUE(U_KORDA::ValorConfiguracao("ativa_log_auditoria").IsNull());
}

// A row is written when three things meet: the setting is 0, the user is not KORDA and
// LogAuditoriaLiberado is true. Each case after the first changes one of them, and 1, 2 and null
// all keep the row from being written.
TEST(U_KORDA, AuditLogGateMatrix) {
  struct Case {
    const char* ativa;  // configuration value
    const char* user;
    bool gate;
    long rows;
  } cases[] = {{"0", "DEMO", true, 1}, {"1", "DEMO", true, 0},  {"null", "DEMO", true, 0},
               {"2", "DEMO", true, 0}, {"0", "KORDA", true, 0}, {"0", "DEMO", false, 0}};
  for (const auto& c : cases) {
    // The session is opened as the case's user, because the log call takes no user name and the
    // row must show this one.
    SessaoModulo s(c.user);
    s.Host().Exec({std::string("update korda.config_korda set ativa_log_auditoria = ") + c.ativa});
    U_KORDA::LogAuditoriaLiberado = c.gate;
    // The arguments are text, action and form, but the query reads user, form, action and text, so
    // the indices below do not follow the call.
    U_KORDA::GravaLogAuditoria("Item 3 alterado", "update", "TF_NotasFiscaisDetalhe");
    auto rows = s.Host().Rows("select usuario, form, action, observacao from korda.log_korda");
    EXPECT_EQ(static_cast<long>(rows.size()), c.rows) << c.ativa << " " << c.user << " " << c.gate;
    if (!rows.empty()) {
      EXPECT_EQ(rows[0][0].AsString(), c.user);
      EXPECT_EQ(rows[0][1].AsString(), "TF_NotasFiscaisDetalhe");
      EXPECT_EQ(rows[0][2].AsString(), "update");
      EXPECT_EQ(rows[0][3].AsString(), "Item 3 alterado");
    }
  }
  // The switch is global and outlives the session: left on, it would make later tests write log
  // rows.
  U_KORDA::LogAuditoriaLiberado = false;
}

// The log row is written in the caller's own transaction: nothing of the caller's work is committed
// by it, nothing waits on a lock this session holds (a second connection waited 2 s for it and then
// dropped the row), and the row stands or falls with the work it records.
TEST(U_KORDA, AuditLogGoesWithTheCallersTransaction) {
  SessaoModulo s;
  U_KORDA::LogAuditoriaLiberado = true;
  db::TDatabase& host = s.Host().Db();
  auto contagem = [&](const char* tabela) {
    return s.Host().Scalar(std::string("select count(*) from ") + tabela).AsInteger();
  };
  host.StartTransaction();
  U_KORDA::InsereClausulaIn(5, Variant(1));
  U_KORDA::GravaLogAuditoria("gravado", "insert", "TF_X");
  EXPECT_TRUE(host.InTransaction());
  host.Commit();
  EXPECT_EQ(contagem("korda.clausula_in where chave = 5"), 1);
  EXPECT_EQ(s.Host().Scalar("select observacao from korda.log_korda").AsString(), "gravado");

  // The second round ends in a rollback: the clause row and the log row vanish together, so the
  // log still holds the one row of the first round.
  host.StartTransaction();
  U_KORDA::InsereClausulaIn(6, Variant(1));
  U_KORDA::GravaLogAuditoria("desfeito", "insert", "TF_X");
  host.Rollback();
  EXPECT_EQ(contagem("korda.clausula_in where chave = 6"), 0);
  EXPECT_EQ(contagem("korda.log_korda"), 1);
  U_KORDA::LogAuditoriaLiberado = false;
}

// A log insert that fails takes nothing of the caller's work with it, and its row is not dropped:
// it waits and is written before the next one.
TEST(U_KORDA, AuditRowThatCannotBeWrittenWaitsForTheNext) {
  SessaoModulo s;
  U_KORDA::LogAuditoriaLiberado = true;
  db::TDatabase& host = s.Host().Db();
  // Without its table the log insert is bound to fail. The drop comes before the transaction
  // begins, so the DDL has no part in the caller's work.
  s.Host().Exec({"drop table korda.log_korda"});
  host.StartTransaction();
  U_KORDA::InsereClausulaIn(7, Variant(1));
  // The failure must stay inside the routine: no exception, the transaction still open, and the
  // clause row there after the commit.
  EXPECT_NO_THROW(U_KORDA::GravaLogAuditoria("primeiro", "update", "TF_X"));
  EXPECT_TRUE(host.InTransaction());
  host.Commit();
  EXPECT_EQ(s.Host().Scalar("select count(*) from korda.clausula_in where chave = 7").AsInteger(), 1);
  s.Host().Exec({"create table korda.log_korda (usuario varchar2(30), data date, form varchar2(100), "
                 "action varchar2(100), observacao varchar2(4000))"});
  // With the table back, this one call leads to two rows, the waiting one first. The order by
  // rowid reads them in the order they were inserted.
  U_KORDA::GravaLogAuditoria("segundo", "update", "TF_X");
  auto rows = s.Host().Rows("select observacao from korda.log_korda order by rowid");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].AsString(), "primeiro");
  EXPECT_EQ(rows[1][0].AsString(), "segundo");
  U_KORDA::LogAuditoriaLiberado = false;
}

TEST(U_KORDA, TraduzMensagemErro) {
  SessaoModulo s;
  // A blank translation counts as none. The original text comes back, as it does for a message
  // with no code in it, so the user never gets an empty message for ORA-20001.
  s.Host().Exec({"insert into korda.mensagem_erro values ('ORA-20001', '   ')"});
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"ORA-00001: unique constraint violated", "Registro já cadastrado."},
               {"ORA-20001: regra", "ORA-20001: regra"},
               {"sem código", "sem código"}};
  for (const auto& c : cases) EXPECT_EQ(U_KORDA::TraduzMensagemErro(c.in), c.out);
}

TEST(U_KORDA, Rights) {
  {
    // The block ends this module before the second session starts, as both use the same module
    // globals and the same host database name.
    SessaoModulo s;
    EXPECT_TRUE(U_KORDA::VerificaPermissao("print", "TF_ImprimeNota"));
    // Rights are open by default: without a row print is allowed, and a row with 0 takes it away.
    // The names are stored in capitals and still match TF_ImprimeNota and print. The delete right
    // on the same form is not touched.
    s.Host().Exec({"insert into korda.permissao_usuario values ('DEMO', 'TF_IMPRIMENOTA', 'PRINT', 0)"});
    EXPECT_FALSE(U_KORDA::VerificaPermissao("print", "TF_ImprimeNota"));
    EXPECT_TRUE(U_KORDA::VerificaPermissao("delete", "TF_ImprimeNota"));
    U_KORDA::VerificaPermissaoCTe();  // allowed: no warning
    s.Host().Exec({"update korda_rh.funcionario set cte_permitir_faturar = null"});
    U_KORDA::VerificaPermissaoCTe();  // null counts as allowed
    s.Host().Exec({"update korda_rh.funcionario set cte_permitir_faturar = 0"});
    // The allowed calls above ran without a driver, so they had nobody to answer a warning. The
    // refusal needs one, since it shows its message first and then raises EAbort to stop the
    // caller.
    auto driver =
        ui::ScriptedUiDriver::FromText("expect-contains \"não tem Permissão para Manifestar um CTe\"\nanswer OK\n");
    ui::ScopedUiDriver scoped(driver);
    EXPECT_THROW(U_KORDA::VerificaPermissaoCTe(), rtl::EAbort);
    EXPECT_TRUE(driver->Finished());
  }
  {
    // A user without a staff row may not issue CT-e either.
    SessaoModulo s("SEMCADASTRO");
    auto driver = ui::ScriptedUiDriver::FromText("answer OK\n");
    ui::ScopedUiDriver scoped(driver);
    EXPECT_THROW(U_KORDA::VerificaPermissaoCTe(), rtl::EAbort);
  }
}

TEST(U_KORDA, MarkerToggling) {
  const std::string inactive =
      "SELECT * FROM T\r\nWHERE 1=1\r\n/*EMP(R) AND EMPRESA = ::EMPRESA EMP(R)*/\r\n"
      "/*DATA(R) AND DATA >= ::INICIO DATA(R)*/\r\n/*EMP(R) OR FILIAL = ::EMPRESA EMP(R)*/";
  const std::string active =
      "SELECT * FROM T\r\nWHERE 1=1\r\n/*EMP(I)*/ AND EMPRESA = :EMPRESA /*EMP(F)*/\r\n"
      "/*DATA(R) AND DATA >= ::INICIO DATA(R)*/\r\n/*EMP(I)*/ OR FILIAL = :EMPRESA /*EMP(F)*/";
  EXPECT_EQ(U_KORDA::AlternaMarcadores(inactive, {"EMP"}, true), active);
  EXPECT_EQ(U_KORDA::AlternaMarcadores(active, {"EMP"}, false), inactive);
  EXPECT_EQ(U_KORDA::AlternaMarcadores(inactive, {"NADA"}, true), inactive);
  EXPECT_EQ(U_KORDA::AlternaMarcadores(inactive, {"emp"}, true), inactive);  // case-sensitive
  // Text outside the blocks keeps its colons.
  EXPECT_EQ(U_KORDA::AlternaMarcadores("A = :X /*M(R) ::Y M(R)*/", {"M"}, true), "A = :X /*M(I)*/ :Y /*M(F)*/");

  // On a query: an inactive block creates no parameter, an active one does.
  SessaoModulo s;
  db::TQuery q("Data_Base");
  q.SQL.SetText(
      "SELECT CODIGO_EMPRESA FROM KORDA_FIS.EMPRESA WHERE 1=1\r\n/*EMP(R) AND CODIGO_EMPRESA = ::EMP EMP(R)*/");
  EXPECT_EQ(q.ParamCount(), 0);
  // Rewriting the text makes the query read its parameters anew, so EMP exists from here on and
  // can be set before Open.
  U_KORDA::AlternaMarcadoresSQL(q, {"EMP"}, true);
  ASSERT_EQ(q.ParamCount(), 1);
  q.ParamByName("EMP").SetAsInteger(2);
  q.Open();
  EXPECT_EQ(q.Fields(0)->AsInteger(), 2);
  q.Close();
  U_KORDA::AlternaMarcadoresSQL(q, {"EMP"}, false);
  EXPECT_EQ(q.ParamCount(), 0);
}

// What counts is a value that differs, not the edit state. Entering edit, typing the same text
// again or appending an untouched record leaves the answer false; a null or closed data set gives
// false too.
TEST(U_KORDA, DataSetModificado) {
  SessaoModulo s;
  EXPECT_FALSE(U_KORDA::DataSetModificado(nullptr));
  db::TQuery q("Data_Base");
  q.SQL.Add("SELECT UF, DESCRICAO FROM KORDA_MAT.ESTADO WHERE UF = 'MS'");
  EXPECT_FALSE(U_KORDA::DataSetModificado(&q));  // closed
  // RequestLive makes the result editable, and CachedUpdates holds changes back from the database,
  // so the edits below never reach the table.
  q.RequestLive = true;
  q.CachedUpdates = true;
  q.Open();
  EXPECT_FALSE(U_KORDA::DataSetModificado(&q));
  q.Edit();
  q.FieldByName("DESCRICAO")->SetAsString("Mato Grosso do Sul");  // re-typed, same value
  EXPECT_FALSE(U_KORDA::DataSetModificado(&q));
  q.FieldByName("DESCRICAO")->SetAsString("MS");
  EXPECT_TRUE(U_KORDA::DataSetModificado(&q));
  // Drops the pending edit, so that the append below is judged by itself.
  q.Cancel();
  q.Append();
  EXPECT_FALSE(U_KORDA::DataSetModificado(&q));
  q.FieldByName("UF")->SetAsString("GO");
  EXPECT_TRUE(U_KORDA::DataSetModificado(&q));
  q.Cancel();
  // The first record typed into a list without rows is a change too (it was taken for none).
  db::TQuery vazia("Data_Base");
  vazia.SQL.Add("SELECT UF, DESCRICAO FROM KORDA_MAT.ESTADO WHERE UF = 'ZZ'");
  vazia.RequestLive = true;
  vazia.CachedUpdates = true;
  vazia.Open();
  ASSERT_TRUE(vazia.IsEmpty());
  vazia.Insert();
  EXPECT_FALSE(U_KORDA::DataSetModificado(&vazia));
  vazia.FieldByName("DESCRICAO")->SetAsString("Goiás");
  EXPECT_TRUE(U_KORDA::DataSetModificado(&vazia));
  vazia.Cancel();
  EXPECT_FALSE(U_KORDA::DataSetModificado(&vazia));
}

TEST(U_KORDA, TaxAndProductFacts) {
  SessaoModulo s;
  // The rows form chains: product 1 leads to material 900, fiscal class 5 and fuel code 820101034,
  // and that code has two rates, one for 2025 and one from 2026 with no end.
  s.Host().Exec({
      "insert into korda_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, tributacao_monofasica) "
      "values ('061', 'Monofásica', 1)",
      "insert into korda_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, tributacao_monofasica) "
      "values ('61', 'Curta', 1)",
      "insert into korda_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, tributacao_monofasica) "
      "values ('090', 'Outras', 1)",
      "insert into korda_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, tributacao_monofasica) "
      "values ('002', 'Não monofásica', 0)",
      "insert into korda_fin.cliente (codigo_cliente, razao_social, uf) values (10, 'Cliente MT', 'MT')",
      "insert into korda_fin.cliente (codigo_cliente, razao_social, uf) values (11, 'Sem UF', '  ')",
      "insert into korda_fin.cliente (codigo_cliente, razao_social, uf) values (12, 'UF sem estado', 'XX')",
      "insert into korda_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, unidade_tributavel) values (5, "
      "'27101259', 'L')",
      "insert into korda_mat.material (codigo_material, codigo_unidade_medida, descricao) values (900, 'L', 'Diesel')",
      "insert into korda_ven.produto (sequencial_produto, codigo_material, codigo_unidade_medida, "
      "id_classificacao_fiscal, codigo_produto_anp, indice_mistura, tributacao_monofasica) values (1, 900, 'L', 5, "
      "'820101034', 0.12, 1)",
      "insert into korda_fis.combustiveis_trib_monofasic values ('820101034', 1.0635, "
      "to_date('01/01/2025','dd/mm/yyyy'), to_date('31/12/2025','dd/mm/yyyy'))",
      "insert into korda_fis.combustiveis_trib_monofasic values ('820101034', 1.1220, "
      "to_date('01/01/2026','dd/mm/yyyy'), null)",
      "insert into korda_mat.integracao_api (id_integracao_api, nome, url) values (1, 'Plataforma de Fretes', "
      "'http://127.0.0.1:1/api')",
      "insert into korda_mat.integracao_api (id_integracao_api, nome, url) values (2, 'Sem URL', null)",
      "insert into korda_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, operacao) "
      "values (1, 1, 'Viagens', 'P')",
      "insert into korda_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, operacao) "
      "values (2, 2, 'Viagens', 'P')",
  });
  struct Cst {
    const char* code;
    bool mono;
  } csts[] = {{"061", true}, {"61", false}, {"090", false}, {"002", false}, {"053", false}};
  // The flag in the table is not enough: 61 and 090 are stored with 1 and still give false, while
  // 061 gives true. 002 has its flag at 0.
  for (const auto& c : csts) EXPECT_EQ(U_KORDA::CSTMonofasica(c.code), c.mono) << c.code;

  EXPECT_EQ(U_KORDA::RegiaoCliente(10), "CO");
  // A blank state, a state without a row of its own and an unknown client all give an empty region
  // instead of an error.
  EXPECT_EQ(U_KORDA::RegiaoCliente(11), "");
  EXPECT_EQ(U_KORDA::RegiaoCliente(12), "");
  EXPECT_EQ(U_KORDA::RegiaoCliente(99), "");

  EXPECT_EQ(U_KORDA::UnidadeTributavelProduto(1), "L");
  EXPECT_EQ(U_KORDA::UnidadeTributavelProduto(2), "");
  EXPECT_EQ(U_KORDA::TributacaoMonofasicaProduto("S", 1), 1);
  EXPECT_EQ(U_KORDA::TributacaoMonofasicaProduto("S", 2), 0);

  // 31/12/2025 at 18:00 still takes the 2025 rate although the end date is stored as midnight, so
  // the time of day does not count. A null end stays open, which covers June 2026. No period
  // covers 2024.
  struct Fuel {
    rtl::TDateTime date;
    double adrem;
  } fuels[] = {{rtl::EncodeDateTime(2025, 12, 31, 18, 0, 0, 0), 1.0635},
               {rtl::EncodeDate(2026, 6, 1), 1.1220},
               {rtl::EncodeDate(2024, 6, 1), 0}};
  for (const auto& f : fuels) {
    // Started at -1, so that a 0 can come from the routine alone. Outside the periods the blend is
    // 0 as well, although the product has 0.12.
    double adrem = -1, blend = -1;
    U_KORDA::DadosCombustivel(900, f.date, adrem, blend);
    EXPECT_DOUBLE_EQ(adrem, f.adrem);
    EXPECT_DOUBLE_EQ(blend, f.adrem == 0 ? 0 : 0.12);
  }

  // fretes is found in Plataforma de Fretes and VIAGENS matches Viagens, so neither case nor the
  // full API name matters. The API without a URL counts as missing even though it has the
  // resource.
  EXPECT_TRUE(U_KORDA::RecursoIntegracaoExiste("fretes", "VIAGENS"));
  EXPECT_FALSE(U_KORDA::RecursoIntegracaoExiste("fretes", "Viagem"));
  EXPECT_FALSE(U_KORDA::RecursoIntegracaoExiste("Sem URL", "Viagens"));
}

TEST(U_KORDA, ReturnRecordsShareTheirAnswerListOnCopy) {
  U_KORDA::TRetornoManager r;
  EXPECT_EQ(r.protocolo, "");
  EXPECT_EQ(r.id_documento, 0);
  EXPECT_FALSE(r.EPEC);
  r.XML = std::make_shared<rtl::TStringList>();
  // The copy duplicates the plain fields but just the pointer to the list: the line added through
  // copia shows in r, while the protocolo set in copia does not.
  U_KORDA::TRetornoManager copia = r;
  copia.XML->Add("<retConsReciNFe/>");
  copia.protocolo = "135";
  EXPECT_EQ(r.XML->Count(), 1u);
  EXPECT_EQ(r.protocolo, "");
  U_KORDA::TRetornoRecibo recibo;
  for (const char* chave : {"1", "2", "3"}) {
    // A new record for each round, copied into the vector by push_back, so every entry keeps its
    // own key.
    U_KORDA::TRetornoManager doc;
    doc.chaveAcesso = chave;
    recibo.protNFe.push_back(doc);
  }
  ASSERT_EQ(recibo.protNFe.size(), 3u);
  EXPECT_EQ(recibo.protNFe[2].chaveAcesso, "3");
}

}  // namespace
