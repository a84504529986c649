#pragma once
// Rules the NF-e text builder checks on the invoice before writing it.
#include <string>

namespace Edoc {

// An individual issuer may only use the series 920 to 969; any other raises rtl::Exception
// naming the series.
void validarSeriePessoaFisica(int serie, bool emitentePessoaFisica);

}  // namespace Edoc
