#pragma once
// The items of an ICMS-suspension extension request: item numbers and their quantities in two
// parallel lists, which the events component turns into itemPedido elements.
#include <string>
#include <vector>

namespace vizNFeUtils {

class TvizAdicionaPedidoProrrogacao {
 public:
  // Entry i of itens is an item number of the request; entry i of quantidade its quantity.
  const std::vector<std::string>& itens() const { return fItens; }
  const std::vector<std::string>& quantidade() const { return fQuantidade; }
  // Appends one item and its quantity.
  void AdicionarItens(const std::string& aPedido, const std::string& aQuantidade);
  // Empties both lists.
  void LimparLista();

 private:
  std::vector<std::string> fItens, fQuantidade;
};

}  // namespace vizNFeUtils
