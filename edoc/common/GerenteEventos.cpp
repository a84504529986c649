/*
 * Keeps one process-wide pointer, null at first, which callers read or assign through the returned
 * reference.
 */
#include "edoc/common/GerenteEventos.h"

namespace Edoc {

IGerenteEventos*& F_eDoc() {
  static IGerenteEventos* instancia = nullptr;
  return instancia;
}

}  // namespace Edoc
