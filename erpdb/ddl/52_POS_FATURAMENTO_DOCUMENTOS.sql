-- The documents run of the CT-e after billing: the entry invoice the database generates for a
-- freight letter, found again by its letter.
ALTER TABLE KORDA_MAT.NOTA_ENTRADA ADD COLUMN SEQUENCIAL_CARTA_FRETE NUMBER(10);
