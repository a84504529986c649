// Voiding CT-e number ranges: the issuer of the company, the checks, the document server's form and
// the refusal for companies that do not issue through it.
#include <gtest/gtest.h>

#include "edoc/events/GestorEdoc.h"
#include "edoc/events/U_Inutilizacao_CTe.h"
#include "erpdb/Fixture.h"
#include "tests/edoc/events/Modal.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_Inutilizacao_CTe::TF_Inutilizacao_CTe;

// The script compares this text in full, so it must match the dialog's message character by
// character. Its break is a lone CR; in these scripts a line feed ends the command.
constexpr const char* kRecusaCTe =
    "Problemas ao inutilizar faixa de numeração!\rA partir de 24/04/2023 para ambientes de homologação e 26/06/2023 "
    "para ambientes de produção o serviço de Inutilização de CT-e será desativado pela SEFAZ conforme Norma Técnica "
    "2023.001";

// Each test drives the real dialog through Roda and then checks both ends: peer.Inutilizacoes()
// for what the server granted and Faixas() for what the database kept. Server and database are new
// for every test, and SetUp leaves the company on messenger "M", the one that goes through the
// server.
class InutilizacaoCTe : public ::testing::Test {
 protected:
  void SetUp() override {
    // The company's own carrier (same CNPJ) and a second issuing carrier; a third does not issue CT-e.
    peer.CadastraEmpresa("12345678000195", {"G1", "ana", "pw1"});
    // Both issuers share one login but are registered under their own CNPJ, because the cookie
    // names the issuer's CNPJ and not always the company's.
    peer.CadastraEmpresa("98765432000198", {"G1", "ana", "pw1"});
    // Each carrier has an ID (9001) and a code (501): the dialog is given the code, while the
    // voided range records the ID. The CNPJ is stored with punctuation but must reach the server
    // as digits only.
    db.Exec({"INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE, CPF_CNPJ) VALUES "
             "(9001, 'Frigo Demo Transportes', 501, '12.345.678/0001-95')",
             "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE, CPF_CNPJ) VALUES "
             "(9002, 'Rodoviário Serra Azul', 502, '98.765.432/0001-98')",
             "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE, CPF_CNPJ) VALUES "
             "(9003, 'Fretes Avulsos', 503, '11.222.333/0001-81')",
             "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, "
             "GERAR_CONHECIMENTO_TRANSPORTE) VALUES (9001, 'Frigo Demo Transportes', 9001, 1)",
             "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, "
             "GERAR_CONHECIMENTO_TRANSPORTE) VALUES (9002, 'Rodoviário Serra Azul', 9002, 1)",
             "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, "
             "GERAR_CONHECIMENTO_TRANSPORTE) VALUES (9003, 'Fretes Avulsos', 9003, 0)"});
    Parametros("M");
  }
  // Deletes before inserting, so a test can call it again to change the messenger without leaving
  // two rows for the company. The port is read from the running server.
  void Parametros(const std::string& mensageiro) {
    db.Exec({"DELETE FROM KORDA_NFE.PARAMETROS",
             "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, "
             "EDOC_USUARIO, EDOC_SENHA) VALUES (1, '" + mensageiro + "', '127.0.0.1', " + peer.Porta() +
                 ", 'G1', 'ana', 'pw1')"});
  }
  // Shows the dialog (with a preset issuer when given), types a range and confirms the voiding; the
  // script's tail answers what follows.
  void Roda(const std::string& emitente, const std::string& motivo, const std::string& depois, double preset = 0) {
    // The issuer text and the tail are spliced in as whole script commands, so each must bring its
    // own line feed; an empty issuer text leaves the field as the dialog filled it.
    eventos_teste::RodaModal<TF_Inutilizacao_CTe>(
        emitente + "type DBEdit1 1\ntype DBEdit2 10\ntype DBEdit3 12\ntype DBEdit4 \"" + motivo +
            "\"\nclick B_Grava\nanswer Sim\n" + depois,
        [&](TF_Inutilizacao_CTe& f) {
          // The preset has to come before ShowModal, because the whole script runs inside that
          // call.
          f.fncSetEmitente(preset);
          f.ShowModal();
        });
  }
  // Flattens the rows into one text, with ";" after every value, so that a single comparison
  // covers values, column order and row count. An empty result means that nothing was recorded.
  std::string Faixas() {
    std::string s;
    for (const auto& r : db.Rows("SELECT SERIE, NUMERO_INICIAL, NUMERO_FINAL, NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT, "
                                 "CODIGO_EMPRESA, USUARIO_CRIACAO FROM KORDA_FIS.CTE_INUTILIZACAO "
                                 "ORDER BY ID_CTE_INUTILIZACAO"))
      for (const auto& v : r) s += rtl::VarToStr(v) + ";";
    return s;
  }
  erpdb::Fixture db;
  peers::GestorEdocPeer peer;
};

