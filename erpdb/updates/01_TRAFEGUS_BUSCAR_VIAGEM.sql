-- Trafegus: the look-up of a trip by the manifest's external code, which settles an insertion whose
-- answer was lost or that was refused as a duplicate. Every API that inserts trips gets the resource
-- "BuscarViagem" beside its insertion's path (".../viagem" -> ".../viagem/externo/"), unless it has
-- one already. New resource ids follow the highest one in use.
INSERT INTO KORDA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)
SELECT (SELECT NVL(MAX(X.ID_INTEGRACAO_RECURSO), 0) FROM KORDA_MAT.INTEGRACAO_RECURSO X)
         + ROW_NUMBER() OVER (ORDER BY R.ID_INTEGRACAO_API),
       R.ID_INTEGRACAO_API, 'BuscarViagem', RTRIM(NVL(MIN(R.STORED_PROCEDURE), ' '), '/ ') || '/externo/'
  FROM KORDA_MAT.INTEGRACAO_RECURSO R
 WHERE UPPER(R.NOME_RECURSO) = 'INSERIRVIAGEM'
   AND NOT EXISTS (SELECT 1 FROM KORDA_MAT.INTEGRACAO_RECURSO B
                    WHERE B.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API AND UPPER(B.NOME_RECURSO) = 'BUSCARVIAGEM')
 GROUP BY R.ID_INTEGRACAO_API;
