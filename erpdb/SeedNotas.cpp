/*
 * Fills a demo database with outgoing invoices and the master data they lean on, and builds the
 * access keys those invoices carry. The seeding routine collects SQL text in one list and sends it
 * to the database only in its closing loop, so the order of the list is the order in which rows
 * appear. Master rows come first, then the NF-e and note of each table entry, then orders, then
 * updates and detail rows naming earlier ids. The ids are fixed, so a second run would insert the
 * same ones again.
 */
#include "erpdb/SeedNotas.h"

#include <string>
#include <vector>

#include "platform/rtl/CheckDigit.h"
#include "platform/rtl/Format.h"

namespace erpdb {
namespace {

// One entry of the invoice table. seq becomes the note's id and, for company 1, its order's id
// too; the NF-e id, volumes and weights are also computed from it, so it must be unique. A nullptr
// in situacao or situacaoNfe ends up as SQL NULL, and without situacaoNfe no NF-e row is written.
// Set chave only together with situacaoNfe, because the key is copied to the note itself whether
// or not an NF-e row exists.
struct NotaDemo {
  int seq;
  int empresa;
  int numero;
  int dia;                  // day of November 2026
  const char* situacao;     // invoice state: G in emission, I issued, C cancelled, R denied, NULL
  const char* situacaoNfe;  // NF-e row's legend code, nullptr when the invoice has no NF-e row
  bool chave;               // the NF-e row carries an access key
  int cliente;
  const char* origem;  // F billing, M stand-alone
  double total;
};

// Invoices 9 and 10 have no state ("P" and, with a divergence row, "D"); 11 has an NF-e row
// without a key; 12 is a return to the supplier; 13 belongs to the second company.
const NotaDemo kNotas[] = {
    {1, 1, 1001, 2, "G", "E", true, 101, "F", 1520.40},
    {2, 1, 1002, 3, "G", "E", true, 102, "F", 8200.00},
    {3, 1, 1003, 4, "I", "A", true, 101, "F", 12450.75},
    {4, 1, 1004, 5, "I", "A", true, 103, "M", 980.00},
    {5, 1, 1005, 6, "I", "A", true, 102, "F", 45100.10},
    {6, 1, 1006, 7, "C", "C", true, 101, "F", 3300.00},
    {7, 1, 1007, 8, "C", "C", true, 103, "F", 710.25},
    {8, 1, 1008, 9, "R", "R", true, 102, "F", 15000.00},
    {9, 1, 1009, 10, nullptr, nullptr, false, 101, "F", 250.00},
    {10, 1, 1010, 11, nullptr, nullptr, false, 103, "F", 99.90},
    {11, 1, 1011, 12, "I", "A", false, 101, "F", 640.00},
    {12, 1, 1012, 13, "I", "A", true, 101, "F", 2100.00},
    {13, 2, 2001, 4, "I", "A", true, 102, "F", 5000.00},
};

// Turns a state code into an SQL literal: "I" becomes 'I' with its quotes, while nullptr becomes
// the bare word NULL, since a quoted 'NULL' would be stored as text. Quotes inside the text are
// not doubled, so pass only codes without an apostrophe.
std::string Q(const char* s) { return s ? std::string("'") + s + "'" : "NULL"; }

}  // namespace

// The parts add up to 2+4+14+2+3+9+1+8 = 43 digits before the check digit, which holds only for a
// 14-digit cnpj and a two-digit modelo; neither length is checked. With the defaults, 1003 gives
// 50 2611 12345678000195 55 001 000001003 1 00001003. Its weighted sum is 482, 482 mod 11 is 9,
// and 11 - 9 makes the last digit 2.
std::string ChaveAcessoDemo(int numero, const std::string& modelo, const std::string& cnpj) {
  // The number goes into the key twice, padded to nine digits as the invoice number and to eight
  // as the code. It may therefore have at most eight digits and no sign: size() is unsigned, so 8
  // - n.size() would wrap round to a huge count for a longer one.
  std::string n = std::to_string(numero);
  // 50 is the state code of Mato Grosso do Sul and 2611 is November 2026, the month of the dates
  // written for the table's invoices; moving those dates to another month means changing this text
  // too. The 001 and the lone 1 agree with SERIE 1 and FORMA_EMISSAO 1 in the NF-e rows.
  std::string chave =
      "50"
      "2611" +
      cnpj + modelo + "001" + std::string(9 - n.size(), '0') + n + "1" + std::string(8 - n.size(), '0') + n;
  // Modulus 11 with weights 2..9 from the right; remainders 0 and 1 give the digit 0.
  return chave + std::to_string(rtl::Modulo11Digit(chave));
}

// The first three statements update the companies, the configuration and the employee DEMO.
// Nothing here inserts those rows, so on a database without them the updates would change nothing
// and the settings would be missing. The function itself neither opens nor commits a transaction.
void SeedNotas(db::TDatabase& d) {
  // Master data, written so that lookups meet differing cases. Customer 103 has customer 101's CGC
  // as its CGC_MATRIZ, so the two share a head office, and only its entity is in Simples Nacional
  // at this point. Company 1 has an XML version but UTILIZA_NFE 0, company 2 the reverse with a
  // NULL version. Tax type 9 is the one with SAIDA 0. Categories 2 to 4 each switch on flags that
  // category 1 leaves at zero. Later statements rely on these ids, so renumber them together.
  std::vector<std::string> s = {
      "UPDATE KORDA_FIS.EMPRESA SET ID_PAIS = 1",
      "UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = 'METODO_A'",
      "UPDATE KORDA_RH.FUNCIONARIO SET ALTERAR_VALOR_NOTA = 1 WHERE USERNAME = 'DEMO'",
      "INSERT INTO KORDA_FIS.PAIS (ID_PAIS, NOME) VALUES (1, 'Brasil')",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(1, 'Supermercado Bom Preço Ltda', 0, 0)",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(2, 'Distribuidora de Carnes Paulista S/A', 0, 0)",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(3, 'Açougue Central ME', 1, 0)",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(4, 'Carlos Almeida Representações', 0, 0)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, CGC_MATRIZ, ENDERECO, NUMERO, CIDADE, "
      "BAIRRO, CEP, INSCRICAO, ENDERECO_COBRANCA, CEP_COBRANCA, ORGAO_PUBLICO, SUFRAMA, ID_ENTIDADE) VALUES (101, "
      "'Supermercado Bom Preço Ltda', 'MS', '11.222.333/0001-81', '11.222.333/0001-81', 'Avenida Afonso Pena', '1500', "
      "'Campo Grande', 'Centro', '79002-070', '283456789', 'Rua 14 de Julho, 900', '79002-330', 0, NULL, 1)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, CGC_MATRIZ, ENDERECO, NUMERO, CIDADE, "
      "BAIRRO, CEP, INSCRICAO, ENDERECO_COBRANCA, CEP_COBRANCA, ORGAO_PUBLICO, SUFRAMA, ID_ENTIDADE) VALUES (102, "
      "'Distribuidora de Carnes Paulista S/A', 'SP', '44.555.666/0001-09', '44.555.666/0001-09', 'Rua da Mooca', "
      "'320', "
      "'São Paulo', 'Mooca', '03104-000', '110042490114', NULL, NULL, 0, NULL, 2)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, CGC_MATRIZ, ENDERECO, NUMERO, CIDADE, "
      "BAIRRO, CEP, INSCRICAO, ENDERECO_COBRANCA, CEP_COBRANCA, ORGAO_PUBLICO, SUFRAMA, ID_ENTIDADE) VALUES (103, "
      "'Açougue Central ME', 'MT', '77.888.999/0001-10', '11.222.333/0001-81', 'Avenida Getúlio Vargas', '45', "
      "'Cuiabá', 'Centro Norte', '78005-370', '131234567', NULL, NULL, 0, NULL, 3)",
      "INSERT INTO KORDA_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (1, 5, "
      "'Produtor')",
      "INSERT INTO KORDA_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (2, 9, 'Produtor "
      "rural')",
      "INSERT INTO KORDA_VEN.RELACIONAMENTO_ENTIDADE (ID_RELACIONAMENTO_ENTIDADE, ID_ENTIDADE, ID_TIPO_ENTIDADE) "
      "VALUES "
      "(1, 1, 2)",
      "INSERT INTO KORDA_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, ID_ENTIDADE) VALUES (31, 4)",
      "INSERT INTO KORDA_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) "
      "VALUES (1, '30', '30 dias')",
      "INSERT INTO KORDA_VEN.CONDICAO_PAGAMENTO (SEQUENCIAL_CONDICAO_PAGAMENTO, CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) "
      "VALUES (2, '30/60', '30 e 60 dias')",
      "INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO) VALUES (1, 'Boleto bancário')",
      "INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO) VALUES (2, 'Depósito em conta')",
      "INSERT INTO KORDA_FIN.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, CODIGO_PDV, NOME, MODELO, NUMERO_SERIE) VALUES "
      "(1, 1, '001', 'Caixa da loja de fábrica', 'MP-4200 FI', 'BE091010100011208458')",
      "INSERT INTO KORDA_VEN.V_PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, CEP) VALUES "
      "(1, 'Fazenda Boa Vista', '79100-000')",
      "INSERT INTO KORDA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, CIDADE, NATUREZA_ESTABELECIMENTO) "
      "VALUES (201, 'Fazenda Boa Vista', '98.765.432/0001-10', 'MS', 'Campo Grande', 0)",
      "INSERT INTO KORDA_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (501, 'KG', 'Carne "
      "bovina - traseiro')",
      "INSERT INTO KORDA_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (502, 'KG', 'Carne "
      "bovina - dianteiro')",
      "INSERT INTO KORDA_MAT.MATERIAL (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (503, 'UN', 'Couro "
      "salgado')",
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (501, 501, "
      "'KG')",
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (502, 502, "
      "'KG')",
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (503, 503, "
      "'UN')",
      "INSERT INTO KORDA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, MASCARA) VALUES (1, 'Real', ',0.00')",
      "INSERT INTO KORDA_FIN.INDICE (CODIGO_INDICE, DESCRICAO, MASCARA) VALUES (2, 'Dólar', ',0.00')",
      "INSERT INTO KORDA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, VALIDA_CFOP) VALUES (1, "
      "'55', 'Nota Fiscal Eletrônica', 1)",
      "INSERT INTO KORDA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO, VALIDA_CFOP) VALUES (2, "
      "'65', 'Nota Fiscal de Consumidor Eletrônica', 0)",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO, "
      "ID_MODELO_DOCUMENTO_EFD, NOTA_COMPLEMENTO, INFORMAR_REF_NFE, NOTA_TRANSFERENCIA_ICMS, "
      "CUPOM_FISCAL_REFERENCIADO, GERA_ESTORNO_DEB_IND_DEVOLUCAO) VALUES (1, 'Venda de Mercadorias', 'S', 1, 0, 0, 0, "
      "0, 0)",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO, "
      "ID_MODELO_DOCUMENTO_EFD, NOTA_COMPLEMENTO, INFORMAR_REF_NFE, NOTA_TRANSFERENCIA_ICMS, "
      "CUPOM_FISCAL_REFERENCIADO, GERA_ESTORNO_DEB_IND_DEVOLUCAO) VALUES (2, 'Nota Complementar', 'S', 1, 1, 0, 0, 0, "
      "0)",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO, "
      "ID_MODELO_DOCUMENTO_EFD, NOTA_COMPLEMENTO, INFORMAR_REF_NFE, NOTA_TRANSFERENCIA_ICMS, "
      "CUPOM_FISCAL_REFERENCIADO, GERA_ESTORNO_DEB_IND_DEVOLUCAO) VALUES (3, 'Venda com Cupom Fiscal', 'S', 1, 0, 0, "
      "0, 1, 0)",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, OPERACAO, "
      "ID_MODELO_DOCUMENTO_EFD, NOTA_COMPLEMENTO, INFORMAR_REF_NFE, NOTA_TRANSFERENCIA_ICMS, "
      "CUPOM_FISCAL_REFERENCIADO, GERA_ESTORNO_DEB_IND_DEVOLUCAO) VALUES (4, 'Remessa com Documentos Referenciados', "
      "'S', 1, 0, 1, 1, 0, 1)",
      "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) VALUES (1, 'Transportes Pantanal "
      "Ltda')",
      "INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) VALUES (2, 'Rodoviário "
      "Centro-Oeste S/A')",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, VERSAO_XML_NFE) VALUES (1, 0, '4.00')",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_NFE, VERSAO_XML_NFE) VALUES (2, 1, NULL)",
      "INSERT INTO KORDA_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (0, 'Contratação do "
      "Frete por conta do Remetente (CIF)')",
      "INSERT INTO KORDA_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (1, 'Contratação do "
      "Frete por conta do Destinatário (FOB)')",
      "INSERT INTO KORDA_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (2, 'Contratação do "
      "Frete por conta de Terceiros')",
      "INSERT INTO KORDA_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (3, 'Transporte Próprio "
      "por conta do Remetente')",
      "INSERT INTO KORDA_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (4, 'Transporte Próprio "
      "por conta do Destinatário')",
      "INSERT INTO KORDA_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (9, 'Sem Ocorrência de "
      "Transporte')",
      "INSERT INTO KORDA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES "
      "(5.101, 'Venda de produção do estabelecimento', 'S', 'DE')",
      "INSERT INTO KORDA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES "
      "(6.101, 'Venda de produção do estabelecimento (fora do estado)', 'S', 'FE')",
      "INSERT INTO KORDA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES "
      "(7.101, 'Venda de produção do estabelecimento (exportação)', 'S', 'EI')",
      "INSERT INTO KORDA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES "
      "(5.202, 'Devolução de compra para comercialização', 'S', 'DE')",
      "INSERT INTO KORDA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (1, 'ICMS', 1)",
      "INSERT INTO KORDA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (2, 'IPI', 1)",
      "INSERT INTO KORDA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (3, 'PIS', 1)",
      "INSERT INTO KORDA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (4, 'COFINS', 1)",
      "INSERT INTO KORDA_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, SAIDA) VALUES (9, 'Crédito de ICMS na "
      "entrada', 0)",
      "INSERT INTO KORDA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 1)",
      "INSERT INTO KORDA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 2)",
      "INSERT INTO KORDA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 3)",
      "INSERT INTO KORDA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 4)",
      "INSERT INTO KORDA_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 9)",
  };
  // Each entry yields an optional NF-e row followed by its note. That order lets the note refer to
  // an NF-e row that has already been inserted.
  for (const NotaDemo& n : kNotas) {
    std::string seq = std::to_string(n.seq), num = std::to_string(n.numero);
    // The day is padded by hand to fit the DD/MM/YYYY mask, so day 4 becomes 04/11/2026. The same
    // expression serves as the NF-e's creation date and as the note's issue and departure dates.
    std::string data =
        "TO_DATE('" + std::string(n.dia < 10 ? "0" : "") + std::to_string(n.dia) + "/11/2026', 'DD/MM/YYYY')";
    // An empty string means "no key" from here on and is turned into NULL wherever the key is
    // written. Invoice 11 takes this path although it has an NF-e row.
    std::string chave = n.chave ? ChaveAcessoDemo(n.numero) : "";
    // The offset of 500 keeps NF-e ids apart from note ids: note 3 points to NF-e row 503. Without
    // an NF-e state the text is NULL and fits the note's insert unquoted.
    std::string idNfe = n.situacaoNfe ? std::to_string(500 + n.seq) : "NULL";
    // Repeats the states given to the three customers in the master rows. A further customer would
    // silently fall into MS unless it gets a branch here.
    std::string uf = n.cliente == 102 ? "SP" : n.cliente == 103 ? "MT" : "MS";
    // Invoices 9 and 10 skip this block, which leaves their notes with a NULL ID_NOTA_FISCAL.
    if (n.situacaoNfe) {
      // A skeleton of the processed NF-e, holding just the key in the Id attribute and the number,
      // not a document that would pass schema validation. Its attributes use double quotes, so the
      // text can sit inside a single-quoted SQL literal. With no key there is no XML either, and
      // the column gets NULL.
      std::string xml =
          chave.empty() ? "NULL"
                        : "'<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" +
                              chave + "\" versao=\"4.00\"><ide><nNF>" + num + "</nNF></ide></infNFe></NFe></nfeProc>'";
      // The fixed 1 after the company is the id of the document model row with code 55, the same
      // model the key is built with by default. Changing the model, series or emission form here
      // without changing the key would make the two disagree.
      s.push_back(
          "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, ID_MODELO_DOCUMENTO_EFD, CHAVE_ACESSO, "
          "SITUACAO, EMITENTE, FORMA_EMISSAO, TIPO_DOCUMENTO, NUMERO, SERIE, ARQUIVO_NFE, USUARIO_CRIACAO, "
          "DATA_CRIACAO) "
          "VALUES (" +
          idNfe + ", " + std::to_string(n.empresa) + ", 1, " + (chave.empty() ? "NULL" : "'" + chave + "'") + ", " +
          Q(n.situacaoNfe) + ", 0, 1, 1, " + num + ", 1, " + xml + ", 'DEMO', " + data + ")");
    }
    // Quantities are multiples of seq, so each invoice has its own: invoice 3 gets 30 volumes, 300
    // net and 315 gross, the gross weight being 5% above the net. The product total and the
    // invoice total are the same amount, with IPI and freight at zero. Amounts stand unquoted in
    // the list of values, so they rely on FloatToText writing a decimal point; a comma would split
    // one value into two.
    s.push_back(
        "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, "
        "DATA_EMISSAO, DATA_SAIDA, TOTAL_PRODUTOS, VALOR_TOTAL, SITUACAO, CODIGO_CLIENTE, ID_NOTA_FISCAL, ORIGEM, UF, "
        "CODIGO_INDICE, SEQUENCIAL_CATEGORIA_PEDIDO, SEQUENCIAL_TRANSPORTADORA, TIPO_FRETE, FRETE, ALIQUOTA_FRETE, "
        "ESPECIE_VOLUMES, QUANTIDADE_VOLUMES, PESO_LIQUIDO, PESO_BRUTO, MARCA, VALOR_IPI, CHAVE_ACESSO_NFE, "
        "OBSERVACOES) VALUES (" +
        seq + ", " + std::to_string(n.empresa) + ", " + num + ", 'NFE', '1', " + data + ", " + data + ", " +
        rtl::FloatToText(n.total) + ", " + rtl::FloatToText(n.total) + ", " + Q(n.situacao) + ", " +
        std::to_string(n.cliente) + ", " + idNfe + ", '" + n.origem + "', '" + uf + "', 1, 1, 1, 'C', 0, 0, 'Caixa', " +
        std::to_string(n.seq * 10) + ", " + std::to_string(n.seq * 100) + ", " + std::to_string(n.seq * 105) +
        ", 'Frigo Demo', 0, " + (chave.empty() ? "NULL" : "'" + chave + "'") + ", NULL)");
  }
  // Every invoice of the first company comes from an order of representative 31, paid in 30 days by
  // bank slip; invoice 1004 (stand-alone) was sold at the factory shop's point of sale.
  for (const NotaDemo& n : kNotas) {
    // Invoice 13 of company 2 gets no order, and its note keeps the order, payment condition and
    // charge species that the insert left unset.
    if (n.empresa != 1) continue;
    std::string seq = std::to_string(n.seq);
    // The order takes over the invoice's id, and its number is 7000 plus that id, so invoice 4
    // belongs to order 7004. All orders are dated 1 November, before the earliest invoice on day
    // 2.
    s.push_back(
        "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, NUMERO_PEDIDO, DATA_EMISSAO, "
        "CODIGO_REPRESENTANTE) VALUES (" +
        seq + ", 1, " + std::to_string(7000 + n.seq) + ", TO_DATE('01/11/2026', 'DD/MM/YYYY'), 31)");
    // Runs after the order's insert because it points the note at it. The two other values are ids
    // from the master rows: payment condition 1 is "30 dias" and charge species 1 is the bank
    // slip.
    s.push_back("UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_PEDIDO = " + seq +
                ", SEQUENCIAL_CONDICAO_PAGAMENTO = 1, ID_ESPECIE_COBRANCA = 1 WHERE SEQUENCIAL_NOTA_SAIDA = " + seq);
  }
  s.push_back("UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_PDV = 1 WHERE SEQUENCIAL_NOTA_SAIDA = 4");
  // Invoices 9 and 10 both have a NULL state and no NF-e. This row is what tells them apart, so
  // removing it would leave two examples of the same case.
  s.push_back(
      "INSERT INTO KORDA_MAT.NOTA_SAIDA_DIVERGENCIA (SEQUENCIAL_NOTA_SAIDA, DESCRICAO) VALUES (10, 'Peso da carga "
      "diverge do romaneio')");
  // Makes invoice 12 a return: the row ties the outgoing note to supplier 201 and is the parent of
  // the entry link and the item below.
  s.push_back(
      "INSERT INTO KORDA_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA, CODIGO_FORNECEDOR) VALUES (1, "
      "12, 201)");
  // The supplier is set on the note as well as on the return row, while customer 101 stays in
  // CODIGO_CLIENTE. Code reading this invoice therefore finds both parties filled in.
  s.push_back("UPDATE KORDA_MAT.NOTA_SAIDA SET CODIGO_FORNECEDOR = 201 WHERE SEQUENCIAL_NOTA_SAIDA = 12");
  // The return came in on incoming invoice 9001 (not of a return category); one of its items is
  // entered.
  // The supplier is a Simples Nacional entity; the rural property lies in Campo Grande (MS).
  s.push_back(
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, SIMPLES_NACIONAL, CONSUMIDOR_FINAL) VALUES "
      "(5, 'Fazenda Boa Vista', 1, 0)");
  // Has to follow the insert of entity 5. Supplier 201 was created with the master rows without an
  // entity, so its tax regime can be reached only through this link.
  s.push_back("UPDATE KORDA_MAT.FORNECEDOR SET ID_ENTIDADE = 5 WHERE CODIGO_FORNECEDOR = 201");
  // DEVOLUCAO is 0 on purpose for the incoming invoice below; with 1 it would belong to a return
  // category and the case described above would be lost.
  s.push_back(
      "INSERT INTO KORDA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, DEVOLUCAO) VALUES "
      "(1, 'Retorno de mercadoria', 0)");
  s.push_back(
      "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA) "
      "VALUES (1, 9001, 1)");
  // The three ones are separate ids: the link itself, the return of invoice 12 and incoming
  // invoice 9001. Both ends have been inserted by now.
  s.push_back(
      "INSERT INTO KORDA_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
      "SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1, 1)");
  // 100 units at 21 make 2100, which equals the total of invoice 12. Keep quantity, price and that
  // total in step. Material 501 is one of the materials inserted with the master rows.
  s.push_back(
      "INSERT INTO KORDA_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
      "SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO) VALUES (1, 1, 1, 501, 100, 21)");
  // The rural property holds only a CEP, not a city. This row and the next complete the path from
  // property 1 through CEP 79100-000 to city 5002704 and its state.
  s.push_back("INSERT INTO KORDA_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (5002704, 'Campo Grande', 'MS')");
  // The CEP is text with its hyphen, written just as in the property row; a form without the
  // hyphen would not match when compared as text.
  s.push_back("INSERT INTO KORDA_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('79100-000', 5002704)");
  // This is an update of a note, so it has to stay ahead of the history cleanup that follows. An
  // update of NOTA_SAIDA added after the cleanup could leave its own traces in the history.
  s.push_back("UPDATE KORDA_MAT.NOTA_SAIDA SET ID_PROPRIEDADE_RURAL = 1 WHERE SEQUENCIAL_NOTA_SAIDA = 12");
  // The seed's own updates are not user changes: the history starts with one recorded change.
  s.push_back("DELETE FROM KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA");
  // The recorded change agrees with the data: its new value, Frigo Demo, is the MARCA every note
  // was inserted with, and it is dated the day after invoice 3's issue on 4 November. The cleanup
  // empties the whole table, so this insert must come after it.
  s.push_back(
      "INSERT INTO KORDA_MAT.HISTORICO_ALTERACAO_NF_SAIDA (SEQUENCIAL_NOTA_SAIDA, DATA, USUARIO, DESCRICAO, "
      "NOME_TABELA, NOME_CAMPO, VALOR_ANTERIOR, VALOR_NOVO) VALUES (3, TO_DATE('05/11/2026 09:30', "
      "'DD/MM/YYYY HH24:MI'), 'DEMO', NULL, 'NOTA_SAIDA', 'MARCA', 'Frigo', 'Frigo Demo')");
  // Invoice 3 gets three discounts. Here 2% of 12450.75 is 249.015, stored rounded as 249.02. The
  // note's own total is not reduced by them.
  s.push_back(
      "INSERT INTO KORDA_MAT.NOTA_SAIDA_DESCONTO (ID_NOTA_SAIDA_DESCONTO, SEQUENCIAL_NOTA_SAIDA, TIPO, PERCENTUAL, "
      "VALOR) VALUES (1, 3, 'PR', 2, 249.02)");
  // 1% of 12450.75 is 124.5075, stored as 124.51.
  s.push_back(
      "INSERT INTO KORDA_MAT.NOTA_SAIDA_DESCONTO (ID_NOTA_SAIDA_DESCONTO, SEQUENCIAL_NOTA_SAIDA, TIPO, PERCENTUAL, "
      "VALOR) VALUES (2, 3, 'ES', 1, 124.51)");
  // A discount given as an amount: the percentage is 0 while the value is 50, so code must not
  // derive the value from the percentage.
  s.push_back(
      "INSERT INTO KORDA_MAT.NOTA_SAIDA_DESCONTO (ID_NOTA_SAIDA_DESCONTO, SEQUENCIAL_NOTA_SAIDA, TIPO, PERCENTUAL, "
      "VALOR) VALUES (3, 3, 'SF', 0, 50)");
  // ICMS on the full total of invoice 3: 12% of 12450.75 is 1494.09. The operation code 5.101 is
  // the in-state sale, which suits customer 101 in MS.
  s.push_back(
      "INSERT INTO KORDA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
      "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
      "IMPOSTO_DEBITADO, OBSERVACOES, ALIQUOTA_ICMS_CORRESP) VALUES (1, 3, 5.101, 1, 1, 12450.75, 12, 1494.09, NULL, "
      "NULL)");
  // PIS on the same base: 1.65% of 12450.75 is 205.437, stored as 205.44. If the invoice total
  // changes, both tax rows and the percentage discounts have to be recalculated.
  s.push_back(
      "INSERT INTO KORDA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
      "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
      "IMPOSTO_DEBITADO, OBSERVACOES, ALIQUOTA_ICMS_CORRESP) VALUES (2, 3, 5.101, 3, 1, 12450.75, 1.65, 205.44, NULL, "
      "NULL)");
  // Nothing has reached the database before this loop. Each string is one statement without a
  // closing semicolon, and the sequence must not be rearranged, because updates need the rows
  // inserted earlier.
  for (auto& st : s) d.Execute(st);
}

}  // namespace erpdb
