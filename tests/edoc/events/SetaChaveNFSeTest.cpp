// The NFS-e key dialog against a document-server database of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "edoc/events/U_eDocSetaChaveNFSe.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "tests/edoc/events/Modal.h"
#include "tests/fiscalkit/foundation/TempDir.h"

namespace {

using U_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe;

class SetaChaveNFSe : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string arquivo = dir.Path() + "edoc.db";
    setenv("KORDA_EDOCNFSE_SERVER_NAME", arquivo.c_str(), 1);
    banco = std::make_unique<db::TDatabase>("EdocTeste");
    banco->Params.Add("SERVER NAME=" + arquivo);
    banco->Open();
    banco->Execute(
        "CREATE TABLE \"TvizNFSe\" (nrps VARCHAR2(20), situacao VARCHAR2(20), nprotocolo VARCHAR2(100), "
        "dtautorizacao DATE, nnota VARCHAR2(20), codverificacao VARCHAR2(20))");
    banco->Execute(
        "INSERT INTO \"TvizNFSe\" (nrps, situacao, codverificacao) VALUES ('77', 'REJEITADA', 'X')");
  }
  void TearDown() override { unsetenv("KORDA_EDOCNFSE_SERVER_NAME"); }

  // Runs the dialog for the RPS with the user's script.
  void Roda(const std::string& rps, const std::string& script) {
    eventos_teste::RodaModal<TF_eDocSetaChaveNFSe>(script, [&](TF_eDocSetaChaveNFSe& f) {
      f.edNFSe->SetText(rps);
      f.ShowModal();
    });
  }
  std::string Linha() {
    db::TQuery q("EdocTeste");
    q.SQL.SetText("SELECT situacao, nprotocolo, nnota, codverificacao FROM \"TvizNFSe\" WHERE nrps = '77'");
    q.Open();
    return q.FieldByName("situacao")->AsString() + "|" + q.FieldByName("nprotocolo")->AsString() + "|" +
           q.FieldByName("nnota")->AsString() + "|" + q.FieldByName("codverificacao")->AsString();
  }

  TempDir dir;
  std::unique_ptr<db::TDatabase> banco;
};

TEST_F(SetaChaveNFSe, RefusesShortKeysAndAppliesOnceAsTyped) {
  // Seven characters are refused and the dialog stays open; eight (an apostrophe among them) go in.
  Roda("77",
       "type edChave \"AB'D-XY\"\nclick B_OK\nexpect-message \"Informe a chave!\"\nanswer OK\n"
       "type edChave \"ab'd-xyz\"\nclick B_OK\nexpect-message \"Ok, chave aplicada!\"\nanswer OK\n");
  const std::string linha = Linha();
  EXPECT_EQ(linha.substr(0, 17), "ENVIADA|AB'D-XYZ_");
  EXPECT_NE(linha.find(" 00:00:00_1_2705101|77|"), std::string::npos) << linha;
  // The RPS is no longer rejected: a second run changes nothing, and the dialog closes with the same
  // answer.
  Roda("77", "type edChave ABCD-XYZW\nclick B_OK\nexpect-message \"Ok, chave aplicada!\"\nanswer OK\n");
  EXPECT_EQ(Linha(), linha);
}

}  // namespace
