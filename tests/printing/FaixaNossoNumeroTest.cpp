// The our-number range check: end reached, end near, and nothing to tell.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "erpdb/Fixture.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "printing/U_FaixaNossoNumero.h"
#include "printing/U_MensagemNossoNumero.h"

using printing::MensagemFaixaNossoNumero;

// Runs the message function over cases that build on each other: a statement changes the rows left
// by the case before it, so the order of the table matters. The fifth case, for example, gets its
// number 91 from the 90 that the fourth wrote to the bank.
TEST(FaixaNossoNumero, MessagesByRangeWarningAndNumbering) {
  erpdb::Fixture db;
  // The two banks differ in where the last number is kept. Bank 341 has type 'C' and counts on the
  // account, and its ended-range text names that account. Bank 104 has no type and counts on the
  // bank row, so its text leaves the account out. Both accounts end at 100.
  db.Exec({"INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES (341, 'ITAU', 'C', 0)",
           "INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES (104, 'CAIXA', NULL, 0)",
           "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (1, 341, '0057')",
           "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (2, 104, '0001')",
           "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME,"
           " NOSSO_NUMERO_FIM) VALUES (10, 1, '12345', '6', 'COBRANCA', 100)",
           "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME,"
           " NOSSO_NUMERO_FIM) VALUES (20, 2, '777', '1', 'CEF', 100)"});
  // The part shared by the expected texts. Lines are separated by a lone carriage return, and the
  // current number shown is the next one to be used: a last number of 99 is reported as 100.
  const std::string cauda = "\rNosso-Número: \r Atual  -> ";
  // With a limit of 100, a next number of 100 already counts as ended, as does 101. A next number
  // of 91 with a margin of 10 gives the "running out" text, but only when FLAG_MENSAGEM is 1. An
  // account that does not exist, 99, gives an empty text.
  struct Caso {
    const char* banco;
    int conta;
    const char* ajuste;  // statement that sets the case up
    std::string esperado;
  } casos[] = {
      {"341", 10, "UPDATE KORDA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 99 WHERE SEQUENCIAL_CONTA_CORRENTE = 10",
       "A faixa de nosso-número da conta corrente 12345-6(COBRANCA) acabou!" + cauda +
           "100\r Limite -> 100\r\rEntre em contato com o Banco ITAU, para obter uma nova faixa."},
      {"341", 10, "UPDATE KORDA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 100 WHERE SEQUENCIAL_CONTA_CORRENTE = 10",
       "A faixa de nosso-número da conta corrente 12345-6(COBRANCA) acabou!" + cauda +
           "101\r Limite -> 100\r\rEntre em contato com o Banco ITAU, para obter uma nova faixa."},
      {"341", 10,
       "UPDATE KORDA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 90, QUANTIDADE_RESTA_MSG = 10, FLAG_MENSAGEM = 0 "
       "WHERE SEQUENCIAL_CONTA_CORRENTE = 10",
       ""},
      {"104", 20, "UPDATE KORDA_FIN.BANCO SET NUMERO_BOLETO = 90 WHERE CODIGO_BANCO = 104", ""},
      {"104", 20,
       "UPDATE KORDA_FIN.CONTA_CORRENTE SET QUANTIDADE_RESTA_MSG = 10, FLAG_MENSAGEM = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 20",
       "A faixa de nosso-número atual está acabando!!" + cauda +
           "91\r Limite -> 100\r\rEntre em contato com o Banco CAIXA, para obter uma nova faixa."},
      {"104", 99, "SELECT 1 FROM DUAL", ""},
  };
  for (const auto& c : casos) {
    // The statement must run before the call, since the function reads the numbers from the
    // database. The last case has nothing to change and runs a harmless query instead.
    db.Exec({c.ajuste});
    EXPECT_EQ(MensagemFaixaNossoNumero(rtl::Variant(std::string(c.banco)), rtl::Variant(c.conta)), c.esperado)
        << c.ajuste;
  }
}

// The check opens TF_MensagemNossoNumero with the message in lblMensagem, the note in Label1 and
// the account in SeqNumeroConta; the window closes with its "&Ok" button.
TEST(FaixaNossoNumero, TheRangeWindowShowsTheMessageAndTheAccount) {
  erpdb::Fixture db;
  // Bank 104 counts on its own row here too, and its last number 100 makes the next one 101, past
  // the limit of 100. This selects the text for an ended range.
  db.Exec({"INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES (104, 'CAIXA', "
           "'B', 100)",
           "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (2, 104, '0001')",
           "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME,"
           " NOSSO_NUMERO_FIM) VALUES (20, 2, '777', '1', 'CEF', 100)"});
  std::string mensagem, observacao, legenda, botao;
  // Starts at a value that is no account number, so a window that was not read cannot pass for
  // account 20.
  double conta = -1;
  // The user of this test reads the window as it opens, then clicks its button.
  struct Leitor : ui::ScriptedUiDriver {
    std::function<void(ui::TForm&)> aoMostrar;
    // The hook runs before the base driver is told about the form, so the captions are copied
    // before the script gets its turn to click and close the window.
    void FormShown(ui::TForm& f, bool modal) override {
      if (aoMostrar) aoMostrar(f);
      ScriptedUiDriver::FormShown(f, modal);
    }
  };
  auto driver = std::make_shared<Leitor>();
  driver->Add("expect-form F_MensagemNossoNumero");
  driver->Add("click B_Sair");
  driver->aoMostrar = [&](ui::TForm& f) {
    // The cast to a reference throws if a form of another type opens, so a wrong window cannot be
    // read by mistake.
    auto& m = dynamic_cast<printing::TF_MensagemNossoNumero&>(f);
    mensagem = m.lblMensagem->Caption;
    observacao = m.Label1->Caption;
    legenda = m.Caption;
    botao = m.B_Sair->Caption;
    conta = m.SeqNumeroConta;
  };
  // SetDriver hands back the driver it replaces, and that one is put back right after the check so
  // that later tests do not run against this script.
  auto anterior = ui::Application()->SetDriver(driver);
  printing::VerificaFaixaNossoNumero(rtl::Variant(104), rtl::Variant(20));
  ui::Application()->SetDriver(anterior);
  EXPECT_TRUE(driver->Finished());
  // The text is computed again after the window has closed and is still the same, which shows that
  // the check itself uses up no number.
  EXPECT_EQ(mensagem, MensagemFaixaNossoNumero(rtl::Variant(104), rtl::Variant(20)));
  // A search that may only match at position 0 is a prefix test. The closing sentence about
  // contacting the bank is left out of this comparison.
  EXPECT_EQ(mensagem.rfind("A faixa de nosso-número acabou!\rNosso-Número: \r Atual  -> 101\r Limite -> 100", 0), 0u)
      << mensagem;
  EXPECT_EQ(observacao,
            "Observação: Caso não deseje visualizar esta mensagem até que se atualize \r\n"
            "a Faixa de números válidos, acesse o cadastro de Contas Correntes \r\n"
            "e desmarque a opção de \"Exibir aviso de término da faixa\".");
  EXPECT_EQ(legenda, "Limite da Faixa de Nosso Número atingido ...");
  EXPECT_EQ(botao, "&Ok");
  EXPECT_EQ(conta, 20);
}
