/*
 * Writes a set of invoices, one per tax or document case, for companies 44, 45 and 46. Insert lays
 * a case's own columns over a full set of defaults, and Nota and Item use it to write the header
 * and item rows, so a call shows only what differs from a plain interstate sale. Companies,
 * customers, orders and states come first because the invoices lean on them, and some invoices
 * refer to earlier ones. Amounts are literals that nobody recalculates: header, items and side
 * tables must be changed together. No transaction is started or committed here.
 */
#include "erpdb/SeedNFeTx2.h"

#include <map>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace erpdb {

namespace {

using Colunas = std::vector<std::pair<std::string, std::string>>;

// An INSERT of the default columns with the given ones put over them (values are SQL literals).
std::string Insert(const std::string& tabela, Colunas padrao, const Colunas& valores) {
  // The defaults arrive by value, so changing them here touches only this call. A given column
  // replaces the default of the same name, or is appended when there is none. A column given twice
  // ends up once with its last value, because an appended pair is found again by the next search:
  // CFOP 6101 as default with CFOP 5405 and PLACA given yields CFOP 5405 and PLACA.
  for (const auto& [coluna, valor] : valores) {
    bool achou = false;
    for (auto& p : padrao)
      if (p.first == coluna) {
        p.second = valor;
        achou = true;
      }
    if (!achou) padrao.emplace_back(coluna, valor);
  }
  // Names and values are built in the same pass over the same list, so the n-th value always
  // belongs to the n-th column.
  std::string cols, vals;
  for (const auto& [coluna, valor] : padrao) {
    cols += (cols.empty() ? "" : ", ") + coluna;
    vals += (vals.empty() ? "" : ", ") + valor;
  }
  return "INSERT INTO " + tabela + " (" + cols + ") VALUES (" + vals + ")";
}

// Turns plain text into the quoted SQL literal that Insert expects. Numbers, NULL and TO_DATE
// calls are passed as they are, without it.
std::string Texto(const std::string& s) { return "'" + s + "'"; }

// An invoice of company `empresa` with its NF-e header: `nota` holds KORDA_NFE.NOTA_FISCAL's
// columns over the defaults, `nfe` those of KORDA_NFE.NOTA_FISCAL_NFE.
void Nota(db::TDatabase& d, int id, int empresa, int numero, int serie, const std::string& chave, int cnf,
          const Colunas& nota, const Colunas& nfe) {
  // The parameters have to agree with the access key, since nothing derives one from the other.
  // The key of invoice 4401 reads state 50, year and month 2612, the company's CNPJ, model 55,
  // series 001, number 000001001, emission form 1, code 10010001 and a check digit. A `cnf` given
  // as an integer loses its leading zeros: 9010001 stands as 09010001 in the key of 4410.
  const std::string i = std::to_string(id);
  // This row goes first because the NF-e header and the items refer to its id. The default is an
  // outgoing document in status 'D' to the São Paulo market; cases with another recipient override
  // CNPJ_CPF_DEST and NOME_DEST here and the address in the second row.
  d.Execute(Insert("KORDA_NFE.NOTA_FISCAL",
                   {{"ID_NOTA_FISCAL", i},
                    {"CODIGO_EMPRESA", std::to_string(empresa)},
                    {"CHAVE_ACESSO", Texto(chave)},
                    {"SITUACAO", "'D'"},
                    {"FORMA_EMISSAO", "1"},
                    {"TIPO_DOCUMENTO", "1"},
                    {"NUMERO_DOCUMENTO", std::to_string(numero)},
                    {"SERIE", std::to_string(serie)},
                    {"DATA_EMISSAO", "TO_DATE('2026-12-10 10:00:00', 'YYYY-MM-DD HH24:MI:SS')"},
                    {"DATA_SAIDA_ENTRADA", "TO_DATE('2026-12-10 11:30:00', 'YYYY-MM-DD HH24:MI:SS')"},
                    {"UF", "50"},
                    {"CNPJ_CPF_DEST", "'11222333000181'"},
                    {"NOME_DEST", "'MERCADO PAULISTA DE CARNES LTDA'"},
                    {"QUANTIDADE_VOLUMES", "40"},
                    {"PESO_LIQUIDO", "1000"},
                    {"PESO_BRUTO", "1040.5"}},
                   nota));
  // The default amounts describe one sale of 10000 with 12 % ICMS, which is 1200 and is contained
  // in the price, so VALOR_TOTAL stays at 10000. A case with other amounts has to override
  // products, base, tax, total and VALOR_TOTAL_IMPOSTOS together, and its items as well.
  d.Execute(Insert("KORDA_NFE.NOTA_FISCAL_NFE",
                   {{"ID_NOTA_FISCAL", i},
                    {"SENHA_CHAVE_ACESSO", std::to_string(cnf)},
                    {"NATUREZA_OPERACAO", "'VENDA DE PRODUCAO DO ESTABELECIMENTO'"},
                    {"FINALIDADE_EMISSAO", "1"},
                    {"UTILIZA_INTERMEDIADOR", "0"},
                    {"VISUALIZAR", "1"},
                    {"ORIGEM_NOTA", "'S'"},
                    {"CODIGO_CLIENTE", "4401"},
                    {"LOGRADOURO_DEST", "'AVENIDA DO ESTADO'"},
                    {"NUMERO_DEST", "'5533'"},
                    {"BAIRRO_DEST", "'CAMBUCI'"},
                    {"CODIGO_MUNICIPIO_DEST", "3550308"},
                    {"MUNICIPIO_DEST", "'SAO PAULO'"},
                    {"UF_DEST", "'SP'"},
                    {"CEP_DEST", "'01516100'"},
                    {"CODIGO_PAIS_DEST", "1058"},
                    {"PAIS_DEST", "'BRASIL'"},
                    {"TELEFONE_DEST", "'1133221100'"},
                    {"INSCRICAO_ESTADUAL_DEST", "'110042490114'"},
                    {"IDENTIFICACAO_IE_DESTINATARIO", "1"},
                    {"BASE_CALCULO_ICMS", "10000"},
                    {"VALOR_ICMS", "1200"},
                    {"VALOR_DESONERACAO_ICMS", "0"},
                    {"TOTAL_PRODUTOS", "10000"},
                    {"VALOR_PIS", "0"},
                    {"VALOR_COFINS", "0"},
                    {"VALOR_TOTAL", "10000"},
                    {"VALOR_TOTAL_IMPOSTOS", "1200"},
                    {"MODALIDADE_FRETE", "9"},
                    {"ESPECIE_VOLUMES", "'CAIXAS'"},
                    {"MARCA", "'KORDA'"},
                    {"FORMA_PGTO_SEFAZ", "'15'"}},
                   nfe));
}

// An item of an invoice: `item` over the defaults of KORDA_NFE.ITEM_NOTA_NFE (a CST 000 carcass
// quarter of 100 kg at 100.00).
void Item(db::TDatabase& d, int id, int nota, const Colunas& item) {
  // This first row is fixed: product 4401, the beef NCM and 100 kg at 100. The `item` columns
  // don't reach it, so callers that sell something else correct it with an UPDATE after the call.
  // The invoice and product 4401 must already exist.
  d.Execute("INSERT INTO KORDA_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, SEQUENCIAL_PRODUTO, NCM, UNIDADE_MEDIDA, "
            "QUANTIDADE, VALOR_UNITARIO) VALUES (" +
            std::to_string(id) + ", " + std::to_string(nota) + ", 4401, '02012020', 'KG', 100, 100)");
  // The defaults add up with those of the invoice header: 100 kg at 100 give 10000, and 12 % of
  // that is 1200. An invoice with a single default item therefore needs no amounts of its own.
  d.Execute(Insert("KORDA_NFE.ITEM_NOTA_NFE",
                   {{"ID_ITEM_NOTA", std::to_string(id)},
                    {"CODIGO_PRODUTO", "'1001'"},
                    {"DESCRICAO", "'QUARTO TRASEIRO BOVINO RESFRIADO'"},
                    {"CFOP", "6101"},
                    {"UNIDADE_COMERCIAL", "'KG'"},
                    {"QUANTIDADE_COMERCIAL", "100"},
                    {"VALOR_UNITARIO_COMERCIAL", "100"},
                    {"TOTAL_ITEM", "10000"},
                    {"UNIDADE_TRIBUTAVEL", "'KG'"},
                    {"QUANTIDADE_TRIBUTAVEL", "100"},
                    {"VALOR_UNITARIO_TRIBUTAVEL", "100"},
                    {"IND_TOT", "1"},
                    {"ORIGEM", "0"},
                    {"CST_ICMS", "'000'"},
                    {"MODALIDADE_ICMS", "3"},
                    {"BASE_CALCULO_ICMS", "10000"},
                    {"ALIQUOTA_ICMS", "12"},
                    {"VALOR_ICMS", "1200"},
                    {"CST_PIS", "'06'"},
                    {"CST_COFINS", "'06'"},
                    {"VALOR_TOTAL_IMPOSTOS", "1200"}},
                   item));
}

}  // namespace

