/*
 * Builds one cattle purchase order whose two settlements point to eight invoices in differing
 * states. The order, its settlements and their links form the start of a statement list; a helper
 * then appends two rows per invoice, and the whole list is executed last. Links and invoices are
 * tied together purely by matching numbers, so an id changed in one place has to be changed in the
 * other.
 */
#include "erpdb/SeedOrdemCompra.h"

#include <string>
#include <vector>

namespace erpdb {

namespace {

// An invoice of the order: its e-document row and its entry (tipo 0) or output (tipo 1) note.
void Nota(std::vector<std::string>& s, int id, int tipo, const char* situacao, int numero, const char* origem,
          const char* valor) {
  // The same id serves the e-document and the entry or output note. That is why a settlement link
  // can name an invoice through either key with one number.
  const std::string n = std::to_string(id);
  // The recipient is fixed to entity 6190, the order's producer. A null origem becomes SQL NULL,
  // and valor is SQL text inserted unquoted, so it needs a decimal point as in 3120.50.
  s.push_back("INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, EMITENTE, FORMA_EMISSAO, "
              "TIPO_DOCUMENTO, NUMERO, NUMERO_DOCUMENTO, SERIE, ORIGEM, ID_ENTIDADE_DEST, NOME_DEST, DATA_EMISSAO, "
              "VALOR_TOTAL, USUARIO_CRIACAO, DATA_CRIACAO) VALUES (" +
              n + ", 1, '" + situacao + "', 1, 1, " + std::to_string(tipo) + ", " + std::to_string(numero) + ", " +
              std::to_string(numero) + ", 1, " + (origem ? "'" + std::string(origem) + "'" : "NULL") +
              ", 6190, 'Fazenda Santa Rita', TO_DATE('2026-12-01', 'YYYY-MM-DD'), " + valor +
              ", 'DEMO', TO_DATE('2026-12-01', 'YYYY-MM-DD'))");
  // Only 0 selects an entry note; any other tipo falls through to an output note. Either row
  // follows its e-document, whose id it stores. Entry notes get SITUACAO F whatever the state of
  // the e-document.
  if (tipo == 0)
    s.push_back("INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, ID_NOTA_FISCAL, "
                "CODIGO_EMPRESA, ESPECIE, SITUACAO) VALUES (" +
                n + ", " + std::to_string(numero) + ", " + n + ", 1, 'NFE', 'F')");
  else
    s.push_back("INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL, CODIGO_EMPRESA, "
                "ESPECIE, SERIE) VALUES (" +
                n + ", " + std::to_string(numero) + ", " + n + ", 1, 'NFE', '1')");
}

}  // namespace

void SeedOrdemCompra(db::TDatabase& d) {
  // Each kind of link lives in its own table. Cancelled and reversed notes are named by
  // ID_NOTA_FISCAL, the others by the sequence number of the entry or output note.
  std::vector<std::string> s = {
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(6190, 'Fazenda Santa Rita', 0, 0)",
      "INSERT INTO KORDA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_ENTIDADE) VALUES (6101, 6190)",
      "INSERT INTO KORDA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, SITUACAO) VALUES "
      "(6111, 6101, 1, 'F')",
      "INSERT INTO KORDA_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, SITUACAO) VALUES "
      "(6112, 6101, 1, 'A')",
      "INSERT INTO KORDA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO_NOTA_FISCAL, ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, "
      "TIPO_NOTA) VALUES (6131, 6111, 6121, 'F')",
      "INSERT INTO KORDA_PEC.ACERTO_NOTA_COMPLEMENTAR (ID_ACERTO_NOTA_COMPLEMENTAR, ID_ACERTO, "
      "SEQUENCIAL_NOTA_ENTRADA, TIPO_NOTA) VALUES (6132, 6111, 6122, 'F')",
      "INSERT INTO KORDA_PEC.ACERTO_NOTA_DEVOLUCAO (ID_ACERTO_NOTA_DEVOLUCAO, ID_ACERTO, SEQUENCIAL_NOTA_SAIDA) "
      "VALUES (6133, 6111, 6123)",
      "INSERT INTO KORDA_PEC.ACERTO_NOTA_CANCELADA (ID_ACERTO_NOTA_CANCELADA, ID_ACERTO, ID_NOTA_FISCAL) VALUES "
      "(6134, 6111, 6124)",
      "INSERT INTO KORDA_PEC.ACERTO_NOTAS_ESTORNADAS (ID_ACERTO_NOTAS_ESTORNADAS, ID_ACERTO, ID_NOTA_FISCAL) VALUES "
      "(6135, 6111, 6125)",
      "INSERT INTO KORDA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO_NOTA_FISCAL, ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, "
      "TIPO_NOTA) VALUES (6136, 6112, 6126, 'P')",
      "INSERT INTO KORDA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO_NOTA_FISCAL, ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, "
      "TIPO_NOTA) VALUES (6137, 6112, 6127, 'F')",
      "INSERT INTO KORDA_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO_NOTA_FISCAL, ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, "
      "TIPO_NOTA) VALUES (6138, 6112, 6128, 'X')",
      "INSERT INTO KORDA_PEC.PARAMETRO_ORDEM_COMPRA_GADO (CODIGO_EMPRESA, INFORMAR_GUIA_RECOLHIMENTO) VALUES (1, 1)",
      "INSERT INTO KORDA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS (ID_GUIA_RECOLHIMENTO, ID_ORDEM_COMPRA, NUMERO_GUIA) VALUES "
      "(6141, 6101, '2026120100417')",
  };
  // These calls append to the list, so the invoice rows are executed after the settlement links
  // that name them.
  Nota(s, 6121, 0, "D", 9101, "FE", "184250.00");
  Nota(s, 6122, 0, "D", 9102, "FE", "3120.50");
  // The one output note of the set, and the one without an origin; its link is in the
  // returned-notes table, which refers to NOTA_SAIDA.
  Nota(s, 6123, 1, "A", 9103, nullptr, "12400.00");
  Nota(s, 6124, 0, "C", 9104, "FE", "18000.00");
  Nota(s, 6125, 0, "C", 9105, "FE", "9500.00");
  Nota(s, 6126, 0, "A", 9106, "FE", "96400.00");
  // Has the same state D and link type F as 6121, but belongs to open settlement 6112. The pair
  // shows that the settlement's state decides, not the invoice's.
  Nota(s, 6127, 0, "D", 9107, "FE", "7000.00");
  // Authorised like 6126 in the same settlement; its link type X is what sets it apart.
  Nota(s, 6128, 0, "A", 9108, "FE", "650.00");
  for (const std::string& l : s) d.Execute(l);
}

}  // namespace erpdb
