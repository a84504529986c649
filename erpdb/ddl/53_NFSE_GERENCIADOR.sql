-- What the RPS of a service invoice is built from besides the NF-e's rows: the municipal
-- registrations of the company and of the recipient, the company's financial e-mail, the outgoing
-- note's municipal service activity code and the CSLL rate of each service item.
ALTER TABLE KORDA_FIS.EMPRESA ADD COLUMN INSCRICAO_MUNICIPAL VARCHAR2(20);
ALTER TABLE KORDA_FIS.EMPRESA ADD COLUMN EMAIL_FINANCEIRO VARCHAR2(100);
ALTER TABLE KORDA_VEN.ENTIDADE ADD COLUMN INSCRICAO_MUNICIPAL VARCHAR2(20);
ALTER TABLE KORDA_MAT.NOTA_SAIDA ADD COLUMN CODIGO_ATIVIDADE_SERVICO VARCHAR2(20);
ALTER TABLE KORDA_MAT.ITEM_NOTA_SERVICO ADD COLUMN ALIQUOTA_CSLL NUMBER(7,4);
