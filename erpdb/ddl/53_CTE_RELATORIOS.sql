-- The manager's conference reports: the quantity decimals of the DANFE conference's item lines
-- (null: 4) and the NF-e's instalments as the document carries them (number as in the NF-e's
-- duplicates group, value as a decimal text with a point, due date as "YYYY-MM-DD").
ALTER TABLE KORDA_NFE.PARAMETROS ADD COLUMN CASA_DECIMAL_QUANTIDADE_NFE NUMBER(2);
CREATE VIEW KORDA_NFE.VW_FATURA2 AS
SELECT D.ID_NOTA_FISCAL,
       TO_CHAR(ROW_NUMBER() OVER (PARTITION BY D.ID_NOTA_FISCAL ORDER BY D.DATA_VENCIMENTO, D.NUMERO), 'FM000') NDUP,
       TO_CHAR(D.VALOR, 'FM999999999999990.00') VDUP, TO_CHAR(D.DATA_VENCIMENTO, 'YYYY-MM-DD') DATA_VENCIMENTO
  FROM KORDA_NFE.NOTA_FISCAL_DUPLICATA D;
