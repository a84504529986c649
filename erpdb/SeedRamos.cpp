/*
 * Fills a demo database with two companies, 60 and 61, and their five invoices by running literal
 * INSERT statements in order. Companies, parameters and customers go in first, a loop then writes
 * two rows per invoice, and the billing items, their batches and the cattle return follow, joined
 * by fixed ids. Products 701 and 702 and supplier 201 are only referred to, so their rows come
 * from elsewhere. Nothing looks for existing rows, so the ids must still be free when it runs.
 */
#include "erpdb/SeedRamos.h"

#include "erpdb/SeedNotas.h"

#include <string>
#include <vector>

namespace erpdb {

void SeedRamosAtividade(db::TDatabase& d) {
  // Parents come before the rows that name them: a company before its user link and parameters, an
  // entity before its relationship and customer rows. Customers 160 and 161 carry the same number
  // as their entity. Only entity 160 gets a relationship row, so the pair covers both cases.
  const std::vector<std::string> s = {
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, RAMO_ATIVIDADE, "
      "EXIGE_BENEFICIO_FISCAL_ICMS, ID_PAIS) VALUES (60, 'Frigorífico Campo Verde Ltda', 'Frigo Campo Verde', 'MS', "
      "'Campo Grande', '12.345.678/0060-45', 'FRIG', 0, 1)",
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, RAMO_ATIVIDADE, "
      "EXIGE_BENEFICIO_FISCAL_ICMS, ID_PAIS) VALUES (61, 'Saboaria Campo Verde Ltda', 'Saboaria Campo Verde', 'MS', "
      "'Campo Grande', '12.345.678/0061-26', 'SOAP', 0, 1)",
      "INSERT INTO KORDA.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('DEMO', 60)",
      "INSERT INTO KORDA.USUARIO_EMPRESA (USERNAME, CODIGO_EMPRESA) VALUES ('DEMO', 61)",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, VERSAO_XML_NFE) VALUES (60, 0, '4.00')",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, VERSAO_XML_NFE) VALUES (61, 0, '4.00')",
      // A cattle producer (type code 5) and a shop.
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(160, 'Pecuária Rio Negro Ltda', 0, 0)",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(161, 'Empório Bela Vista Ltda', 0, 0)",
      "INSERT INTO KORDA_VEN.RELACIONAMENTO_ENTIDADE (ID_RELACIONAMENTO_ENTIDADE, ID_ENTIDADE, ID_TIPO_ENTIDADE) "
      "VALUES (160, 160, 1)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, CGC_MATRIZ, ENDERECO, NUMERO, CIDADE, "
      "BAIRRO, CEP, INSCRICAO, ORGAO_PUBLICO, ID_ENTIDADE) VALUES (160, 'Pecuária Rio Negro Ltda', 'MS', "
      "'55.667.788/0001-86', '55.667.788/0001-86', 'Rodovia BR-262, km 12', 'S/N', 'Campo Grande', 'Zona Rural', "
      "'79100-000', '283111222', 0, 160)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, CGC_MATRIZ, ENDERECO, NUMERO, CIDADE, "
      "BAIRRO, CEP, INSCRICAO, ORGAO_PUBLICO, ID_ENTIDADE) VALUES (161, 'Empório Bela Vista Ltda', 'MS', "
      "'11.222.333/0001-81', '11.222.333/0001-81', 'Rua Bahia', '77', 'Campo Grande', 'Centro', '79002-070', "
      "'283456789', 0, 161)",
  };
  for (const auto& st : s) d.Execute(st);

