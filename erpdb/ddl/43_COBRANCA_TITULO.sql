-- How a receivable is collected: the bank account of its slip, its our-number, customer and invoice;
-- and what the slip of an account needs (collection wallet, creditor code, registered collection and
-- the PIX key of its charges). The PIX provider's credentials are settings of the installation,
-- never rows.
CREATE TABLE KORDA_FIN.CONTA_CORRENTE_COBRANCA (
  SEQUENCIAL_CONTA_CORRENTE NUMBER(10) NOT NULL PRIMARY KEY,
  CARTEIRA VARCHAR2(5),
  CODIGO_CEDENTE VARCHAR2(20),
  DIGITO_CEDENTE VARCHAR2(2),
  COBRANCA_REGISTRADA NUMBER(1),
  GERA_PIX NUMBER(1),
  CHAVE_PIX VARCHAR2(77)
);
CREATE TABLE KORDA_FIN.TITULO_RECEBER_COBRANCA (
  SEQUENCIAL_TITULO_RECEBER NUMBER(10) NOT NULL PRIMARY KEY,
  SEQUENCIAL_CONTA_CORRENTE NUMBER(10) NOT NULL,
  NOSSO_NUMERO VARCHAR2(20),
  CODIGO_CLIENTE NUMBER(10) NOT NULL,
  SEQUENCIAL_NOTA_SAIDA NUMBER(10),
  NUMERO_NOTA VARCHAR2(20)
);
