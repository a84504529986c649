/*
 * Fills two databases with box-shipping rows: the local one with orders, items and shipped boxes,
 * and a remote file with one order of its own. Both take their products and customer from one
 * helper, so products 96001 to 96004 carry the same keys on either side. SeedExpedicao neither
 * starts nor commits a transaction and leaves that to its caller, while the remote file is seeded
 * inside a transaction of its own.
 */
#include "erpdb/SeedExpedicao.h"

#include <filesystem>

#include "erpdb/Schema.h"
#include "platform/db/Catalog.h"

namespace erpdb {
namespace {

// Products and the customer, the same in both databases.
void Cadastros(db::TDatabase& d, int cliente, const char* razao) {
  const char* produtos[] = {
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (96001, "
      "96001, 96001, 'Picanha')",
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (96002, "
      "96002, 96002, 'Alcatra')",
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (96003, "
      "96003, 96003, 'Maminha')",
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (96004, "
      "96004, 96004, 'Costela')",
  };
  for (const char* s : produtos) d.Execute(s);
  d.Execute("INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (" + std::to_string(cliente) +
            ", '" + razao + "', 'MS')");
}

}  // namespace

void SeedExpedicao(db::TDatabase& d) {
  Cadastros(d, 96100, "Açougue Boi Gordo Ltda");
  // Parents come before children (category, orders, items), the order that foreign keys would ask
  // for. Order 96103 and its 'F' status carry neither category nor items.
  const char* seed[] = {
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, GERA_CONSISTENCIA_ENTRADA) "
      "VALUES (96100, 'Venda com consistência de entrada', 1)",
      "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, SITUACAO, "
      "SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (96101, 1, 96101, 96100, 'A', 96100)",
      "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, SITUACAO, "
      "SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (96102, 1, 96102, 96100, 'A', 96100)",
      "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, SITUACAO) "
      "VALUES (96103, 1, 96103, 96100, 'F')",
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
      "MODO_EMBARQUE) VALUES (96111, 96101, 96001, 1, 'L')",
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
      "MODO_EMBARQUE) VALUES (96112, 96101, 96002, 1, 'L')",
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
      "MODO_EMBARQUE) VALUES (96113, 96101, 96003, 2, 'L')",
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
      "MODO_EMBARQUE) VALUES (96121, 96102, 96001, 1, 'L')",
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
      "MODO_EMBARQUE) VALUES (96122, 96102, 96002, 1, 'L')",
      "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE, "
      "MODO_EMBARQUE) VALUES (96123, 96102, 96004, 2, 'L')",
  };
  for (const char* s : seed) d.Execute(s);
  // One entry stands for one physical box of quantity 1, so item 96113, sold with quantity 2,
  // appears twice, while 96111 and 96112 have one box each.
  const std::pair<int, const char*> caixas[] = {{96111, "CX1"}, {96112, "CX2"}, {96113, "CX3"}, {96113, "CX4"}};
  // The same number keys a box and its consistency row: CX1 takes 96501 in both tables and CX4
  // takes 96504.
  int id = 96501;
  for (const auto& [item, caixa] : caixas) {
    // The box repeats the product of its item. The last branch catches every other item as 96003,
    // so a new item in the list above needs its own branch.
    const std::string produto = item == 96111 ? "96001" : item == 96112 ? "96002" : "96003";
    d.Execute("INSERT INTO KORDA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, "
              "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, DATA_PRODUCAO, LIBERADO) VALUES (" +
              std::to_string(id) + ", " + std::to_string(item) + ", '" + caixa + "', " + produto +
              ", 18.5, 1, TO_DATE('2026-12-14', 'YYYY-MM-DD'), 1)");
    // Order 96101 can be written as a constant because all four boxes belong to its items.
    d.Execute("INSERT INTO KORDA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, "
              "CODIGO_EMPRESA_ORIGEM, NUMERO_CAIXA, ID_ITEM_PEDIDO_LOTE) VALUES (" +
              std::to_string(id) + ", 96101, 1, '" + caixa + "', " + std::to_string(id) + ")");
    ++id;
  }
}

void AnexaBaseRemota(db::TDatabase& local, const std::string& arquivo) {
  // The file's existence is the only test: a second call with the same path skips the schema and
  // the rows and goes straight to the link.
  if (!std::filesystem::exists(arquivo)) {
    RegisterPackages(*db::CatalogFor(arquivo), RolePasswordSetting());
    db::TDatabase remota;
    remota.Params.Add("SERVER NAME=" + arquivo);
    remota.Params.Add("USER NAME=DEMO");
    remota.Open();
    remota.StartTransaction();
    CreateSchema(remota);
    Cadastros(remota, 96200, "Casa de Carnes Filial Ltda");
    // The schema created above already holds the box sequence, so it is dropped and made again to
    // start at 2000.
    const char* seed[] = {
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, CODIGO_CLIENTE, SITUACAO) "
        "VALUES (96201, 2, 96201, 96200, 'A')",
        "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
        "QUANTIDADE, MODO_EMBARQUE) VALUES (96211, 96201, 96001, 1, 'L')",
        "INSERT INTO KORDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
        "QUANTIDADE, MODO_EMBARQUE) VALUES (96212, 96201, 96002, 1, 'L')",
        "DROP SEQUENCE KORDA_VEN.SQ_ITEM_PEDIDO_LOTE",
        "CREATE SEQUENCE KORDA_VEN.SQ_ITEM_PEDIDO_LOTE START WITH 2000 INCREMENT BY 1",
    };
    for (const char* s : seed) remota.Execute(s);
    remota.Commit();
  }
  // This stands outside the block, so the link is attached for a new and an existing file alike,
  // and the session that seeded the file has already gone out of scope.
  local.Connection().AttachLink("MASTER", arquivo);
}

}  // namespace erpdb
