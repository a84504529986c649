-- The CT-e road of the managers: the modal version by which the server-mode company sends its CT-e
-- ("4.00" one request per CT-e, any other version one batch).
ALTER TABLE KORDA_NFE.PARAMETROS ADD COLUMN VERSAO_CTE_MODAL VARCHAR2(4);
