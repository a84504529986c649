/*
 * Assembles an Oracle statement as a list of text lines that the caller joins. The inner SELECT
 * groups the invoice items by invoice, product and composition line, and the outer one turns each
 * MIN/MAX pair into a single value or 'DIVERSOS'. The flag adds the order observation and the row
 * count per invoice, which takes matching lines in the outer SELECT, the inner SELECT and the
 * GROUP BY.
 */
#include "certificates/sanitary/medium/RelatorioPorNota.h"

namespace certificados {

// The pieces are appended in the order in which the SQL reads. Columns carry their comma in front,
// so an optional column can be pushed between two pieces without touching its neighbours.
std::vector<std::string> LinhasRelatorioPorNota(bool obs) {
  // DECODE returns the first value when both are equal, and Oracle also treats two nulls as equal
  // here. MIN 'A' with MAX 'A' gives 'A', MIN 'A' with MAX 'B' gives 'DIVERSOS'.
  std::vector<std::string> l = {
      " SELECT TMP.*",
      "      , DECODE(CONSIGNATARIO_INI, CONSIGNATARIO_FIM, CONSIGNATARIO_INI, 'DIVERSOS') CONSIGNATARIO",
      "      , DECODE(DESTINO_INI, DESTINO_FIM, DESTINO_INI, 'DIVERSOS') DESTINO",
      "      , DECODE(ENDERECO_DESTINO_INI, ENDERECO_DESTINO_FIM, ENDERECO_DESTINO_INI, 'DIVERSOS') ENDERECO_DESTINO"};
  // Counted over the rows of TMP, thus after grouping: an invoice with three report rows has 3 on
  // each of them. CertificadoTolvane compares this with its own counter to recognise the invoice's
  // last row.
  if (obs) l.push_back("      , COUNT(1) OVER(PARTITION BY NOTAS) QTDE_ITEM_NOTA");
  // A composition line scales the item sums: weight 200 with PERCENTUAL 30 gives 60, and quantity
  // 10 with QUANTIDADE 2 gives 20. A null or zero factor leaves the sum as it is. QUANTIDADE_TOTAL
  // is the number of grouped rows in the whole report, not a sum of quantities.
  const char* meio[] = {
      " FROM (",
      "       SELECT",
      "              DECODE(C.DESCRICAO,NULL,NVL(PROD.DESCRICAO_CERTIFICADO,PROD.DESCRICAO_FATURAMENTO), C.DESCRICAO) "
      "DESCRICAO",
      "            , PROD.ESPECIE_VOLUME NATUREZA_VOLUME",
      "            , EMPRESA.CIDADE||' - '||EMPRESA.UF PONTO_EMBARQUE",
      "            , EMPRESA.CIDADE",
      "            , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO ENDERECO_ORIGEM",
      "            , EMPRESA.RAZAO_SOCIAL REMETENTE",
      "            , MAX(NVL(NOTA.MARCA, ' ')) MARCA",
      "            , MIN(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_INI",
      "            , MAX(CLIENTE.RAZAO_SOCIAL) CONSIGNATARIO_FIM",
      "            , EMPRESA.ESTABELECIMENTO_ORIGEM",
      "            , EMPRESA.RAZAO_SOCIAL EMBARCADOR",
      "            , SUBSTR(KORDA_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO),1,100)||' PLACA: "
      "'||ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE",
      "            , ROMANEIO.PLACA_VEICULO",
      "            , MIN(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_INI",
      "            , MAX(CLIENTE.CIDADE||' - '||CLIENTE.UF) DESTINO_FIM",
      "            , MIN(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_INI",
      "            , MAX(CLIENTE.ENDERECO||' '||CLIENTE.NUMERO) ENDERECO_DESTINO_FIM",
      "            , TO_CHAR(ROMANEIO.DATA_SAIDA, 'HH24:MI') HORA_LACRE",
      "            , ROMANEIO.NUMERO_LACRE",
      "            , NOTA.NOTA_SAIDA NOTAS",
      "            , DECODE(NVL(C.QUANTIDADE,0), 0, SUM(ITEM.QUANTIDADE), SUM(ITEM.QUANTIDADE) * NVL(C.QUANTIDADE,0)) "
      "QUANTIDADE",
      "            , DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * "
      "NVL(C.PERCENTUAL,0))/100)) PESO",
      "            , COUNT(*) OVER() QUANTIDADE_TOTAL",
      "            , SUM(DECODE(SUM(ITEM.PESO),0,0,DECODE(NVL(C.PERCENTUAL,0),0, SUM(ITEM.PESO), (SUM(ITEM.PESO) * "
      "NVL(C.PERCENTUAL,0))/100))) OVER() PESO_TOTAL",
      "            , NOTA.DATA_EMISSAO",
      "            , PROD.SIF",
      "            , PROD.CODIGO_PRODUTO",
      "            , PED.SEQUENCIAL_PEDIDO"};
  l.insert(l.end(), std::begin(meio), std::end(meio));
  // Belongs with the same column in the GROUP BY below: Oracle rejects a plain column that is
  // selected but not grouped.
  if (obs) l.push_back("            , PED.OBSERVACAO_CERTIFICADO ");
  // The (+) keeps products without a composition; a product with three differing composition lines
  // yields three rows. CLAUSULA_IN must hold the order numbers under key 0 before the statement
  // runs, and only invoices in situation 'G' or 'I' count.
  const char* tabelas[] = {
      "         FROM KORDA_MAT.NOTA_SAIDA NOTA",
      "            , KORDA_FIN.CLIENTE",
      "            , KORDA_FIS.EMPRESA",
      "            , KORDA_VEN.ROMANEIO",
      "            , KORDA_VEN.ITEM_SAIDA_PRODUTO ITEM",
      "            , KORDA_VEN.PRODUTO PROD",
      "            , KORDA_VEN.PEDIDO PED",
      "            , KORDA_VEN.COMPOSICAO_CERTIFICADO C",
      "        WHERE NOTA.CODIGO_CLIENTE = CLIENTE.CODIGO_CLIENTE",
      "          AND NOTA.CODIGO_EMPRESA = EMPRESA.CODIGO_EMPRESA",
      "          AND NOTA.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO",
      "          AND NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
      "          AND NOTA.SEQUENCIAL_PEDIDO = PED.SEQUENCIAL_PEDIDO",
      "          AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
      "          AND PED.SEQUENCIAL_ROMANEIO = ROMANEIO.SEQUENCIAL_ROMANEIO",
      "          AND ITEM.SEQUENCIAL_PRODUTO = C.SEQUENCIAL_PRODUTO(+)",
      "          AND PED.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE=0)",
      "          AND (NOTA.SITUACAO = 'G' OR NOTA.SITUACAO = 'I')",
      "        GROUP BY PROD.DESCRICAO_CERTIFICADO",
      "               , PROD.DESCRICAO_FATURAMENTO",
      "               , PROD.ESPECIE_VOLUME",
      "               , PROD.CODIGO_PRODUTO",
      "               , EMPRESA.CIDADE||' - '||EMPRESA.UF",
      "               , EMPRESA.CIDADE"};
  l.insert(l.end(), std::begin(tabelas), std::end(tabelas));
  // The two texts differ by one blank outside the quotes, which does not change the expression
  // that Oracle matches with ENDERECO_ORIGEM.
  l.push_back(obs ? "               , EMPRESA.ENDERECO||' ' ||EMPRESA.NUMERO"
                  : "               , EMPRESA.ENDERECO||' '||EMPRESA.NUMERO");
  // DATA_SAIDA and CODIGO_VEICULO are grouped raw; the SELECT derives HORA_LACRE and
  // MEIO_TRANSPORTE from them.
  const char* grupo[] = {"               , EMPRESA.RAZAO_SOCIAL",   "               , EMPRESA.ESTABELECIMENTO_ORIGEM",
                         "               , EMPRESA.RAZAO_SOCIAL",   "               , ROMANEIO.NUMERO_LACRE",
                         "               , ROMANEIO.DATA_SAIDA",    "               , ROMANEIO.CODIGO_VEICULO",
                         "               , ROMANEIO.PLACA_VEICULO", "               , NOTA.DATA_EMISSAO",
                         "               , NOTA.NOTA_SAIDA",        "               , PED.SEQUENCIAL_PEDIDO"};
  l.insert(l.end(), std::begin(grupo), std::end(grupo));
  if (obs) l.push_back("               , PED.OBSERVACAO_CERTIFICADO ");
  // Grouping by the three composition columns keeps differing composition lines apart. The ORDER
  // BY matters to callers that start a new certificate when NOTAS changes: rows of one invoice
  // must be adjacent.
  const char* fim[] = {"               , PROD.SIF",
                       "               , C.QUANTIDADE",
                       "               , C.PERCENTUAL",
                       "               , C.DESCRICAO",
                       "       ) TMP",
                       " ORDER BY NOTAS, CODIGO_PRODUTO"};
  l.insert(l.end(), std::begin(fim), std::end(fim));
  return l;
}

}  // namespace certificados
