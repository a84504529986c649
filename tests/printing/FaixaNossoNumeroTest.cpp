// The our-number range check: end reached, end near, and nothing to tell.
#include <gtest/gtest.h>

#include "erpdb/Fixture.h"
#include "printing/U_FaixaNossoNumero.h"

using printing::MensagemFaixaNossoNumero;

TEST(FaixaNossoNumero, MessagesByRangeWarningAndNumbering) {
  erpdb::Fixture db;
  db.Exec({"INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES (341, 'ITAU', 'C', 0)",
           "INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES (104, 'CAIXA', NULL, 0)",
           "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (1, 341, '0057')",
           "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA) VALUES (2, 104, '0001')",
           "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME,"
           " NOSSO_NUMERO_FIM) VALUES (10, 1, '12345', '6', 'COBRANCA', 100)",
           "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME,"
           " NOSSO_NUMERO_FIM) VALUES (20, 2, '777', '1', 'CEF', 100)"});
  const std::string cauda = "\rNosso-Número: \r Atual  -> ";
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
    db.Exec({c.ajuste});
    EXPECT_EQ(MensagemFaixaNossoNumero(rtl::Variant(std::string(c.banco)), rtl::Variant(c.conta)), c.esperado)
        << c.ajuste;
  }
}
