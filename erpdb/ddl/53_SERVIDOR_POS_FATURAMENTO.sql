-- The trip whose MDF-e a manifest is: the server screen lists the MDF-e of a trip CT-e with those of
-- the trip's closed load manifest.
ALTER TABLE KORDA_FIS.MDFE ADD COLUMN ID_CTE_VIAGEM NUMBER(10);
