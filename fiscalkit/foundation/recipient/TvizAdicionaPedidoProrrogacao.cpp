/*
 * Keeps the two lists the same length by pushing to and clearing both together, so equal indexes
 * stay paired.
 */
#include "fiscalkit/foundation/TvizAdicionaPedidoProrrogacao.h"

namespace vizNFeUtils {

void TvizAdicionaPedidoProrrogacao::AdicionarItens(const std::string& aPedido, const std::string& aQuantidade) {
  fItens.push_back(aPedido);
  fQuantidade.push_back(aQuantidade);
}

void TvizAdicionaPedidoProrrogacao::LimparLista() {
  fItens.clear();
  fQuantidade.clear();
}

}  // namespace vizNFeUtils