// The sequence of cases isn't free: 4410 precedes its return 4408, supplier 4414 precedes the
// entry notes of 4416, and 4416 precedes its return 4415. The closing UPDATE has to stay last,
// because it gives the recipient's entity to every invoice of customer 4401 present at that
// moment.
void SeedNFeTx2(db::TDatabase& d) {
  // Company 44 uses layout 4.00 and has the technical contact's data, 45 uses layout 3.10, and 46
  // is an individual with a CPF in CGC and TIPO_PESSOA 'F'. The market's e-mail is stored with
  // blanks around it, both on the customer and on entity 4410, so a reader has to trim it. The
  // trailer plate of manifest 4402 is spelled as in the equipment row, hyphen included, and that
  // row supplies its state. No outgoing note here points to manifest 4499.
  const char* base[] = {
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, NOME_FANTASIA, UF, CIDADE, CGC, "
      "ENDERECO, NUMERO, BAIRRO, CEP) VALUES (44, 'FRIGORIFICO KORDA EXPORTACAO LTDA', 'Korda Exportação', "
      "'KORDA CARNES', 'MS', 'CAMPO GRANDE', '44.332.211/0001-05', 'RODOVIA BR 163 KM 12', 'S/N', 'ZONA INDUSTRIAL', "
      "'79100-000')",
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, ENDERECO, NUMERO, "
      "BAIRRO, CEP) VALUES (45, 'FRIGORIFICO KORDA DOURADOS LTDA', 'Korda Dourados', 'MS', 'DOURADOS', "
      "'45.332.211/0001-60', 'AVENIDA MARCELINO PIRES', '900', 'CENTRO', '79800-000')",
      "INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_EMPRESA, UF, CIDADE, CGC, ENDERECO, NUMERO, "
      "BAIRRO, CEP) VALUES (46, 'JOAO PEREIRA DA SILVA', 'Fazenda Boa Vista', 'MS', 'CAMPO GRANDE', '446.655.443-95', "
      "'ESTRADA VICINAL 4', 'KM 8', 'ZONA RURAL', '79100-000')",
      "INSERT INTO KORDA_FIS.EMPRESA_DADOS_NFE (CODIGO_EMPRESA, REGIME_TRIBUTARIO, INSCRICAO_ESTADUAL, CODIGO_MUNICIPIO, "
      "FONE, CODIGO_PAIS, PAIS, TIPO_PESSOA) VALUES (44, 3, '283456789', 5002704, '6733214400', 1058, 'BRASIL', 'J')",
      "INSERT INTO KORDA_FIS.EMPRESA_DADOS_NFE (CODIGO_EMPRESA, REGIME_TRIBUTARIO, INSCRICAO_ESTADUAL, CODIGO_MUNICIPIO, "
      "CODIGO_PAIS, PAIS, TIPO_PESSOA) VALUES (45, 3, '283456797', 5003702, 1058, 'BRASIL', 'J')",
      "INSERT INTO KORDA_FIS.EMPRESA_DADOS_NFE (CODIGO_EMPRESA, REGIME_TRIBUTARIO, INSCRICAO_ESTADUAL, CODIGO_MUNICIPIO, "
      "CODIGO_PAIS, PAIS, TIPO_PESSOA) VALUES (46, 3, '283456800', 5002704, 1058, 'BRASIL', 'F')",
      "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML, "
      "VERSAO_PROCEDIMENTO, ENVIA_HASH_RESP_TECNICO, ID_CSRT_RESP_TECNICO, REPONSAVEL_TECNICO_CNPJ, "
      "REPONSAVEL_TECNICO_CONTATO, REPONSAVEL_TECNICO_EMAIL, REPONSAVEL_TECNICO_FONE) VALUES (44, 'N', 2, '4.00', "
      "'KORDA 4.2', 1, 1, '44332211000105', 'SUPORTE FISCAL KORDA', 'fiscal@korda.com.br', '6733214400')",
      "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML, "
      "VERSAO_PROCEDIMENTO) VALUES (45, 'N', 2, '3.10', 'KORDA 3.1')",
      "INSERT INTO KORDA_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, IDENTIFICACAO_AMBIENTE_NFE, VERSAO_XML, "
      "VERSAO_PROCEDIMENTO) VALUES (46, 'N', 2, '4.00', 'KORDA 4.2')",
      "INSERT INTO KORDA_VEN.PARAMETROS (CODIGO_EMPRESA, NAO_ENVIAR_TRANSP_OP_INTERMUN) VALUES (44, 0)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, E_MAIL, CONSUMIDOR_FINAL) VALUES (4401, "
      "'MERCADO PAULISTA DE CARNES LTDA', 'SP', '  compras@mercadopaulista.com.br ', 0)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CONSUMIDOR_FINAL) VALUES (4402, "
      "'ACOUGUE CAMPO-GRANDENSE LTDA', 'MS', 0)",
      "INSERT INTO KORDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, UF) VALUES (4403, 'MEAT TRADERS LLC', 'EX')",
      "INSERT INTO KORDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_UNIDADE_MEDIDA) VALUES (4401, 'KG')",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, UF) VALUES (4401, "
      "'TRADING IMPORTADORA LTDA', 'J', '98765432000198', 'SP')",
      "INSERT INTO KORDA_FIN.CREDENCIADORA_CARTAO (ID_CREDENCIADORA_CARTAO, NOME, CNPJ, UF) VALUES (4401, "
      "'CREDENCIADORA DE CARTOES SA', '01027241000197', 'SP')",
      "INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, ID_CREDENCIADORA_CARTAO) VALUES "
      "(4401, 'CARTAO DE CREDITO', 'CT', 4401)",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, UF) VALUES (4411, "
      "'CREDENCIADORA DE CARTOES SA', 'J', '01027241000197', 'SP')",
      "INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, UF) VALUES (4410, "
      "'MERCADO PAULISTA DE CARNES LTDA', 'J', '11222333000181', 'SP')",
      "INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (4410, 4410, "
      "'FA', '  compras@mercadopaulista.com.br ')",
      "INSERT INTO KORDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, CNPJ_INTERMEDIADOR, "
      "IDENTIFICACAO_PERFIL) VALUES (4401, 'VENDA MARKETPLACE', '33444555000181', 'LOJA-KORDA-01')",
      "INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, ID_ESPECIE_COBRANCA) VALUES "
      "(4407, 44, 4401, 4401)",
      "INSERT INTO KORDA_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, "
      "VALOR, STATUS, BANDEIRA, CODIGO_AUTORIZACAO) VALUES (440701, 4407, 'A', 10000, 1, 'Elo', 'AUT440701')",
      "INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, PLACA_CARRETA, "
      "PLACA_CARRETA2) VALUES (4402, 44, 'HQR1A23', 'HQR-4B56', NULL)",
      "INSERT INTO KORDA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, PLACA_VEICULO, PLACA_CARRETA) VALUES "
      "(4499, 44, 'ZZZ9Z99', 'ZZZ-9Z98')",
      "INSERT INTO KORDA_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, PLACA, UF_PLACA, DESCRICAO, ATIVO_INATIVO) VALUES (4401, "
      "'HQR-4B56', 'MS', 'SEMIRREBOQUE FRIGORIFICO', 'A')",
  };
  for (const char* s : base) d.Execute(s);
  // Technical notes in force for the three companies, both environments.
  const std::pair<const char*, const char*> notas[] = {{"2020.006", "1.00"}, {"2020.006", "1.10"},
                                                       {"2020.006", "1.20"}, {"2020.005", "1.00"},
                                                       {"2020.005", "1.20"}, {"2023.004", "1.11"},
                                                       {"2019.001", "1.62"}};
  // Three companies, seven versions and two environments give 42 rows. All start on 2024-04-01,
  // before the default issue date of 2026-12-10, so the notes are in force for the invoices below.
  for (int empresa : {44, 45, 46})
    for (const auto& [nota, versao] : notas)
      for (const char* ambiente : {"P", "H"})
        d.Execute(std::string("INSERT INTO KORDA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, "
                              "MODELO, VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES ('") +
                  nota + "', " + std::to_string(empresa) + ", '55', '" + versao + "', '" + ambiente +
                  "', TO_DATE('2024-04-01', 'YYYY-MM-DD'))");
  // The states the fuel origins and the access keys name.
  for (auto [uf, codigo] : {std::pair<const char*, int>{"MS", 50}, {"SP", 35}, {"MT", 51}}) {
    // The state may already be there, so it is inserted only when missing, with its abbreviation
    // also serving as description.
    d.Execute(std::string("INSERT INTO KORDA_MAT.ESTADO (UF, DESCRICAO) SELECT '") + uf +
              "', '" + uf + "' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORDA_MAT.ESTADO WHERE UF = '" + uf + "')");
    // A code already set is left alone; only a null one is filled. MS gets 50, the same number
    // that Nota writes in UF and that opens the access keys of these companies.
    d.Execute("UPDATE KORDA_MAT.ESTADO SET CODIGO_ORGAO_SEFAZ = " + std::to_string(codigo) + " WHERE UF = '" + uf +
              "' AND CODIGO_ORGAO_SEFAZ IS NULL");
  }

  // 4401: interstate sale, CST 000, billed in two instalments (recorded out of date order), two
  // parties allowed to fetch the XML.
  Nota(d, 4401, 44, 1001, 1, "50261244332211000105550010000010011100100016", 10010001,
       {}, {{"MODALIDADE_FRETE", "0"}, {"CPF_CNPJ_TRANS", "'18236120000158'"},
            {"XNOME_TRANS", "'SERRA AZUL TRANSPORTES LTDA'"}, {"IE_TRANS", "'283111222'"},
            {"XENDER_TRANS", "'RUA DO TRANSPORTE 10'"}, {"XMUN_TRANS", "'CAMPO GRANDE'"}, {"UF_TRANS", "'MS'"},
            {"INFORMACOES_COMPLEMENTARES", "'PEDIDO 4401' || CHR(13) || CHR(10) || 'ENTREGA REFRIGERADA'"}});
  // The customer's own order number and line are given on the item; they aren't among the
  // defaults, so Insert appends both columns.
  Item(d, 440101, 4401, {{"PEDIDO_CLIENTE", "'PC-88123'"}, {"PEDIDO_CLIENTE_ITEM", "3"}});
  // The two instalments of 5000 add up to the invoice's 10000. Number 2 is written before number
  // 1, so a reader that needs them in sequence has to sort them.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_DUPLICATA (ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) VALUES "
            "(4401, 2, TO_DATE('2027-02-08', 'YYYY-MM-DD'), 5000)");
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_DUPLICATA (ID_NOTA_FISCAL, NUMERO, DATA_VENCIMENTO, VALOR) VALUES "
            "(4401, 1, TO_DATE('2027-01-09', 'YYYY-MM-DD'), 5000)");
  // One party is the invoice's own carrier with a 14-digit CNPJ and the next a person with an
  // 11-digit CPF. Both go into the same column, so only the length tells them apart.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL, CPF_CNPJ) VALUES (4401, '18236120000158')");
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL, CPF_CNPJ) VALUES (4401, '12345678909')");

  // 4402: in-state sale of a product whose ICMS was retained before (CST 060), paid in cash; the
  // vehicle and the trailer of the invoice's own load manifest.
  Nota(d, 4402, 44, 1002, 1, "50261244332211000105550010000010021100200026", 10020002,
       {{"CNPJ_CPF_DEST", "'98765432000198'"}, {"NOME_DEST", "'ACOUGUE CAMPO-GRANDENSE LTDA'"}},
       {{"CODIGO_CLIENTE", "4402"}, {"LOGRADOURO_DEST", "'RUA 14 DE JULHO'"}, {"NUMERO_DEST", "'1200'"},
        {"BAIRRO_DEST", "'CENTRO'"}, {"CODIGO_MUNICIPIO_DEST", "5002704"}, {"MUNICIPIO_DEST", "'CAMPO GRANDE'"},
        {"UF_DEST", "'MS'"}, {"CEP_DEST", "'79002000'"}, {"INSCRICAO_ESTADUAL_DEST", "'283999888'"},
        {"BASE_CALCULO_ICMS", "NULL"}, {"VALOR_ICMS", "NULL"}, {"TOTAL_PRODUTOS", "1500"}, {"VALOR_TOTAL", "1500"},
        {"VALOR_TOTAL_IMPOSTOS", "255"}, {"FORMA_PGTO_SEFAZ", "'01'"}, {"PLACA", "'HQR1A23'"},
        {"UF_PLACA", "'MS'"}, {"RNTC", "'12345678'"}});
  // The outgoing note is the link from the invoice to its load manifest. The invoice row holds
  // just the truck's plate; the trailer's is found by going through this row to manifest 4402.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, "
            "SEQUENCIAL_ROMANEIO) VALUES (4402, 44, 4402, 4402)");
  // The own-ICMS columns are set to NULL explicitly: leaving them out would bring back the
  // defaults of 12 % and 1200. What remains is the tax retained earlier, 17 % of 1500, which is
  // 255, for 50 kg at 30.
  Item(d, 440201, 4402,
       {{"CODIGO_PRODUTO", "'2002'"}, {"DESCRICAO", "'LINGUICA TOSCANA CONGELADA'"}, {"CFOP", "5405"},
        {"QUANTIDADE_COMERCIAL", "50"}, {"VALOR_UNITARIO_COMERCIAL", "30"}, {"TOTAL_ITEM", "1500"},
        {"QUANTIDADE_TRIBUTAVEL", "50"}, {"VALOR_UNITARIO_TRIBUTAVEL", "30"}, {"CST_ICMS", "'060'"},
        {"MODALIDADE_ICMS", "NULL"}, {"BASE_CALCULO_ICMS", "NULL"}, {"ALIQUOTA_ICMS", "NULL"}, {"VALOR_ICMS", "NULL"},
        {"BASE_CALCULO_ICMS_ST_RETIDO", "1500"}, {"ALIQUOTA_ICMS_ST_CF", "17"}, {"VALOR_ICMS_SUBSTITUTO", "0"},
        {"VALOR_ICMS_ST_RETIDO", "255"}, {"VALOR_TOTAL_IMPOSTOS", "255"}});

  // 4403: in-state sale with ICMS deferral (CST 051), base reduced by 20 %.
  Nota(d, 4403, 44, 1003, 1, "50261244332211000105550010000010031100300036", 10030003,
       {{"CNPJ_CPF_DEST", "'98765432000198'"}, {"NOME_DEST", "'ACOUGUE CAMPO-GRANDENSE LTDA'"}},
       {{"CODIGO_CLIENTE", "4402"}, {"LOGRADOURO_DEST", "'RUA 14 DE JULHO'"}, {"NUMERO_DEST", "'1200'"},
        {"BAIRRO_DEST", "'CENTRO'"}, {"CODIGO_MUNICIPIO_DEST", "5002704"}, {"MUNICIPIO_DEST", "'CAMPO GRANDE'"},
        {"UF_DEST", "'MS'"}, {"CEP_DEST", "'79002000'"}, {"INSCRICAO_ESTADUAL_DEST", "'283999888'"},
        {"BASE_CALCULO_ICMS", "8000"}, {"VALOR_ICMS", "0"}, {"CODIGO_AJUSTE_APURACAO_DF", "'MS800001'"}});
  // The value of 10000 less 20 % gives a base of 8000, and 17 % of it is 1360. With PDIF at 100
  // the whole 1360 is deferred, so the ICMS due and the tax total are both 0, as in the header.
  Item(d, 440301, 4403,
       {{"CFOP", "5101"}, {"CST_ICMS", "'051'"}, {"BASE_CALCULO_ICMS", "8000"}, {"ALIQUOTA_ICMS", "17"},
        {"VALOR_ICMS", "0"}, {"ALIQUOTA_REDUCAO", "20"}, {"ICMS_DIFERIDO", "1"}, {"VALOR_ICMS_OPERACAO", "1360"},
        {"PDIF", "100"}, {"VALOR_ICMS_DIFERIDO", "1360"}, {"VALOR_TOTAL_IMPOSTOS", "0"}});

  // 4404: import of diesel: entry document, the foreign supplier as recipient, DI with two
  // additions through a third-party importer, import tax, and the fuel's origin.
  Nota(d, 4404, 44, 1004, 1, "50261244332211000105550010000010041100400046", 10040004,
       {{"TIPO_DOCUMENTO", "0"}, {"CNPJ_CPF_DEST", "NULL"}, {"NOME_DEST", "'GLOBAL FUEL TRADING LLC'"}},
       {{"NATUREZA_OPERACAO", "'COMPRA PARA IMPORTACAO'"}, {"CODIGO_CLIENTE", "4403"},
        {"LOGRADOURO_DEST", "'1200 HARBOR ROAD'"}, {"NUMERO_DEST", "'1200'"}, {"BAIRRO_DEST", "'PORT AREA'"},
        {"CODIGO_MUNICIPIO_DEST", "9999999"}, {"MUNICIPIO_DEST", "'EXTERIOR'"}, {"UF_DEST", "'EX'"},
        {"CEP_DEST", "NULL"}, {"CODIGO_PAIS_DEST", "2496"}, {"PAIS_DEST", "'ESTADOS UNIDOS'"},
        {"INSCRICAO_ESTADUAL_DEST", "NULL"}, {"IDENTIFICACAO_IE_DESTINATARIO", "9"}, {"TELEFONE_DEST", "NULL"},
        {"VALOR_IMPOSTO_IMPORTACAO", "300"}, {"TOTAL_PRODUTOS", "6000"}, {"BASE_CALCULO_ICMS", "6000"},
        {"VALOR_ICMS", "720"}, {"VALOR_TOTAL", "6300"}, {"VALOR_TOTAL_IMPOSTOS", "1020"}});
  // The 1000 litres at 6 make 6000. ICMS at the default rate of 12 % is 720 and the import tax
  // 300, so the tax total is 1020; the header's 6300 is the goods plus the import tax.
  Item(d, 440401, 4404,
       {{"CODIGO_PRODUTO", "'9001'"}, {"DESCRICAO", "'OLEO DIESEL B S10'"}, {"CFOP", "3102"},
        {"UNIDADE_COMERCIAL", "'L'"}, {"QUANTIDADE_COMERCIAL", "1000"}, {"VALOR_UNITARIO_COMERCIAL", "6"},
        {"TOTAL_ITEM", "6000"}, {"UNIDADE_TRIBUTAVEL", "'L'"}, {"QUANTIDADE_TRIBUTAVEL", "1000"},
        {"VALOR_UNITARIO_TRIBUTAVEL", "6"}, {"ORIGEM", "1"}, {"BASE_CALCULO_ICMS", "6000"}, {"VALOR_ICMS", "720"},
        {"BASE_CALCULO_IMPORTACAO", "6000"}, {"DESPESAS_ADUANEIRAS", "150"}, {"VALOR_IMPOSTO_IMPORTACAO", "300"},
        {"IOF", "0"}, {"CODIGO_PRODUTO_ANP", "'820101034'"}, {"DESCRICAO_PRODUTO_ANP", "'OLEO DIESEL B S10 - COMUM'"},
        {"UF_CONSUMO", "'MS'"}, {"VALOR_TOTAL_IMPOSTOS", "1020"}});
  // Item has just written the beef NCM, so the fuel's own code can be set only after that call.
  d.Execute("UPDATE KORDA_NFE.ITEM_NOTA SET NCM = '27101921' WHERE ID_ITEM_NOTA = 440401");
  // The third-party importer is entity 4401, seeded among the base rows. The customs expenses of
  // 150 repeat the value on the item and have to change with it.
  d.Execute("INSERT INTO KORDA_NFE.ITEM_NOTA_DI (ID_ITEM_NOTA, NUMERO_DI, DATA_DESEMBARACO, LOCAL_DESEMBARACO, "
            "UF_DESEMBARACO, TPVIA_TRANSPORTE_INTERMEDIARIO, DESPESAS_ADUANEIRAS, IMPORT_TIPO_INTERMEDIADOR, "
            "ID_ENTIDADE_INTERMEDIARIO, ID_ENTIDADE_EXPORTADOR) VALUES (440401, '2612345678', TO_DATE('2026-12-05', "
            "'YYYY-MM-DD'), 'PORTO DE SANTOS', 'SP', 1, 150, 2, 4401, 'GFT-001')");
  // Addition 2 is inserted before addition 1, so the order of insertion isn't the order of the
  // numbers. Only addition 1 has a discount and a drawback act, which leaves the act null on this
  // one.
  d.Execute("INSERT INTO KORDA_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA, NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO) "
            "VALUES (440401, 2, 'REFINARIA GULF', 0)");
  d.Execute("INSERT INTO KORDA_NFE.ITEM_NOTA_DI_ADICAO (ID_ITEM_NOTA, NUMERO_ADICAO, CODIGO_FABRICANTE, DESCONTO, "
            "NUMERO_ACDRAW) VALUES (440401, 1, 'REFINARIA GULF', 25.5, '20260000001')");
  // A single origin covers the whole quantity, hence 100 percent. The state is given by its
  // abbreviation, and its numeric code comes from the states filled earlier.
  d.Execute("INSERT INTO KORDA_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (ID_ITEM_NOTA, INDICADOR_EXPORTACAO, UF, "
            "PERCENTUAL_ORIGEM_UF) VALUES (440401, 1, 'SP', 100)");

  // 4405: export of goods received for export: indirect-export detail over three entry notes,
  // the drawback act, the embarkation state and place, the container coverage.
  Nota(d, 4405, 44, 1005, 1, "50261244332211000105550010000010051100500056", 10050005,
       {{"CNPJ_CPF_DEST", "'HK889900'"}, {"NOME_DEST", "'MEAT TRADERS LLC'"}},
       {{"NATUREZA_OPERACAO", "'EXPORTACAO'"}, {"CODIGO_CLIENTE", "4403"}, {"LOGRADOURO_DEST", "'88 QUEENS ROAD'"},
        {"NUMERO_DEST", "'88'"}, {"BAIRRO_DEST", "'CENTRAL'"}, {"CODIGO_MUNICIPIO_DEST", "9999999"},
        {"MUNICIPIO_DEST", "'EXTERIOR'"}, {"UF_DEST", "'EX'"}, {"CEP_DEST", "NULL"}, {"CODIGO_PAIS_DEST", "3514"},
        {"PAIS_DEST", "'HONG KONG'"}, {"INSCRICAO_ESTADUAL_DEST", "NULL"}, {"IDENTIFICACAO_IE_DESTINATARIO", "9"},
        {"TELEFONE_DEST", "NULL"}, {"BASE_CALCULO_ICMS", "NULL"}, {"VALOR_ICMS", "NULL"}, {"UF_EMBARQUE", "'SP'"},
        {"LOCAL_EMBARQUE", "'PORTO DE SANTOS'"}, {"VALOR_COBERTURA_CONTAINER", "1234.5"}, {"FORMA_PGTO_SEFAZ", "'90'"},
        {"FINALIDADE_EMISSAO", "1"}});
  // The default ICMS columns are nulled again, this time because CST 041 charges none, and
  // VALOR_TOTAL_IMPOSTOS is put at 0. The quantity exported equals the default of 100 kg, the
  // amount shared out below.
  Item(d, 440501, 4405,
       {{"CFOP", "7501"}, {"CST_ICMS", "'041'"}, {"MODALIDADE_ICMS", "NULL"}, {"BASE_CALCULO_ICMS", "NULL"},
        {"ALIQUOTA_ICMS", "NULL"}, {"VALOR_ICMS", "NULL"}, {"CST_PIS", "'08'"}, {"CST_COFINS", "'08'"},
        {"DRAWBACK", "'20269999999'"}, {"QUANTIDADE_EXPORTADA", "100"}, {"VALOR_TOTAL_IMPOSTOS", "0"}});
  // Each entry note takes a third of the 100 kg, written with four decimals, so the parts add up
  // to 99.9999. The first two share one export registration and the third has none; the pointer is
  // tested before a string is built from it, and a null one becomes an unquoted SQL NULL.
  for (auto [re, chave, qtd] : {std::tuple<const char*, const char*, const char*>{
                                    "261234567001", "35261118236120000158550010000001011000001015", "33.3333"},
                                {"261234567001", "35261118236120000158550010000001021000001020", "33.3333"},
                                {NULL, "35261118236120000158550010000001031000001036", "33.3333"}})
    d.Execute(std::string("INSERT INTO KORDA_NFE.ITEM_NOTA_EXPORT_INDIRETA (ID_ITEM_NOTA, NUMERO_RE, "
                          "CHAVE_ACESSO_NFE, QUANTIDADE_RATEADA) VALUES (440501, ") +
              (re ? std::string("'") + re + "'" : std::string("NULL")) + ", '" + chave + "', " + qtd + ")");

  // 4406: in-state sale of diesel under monophasic ICMS (CST 002).
  Nota(d, 4406, 44, 1006, 1, "50261244332211000105550010000010061100600066", 10060006,
       {{"CNPJ_CPF_DEST", "'98765432000198'"}, {"NOME_DEST", "'ACOUGUE CAMPO-GRANDENSE LTDA'"}},
       {{"NATUREZA_OPERACAO", "'VENDA DE COMBUSTIVEL'"}, {"CODIGO_CLIENTE", "4402"},
        {"LOGRADOURO_DEST", "'RUA 14 DE JULHO'"}, {"NUMERO_DEST", "'1200'"}, {"BAIRRO_DEST", "'CENTRO'"},
        {"CODIGO_MUNICIPIO_DEST", "5002704"}, {"MUNICIPIO_DEST", "'CAMPO GRANDE'"}, {"UF_DEST", "'MS'"},
        {"CEP_DEST", "'79002000'"}, {"INSCRICAO_ESTADUAL_DEST", "'283999888'"}, {"BASE_CALCULO_ICMS", "500"},
        {"VALOR_ICMS", "564.7"}, {"TOTAL_PRODUTOS", "3000"}, {"VALOR_TOTAL", "3000"},
        {"VALOR_TOTAL_IMPOSTOS", "564.7"}});
  // Here the tax is an amount per litre and not a percentage: 500 litres at 1.1294 give 564.7,
  // whatever the price of 6. The percentage columns are NULL, and the header's BASE_CALCULO_ICMS
  // of 500 is therefore a count of litres.
  Item(d, 440601, 4406,
       {{"CODIGO_PRODUTO", "'9001'"}, {"DESCRICAO", "'OLEO DIESEL B S10'"}, {"CFOP", "5656"},
        {"UNIDADE_COMERCIAL", "'L'"}, {"QUANTIDADE_COMERCIAL", "500"}, {"VALOR_UNITARIO_COMERCIAL", "6"},
        {"TOTAL_ITEM", "3000"}, {"UNIDADE_TRIBUTAVEL", "'L'"}, {"QUANTIDADE_TRIBUTAVEL", "500"},
        {"VALOR_UNITARIO_TRIBUTAVEL", "6"}, {"CST_ICMS", "'002'"}, {"MODALIDADE_ICMS", "NULL"},
        {"BASE_CALCULO_ICMS", "NULL"}, {"ALIQUOTA_ICMS", "NULL"}, {"VALOR_ICMS", "NULL"},
        {"BASE_CALCULO_ICMS_MONOFASICA", "500"}, {"ALIQUOTA_ICMS_MONOFASICA", "1.1294"},
        {"VALOR_ICMS_MONOFASICA", "564.7"}, {"CODIGO_PRODUTO_ANP", "'820101034'"},
        {"DESCRICAO_PRODUTO_ANP", "'OLEO DIESEL B S10 - COMUM'"}, {"INDICE_MISTURA", "14"},
        {"VALOR_TOTAL_IMPOSTOS", "564.7"}});
  d.Execute("UPDATE KORDA_NFE.ITEM_NOTA SET NCM = '27101921' WHERE ID_ITEM_NOTA = 440601");
  // The tax situation is inserted only when absent, so an existing row keeps its description and
  // its monophasic flag.
  d.Execute("INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, TRIBUTACAO_MONOFASICA) "
            "SELECT '002', 'TRIBUTADA MONOFASICA PROPRIA SOBRE COMBUSTIVEIS', 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 "
            "FROM KORDA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '002')");

  // 4407: sale on a marketplace paid by card: the intermediary's group and the card brand.
  Nota(d, 4407, 44, 1007, 1, "50261244332211000105550010000010071100700076", 10070007, {{"CATEGORIA", "4401"}},
       {{"UTILIZA_INTERMEDIADOR", "1"}, {"FORMA_PGTO_SEFAZ", "'03'"}});
  // The empty list keeps every default, and the resulting 10000 equals the card transaction
  // recorded for order 4407.
  Item(d, 440701, 4407, {});
  // This row joins invoice and order, and through the order come the card brand and the
  // authorisation code. The intermediary's CNPJ and profile arrive by another way, the category
  // 4401 set on the invoice.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, "
            "SEQUENCIAL_PEDIDO) VALUES (4407, 44, 4407, 4407)");

  // 4410 (authorised before) and 4408: a layout 3.10 return of 4410, whose key the return lists
  // and the outgoing note's documents list again.
  Nota(d, 4410, 45, 901, 1, "50261245332211000160550010000009011090100019", 9010001, {{"SITUACAO", "'A'"}}, {});
  // Company 45 is what brings layout 3.10, through its parameters. INDICADOR_PAGAMENTO has no
  // default, so it is added to the columns for this invoice alone.
  Nota(d, 4408, 45, 2001, 1, "50261245332211000160550010000020011200100018", 20010001, {},
       {{"NATUREZA_OPERACAO", "'DEVOLUCAO DE VENDA'"}, {"FINALIDADE_EMISSAO", "4"}, {"INDICADOR_PAGAMENTO", "2"},
        {"FORMA_PGTO_SEFAZ", "'90'"}});
  Item(d, 440801, 4408, {{"CFOP", "6202"}});
  // The returned key must be the very text given to invoice 4410 above; a change to one has to be
  // made in the other.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, CHAVE_ACESSO_DEVOLVIDA, MODELO) VALUES "
            "(4408, '50261245332211000160550010000009011090100019', '55')");
  d.Execute("INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL) VALUES (4408, "
            "45, 4408)");
  // This reference goes by invoice id where the previous one goes by key. A reader that gathers
  // both meets 4410 twice and has to drop the repeat if it wants each document once.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_SAIDA_DOCUMENTOS (ID_NOTA_SAIDA_DOCUMENTOS, SEQUENCIAL_NOTA_SAIDA, "
            "ID_NOTA_FISCAL_REFERENCIADA) VALUES (4408, 4408, 4410)");

  // 4409: an individual producer's sale, series 920.
  Nota(d, 4409, 46, 3001, 920, "50261200044665544395559200000030011300100012", 30010001, {},
       {{"NATUREZA_OPERACAO", "'VENDA DE GADO EM PE'"}});
  // Twenty head at 500 make 10000, so the default totals stand. The issuer is an individual, and
  // the key gives the 11-digit CPF padded with three zeros to the 14 places of a CNPJ, followed by
  // model 55 and series 920.
  Item(d, 440901, 4409,
       {{"CODIGO_PRODUTO", "'BOI'"}, {"DESCRICAO", "'BOVINO MACHO PARA ABATE'"}, {"UNIDADE_COMERCIAL", "'CB'"},
        {"QUANTIDADE_COMERCIAL", "20"}, {"VALOR_UNITARIO_COMERCIAL", "500"}, {"UNIDADE_TRIBUTAVEL", "'CB'"},
        {"QUANTIDADE_TRIBUTAVEL", "20"}, {"VALOR_UNITARIO_TRIBUTAVEL", "500"}});
  // Live cattle replace the beef NCM that Item wrote.
  d.Execute("UPDATE KORDA_NFE.ITEM_NOTA SET NCM = '01022990' WHERE ID_ITEM_NOTA = 440901");

  // 4411: twenty items of 5 kg at 100.00.
  Nota(d, 4411, 44, 1020, 1, "50261244332211000105550010000010201102000200", 10200020, {}, {});
  // Ids run from 441101 to 441120 and product codes from 1001 to 1020. Each item is 5 kg at 100,
  // which is 500 with 60 of ICMS; twenty of them give 10000 and 1200, exactly the header's
  // defaults, so another number of items would need header amounts too.
  for (int n = 1; n <= 20; ++n)
    Item(d, 441100 + n, 4411,
         {{"CODIGO_PRODUTO", "'" + std::to_string(1000 + n) + "'"},
          {"DESCRICAO", "'CORTE BOVINO " + std::to_string(n) + " RESFRIADO'"}, {"QUANTIDADE_COMERCIAL", "5"},
          {"TOTAL_ITEM", "500"}, {"QUANTIDADE_TRIBUTAVEL", "5"}, {"BASE_CALCULO_ICMS", "500"}, {"VALOR_ICMS", "60"},
          {"VALOR_TOTAL_IMPOSTOS", "60"}});

  // 4412: sale to a consumer in São Paulo who pays no ICMS: the interstate difference (DIFAL).
  Nota(d, 4412, 44, 1012, 1, "50261244332211000105550010000010121100101326", 10010132,
       {{"CNPJ_CPF_DEST", "'12345678909'"}, {"NOME_DEST", "'MARIA APARECIDA DOS SANTOS'"}},
       {{"INSCRICAO_ESTADUAL_DEST", "NULL"}, {"IDENTIFICACAO_IE_DESTINATARIO", "9"}, {"CODIGO_CLIENTE", "NULL"},
        {"BASE_CALCULO_ICMS", "1000"}, {"VALOR_ICMS", "120"}, {"TOTAL_PRODUTOS", "1000"}, {"VALOR_TOTAL", "1000"},
        {"VALOR_TOTAL_IMPOSTOS", "200"}, {"VALOR_ICMS_INTER_UF_DESTINO", "60"}, {"VALOR_ICMS_INTER_UF_REM", "0"},
        {"VALOR_COMBATE_POBREZA", "20"}, {"FORMA_PGTO_SEFAZ", "'17'"}});
  // On a base of 1000 the interstate ICMS at 12 % is 120. The destination's 18 % less 12 % leaves
  // 6 %, or 60, all of it for the destination because the share is 100 percent, with 0 for the
  // sender. The poverty fund adds 2 %, or 20, and the tax total is 120 + 60 + 20 = 200.
  Item(d, 441201, 4412,
       {{"CFOP", "6108"}, {"QUANTIDADE_COMERCIAL", "10"}, {"TOTAL_ITEM", "1000"}, {"QUANTIDADE_TRIBUTAVEL", "10"},
        {"BASE_CALCULO_ICMS", "1000"}, {"VALOR_ICMS", "120"}, {"VALOR_TOTAL_IMPOSTOS", "200"},
        {"BASE_CALCULO_ICMS_UF_DESTINO", "1000"}, {"PERCENTUAL_COMBATE_POBREZA", "2"},
        {"ALIQ_ICMS_INTERNA_UF_DESTINO", "18"}, {"ALIQUOTA_ICMS_INTER", "12"}, {"PERCENTUAL_ICMS_INTER_PART", "100"},
        {"VALOR_COMBATE_POBREZA", "20"}, {"VALOR_ICMS_INTER_UF_DESTINO", "60"}, {"VALOR_ICMS_INTER_UF_REM", "0"}});

  // 4413: fuels under monophasic ICMS: with retention (CST 015), with deferral (CST 053) and
  // retained before (CST 061).
  for (const char* cst : {"015", "053", "061"})
    d.Execute(std::string("INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, "
                          "TRIBUTACAO_MONOFASICA) SELECT '") +
              cst + "', 'MONOFASICA SOBRE COMBUSTIVEIS', 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM "
                    "KORDA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '" + cst + "')");
  // The header sums the three items below. The first two give 2000 litres and 1129.4 + 564.7 =
  // 1694.1 of tax, while the 500 litres with retention and the 800 retained before have columns of
  // their own. The products are 2800 litres at 6, which is 16800.
  Nota(d, 4413, 44, 1013, 1, "50261244332211000105550010000010131100101439", 10010143,
       {{"CNPJ_CPF_DEST", "'98765432000198'"}, {"NOME_DEST", "'ACOUGUE CAMPO-GRANDENSE LTDA'"}},
       {{"NATUREZA_OPERACAO", "'VENDA DE COMBUSTIVEL'"}, {"CODIGO_CLIENTE", "4402"},
        {"LOGRADOURO_DEST", "'RUA 14 DE JULHO'"}, {"NUMERO_DEST", "'1200'"}, {"BAIRRO_DEST", "'CENTRO'"},
        {"CODIGO_MUNICIPIO_DEST", "5002704"}, {"MUNICIPIO_DEST", "'CAMPO GRANDE'"}, {"UF_DEST", "'MS'"},
        {"CEP_DEST", "'79002000'"}, {"INSCRICAO_ESTADUAL_DEST", "'283999888'"}, {"BASE_CALCULO_ICMS", "2000"},
        {"VALOR_ICMS", "1694.1"}, {"QBCMONORETEN", "500"}, {"VICMSMONORETEN", "564.7"}, {"QBCMONORET", "800"},
        {"VICMSMONORET", "903.52"}, {"TOTAL_PRODUTOS", "16800"}, {"VALOR_TOTAL", "16800"},
        {"VALOR_TOTAL_IMPOSTOS", "1694.1"}});
  // What the three fuel items have in common. The NULLs cancel the percentage ICMS that Item would
  // otherwise put in by default.
  const Colunas diesel = {{"CODIGO_PRODUTO", "'9001'"}, {"DESCRICAO", "'OLEO DIESEL B S10'"}, {"CFOP", "5656"},
                          {"UNIDADE_COMERCIAL", "'L'"}, {"VALOR_UNITARIO_COMERCIAL", "6"}, {"UNIDADE_TRIBUTAVEL", "'L'"},
                          {"VALOR_UNITARIO_TRIBUTAVEL", "6"}, {"MODALIDADE_ICMS", "NULL"}, {"BASE_CALCULO_ICMS", "NULL"},
                          {"ALIQUOTA_ICMS", "NULL"}, {"VALOR_ICMS", "NULL"}, {"CODIGO_PRODUTO_ANP", "'820101034'"},
                          {"DESCRICAO_PRODUTO_ANP", "'OLEO DIESEL B S10 - COMUM'"}};
  // Builds one fuel item in layers: a copy of the common columns, then the quantities and total
  // worked out from the litres, then the item's own columns. The lists may overlap, since Insert
  // lets the last value win, so `proprias` can override anything before it.
  auto combustivel = [&](int id, int litros, Colunas proprias) {
    Colunas c = diesel;
    c.insert(c.end(), {{"QUANTIDADE_COMERCIAL", std::to_string(litros)}, {"QUANTIDADE_TRIBUTAVEL", std::to_string(litros)},
                       {"TOTAL_ITEM", std::to_string(litros * 6)}});
    c.insert(c.end(), proprias.begin(), proprias.end());
    Item(d, id, 4413, c);
    // Besides the NCM, the quantity and price of the fixed ITEM_NOTA row are brought in line with
    // the litres; it must run after Item has created that row.
    d.Execute("UPDATE KORDA_NFE.ITEM_NOTA SET NCM = '27101921', QUANTIDADE = " + std::to_string(litros) +
              ", VALOR_UNITARIO = 6 WHERE ID_ITEM_NOTA = " + std::to_string(id));
  };
  // The own tax is 1000 litres at 1.1294, or 1129.4, and the retention covers 500 litres, or
  // 564.7. The item's tax total counts the own tax alone.
  combustivel(441301, 1000,
              {{"CST_ICMS", "'015'"}, {"BASE_CALCULO_ICMS_MONOFASICA", "1000"}, {"ALIQUOTA_ICMS_MONOFASICA", "1.1294"},
               {"VALOR_ICMS_MONOFASICA", "1129.4"}, {"QBCMONORETEN", "500"}, {"ADREMICMSRETEN", "1.1294"},
               {"VICMSMONORETEN", "564.7"}, {"VALOR_TOTAL_IMPOSTOS", "1129.4"}});
  // The operation's tax is 1129.4, of which 50 percent, 564.7, is deferred. The other 564.7 is due
  // now and is the figure in the tax total.
  combustivel(441302, 1000,
              {{"CST_ICMS", "'053'"}, {"BASE_CALCULO_ICMS_MONOFASICA", "1000"}, {"ALIQUOTA_ICMS_MONOFASICA", "1.1294"},
               {"VALOR_ICMS_MONOFASICA", "564.7"}, {"VICMSMONOOP", "1129.4"}, {"PDIF_MONOFASICA", "50"},
               {"VICMSMONODIF", "564.7"}, {"VALOR_TOTAL_IMPOSTOS", "564.7"}});
  // The 800 litres at 1.1294 give 903.52, already retained at an earlier stage, so the item adds 0
  // to the tax total and has no own monophasic base.
  combustivel(441303, 800,
              {{"CST_ICMS", "'061'"}, {"QBCMONORET", "800"}, {"ADREMICMSRET", "1.1294"}, {"VICMSMONORET", "903.52"},
               {"VALOR_TOTAL_IMPOSTOS", "0"}});

  // 4414: purchase of cattle (entry document) that complements an entry note of its supplier
  // (not an NF-e: model 1 data), relates to the outgoing invoice 4401, lists two producer notes
  // (one by key) and carries the early-slaughter incentive map of its settlement.
  d.Execute("INSERT INTO KORDA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF) VALUES (4414, 'PECUARIA "
            "BOA VISTA LTDA', '18.236.120/0001-58', 'SP')");
  // Customer 4402 is given in place of the default 4401, which also keeps this purchase out of the
  // closing UPDATE of recipients. FINALIDADE_EMISSAO 2 marks the complement.
  Nota(d, 4414, 44, 1014, 1, "50261244332211000105550010000010141100101541", 10010154,
       {{"TIPO_DOCUMENTO", "0"}, {"CNPJ_CPF_DEST", "'18236120000158'"}, {"NOME_DEST", "'PECUARIA BOA VISTA LTDA'"}},
       {{"NATUREZA_OPERACAO", "'COMPRA DE GADO PARA ABATE'"}, {"CODIGO_CLIENTE", "4402"},
        {"INSCRICAO_ESTADUAL_DEST", "'110042490114'"}, {"FORMA_PGTO_SEFAZ", "'90'"}, {"FINALIDADE_EMISSAO", "2"}});
  // The 20 head at 500 come to the default 10000, so neither the item total nor the header amounts
  // are overridden.
  Item(d, 441401, 4414,
       {{"CODIGO_PRODUTO", "'BOI'"}, {"DESCRICAO", "'BOVINO MACHO PARA ABATE'"}, {"CFOP", "2101"},
        {"UNIDADE_COMERCIAL", "'CB'"}, {"QUANTIDADE_COMERCIAL", "20"}, {"VALOR_UNITARIO_COMERCIAL", "500"},
        {"UNIDADE_TRIBUTAVEL", "'CB'"}, {"QUANTIDADE_TRIBUTAVEL", "20"}, {"VALOR_UNITARIO_TRIBUTAVEL", "500"}});
  d.Execute("UPDATE KORDA_NFE.ITEM_NOTA SET NCM = '01022990' WHERE ID_ITEM_NOTA = 441401");
  // The note being complemented. It has no access key and a null SITUACAO_NFE, so it can be cited
  // only by its number, series, date and supplier.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_FORNECEDOR, SERIE, "
            "DATA_EMISSAO, SITUACAO_NFE) VALUES (441401, 3370, 4414, 'U', TO_DATE('2026-11-20', 'YYYY-MM-DD'), NULL)");
  // The entry note of invoice 4414 itself. It names the complemented note by number 3370 and
  // series 'U', not by id, so the supplier has to be the same for the two to be matched.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_FORNECEDOR, SERIE, "
            "ID_NOTA_FISCAL, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) VALUES (441402, 1014, 4414, '1', 4414, 3370, 'U')");
  // The related invoice hangs on the entry note 441402, not on invoice 4414 directly; 4401 was
  // created at the start of the cases.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, "
            "ID_NOTA_FISCAL_REFERENCIADA) VALUES (4414, 441402, 4401)");
  // This producer note is known by its key alone and its other columns stay null. The next one is
  // the opposite, with no key but state, date, CPF, registration, model, series and number, so a
  // reader must handle both forms.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_NOTA_FISCAL, CHAVE_ACESSO) "
            "VALUES (441401, 4414, '50261100044665544395559200000000771077000778')");
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ID_NOTA_FISCAL, UF, DATA_EMISSAO, "
            "CPF_CNPJ, INSCRICAO_ESTADUAL, MODELO, SERIE, NUMERO) VALUES (441402, 4414, 'MS', TO_DATE('2026-11-28', "
            "'YYYY-MM-DD'), '44665544395', '283456800', '04', 1, 4521)");
  // The incentive map number sits on the settlement, tied to the invoice, while the flag for early
  // slaughter sits on its species row. Both rows are needed to connect the map with the incentive.
  d.Execute("INSERT INTO KORDA_PEC.ACERTO (ID_ACERTO, ID_NOTA_FISCAL, NUMERO_MAPA_INCENTIVO) VALUES (4414, 4414, "
            "'MS-2026-0815')");
  d.Execute("INSERT INTO KORDA_PEC.ACERTO_ITEM_ESPECIE (ID_ACERTO_ITEM_ESPECIE, ID_ACERTO, INCENTIVO_PRECOCE) VALUES "
            "(4414, 4414, 1)");

  // 4416: sale to a trading company for export (indirect export) of the branch: the entry notes of
  // the goods in the order's two containers, the branch's observation, paid by slip (the charge
  // species' code) at an agency with its CNPJ, mailed to the recipient and, in copy, the carrier.
  const char* entradas[] = {"35261118236120000158550010000002011200002010", "35261118236120000158550010000002021200002026",
                            "35261118236120000158550010000002031200002031"};
  // Ids 441601 to 441603 go with numbers 201 to 203, the same numbers found inside the keys, so
  // the array's order must follow the numbering. They belong to supplier 4414, whose CNPJ is the
  // issuer in those keys.
  for (int n = 0; n < 3; ++n)
    d.Execute("INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_FORNECEDOR, SERIE, "
              "CHAVE_ACESSO, SITUACAO_NFE) VALUES (" + std::to_string(441601 + n) + ", " + std::to_string(201 + n) +
              ", 4414, '1', '" + entradas[n] + "', 'A')");
  // The NULL removes the default payment code, so the invoice row gives none and the charge
  // species of its outgoing note is what remains to tell it. ORIGEM_NOTA becomes 'F' in place of
  // the default 'S'.
  Nota(d, 4416, 44, 1016, 1, "50261244332211000105550010000010161100101767", 10010176, {},
       {{"NATUREZA_OPERACAO", "'VENDA COM FIM ESPECIFICO DE EXPORTACAO'"}, {"ORIGEM_NOTA", "'F'"},
        {"FORMA_PGTO_SEFAZ", "NULL"}});
  Item(d, 441601, 4416, {{"CFOP", "6501"}});
  d.Execute("INSERT INTO KORDA_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (4416, 'BOLETO "
            "BANCARIO', 'CO')");
  // The carrier's mail address is reached in two steps: the carrier row names this entity, and the
  // entity owns the 'FA' address.
  d.Execute("INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, UF) VALUES (4416, "
            "'SERRA AZUL TRANSPORTES LTDA', 'J', '18236120000158', 'MS')");
  d.Execute("INSERT INTO KORDA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (4416, "
            "4416, 'FA', 'faturamento@serraazul.com.br')");
  d.Execute("INSERT INTO KORDA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE) VALUES "
            "(4416, 'SERRA AZUL TRANSPORTES LTDA', 4416)");
  d.Execute("INSERT INTO KORDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, OBS_CONT) VALUES (4416, "
            "44, 4401, 'FILIAL DOURADOS - PEDIDO 4416')");
  // The hub of this case: one row ties the invoice to its order, its charge species and its
  // carrier, so the containers, the observation, the slip and the copy address are all found from
  // here.
  d.Execute("INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO, "
            "ID_ESPECIE_COBRANCA, SEQUENCIAL_TRANSPORTADORA) VALUES (4416, 44, 4416, 4416, 4416, 4416)");
  d.Execute("INSERT INTO KORDA_VEN.PEDIDO_CONTAINER (ID_PEDIDO_CONTAINER, SEQUENCIAL_PEDIDO, NUMERO_CONTAINER) VALUES "
            "(441601, 4416, 'MSKU1234565')");
  d.Execute("INSERT INTO KORDA_VEN.PEDIDO_CONTAINER (ID_PEDIDO_CONTAINER, SEQUENCIAL_PEDIDO, NUMERO_CONTAINER) VALUES "
            "(441602, 4416, 'MSKU7654321')");
  // The first container holds goods of two entry notes and the second of one. The container ids
  // and the entry note ids are separate series that happen to share the values 441601 and 441602.
  for (auto [container, entrada] : {std::pair{441601, 441601}, {441601, 441602}, {441602, 441603}})
    d.Execute("INSERT INTO KORDA_VEN.CONTAINER_NOTA_ENTRADA (ID_PEDIDO_CONTAINER, SEQUENCIAL_NOTA_ENTRADA) VALUES (" +
              std::to_string(container) + ", " + std::to_string(entrada) + ")");
  // The agency's CNPJ is stored with punctuation, unlike the plain digits used for the recipients
  // and entities, so a consumer that needs digits has to strip it.
  d.Execute("INSERT INTO KORDA_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, CODIGO_AGENCIA, DIGITO, CNPJ, UF) VALUES "
            "(4416, 1, '3344', '5', '00.000.000/3344-68', 'MS')");
  d.Execute("INSERT INTO KORDA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO) "
            "VALUES (4416, 4416, '44160', '1')");
  // Two receivables of the same outgoing note lead to the same account, and the higher id is
  // inserted first. A join through them returns the agency twice.
  for (int t : {441602, 441601})
    d.Execute("INSERT INTO KORDA_FIN.TITULO_RECEBER_COBRANCA (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_CONTA_CORRENTE, "
              "CODIGO_CLIENTE, SEQUENCIAL_NOTA_SAIDA) VALUES (" + std::to_string(t) + ", 4416, 4401, 4416)");

  // 4415: return of goods of invoice 4416: its key, a consumer invoice (NFC-e) and a tax coupon
  // of terminal 7 returned together, and the entry notes of the containers of 4416's order.
  Nota(d, 4415, 44, 1015, 1, "50261244332211000105550010000010151100101654", 10010165, {},
       {{"NATUREZA_OPERACAO", "'DEVOLUCAO DE VENDA'"}, {"FINALIDADE_EMISSAO", "4"}, {"FORMA_PGTO_SEFAZ", "'90'"}});
  // Apart from the return's CFOP the item keeps its defaults, which match the single default item
  // of invoice 4416.
  Item(d, 441501, 4415, {{"CFOP", "6202"}});
  // The terminal's key is 4415 and its code is '7'; the coupon below refers to the key, so the
  // code must be looked up here.
  d.Execute("INSERT INTO KORDA_FIN.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, CODIGO_PDV) VALUES (4415, 44, '7')");
  // The NF-e is given by key and by id. The id leads to invoice 4416, and from there to its order,
  // its containers and their entry notes.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, CHAVE_ACESSO_DEVOLVIDA, MODELO, "
            "ID_NOTA_FISCAL_DEVOLVIDA) VALUES (4415, '50261244332211000105550010000010161100101767', '55', 4416)");
  // A consumer invoice of another issuer, known by its key only: there is no row for it here, so
  // the returned-invoice id stays null.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, CHAVE_ACESSO_DEVOLVIDA, MODELO) VALUES (4415, "
            "'35261211222333000181650010000005011501005012', '65')");
  // A coupon has no access key, so it is identified by its terminal and its counter number, and
  // CHAVE_ACESSO_DEVOLVIDA stays null.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, MODELO, SEQUENCIAL_PDV, NUMERO_COO) VALUES "
            "(4415, '2D', 4415, 1234)");
  // The only returned document with a SITUACAO, 'C'; the other three leave it null, so a filter on
  // this column must allow for nulls.
  d.Execute("INSERT INTO KORDA_NFE.NOTA_FISCAL_DEVOLUCAO (ID_NOTA_FISCAL, CHAVE_ACESSO_DEVOLVIDA, MODELO, SITUACAO) "
            "VALUES (4415, '35261211222333000181650010000005021501005020', '65', 'C')");

  // The invoices of the São Paulo market mail their documents to its billing address.
  d.Execute("UPDATE KORDA_NFE.NOTA_FISCAL SET ID_ENTIDADE_DEST = 4410 WHERE ID_NOTA_FISCAL IN (SELECT ID_NOTA_FISCAL "
            "FROM KORDA_NFE.NOTA_FISCAL_NFE WHERE CODIGO_CLIENTE = 4401)");
}

}  // namespace erpdb