  // The invoices: billing to the producer and to the shop in each company, and company 60's return
  // of cattle to the supplier of the demo's first return (its rural property).
  struct Nota {
    // seq serves as the invoice's id and number and as those of its NF-e row, so it must be unique
    // across both companies. dia is a day of November 2026, and total is a whole amount written to
    // both total columns.
    int seq, empresa, cliente, dia;
    const char* origem;
    long total;
    const char* fornecedor;  // and the rural property, for the return
  };
  // The totals agree with the items inserted below and must change with them: 6001 is 40 x 32.5 =
  // 1300, 6002 is 52 x 18.75 = 975, 6101 is 24 x 35 = 840, 6102 is 20 x 21 = 420, and the return
  // 6003 is 2950 + 3551 = 6501.
  const Nota notas[] = {
      {6001, 60, 160, 16, "F", 1300, "NULL"}, {6002, 60, 161, 17, "F", 975, "NULL"},
      {6003, 60, 160, 18, "F", 6501, "201"},  {6101, 61, 160, 16, "F", 840, "NULL"},
      {6102, 61, 161, 17, "F", 420, "NULL"},
  };
  // Each one in emission, with its NF-e row and access key (what the list shows).
  for (const Nota& n : notas) {
    // data holds an SQL expression, so it is spliced in without quotes around it.
    const std::string seq = std::to_string(n.seq),
                      data = "TO_DATE('" + std::to_string(n.dia) + "/11/2026', 'DD/MM/YYYY')";
    // The 14 digits are the company's CGC without punctuation: 12.345.678/0060-45 becomes
    // 12345678006045. Any company other than 60 gets the number of 61, so a third one would need
    // its own case.
    const std::string chave = ChaveAcessoDemo(n.seq, "55", n.empresa == 60 ? "12345678006045" : "12345678006126");
    // Goes in before the outgoing invoice, which points to this row through ID_NOTA_FISCAL and
    // repeats its access key.
    d.Execute(
        "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ID_MODELO_DOCUMENTO_EFD, CHAVE_ACESSO, "
        "SITUACAO, EMITENTE, FORMA_EMISSAO, TIPO_DOCUMENTO, NUMERO, SERIE, USUARIO_CRIACAO, DATA_CRIACAO) VALUES (" +
        seq + ", " + std::to_string(n.empresa) + ", 1, '" + chave + "', 'E', 0, 1, 1, " + seq + ", 1, 'DEMO', " + data +
        ")");
    // The supplier is spliced in as bare SQL, so the text NULL becomes a real null and 201 a
    // number. The rural property follows it: null without a supplier, otherwise 1. The std::string
    // makes the comparison one of text, not of pointer addresses.
    d.Execute(
        "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, "
        "DATA_EMISSAO, DATA_SAIDA, TOTAL_PRODUTOS, VALOR_TOTAL, SITUACAO, CODIGO_CLIENTE, ORIGEM, UF, CODIGO_INDICE, "
        "SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_TRANSPORTADORA, TIPO_FRETE, FRETE, ALIQUOTA_FRETE, ESPECIE_VOLUMES, "
        "QUANTIDADE_VOLUMES, PESO_LIQUIDO, PESO_BRUTO, MARCA, VALOR_IPI, CODIGO_FORNECEDOR, ID_PROPRIEDADE_RURAL, "
        "ID_NOTA_FISCAL, CHAVE_ACESSO_NFE) VALUES (" +
        seq + ", " + std::to_string(n.empresa) + ", " + seq + ", 'NFE', '1', " + data + ", " + data + ", " +
        std::to_string(n.total) + ", " + std::to_string(n.total) + ", 'G', " + std::to_string(n.cliente) + ", '" +
        n.origem + "', 'MS', 1, 1, 1, 'C', 0, 0, 'Caixa', 10, 100, 105, " + "'Campo Verde', 0, " + n.fornecedor + ", " +
        (n.fornecedor == std::string("NULL") ? "NULL" : "1") + ", " + seq + ", '" + chave + "')");
  }

