// Correction letters through the document server: the letter screen and its entry dialog against
// the loopback document server.
#include <gtest/gtest.h>

#include "edoc/events/U_CartaCorrecaoEletronica.h"
#include "edoc/events/U_CartaCorrecaoEletronicaImpressao.h"
#include "erpdb/Fixture.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "tests/edoc/events/Modal.h"
#include "peers/GestorEdocPeer.h"

namespace {

using U_CartaCorrecaoEletronica::TF_CartaCorrecaoEletronica;

// The key has to agree with the rows and registrations made in SetUp: it starts with the state
// code 50, carries the company number 12345678000195 registered at the peer, and holds invoice
// number 123.
const char* const kChave = "50261212345678000195550010000001231000001234";

// Joins a database fixture to a loopback document server. A test drives the screen through Roda,
// then compares what the server holds (peer.Eventos, peer.Emails) with what the database recorded
// (Cartas). A letter counts as done only when both sides agree.
class CartaCorrecao : public ::testing::Test {
 protected:
  // Registers the company and the document at the peer, then writes matching parameters, state,
  // invoice 900 and addresses to the database. Recipient 77 gets two FA addresses and one FI
  // address, so a test can tell that only the FA ones are mailed.
  void SetUp() override {
    peer.CadastraEmpresa("12345678000195", {"G1", "ana", "pw1"});
    peer.CadastraDocumento(kChave, {});
    Parametros("pw1");
    db.Exec({"UPDATE KORDA_MAT.ESTADO SET CODIGO_ORGAO_SEFAZ = 50, FUSO_HORARIO = '-04:00' WHERE UF = 'MS'",
             "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CHAVE_ACESSO, SITUACAO, TIPO_DOCUMENTO, "
             "SERIE, NUMERO_DOCUMENTO, ID_ENTIDADE_DEST, NOME_DEST, UF) VALUES (900, 1, '" +
                 std::string(kChave) + "', 'A', 1, 1, 123, 77, 'Cliente Teste', 50)",
             "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
             "(1, 77, 'FA', 'fa1@cliente.com.br')",
             "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
             "(2, 77, 'FI', 'fi@cliente.com.br')",
             "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
             "(3, 77, 'FA', 'fa2@cliente.com.br')"});
  }
  // Replaces the whole parameter row rather than updating it, so a test can call it again midway
  // to switch the password and later restore it. The port is read from the running peer.
  void Parametros(const std::string& senha) {
    db.Exec({"DELETE FROM KORDA_NFE.PARAMETROS",
             "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, "
             "EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR) VALUES (1, 'M', '127.0.0.1', " + peer.Porta() +
                 ", 'G1', 'ana', '" + senha + "', '|')"});
  }
  // Opens the letters of the invoice under the user's script; returns the count the screen gives
  // back and the entry dialog's log.
  int Roda(const std::string& script, std::string* log = nullptr, int idNota = 900) {
    // Starts at -1, a value no count can have, so a screen that never sets it cannot pass for one
    // that reported zero letters.
    int16_t qtde = -1;
    eventos_teste::RodaModal<TF_CartaCorrecaoEletronica>(script, [&](TF_CartaCorrecaoEletronica& f) {
      // One second, well under the 5000 that the late-answer case asks the peer to wait, so that
      // case ends in a timeout instead of a slow success.
      f.IdHTTP1.ReadTimeout = 1000;
      // Copies the log in a destructor so that it is taken even when gerenciarCCE throws, while
      // the form still exists. With a null destino the entry dialog is not touched at all.
      struct Log {
        TF_CartaCorrecaoEletronica& f;
        std::string* destino;
        ~Log() {
          if (destino) *destino = f.F_Detalhe->logProgresso->PlainText();
        }
      } guarda{f, log};
      f.gerenciarCCE(idNota, qtde);
    });
    return qtde;
  }
  // Flattens the recorded letters into one string, each column followed by a semicolon and nothing
  // extra between rows. One letter reads "1;protocol;text;user;", and an empty table gives "".
  std::string Cartas() {
    std::string s;
    for (const auto& r : db.Rows("SELECT SEQUENCIAL_EVENTO, NUMERO_PROTOCOLO, TEXTO_CORRECAO, USUARIO_ULTIMO_EMAIL "
                                 "FROM KORDA_NFE.NOTA_FISCAL_CCE ORDER BY SEQUENCIAL_EVENTO"))
      for (const auto& v : r) s += rtl::VarToStr(v) + ";";
    return s;
  }
  // Script for one letter: new, type the text, save, then whatever answers the messages that
  // follow. The text goes between double quotes unchanged, so it should not contain any itself.
  static std::string Envia(const std::string& texto, const std::string& depois = "answer OK\n") {
    return "click B_Novo\ntype cxMemoTextoCorrecao \"" + texto + "\"\nclick B_Grava\n" + depois;
  }
  erpdb::Fixture db;
  peers::GestorEdocPeer peer;
};

// Two letters sent in one session must take sequences 1 and 2, and the screen must hand back a
// count of 2.
TEST_F(CartaCorrecao, LettersGoOutInSequenceAndAreMailedToEachBillingAddress) {
  EXPECT_EQ(Roda(Envia("Peso líquido: corrigido", "expect-message \"Carta de Correção enviada com sucesso! \"\nanswer OK\n") +
                 Envia("Segunda correção do peso")),
            2);
  auto ev = peer.Eventos();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].sequencia, 1);
  EXPECT_EQ(ev[1].sequencia, 2);
  EXPECT_EQ(ev[0].correcao, "Peso líquido: corrigido");
  EXPECT_EQ(ev[1].correcao, "Segunda correcão do peso");
  // Both values come from the MS row of ESTADO that SetUp updates, not from constants in the
  // screen.
  EXPECT_NE(ev[0].arquivo.find("orgao=50\r\n"), std::string::npos);
  EXPECT_NE(ev[0].arquivo.find("fuso=-04:00\r\n"), std::string::npos);
  // The stored text ends in a line break that the text received by the server lacks, hence the
  // \r\n in the expected rows.
  EXPECT_EQ(Cartas(), "1;" + ev[0].protocolo + ";Peso líquido: corrigido\r\n;DEMO;2;" + ev[1].protocolo +
                          ";Segunda correção do peso\r\n;DEMO;");
  // Two letters to two FA addresses make four e-mails; a mail to the FI address would raise the
  // count.
  auto emails = peer.Emails();
  ASSERT_EQ(emails.size(), 4u);
  EXPECT_EQ(emails[0].destinatario, "fa1@cliente.com.br");
  EXPECT_EQ(emails[1].destinatario, "fa2@cliente.com.br");
  EXPECT_EQ(emails[0].chave, kChave);
}

