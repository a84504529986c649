/*
 * Raises for an individual issuer whose series is 919 or 970, accepts 920 and 969, and lets other
 * issuers through unchecked.
 */
#include "edoc/common/RegrasTx2NFe.h"

#include "platform/rtl/SysUtils.h"

namespace Edoc {

void validarSeriePessoaFisica(int serie, bool emitentePessoaFisica) {
  if (emitentePessoaFisica && (serie < 920 || serie > 969))
    throw rtl::Exception("Atenção! Série " + std::to_string(serie) +
                         " não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre "
                         "920 e 969");
}

}  // namespace Edoc