  // Billing items: the weighed cut (product 701, which has a billing description) weighed in two
  // batches whose weights differ from the stored quantity, and the cut sold by the box (702).
  const char* colunas =
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
      "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO, VALOR_UNITARIO, TIPO_UNIDADE_MEDIDA, DESCONTO, CODIGO_NATUREZA_OPERACAO, "
      "ALIQUOTA_ICMS, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_ICMS, SITUACAO_TRIBUTARIA_IPI, "
      "SITUACAO_TRIBUTARIA_PIS, SITUACAO_TRIBUTARIA_COFINS, CODIGO_NCM, CODIGO_UNIDADE_MEDIDA) VALUES ";
  // Item ids are the invoice number followed by the item's position, as in 60011 for the first
  // item of 6001. Invoice 6003 has no entry because its items go in with the return. The values
  // follow the column order of colunas.
  const char* itens[] = {
      "(60011, 60011, 6001, 701, 40, 40, 32.5, 'P', 0, 5.101, 12, '000', '000', '53', '01', '01', '0201.30.00', 'KG')",
      "(60021, 60021, 6002, 702, 52, 52, 18.75, 'U', 0, 5.101, 12, '000', '000', '53', '01', '01', '0201.30.00', "
      "'KG')",
      "(61011, 61011, 6101, 701, 24, 24, 35, 'P', 0, 5.101, 12, '000', '000', '53', '01', '01', '0201.30.00', 'KG')",
      "(61021, 61021, 6102, 702, 20, 20, 21, 'U', 0, 5.101, 12, '000', '000', '53', '01', '01', '0201.30.00', 'KG')",
  };
  for (const char* v : itens) d.Execute(std::string(colunas) + v);
  // Item 60011 gets batches of 15 and 20, together 35 against a stored 40; item 61011 gets a
  // single batch of 25 against 24. The items of product 702 have none.
  for (const char* lote : {"(60001, 60011, 15)", "(60002, 60011, 20)", "(61001, 61011, 25)"})
    d.Execute(std::string("INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, "
                          "ID_ITEM_SAIDA_PRODUTO, PESO) VALUES ") +
              lote);

  // Invoice 6003 returns two lots of cattle bought on incoming invoice 9060; no returned item is
  // entered on the incoming side yet. Its stand-alone items carry the same descriptions.
  const std::vector<std::string> devolucao = {
      "INSERT INTO KORDA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA, CODIGO_FORNECEDOR) VALUES (60, "
      "6003, 201)",
      "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA) "
      "VALUES (60, 9060, 1)",
      "INSERT INTO KORDA_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
      "SEQUENCIAL_NOTA_ENTRADA) VALUES (60, 60, 60)",
      "INSERT INTO KORDA_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, DESCRICAO, "
      "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, SITUACAO_TRIBUTARIA_ICMS, "
      "SITUACAO_TRIBUTARIA_IPI, CODIGO_NATUREZA_OPERACAO) VALUES (60, 60, 'Boi magro', 'CB', 1, 2950, 2950, '000', "
      "'53', 5.202)",
      "INSERT INTO KORDA_PEC.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, DESCRICAO, "
      "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, SITUACAO_TRIBUTARIA_ICMS, "
      "SITUACAO_TRIBUTARIA_IPI, CODIGO_NATUREZA_OPERACAO) VALUES (61, 60, 'Vaca gorda', 'CB', 1, 3551, 3551, '000', "
      "'53', 5.202)",
      "INSERT INTO KORDA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, DESCRICAO, TIPO, "
      "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO) VALUES (60031, "
      "6003, 'Boi magro', 'M', 'CB', 1, 2950, 2950, 5.202)",
      "INSERT INTO KORDA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, DESCRICAO, TIPO, "
      "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO) VALUES (60032, "
      "6003, 'Vaca gorda', 'M', 'CB', 1, 3551, 3551, 5.202)",
  };
  // Order matters here too: return 60 and incoming invoice 60 (number 9060) come before the row
  // that joins them, and that row before cattle items 60 and 61. Items 60031 and 60032 hang
  // directly from invoice 6003.
  for (const auto& st : devolucao) d.Execute(st);
}

}  // namespace erpdb
