#pragma once
// The card checkout client of sales orders: payment links, payment queries, capture and void at the
// checkout service named by the order's charge species, the order's card state and its history.
#include <string>

class TQuenmarCheckoutConn;

class TCieloCheckout {
 public:
  // Each operation takes the order's SEQUENCIAL_PEDIDO as text, leaves the service's answer (or
  // the error JSON) in AJsonRetorno and returns "OK" or the failure's text; none of them raises.
  std::string CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);
  std::string CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);

  // The text of the first pair whose trimmed key equals `value` ignoring case, searched depth-first
  // (of an array, its first element only); empty when none or when `json` is not an object.
  static std::string getCamposJsonString(const std::string& json, const std::string& value);
  // The code of a payment word (upper-cased, ASCII letters only): 1 pending ... 8 charged back, 0 unknown.
  static int RetornaCodigoStatusCheckout(const std::string& palavra);

  enum class TOperacao { Criar, Atualizar, ConsultarLink, Excluir, ConsultarOrderNumber, ConsultarIDLink, Capturar,
                         Cancelar };

 private:
  std::string Executa(TOperacao op, const std::string& AIdPedido, std::string& AJsonRetorno);
};
