#pragma once
// The report statement of the editions that build their own report over the invoices of the
// chosen orders (KORDA.CLAUSULA_IN key 0): one row per invoice and product, or per composition
// line where the product has a certificate composition, ordered by invoice and product.
#include <string>
#include <vector>

namespace certificados {

// The statement's lines. With the order observation it also yields OBSERVACAO_CERTIFICADO of the
// order and QTDE_ITEM_NOTA, the number of rows of the same invoice.
std::vector<std::string> LinhasRelatorioPorNota(bool comObservacaoPedido);

}  // namespace certificados
