#pragma once
// The terms of a PIX charge, as the slip's PIX settings hold them and as the charge asks them.
#include "platform/rtl/Types.h"

namespace bkCobranca {

struct TCondicoesPix {
  // Due date of a due-date charge, and the days it can still be paid after it.
  rtl::TDateTime Vencimento = 0;
  int DiasPagarAposVenc = 0;
  // Amount of the charge.
  double ValorOriginal = 0;
  // Fine, interest and discount: mode and value or percentage.
  int MultaModaliade = 0;
  double MultaValorPerc = 0;
  int JurosModaliade = 0;
  double JurosValorPerc = 0;
  int DescontoModaliade = 0;
  double DescontoValorPerc = 0;
  // Life of an immediate charge in seconds, and whether its payer may change the amount.
  int TempoExpiracao = 0;
  bool AlterarValor = false;
};

}  // namespace bkCobranca