TEST_F(InutilizacaoCTe, CompanysOwnCarrierVoidsWithAFifteenCharacterMotive) {
  // 15 characters pass; the server's CT-e reply ("<protocol>|102|<message>") shows its message.
  Roda("", "Numeracao pulou", "expect-message \"Inutilizacao de numero homologado\"\nanswer OK\n");
  Roda("", "Numeracao pulo",  // 14 are refused before anything is sent
       "expect-message \"O Campo motivo deve ser preenchido e ter mais de 15 caracteres!\"\nanswer OK\n");
  ASSERT_EQ(peer.Inutilizacoes().size(), 1u);
  const auto i = peer.Inutilizacoes()[0];
  EXPECT_EQ(i.caminho, "/EdocAPIWeb/cte/inutiliza");
  EXPECT_EQ(i.cnpj + "|" + i.serie + "|" + i.inicio + "|" + i.fim + "|" + i.justificativa,
            "12345678000195|1|10|12|Numeracao pulou");
  // Only the width of the year is checked, as its value is not fixed by the test.
  EXPECT_EQ(i.ano.size(), 2u);
  EXPECT_EQ(peer.Cookies().back(), "EdocAPIWeb=cnpj=12345678000195&grupo=G1&usuario=ana&senha=pw1;");
  // The stored protocol must be the one the server handed out, and with no preset the issuer is
  // 9001, the carrier whose CNPJ equals the company's.
  EXPECT_EQ(Faixas(), "1;10;12;" + i.protocolo + ";9001;1;DEMO;");
}

TEST_F(InutilizacaoCTe, AnotherIssuerSendsItsOwnCnpjAndTheFormAsAFile) {
  // 502 is the carrier's code; the row checked at the end holds its ID, 9002.
  Roda("", "Numeracao pulada no sistema", "answer OK\n", 502);
  ASSERT_EQ(peer.Inutilizacoes().size(), 1u);
  EXPECT_EQ(peer.Inutilizacoes()[0].cnpj, "98765432000198");
  // Every line of the file ends in CR LF, the last one too, and the order of the lines is part of
  // the check.
  EXPECT_EQ(peer.Inutilizacoes()[0].arquivo,
            "Ano=" + peer.Inutilizacoes()[0].ano +
                "\r\ncnpj=98765432000198\r\nSerie=1\r\nCTIni=10\r\nCTFin=12\r\nJustificativa=Numeracao pulada no sistema\r\n");
  EXPECT_EQ(peer.Cookies().back(), "EdocAPIWeb=cnpj=98765432000198&grupo=G1&usuario=ana&senha=pw1;");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test; the
  // company and user that follow are left out.
  EXPECT_EQ(Faixas().rfind("1;10;12;" + peer.Inutilizacoes()[0].protocolo + ";9002;", 0), 0u);
}

TEST_F(InutilizacaoCTe, RefusalsRecordNothing) {
  struct Caso {
    const char* nome;
    const char* mensageiro;
    bool recusaServidor;
    std::string emitente, mensagem;
  };
  // The cases stop at different points: the messenger check, the server's answer and the issuer
  // check. Carrier 503 exists but has its CT-e flag at 0, so typing its code leaves the issuer
  // unfilled.
  const Caso casos[] = {
      {"messenger other than M", "N", false, "", kRecusaCTe},
      {"server's rejection", "M", true, "",
       "Problemas ao inutilizar faixa de numeração!\rRejeição: Um número da faixa já foi utilizado"},
      {"carrier that does not issue CT-e", "M", false, "type edtEmitente 503\n", "O Emitente deve ser preenchido!"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Parametros(c.mensageiro);
    // Set in every round, so the rejection switched on for the second case does not leak into the
    // third.
    peer.RecusaInutilizacao(c.recusaServidor);
    Roda(c.emitente, "Numeracao pulada no sistema", "expect-message \"" + c.mensagem + "\"\nanswer OK\n");
    EXPECT_EQ(Faixas(), "");
  }
  // The second case does reach the server, so this list holds granted ranges, not every request
  // received.
  EXPECT_TRUE(peer.Inutilizacoes().empty());
}

}  // namespace
