// The update scripts: what a database made by an earlier version lacks reaches it when it is opened,
// once, and a database that has it keeps its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "erpdb/Schema.h"
#include "platform/db/Query.h"

namespace {

// "api|name|path" of the trip resources, and the number of resource rows.
std::vector<std::string> Recursos(db::TDatabase& d) {
  db::TQuery q(d.DatabaseName());
  q.SQL.Add("select id_integracao_api || '|' || nome_recurso || '|' || stored_procedure r");
  q.SQL.Add(" from korda_mat.integracao_recurso where upper(nome_recurso) in ('BUSCARVIAGEM', 'INSERIRVIAGEM')");
  q.SQL.Add(" order by id_integracao_api, nome_recurso");
  q.Open();
  std::vector<std::string> out;
  for (; !q.Eof(); q.Next()) out.push_back(q.FieldByName("r")->AsString());
  return out;
}

int Distintos(db::TDatabase& d) {
  db::TQuery q(d.DatabaseName());
  q.SQL.Add("select count(*) - count(distinct id_integracao_recurso) n from korda_mat.integracao_recurso");
  q.Open();
  return q.FieldByName("n")->AsInteger();
}

TEST(Atualizacoes, TheTripLookUpReachesEveryTripPlatformOfAnOlderDatabaseOnce) {
  const auto pasta = std::filesystem::temp_directory_path() / ("korda-atualizacoes-" + std::to_string(::getpid()));
  std::filesystem::remove_all(pasta);
  std::filesystem::create_directories(pasta);
  const std::string arquivo = (pasta / "erp.db").string();
  {
    // A new database has the look-up from its seed.
    auto d = erpdb::OpenDemoDatabase(arquivo, "ATUALIZA");
    EXPECT_EQ(Recursos(*d), (std::vector<std::string>{"41|BuscarViagem|viagem/externo/", "41|InserirViagem|viagem"}));
    // What an earlier version left: no look-up, a second trip platform whose insertion path ends with
    // a slash, one with the insertion on the API's address itself, and one with a look-up of its own.
    d->Execute("delete from korda_mat.integracao_recurso where upper(nome_recurso) = 'BUSCARVIAGEM'");
    d->Execute(
        "insert into korda_mat.integracao_api (id_integracao_api, nome, url) values (77, 'Trafegus filial', "
        "'https://filial.example/ws/')");
    d->Execute(
        "insert into korda_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, "
        "stored_procedure) values (7701, 77, 'inserirviagem', 'v2/viagem/')");
    d->Execute(
        "insert into korda_mat.integracao_api (id_integracao_api, nome, url) values (78, 'Trafegus matriz', "
        "'https://matriz.example/ws/viagem')");
    d->Execute(
        "insert into korda_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, "
        "stored_procedure) values (7801, 78, 'InserirViagem', null)");
    d->Execute(
        "insert into korda_mat.integracao_api (id_integracao_api, nome, url) values (79, 'Trafegus antiga', "
        "'https://antiga.example/')");
    d->Execute(
        "insert into korda_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, "
        "stored_procedure) values (7901, 79, 'InserirViagem', 'viagem')");
    d->Execute(
        "insert into korda_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, "
        "stored_procedure) values (7902, 79, 'BUSCARVIAGEM', 'viagem/codigo/')");
    d->Close();
  }
  const std::vector<std::string> esperado = {"41|BuscarViagem|viagem/externo/",    "41|InserirViagem|viagem",
                                             "77|BuscarViagem|v2/viagem/externo/", "77|inserirviagem|v2/viagem/",
                                             "78|BuscarViagem|/externo/",          "78|InserirViagem|",
                                             "79|BUSCARVIAGEM|viagem/codigo/",     "79|InserirViagem|viagem"};
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    auto d = erpdb::OpenDemoDatabase(arquivo, "ATUALIZA");
    EXPECT_EQ(Recursos(*d), esperado);
    EXPECT_EQ(Distintos(*d), 0);
    // Pathfind inserts no trip: nothing added under it.
    db::TQuery q(d->DatabaseName());
    q.SQL.Add("select count(*) n from korda_mat.integracao_recurso where id_integracao_api = 31");
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 6);
    d->Close();
  }
  std::filesystem::remove_all(pasta);
}

}  // namespace
