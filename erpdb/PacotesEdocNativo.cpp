#include "erpdb/PacotesEdocNativo.h"

namespace erpdb {

void RegisterPacotesEdocNativo(db::Catalog& c) {
  using db::ParamDir;
  // The date from which a technical note is in force for the company (its own row first, then the
  // row for every company); Null when none.
  c.Register(db::Routine{"KORDA_PDV.DATAVIGENCIANOTATECNICA",
                         {{"P_CODIGO", ParamDir::In},
                          {"P_EMPRESA", ParamDir::In},
                          {"P_MODELO", ParamDir::In},
                          {"P_VERSAO", ParamDir::In},
                          {"P_AMBIENTE", ParamDir::In}},
                         true,
                         false,
                         [](db::CallContext& x) {
                           auto rows = x.sql.Select(
                               "SELECT DATA_VIGENCIA FROM KORDA_PDV.VIGENCIA_NOTA_TECNICA WHERE CODIGO_NOTA_TECNICA = :1 "
                               "AND MODELO = :2 AND VERSAO = :3 AND AMBIENTE = :4 "
                               "AND (CODIGO_EMPRESA = :5 OR CODIGO_EMPRESA IS NULL) "
                               "ORDER BY CASE WHEN CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END",
                               {x.Arg(0), x.Arg(2), x.Arg(3), x.Arg(4), x.Arg(1)});
                           return rows.empty() ? rtl::Variant::Null() : rows[0][0];
                         }});
  // The digitable line of the invoice's bank slip, for the manager's NF-e tab. This database keeps
  // the slips' lines only in the issued PDF files, so there is none to show.
  c.Register(db::Routine{"KORDA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA",
                         {{"P_ID_NOTA_FISCAL", ParamDir::In}},
                         true,
                         false,
                         [](db::CallContext&) { return rtl::Variant::Null(); }});
}

}  // namespace erpdb
