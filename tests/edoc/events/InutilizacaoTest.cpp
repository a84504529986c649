// Voiding number ranges: the checks, the document server's way (NF-e and NFS-e) and the native way.
#include <gtest/gtest.h>

#include "edoc/events/U_Inutilizacao_eDoc.h"
#include "erpdb/Fixture.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "tests/edoc/events/Modal.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_Inutilizacao_eDoc::TF_Inutilizacao_eDoc;

// Runs the dialog against a fresh server and database for each test. The messenger chooses the
// way: "M" posts to the document server, while "N" calls the InutilizarNFe callback, except for
// service invoices.
class Inutilizacao : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.CadastraEmpresa("12345678000195", {"G1", "ana", "pw1"});
    Parametros("M");
    // The kind of document is set by a free function before any form exists, so it outlives the
    // form and has to be put back to 0 around every test.
    U_Inutilizacao_eDoc::setarTipoInutilizacao(0);
  }
  // Runs after a failed test as well, so the service-invoice kind cannot reach the tests that
  // follow.
  void TearDown() override { U_Inutilizacao_eDoc::setarTipoInutilizacao(0); }
  // Replaces the company's only row, which lets a test switch from "M" to "N" after SetUp has
  // already stored one.
  void Parametros(const std::string& mensageiro) {
    db.Exec({"DELETE FROM KORDA_NFE.PARAMETROS",
             "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, "
             "EDOC_USUARIO, EDOC_SENHA) VALUES (1, '" + mensageiro + "', '127.0.0.1', " + peer.Porta() +
                 ", 'G1', 'ana', 'pw1')"});
  }
  // Types a range, confirms the voiding and answers what follows with the script's tail.
  void Roda(const std::string& motivo, const std::string& depois,
            U_Inutilizacao_eDoc::TInutilizarNFe nativo = nullptr) {
    eventos_teste::RodaModal<TF_Inutilizacao_eDoc>(
        "type DBEdit1 1\ntype DBEdit2 10\ntype DBEdit3 12\ntype DBEdit4 \"" + motivo + "\"\nclick B_Grava\nanswer Sim\n" +
            depois,
        [&](TF_Inutilizacao_eDoc& f) {
          // The callback must be in place before ShowModal, since the script confirms the voiding
          // inside that call. Without one the member stays empty, which suits the tests that go
          // through the server.
          f.InutilizarNFe = std::move(nativo);
          f.ShowModal();
        });
  }
  // The XML is read last, so a test can compare the fixed columns as a prefix and look at the XML
  // separately.
  std::string Faixas() {
    std::string s;
    for (const auto& r : db.Rows("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, NUMERO_PROTOCOLO, INDICADOR_OPERACAO, "
                                 "USUARIO_CRIACAO, XML FROM KORDA_MAT.INUTILIZACAO_NFE ORDER BY ID_INUTILIZACAO_NFE"))
      for (const auto& v : r) s += rtl::VarToStr(v) + ";";
    return s;
  }
  erpdb::Fixture db;
  peers::GestorEdocPeer peer;
};

TEST_F(Inutilizacao, MotiveNeedsFifteenCharacters) {
  Roda("Numeracao pulou",  // 15 characters pass
       "expect-message \"Inutilização de número homologado\"\nanswer OK\n");
  Roda("Numeracao pulo",  // 14 are refused before anything is sent
       "expect-message \"O Campo motivo deve ser preenchido e ter mais de 15 caracteres!\"\nanswer OK\n");
  // Two runs but one request: the motive of 14 characters never left the dialog.
  ASSERT_EQ(peer.Inutilizacoes().size(), 1u);
  const auto i = peer.Inutilizacoes()[0];
  EXPECT_EQ(i.caminho, "/EdocAPIWeb/nfe/inutiliza");
  EXPECT_EQ(i.cnpj + "|" + i.serie + "|" + i.inicio + "|" + i.fim + "|" + i.justificativa,
            "12345678000195|1|10|12|Numeracao pulou");
  // The closing ";;" is the empty XML: a range voided through the server is kept with its protocol
  // alone.
  EXPECT_EQ(Faixas(), "1;10;12;" + i.protocolo + ";1;DEMO;;");
}

TEST_F(Inutilizacao, ServerRefusalRecordsNothing) {
  peer.RecusaInutilizacao(true);
  Roda("Numeracao pulada no sistema",
       "expect-message \"Problemas ao inutilizar faixa de numeração!\rRejeição: Um número da faixa já foi utilizado\"\n"
       "answer OK\n");
  // The dialog may record a range only after the server grants it, so a refusal leaves the table
  // empty.
  EXPECT_EQ(Faixas(), "");
}

TEST_F(Inutilizacao, ServiceInvoicesAlwaysGoToTheServer) {
  Parametros("N");
  // Kind 1 outweighs messenger "N": the request still goes to the server, on the nfse path, and no
  // native callback is supplied here.
  U_Inutilizacao_eDoc::setarTipoInutilizacao(1);
  Roda("Numeracao pulada no sistema", "answer OK\n");
  ASSERT_EQ(peer.Inutilizacoes().size(), 1u);
  EXPECT_EQ(peer.Inutilizacoes()[0].caminho, "/EdocAPIWeb/nfse/inutiliza");
}

TEST_F(Inutilizacao, NativeWayKeepsTheGrantedRangeWithItsXml) {
  Parametros("N");
  int chamadas = 0;
  // Roda takes the callback by value, but the counter is captured by reference, so it keeps
  // counting over both runs: the first call refuses with 241, the second grants with 102.
  auto nativo = [&](const std::string&, const std::string& cnpj, const std::string& modelo, const std::string& serie,
                    const std::string& ini, const std::string& fim, const std::string&) {
    ++chamadas;
    EXPECT_EQ(cnpj + "|" + modelo + "|" + serie + "|" + ini + "|" + fim, "12345678000195|55|1|10|12");
    U_KORDA::TRetornoManager r;
    r.codigoRetorno = chamadas == 1 ? "241" : "102";
    r.descricaoRetorno = chamadas == 1 ? "Rejeição: Um número da faixa já foi utilizado" : "Inutilização homologada";
    // Protocol and XML are filled in on the refused call too, so only the return code can tell the
    // dialog not to record that range.
    r.protocolo = "135260000000777";
    r.XML = std::make_shared<rtl::TStringList>();
    r.XML->Add("<retInutNFe/>");
    return r;
  };
  Roda("Numeracao pulada no sistema",
       "expect-message \"241 - Rejeição: Um número da faixa já foi utilizado\"\nanswer OK\n", nativo);
  // Nothing is kept after code 241, although a protocol came with it.
  EXPECT_EQ(Faixas(), "");
  Roda("Numeracao pulada no sistema", "expect-message \"102 - Inutilização homologada\"\nanswer OK\n", nativo);
  // The first 31 characters are the six fixed columns, from "1;" to "DEMO;". The XML is searched
  // for instead, so a line break added by the string list does not matter.
  EXPECT_EQ(Faixas().substr(0, 31), "1;10;12;135260000000777;1;DEMO;");
  EXPECT_NE(Faixas().find("<retInutNFe/>"), std::string::npos);
  // The native way must not also post the range to the document server.
  EXPECT_TRUE(peer.Inutilizacoes().empty());
}

}  // namespace
