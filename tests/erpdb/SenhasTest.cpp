// The document server's password columns: the seeds keep no password in clear, and the columns of a
// database made by an earlier version are widened, when it is opened, to what the point of sale's
// column takes (the protected form of a password is longer than the password).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "erpdb/Schema.h"
#include "erpdb/SeedPosFaturamentoServidor.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace fs = std::filesystem;

namespace {

class Senhas : public ::testing::Test {
 protected:
  void SetUp() override {
    pasta = fs::temp_directory_path() / ("korda-senhas-" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    arquivo = (pasta / "erp.db").string();
  }
  void TearDown() override { fs::remove_all(pasta); }
  static std::string Texto(db::TDatabase& d, const std::string& sql) {
    db::TQuery q(d.DatabaseName());
    q.SQL.Add(sql);
    q.Open();
    std::string r;
    for (; !q.Eof(); q.Next()) r += q.Fields(0)->AsString() + "\n";
    return r;
  }
  // The column's width as every query of it reads it.
  static int Largura(db::TDatabase& d, const std::string& tabela, const std::string& coluna) {
    db::TQuery q(d.DatabaseName());
    q.SQL.Add("select " + coluna + " from " + tabela + " where 1 = 0");
    q.Open();
    return q.Fields(0)->Size();
  }
  fs::path pasta;
  std::string arquivo;
};

TEST_F(Senhas, TheSeedsKeepNoPasswordOfTheDocumentServer) {
  // The seeds ran where no key protects a password (the ERP's own program): whoever points a
  // company at a server stores its password, protected.
  auto d = erpdb::OpenDemoDatabase(arquivo, "SENHAS");
  erpdb::SeedPosFaturamentoServidor(*d);
  EXPECT_EQ(Texto(*d,
                  "select codigo_empresa || ':' || edoc_senha || ':' || xml_senha from korda_nfe.parametros "
                  "where edoc_senha is not null or xml_senha is not null "
                  "union all select 'pdv ' || codigo_empresa || ':' || edoc_senha from korda_pdv.parametro_empresa "
                  "where edoc_senha is not null"),
            "");
}

TEST_F(Senhas, TheColumnsOfAnOlderDatabaseAreWidenedWhenItIsOpened) {
  const struct {
    const char* tabela;
    const char* coluna;
  } colunas[] = {{"KORDA_NFE.PARAMETROS", "EDOC_SENHA"},
                 {"KORDA_NFE.PARAMETROS", "XML_SENHA"},
                 {"KORDA_PDV.PARAMETRO_EMPRESA", "EDOC_SENHA"}};
  {
    // A database of the version that kept the company's passwords in clear, 100 characters wide.
    auto d = erpdb::OpenDemoDatabase(arquivo, "SENHAS");
    d->Execute("alter table korda_nfe.parametros modify (edoc_senha varchar2(100), xml_senha varchar2(100))");
    d->Execute("update korda_nfe.parametros set edoc_senha = 'antiga-em-claro' where codigo_empresa = 2");
    EXPECT_EQ(Largura(*d, "KORDA_NFE.PARAMETROS", "EDOC_SENHA"), 100);
    EXPECT_EQ(Largura(*d, "KORDA_NFE.PARAMETROS", "XML_SENHA"), 100);
    d->Close();
  }
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    auto d = erpdb::OpenDemoDatabase(arquivo, "SENHAS");
    for (const auto& c : colunas) EXPECT_EQ(Largura(*d, c.tabela, c.coluna), 200) << c.tabela << "." << c.coluna;
    // What it held stays as it was.
    EXPECT_EQ(Texto(*d, "select edoc_senha from korda_nfe.parametros where codigo_empresa = 2"), "antiga-em-claro\n");
    d->Close();
  }
  // A column is not cut below a value it holds, as in Oracle.
  auto d = erpdb::OpenDemoDatabase(arquivo, "SENHAS");
  try {
    d->Execute("alter table korda_nfe.parametros modify edoc_senha varchar2(10)");
    ADD_FAILURE() << "a coluna foi estreitada abaixo do valor guardado";
  } catch (const db::EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 1441) << e.what();
  }
  EXPECT_EQ(Largura(*d, "KORDA_NFE.PARAMETROS", "EDOC_SENHA"), 200);
  EXPECT_EQ(Texto(*d, "select edoc_senha from korda_nfe.parametros where codigo_empresa = 2"), "antiga-em-claro\n");
}

}  // namespace
