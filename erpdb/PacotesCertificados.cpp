#include "erpdb/PacotesCertificados.h"

namespace erpdb {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

void RegisterPacotesCertificados(db::Catalog& c) {
  // The fleet's description of a vehicle; NULL for a code the fleet does not know.
  c.Register(Routine{
      "KORDA_FRO.DESCRICAO_EQUIPAMENTO", {{"P_CODIGO_VEICULO", ParamDir::In}}, true, false, [](CallContext& x) {
        auto rows = x.sql.Select("SELECT DESCRICAO FROM KORDA_FRO.VEICULO WHERE CODIGO_VEICULO = :1", {x.Arg(0)});
        return rows.empty() ? Variant::Null() : rows[0][0];
      }});
  // The date the company is billing on; NULL when it has none or the company does not exist.
  c.Register(Routine{"KORDA_VEN.PKG_NOTA_SAIDA.DATA_FATURAMENTO",
                     {{"P_CODIGO_EMPRESA", ParamDir::In}},
                     true,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select(
                           "SELECT DATA_FATURAMENTO FROM KORDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1", {x.Arg(0)});
                       return rows.empty() ? Variant::Null() : rows[0][0];
                     }});
}

}  // namespace erpdb