// The server already holds sequence 1 while the database has no letter, so the screen numbers its
// first letter 1 and is refused. The second click on B_Grava sends the same text again, this time
// as 2.
TEST_F(CartaCorrecao, RepeatedSequenceRecordsNothingAndTheNextSendGoesPastIt) {
  peers::GestorEdocPeer::Evento antigo;
  antigo.chave = kChave;
  antigo.tipo = "CCE";
  antigo.sequencia = 1;
  peer.CadastraEvento(antigo);
  Roda(Envia("Corrige o peso", "expect-contains \"Ocorreu um erro durante a transmissão da CCe.\"\nanswer OK\n") +
       "click B_Grava\nanswer OK\n");
  // The list includes the event seeded above, so the letter just sent is the second entry.
  auto ev = peer.Eventos();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[1].sequencia, 2);
  EXPECT_EQ(Cartas().substr(0, 2), "2;");
  EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL_CCE").AsInteger(), 1);
}

// The server registered the letter but its answer was lost: sent again, the server refuses the
// sequence (573) and the screen records the letter it keeps under it, the same text, once.
TEST_F(CartaCorrecao, ALetterWhoseAnswerWasLostIsRecordedOnceWhenSentAgain) {
  peer.Falha(peers::GestorEdocFalha::Derruba, 0, "/EdocAPIWeb/nfe/envia");
  std::string log;
  EXPECT_EQ(Roda(Envia("Corrige o peso & a tara", "expect-contains \"Problemas ao enviar CCe!\"\nanswer OK\n") +
                     "click B_Grava\nexpect-message \"Carta de Correção enviada com sucesso! \"\nanswer OK\n",
                 &log),
            1);
  auto ev = peer.Eventos();
  // Still one event after two sends: the second one registered nothing new at the server.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(Cartas(), "1;" + ev[0].protocolo + ";Corrige o peso & a tara\r\n;DEMO;");
  EXPECT_NE(log.find("a resposta do envio anterior não chegou"), std::string::npos) << log;
  // One e-mail for each FA address, so the failed first send mailed nothing.
  EXPECT_EQ(peer.Emails().size(), 2u);
}

TEST_F(CartaCorrecao, ServerFailuresRecordNothing) {
  // Each case sets up its failure just before the send, then names the text expected in the entry
  // dialog's log and the one expected in the message shown to the user.
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    const char* noLog;
    const char* mensagem;
  } casos[] = {
      {"senha errada", [&] { Parametros("errada"); }, "Acesso negado", "Ocorreu um erro durante a transmissão"},
      {"resposta tardia", [&] { peer.Falha(peers::GestorEdocFalha::Atrasa, 5000); }, "Tempo esgotado",
       "Ocorreu um erro durante a transmissão"},
      {"sem delimitador", [&] { peer.Falha(peers::GestorEdocFalha::SemDelimitador); }, "ilegível",
       "Ocorreu um erro durante a transmissão"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    c.prepara();
    std::string log;
    Roda(Envia("Corrige o peso", std::string("expect-contains \"") + c.mensagem + "\"\nanswer OK\n"), &log);
    EXPECT_NE(log.find(c.noLog), std::string::npos) << log;
    EXPECT_EQ(Cartas(), "");
    // Undoes the wrong password of the first case, so that the following ones fail for their own
    // reason and not at login.
    Parametros("pw1");
  }
  // Checked once after the loop: none of the three failures left an event at the server either.
  EXPECT_TRUE(peer.Eventos().empty());
}

