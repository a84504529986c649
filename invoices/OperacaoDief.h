#pragma once
// The DIEF operations an outgoing item may carry, shared by the item editors: an empty entry shown
// as "NULL", then operation 1 for an in-state CFOP with an ST value above 0, or operations 2, 3 and 4
// for an in-state CFOP with ST value 0; nothing unless the CFOP is an outgoing operation.
#include <string>

#include "platform/data/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBCtrls.h"

namespace OperacaoDief {

// The statement of the editors' `qryDief` (parameters P_TIPO, P_VALOR, P_OPERACAO).
std::string SqlOperacoesDief();

// `configurarDief`: the combo is enabled only for an in-state CFOP ("DE"); otherwise the item's
// `OPERACAO_ST_DIEF` is cleared. The list is reopened for the operation, kind and ST value.
void Configura(db::TQuery& qryDief, ui::TDBLookupComboBox& combo, data::TDataSet* item, const std::string& operacao,
               const std::string& localOperacao, double valorImposto);

}  // namespace OperacaoDief
