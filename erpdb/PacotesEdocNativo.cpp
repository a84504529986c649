#include "erpdb/PacotesEdocNativo.h"

#include "platform/db/DbError.h"
#include "platform/rtl/StrUtils.h"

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
  // The state of a vehicle plate as the fleet registers it; Null when unknown or empty.
  c.Register(db::Routine{"KORDA_FRO.PKG_EQUIPAMENTO.UF_PLACA", {{"P_PLACA", ParamDir::In}}, true, false,
                         [](db::CallContext& x) {
                           if (rtl::Trim(rtl::VarToStr(x.Arg(0))).empty()) return rtl::Variant::Null();
                           auto rows = x.sql.Select(
                               "SELECT MAX(UF_PLACA) FROM KORDA_FRO.EQUIPAMENTO WHERE UPPER(REPLACE(REPLACE(PLACA, '-', "
                               "''), ' ', '')) = UPPER(:1)",
                               {x.Arg(0)});
                           return rows.empty() ? rtl::Variant::Null() : rows[0][0];
                         }});
  // 1 when the text is a GTIN-8, 12, 13 or 14 whose check digit is right, else 0.
  c.Register(db::Routine{"KORDA.VALIDA_GTIN", {{"P_GTIN", ParamDir::In}}, true, true, [](db::CallContext& x) {
                           std::string g = rtl::VarToStr(x.Arg(0));
                           bool ok = g.size() == 8 || g.size() == 12 || g.size() == 13 || g.size() == 14;
                           for (char ch : g) ok = ok && ch >= '0' && ch <= '9';
                           if (!ok) return rtl::Variant(0);
                           int soma = 0;
                           for (std::size_t i = 0; i + 1 < g.size(); ++i)
                             soma += (g[g.size() - 2 - i] - '0') * (i % 2 == 0 ? 3 : 1);
                           return rtl::Variant((10 - soma % 10) % 10 == g.back() - '0' ? 1 : 0);
                         }});
  // The carrier rule of an invoice: freight paid by issuer, recipient or a third party needs the
  // carrier's tax number.
  c.Register(db::Routine{"KORDA_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA",
                         {{"P_ID_NOTA_FISCAL", ParamDir::In}},
                         false,
                         false,
                         [](db::CallContext& x) {
                           auto rows = x.sql.Select(
                               "SELECT MODALIDADE_FRETE, CPF_CNPJ_TRANS FROM KORDA_NFE.NOTA_FISCAL_NFE WHERE "
                               "ID_NOTA_FISCAL = :1",
                               {x.Arg(0)});
                           if (rows.empty()) db::RaiseOra(20001, "Nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não encontrada.");
                           int modalidade = rows[0][0].IsNullOrEmpty() ? 9 : static_cast<int>(rows[0][0].AsInteger());
                           if (modalidade >= 0 && modalidade <= 2 && rows[0][1].IsNullOrEmpty())
                             db::RaiseOra(20003, "Transportadora não informada para a modalidade de frete " +
                                                     std::to_string(modalidade) + " da nota fiscal.");
                           return rtl::Variant::Null();
                         }});
  // The early-slaughter incentive map number of a cattle settlement; Null when it has none.
  c.Register(db::Routine{"KORDA_PEC.PKG_ACERTO.NUMERO_MAPA_INCENTIVO_PRECOCE",
                         {{"P_ID_ACERTO", ParamDir::In}},
                         true,
                         false,
                         [](db::CallContext& x) {
                           auto rows = x.sql.Select(
                               "SELECT NUMERO_MAPA_INCENTIVO FROM KORDA_PEC.ACERTO WHERE ID_ACERTO = :1", {x.Arg(0)});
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
