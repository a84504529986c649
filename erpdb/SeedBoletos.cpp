/*
 * Inserts one customer, five bank accounts and five receivables so that slips can be issued in
 * different situations: our-number given or still to be drawn, numbered by account or by bank,
 * with or without PIX, registered or not. The rows hang together by fixed ids. An account has the
 * same id as its branch, 9000 plus the bank code, and receivables 9701 to 9705 go to accounts
 * 9341, 9104, 9021, 9399 and 9237 in that order.
 */
#include "erpdb/SeedBoletos.h"

namespace erpdb {

// Needs company 1, which SeedDemo inserts, as the receivables belong to it. The caller holds the
// transaction, and the fixed ids make this a step to run once on a new database.
void SeedBoletos(db::TDatabase& d) {
  // Parents come before children: entity, then e-mails and customer; bank, branch, account, then
  // its collection data; receivable, then its collection row. Account 9104 stands at 99990 with a
  // range that ends at 100000, so about ten more slips use it up. Account 9021 has no counter of
  // its own, because bank 21 counts for the whole bank, from 5000.
  const char* seed[] = {
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (9700, 9700, "
      "'Açougue Exemplo Ltda')",
      "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
      "(9701, 9700, 'FI', 'financeiro@acougue-exemplo.example'), (9702, 9700, 'PE', 'dono@acougue-exemplo.example')",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, ENDERECO, NUMERO, CIDADE, BAIRRO, CEP, "
      "ID_ENTIDADE) VALUES (9700, 'Açougue Exemplo Ltda', 'MS', '11.444.777/0001-61', 'Rua das Palmeiras', '250', "
      "'Campo Grande', 'Centro', '79002-100', 9700)",
      "INSERT INTO KORDA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, DESCRICAO, REMETENTE_DEFAULT) VALUES "
      "(1, 'Financeiro', 'cobranca@frigorifico-exemplo.example'), (2, 'Compras', 'compras@frigorifico-exemplo.example')",
      "INSERT INTO KORDA.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (1, 1, "
      "'Boleto da nota <TITULO_NUMERO_NOTA> - <EMPRESA_RAZAO_SOCIAL>', 'Prezado cliente <CLIENTE_RAZAO_SOCIAL>, segue "
      "o boleto com vencimento em <TITULO_DATA_VENCIMENTO>. Arquivo: <LISTA_ANEXO>')",
      // Banks: numbering by account ("C"); bank 021 numbers its slips bank-wide ("B").
      "INSERT INTO KORDA_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES "
      "(341, '341', 'C', NULL), (104, '104', 'C', NULL), (21, '021', 'B', 5000), "
      "(399, '399', 'C', NULL), (237, '237', 'C', NULL)",
      "INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO) VALUES "
      "(9341, 341, '1234', '5'), (9104, 104, '2345', '6'), (9021, 21, '0123', '4'), (9399, 399, '3456', '7'), "
      "(9237, 237, '4567', '8')",
      // The 237 account remits through the slip registration service ("PA"); the others have no remittance
      // type, which means the slip-issuing screen.
      "INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, "
      "NOME, NUMERO_BOLETO, NOSSO_NUMERO_INI, NOSSO_NUMERO_FIM, FLAG_MENSAGEM, QUANTIDADE_RESTA_MSG, TIPO_REMESSA) VALUES "
      "(9341, 9341, '12345', '6', 'Cobrança 341', 100, 1, 99999999, 1, 100, NULL), "
      "(9104, 9104, '23456', '7', 'Cobrança 104', 99990, 90000, 100000, 1, 50, NULL), "
      "(9021, 9021, '34567', '8', 'Cobrança 021', NULL, 1, 99999999, 0, NULL, NULL), "
      "(9399, 9399, '45678', '9', 'Cobrança 399', 200, 1, 99999, 1, 100, NULL), "
      "(9237, 9237, '56789', '0', 'Cobrança 237 registrada', 300, 1, 99999999, 1, 100, 'PA')",
      "INSERT INTO KORDA_FIN.CONTA_CORRENTE_COBRANCA (SEQUENCIAL_CONTA_CORRENTE, CARTEIRA, CODIGO_CEDENTE, "
      "DIGITO_CEDENTE, COBRANCA_REGISTRADA, GERA_PIX, CHAVE_PIX) VALUES "
      "(9341, '109', '12345', '6', 1, 1, '58716523000119'), (9104, '1', '123456', '7', 1, 0, NULL), "
      "(9021, '18', '1234567', '8', 1, 0, NULL), (9399, 'CNR', '4567890', '1', 0, 0, NULL), "
      "(9237, '09', '56789', '0', 1, 0, NULL)",
      "INSERT INTO KORDA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, NUMERO_TITULO, ESPECIE, "
      "DATA_VENCIMENTO, VALOR) VALUES "
      "(9701, 1, '7001-1', 'DM', TO_DATE('2027-01-15', 'YYYY-MM-DD'), 1234.56), (9702, 1, '7001-2', 'DM', TO_DATE('2027-02-15', 'YYYY-MM-DD'), 980.10), "
      "(9703, 1, '7001-3', 'DM', TO_DATE('2027-03-15', 'YYYY-MM-DD'), 455.00), (9704, 1, '7001-4', 'DM', TO_DATE('2027-04-15', 'YYYY-MM-DD'), 310.25), "
      "(9705, 1, '7001-5', 'DM', TO_DATE('2027-05-15', 'YYYY-MM-DD'), 2750.00)",
      // The our-numbers of 341 and 399 were given; the others take the next of their account or bank.
      "INSERT INTO KORDA_FIN.TITULO_RECEBER_COBRANCA (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, "
      "NOSSO_NUMERO, CODIGO_CLIENTE, NUMERO_NOTA) VALUES "
      "(9701, 9341, '12345678', 9700, '7001'), (9702, 9104, NULL, 9700, '7001'), (9703, 9021, NULL, 9700, '7001'), "
      "(9704, 9399, '1234343', 9700, '7001'), (9705, 9237, NULL, 9700, '7001')",
  };
  for (const char* s : seed) d.Execute(s);
}

}  // namespace erpdb
