/*
 * Supplies the list of DIEF operations for an item and keeps the combo, the item's field and the
 * open list in step with the CFOP.
 */
#include "invoices/OperacaoDief.h"

namespace OperacaoDief {

std::string SqlOperacoesDief() {
  // The outer P_OPERACAO test also covers the "NULL" entry. With 'S' and 'DE', a value of 12.50
  // lists NULL and 1, and 0 lists NULL, 2, 3 and 4; with 'FE' only NULL remains.
  return " SELECT *    FROM(        SELECT NULL CODIGO, 'NULL' DESCRITIVO FROM DUAL        UNION ALL        SELECT "
         "V.CODIGO, V.CODIGO || ' - ' || V.DESCRICAO DESCRITIVO          FROM KORDA_FIS.V_OP_ST_DIEF_SAIDA V         "
         "where v.codigo = 1           and :p_tipo = 'DE'           and :p_valor > 0        UNION ALL        SELECT "
         "V.CODIGO, V.CODIGO || ' - ' || V.DESCRICAO DESCRITIVO          FROM KORDA_FIS.V_OP_ST_DIEF_SAIDA V         "
         "where v.codigo IN (2,3,4)           and :p_tipo = 'DE'           and :p_valor = 0  )T  WHERE :p_operacao = "
         "'S' ";
}

void Configura(db::TQuery& qryDief, ui::TDBLookupComboBox& combo, data::TDataSet* item, const std::string& operacao,
               const std::string& localOperacao, double valorImposto) {
  bool dentro = localOperacao == "DE";
  combo.Enabled = dentro;
  if (!dentro && item) {
    auto* f = item->FieldByName("OPERACAO_ST_DIEF");
    // An empty field is left alone, so the row is not put into edit without need.
    if (!f->IsNull()) {
      if (item->State() != data::TDataSetState::dsEdit && item->State() != data::TDataSetState::dsInsert) item->Edit();
      f->SetValue(rtl::Variant::Null());
    }
  }
  // Closed first so that Open runs the statement again with the new parameters.
  qryDief.Close();
  qryDief.ParamByName("P_OPERACAO").SetAsString(operacao);
  qryDief.ParamByName("P_TIPO").SetAsString(localOperacao);
  qryDief.ParamByName("P_VALOR").SetAsFloat(valorImposto);
  qryDief.Open();
}

}  // namespace OperacaoDief
