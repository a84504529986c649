-- The MDF-e road of the managers: the employees' job (the drivers a manifest may take are the
-- employees of the configured driver job).
ALTER TABLE KORDA_RH.FUNCIONARIO ADD COLUMN CODIGO_FUNCAO NUMBER(10);
ALTER TABLE KORDA.CONFIG_KORDA ADD COLUMN CODIGO_FUNCAO_MOTORISTA NUMBER(10);
