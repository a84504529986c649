/*
 * Runs three statements that ready company 47's CT-e and MDF-e mail; both UPDATEs only change rows
 * already present, so its parameters row and manifests 4751 and 4752 must be in the database
 * first.
 */
#include "erpdb/SeedEmailTransporte.h"

namespace erpdb {

void SeedEmailTransporte(db::TDatabase& d) {
  d.Execute("UPDATE KORDA_NFE.PARAMETROS SET SERVIDOR_SMTP = '127.0.0.1', PORTA_SMTP = 2525, EMAIL_REMETENTE = "
            "'cte@korda-transportes.com.br' WHERE CODIGO_EMPRESA = 47");
  d.Execute("INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES "
            "(477101, 4771, 'FA', 'fiscal@korda-transportes.com.br'), "
            "(477301, 4773, 'FA', 'compras@mercadocampineiro.com.br'), "
            "(477302, 4773, 'CP', 'diretoria@mercadocampineiro.com.br')");
  d.Execute("UPDATE KORDA_FIS.MDFE SET EMITENTE_ID_ENTIDADE = 4771 WHERE ID_MDFE IN (4751, 4752)");
}

}  // namespace erpdb