// With the status changed from A to C, the screen shows its message and then leaves gerenciarCCE
// by EAbort, which reaches the test through Roda.
TEST_F(CartaCorrecao, OnlyAuthorisedInvoicesHaveLetters) {
  db.Exec({"UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'C' WHERE ID_NOTA_FISCAL = 900"});
  EXPECT_THROW(Roda("expect-message \"Somente é possível gerar carta de correção eletrônica para NFe Autorizada!\"\n"
                    "answer OK\n"),
               rtl::EAbort);
}

TEST_F(CartaCorrecao, PreviewFetchesThePdfOfTheServer) {
  Roda(Envia("Corrige o peso") + "click B_Filtro\n");
  auto reqs = peer.Http().Requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs.back().Path, std::string("/EdocAPIWeb/pdf/") + kChave + "-cce.pdf");
}

// The print dialog of a document-server company: the user's preferred printer of the server's list
// goes in the print request; the first entry stands for the server's default printer.
TEST_F(CartaCorrecao, PrintDialogSendsThePreferredPrinterToTheServer) {
  // HP2 is second in its list and is sent by name, with spaces encoded as plus signs. HP3 is not
  // in the list and HP1 is its first entry, so both send an empty Impressora.
  struct Caso {
    const char* lista;
    const char* preferida;
    const char* impressora;  // what the request carries
  } casos[] = {
      {"HP1; ;HP2", "HP2", "HP2"},
      {"Padrao;HP 2 andar", "HP 2 andar", "HP+2+andar"},
      {"HP1;;HP2", "HP3", ""},
      {" HP1 ;HP2;", "HP1", ""},
  };
  // The preference rows below are keyed by entity 555; this ties the user DEMO to them.
  db.Exec({"UPDATE KORDA_RH.FUNCIONARIO SET ID_ENTIDADE = 555 WHERE USERNAME = 'DEMO'"});
  Roda(Envia("Corrige o peso"));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lista);
    // The row is deleted first because each pass inserts it again with the same id 1.
    db.Exec({"DELETE FROM KORDA.USUARIO_PREFERENCIAS",
             std::string("INSERT INTO KORDA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, ID_ENTIDADE, "
                         "UTILIZA_IMPRESSAO_EDOC, IMPRESSORA) VALUES (1, 555, 1, '") +
                 c.preferida + "')",
             std::string("UPDATE KORDA_NFE.PARAMETROS SET IMPRESSORAS_EDOC = '") + c.lista + "'"});
    Roda("click B_Print\nclick B_Print\nexpect-message \"Documento impresso na impressora padrão!\"\nanswer OK\n"
         "click B_Sair\n");
    // The peer keeps the requests of earlier passes too, so only the last one belongs to this
    // case. The full target is compared, including the order of its parameters.
    const auto reqs = peer.Http().Requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs.back().Target, std::string("/EdocAPIWeb/nfe/imprime?DOCUMENTO=CCE&ChaveNota=") + kChave +
                                      "&Impressora=" + c.impressora + "&ModoImpressao=Impressora&quantidade=1&Url=0");
  }
}

TEST_F(CartaCorrecao, PrinterListSkipsBlankEntriesAndSelectsTheUsersPrinter) {
  // Expected item count and selected index. "HP1; ;HP2" drops the blank and leaves HP2 at index 1;
  // an unknown HP9 falls back to 0; a list with no names gives -1. Names are trimmed before they
  // are matched.
  struct Caso {
    const char *lista, *preferida;
    int qtde, indice;
  } casos[] = {{"HP1; ;HP2", "HP2", 2, 1}, {"HP1;HP2", "HP9", 2, 0}, {" ; ;", "HP1", 0, -1}, {"", "", 0, -1},
               {"  Sala 1  ;Sala 2", "Sala 1", 2, 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.lista);
    // The script is empty because nothing is clicked: the letter screen only serves as owner for
    // the print dialog, whose list is filled by a direct call.
    eventos_teste::RodaModal<TF_CartaCorrecaoEletronica>("", [&](TF_CartaCorrecaoEletronica& tela) {
      auto* f = ui::Create<U_CartaCorrecaoEletronicaImpressao::TF_CartaCorrecaoEletronicaImpressao>(&tela, tela);
      f->carregarImpressoras(c.lista, c.preferida);
      EXPECT_EQ(f->ComboBoxImpressoras->Items.Count(), c.qtde);
      EXPECT_EQ(f->ComboBoxImpressoras->ItemIndex(), c.indice);
    });
  }
}

}  // namespace
